// "PANTALLA CARRERA": the race tab's button that opens the selected race
// into the race panel. The rules (file check, bindings, settings, heat
// table) are the launch library's; this binds them to the panel's boxes.
#include "Arvendo.h"
#include "ConfigWidgets.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "PracticePanel.h"
#include "RacePanel.h"
#include "RaceFiles.h"
#include "RaceOpening.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "TDBGrid.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vk {

namespace {

void deselect(QRadioButton* b)
{
    QButtonGroup* g = b->group();
    if (g)
        g->setExclusive(false);
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
    if (g)
        g->setExclusive(true);
}

}  // namespace

void TabRaces::cmdCursaTot_Click()
{
    if (f.refuseWhileRunning(txtCursa[0]->text())) return;
    Arvendo& app = f.app();
    RaceSession& session = f.session();
    f.setTabEnabled(frmConfig::TRapida, false);
    resetQuickRaceTab();

    const RaceKind kind = RaceKind::fromIndex(optCursaGroup->checkedId());
    bool teams = false;
    if (kind == RaceKind::TimePilots || kind == RaceKind::DigitalPilots) {
        teams = false;
    } else if (kind == RaceKind::TimeTeams) {
        teams = true;
    } else if (kind == RaceKind::Practice) {
        openRacePractice();
        return;
    } else {
        return;  // kinds without a screen of their own
    }

    // The opening.
    f.setEstado(frmConfig::TCurses, QStringLiteral("333333"));
    RaceDefinition& def = session.definition;
    def.name = txtCursa[0]->text();
    def.kind = kind;
    def.quickRace = false;
    def.byTeams = teams;
    bool lanesOk = false;
    const int lanes = txtCursa[1]->text().trimmed().toInt(&lanesOk);
    if (!lanesOk || lanes < 1 || lanes > 255) {
        if (teams)
            app.GravedadError = TrataError(app, Status::fail(err::TypeMismatch, txtCursa[1]->text()));
        else
            app.dialogs().msgBox(kOlderRaceFileText, mb::OKOnly);
        return;
    }
    def.lanes = lanes;
    Result<OpenedRace> opened = openRaceFile(app, session, teams);
    if (!opened.ok())
        return;
    const StoredRaceSettings& s = opened->settings;

    showOpenedRacePanel(teams, opened->estadoHasRows);
    Table2DModel* heatModel = heatTableModel();
    showStoredRaceSettings(s, kind, lanes);
    showStoredHeatPlan(opened.value(), lanes, teams);
    heatModel->Rebind();
    if (session.ArrayMangas.rowCount() > 0)
        TDBCursaM->setCurrentRowSilently(0);
    fixOpenedRaceDefinition(s, opened->estadoHasRows);
}

// The quick-race tab starts over; the heat table is a new empty one.
void TabRaces::resetQuickRaceTab()
{
    RaceSession& session = f.session();
    TabQuickRace* rapida = f.tabRapida;
    DataControl* rapid = rapida ? rapida->dataControl() : nullptr;
    if (rapid)
        rapid->Refresh();
    f.applyEstado(frmConfig::TRapida, QStringLiteral("233232"));
    f.clearFlags(frmConfig::TRapida);
    session.ArrayMangas.clear();
    if (rapida) {
        if (dc::isEmpty(rapid))
            rapida->PRapida->show();
        rapida->resetHeats();
        for (QLineEdit* e : {rapida->txtCarrilesR, rapida->txtMangasR, rapida->txtCambioCarrilR, rapida->txtNomCarreraR})
            e->clear();
        rapida->lblMangaAct->setText(QStringLiteral("0"));
        rapida->txtNomCarreraR->setReadOnly(false);
        rapida->PRapida1->setEnabled(false);
        rapida->Command17->setEnabled(false);
    }
}

// A practice race: the workspace's own CargaEntrenos; a failure is reported
// and leaves the practice closed.
void TabRaces::openRacePractice()
{
    Arvendo& app = f.app();
    if (Status st = practice->CargaEntrenos(); !st.ok()) {
        // A missing or damaged file by its whole path.
        const Result<QString> path = RaceFiles(app.DirInicial).raceDatabasePath(txtCursa[0]->text());
        if (!path.ok() || !tellRaceFileProblem(app, path.value(), st.error()))
            app.GravedadError = TrataError(app, st);
    }
}

// The race panel shows the opened race: teams have no surname column.
void TabRaces::showOpenedRacePanel(bool teams, bool estadoHasRows)
{
    // Teams have no surname; their names get the room.
    TDBCursaP->setColumnHidden(2, teams);
    TDBCursaM->setColumnHidden(mangas::race::Cognoms, teams);
    TDBCursaP->setColumnWidth(1, teams ? 3000 / 15 : 1935 / 15);
    TDBCursaM->setColumnWidth(mangas::race::Nom, teams ? 3000 / 15 : 2055 / 15);
    Command28->setVisible(!teams);
    // The type-ahead search of the unplaced list starts on the code again.
    TDBCursaP->Tag = QStringLiteral("Codi");
    txtMangaAct->clear();
    frmMangas->setEnabled(estadoHasRows);
    PanCarrera->show();
    PanCarrera->raise();
    f.BarChk(f.estado(frmConfig::TCurses));
}

// The heat grid's model over the session's heat table, made once.
Table2DModel* TabRaces::heatTableModel()
{
    RaceSession& session = f.session();
    auto* heatModel = TDBCursaM->findChild<Table2DModel*>(QStringLiteral("ArrayMangasModel"));
    if (!heatModel) {
        heatModel = new Table2DModel(&session.ArrayMangas, TDBCursaM);
        heatModel->setObjectName(QStringLiteral("ArrayMangasModel"));
        TDBCursaM->setDataSource(heatModel);
    }
    heatModel->Rebind();
    return heatModel;
}

// The timed heat, repeat, lane-change and grouping boxes as stored.
void TabRaces::showStoredRaceSettings(const StoredRaceSettings& s, RaceKind kind, int lanes)
{
    chkCrono->setChecked(s.crono);
    ChkRepeticion->setChecked(s.repeat);
    if (s.repeat)
        txtRep->setText(QString::number(s.repeticion));
    txtCarrilCrono->setText(s.carrilCrono);
    txtCambioCarril->setText(s.cambioCarril);
    racePanel->ValidaCambioCarril();
    chkAgrup->setChecked(s.agrupacions);
    txtAgrup->setText(s.numAgrupaciones);
    if (s.agrupacions)
        racePanel->Command26_Click();
    if (kind == RaceKind::DigitalPilots && txtCambioCarril->text().isEmpty())
        txtCambioCarril->setText(sequentialLaneList(lanes));
}

// The stored heat mode and, for a race whose values were saved, its heat plan.
void TabRaces::showStoredHeatPlan(const OpenedRace& opened, int lanes, bool teams)
{
    Arvendo& app = f.app();
    RaceSession& session = f.session();
    const StoredRaceSettings& s = opened.settings;
    // Selecting a heat mode that was not selected runs its click, as the
    // operator's would: "Todos los Pilotos" and the lock of the heat count
    // follow the race, not the one opened before. The stored plan replaces
    // the provisional one below. A race whose values were never saved
    // offers no heat mode, so nothing is generated for it.
    auto selectMode = [&](int index) {
        if (optMangaC[index]->isChecked()) return;
        optMangaC[index]->setChecked(true);
        if (opened.estadoHasRows && racePanel->applyGenerationMode) racePanel->applyGenerationMode(index);
    };
    if (s.mangaAuto || s.mangaman) {
        selectMode(s.mangaAuto ? 0 : 1);
        Result<bool> rebuilt = rebuildHeatTable(session, opened, lanes, txtCarrilCrono->text());
        if (rebuilt.ok() && rebuilt.value())
            TDBCursaM->FetchRowStyle = true;  // the heats in their colours
        if (!rebuilt.ok()) {
            if (teams)
                app.GravedadError = TrataError(app, rebuilt.error());
            else
                app.dialogs().msgBox(kOlderRaceFileText, mb::OKOnly);
        }
    } else {
        deselect(optMangaC[0]);
    }
    if (s.mangaman) {
        selectMode(1);
        txtNumMangas->setText(s.nummangas);
    } else {
        deselect(optMangaC[1]);
    }
}

// The race definition the runs start from, and the panel's boxes unlocked.
void TabRaces::fixOpenedRaceDefinition(const StoredRaceSettings& s, bool estadoHasRows)
{
    Arvendo& app = f.app();
    RaceSession& session = f.session();
    RaceDefinition& def = session.definition;
    def.laneChangeList = txtCambioCarril->text();
    def.timedHeat = chkCrono->isChecked();
    def.timedLane = txtCarrilCrono->text().toInt();
    def.repeatPasses = s.repeat;
    def.passes = s.repeticion;
    def.groupings = s.agrupacions;
    def.groupingsText = txtAgrup->text();
    def.heats = txtNumMangas->text().toInt();
    txtCarrilCrono->setEnabled(true);
    txtCarrilCrono->setReadOnly(false);
    chkCrono->setEnabled(!estadoHasRows);
    cmdSaveCarrera->setEnabled(false);
    cmdSaveMangas->setEnabled(false);
    session.definitionChanged();
}

}  // namespace vk
