// The quick race tab's procedures: choosing a stored quick race, generating
// and storing its heats, and its classification. The rules of the heats live
// in the heat plan library (QuickPlan).
#include "TabQuickRace.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "Database.h"
#include "EntrantCodes.h"
#include "LaneChangeList.h"
#include "QuickPlan.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "TDBGrid.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "Zelq.h"
#include "frmConfig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vk {

namespace {

// The race data controls a chosen quick race binds, in their order.
struct Binding {
    DataControl* frmConfig::*control;
    const char* recordSource;
};
constexpr Binding kSelectionBindings[] = {
    {&frmConfig::PilotsCursa, "Select * from pilotscursa"},
    {&frmConfig::Mangas, "Select * from manga"},
    {&frmConfig::Config, "Select * from config"},
    {&frmConfig::Estado, "Select * from estadocarrera order by manga"},
    {&frmConfig::MangaCrono, "Select * from mangacrono order by ordre"},
    {&frmConfig::General, "SELECT General.* From [General] ORDER BY General.CodiPilot"},
};

QString fieldText(DataControl* c, const QString& name)
{
    auto v = dc::field(c, name);
    return v.ok() && !v->isNull() ? v->toString() : QString();
}

}  // namespace

void TabQuickRace::rebindHeats()
{
    auto* model = TDBRapida->findChild<Table2DModel*>(QStringLiteral("ArrayMangasModel"));
    if (!model) {
        resetHeats();
        return;
    }
    model->Rebind();
}

void TabQuickRace::DBList1_Click()
{
    if (f.refuseWhileRunning(DBList1->text())) {
        // The list shows the race that runs, as the form does.
        if (const ActiveRun* run = f.session().activeRun()) DBList1->selectText(run->definition().raceName);
        return;
    }
    Arvendo& app = f.app();
    if (dc::isEmpty(f.CursesRapid)) return;
    const QString chosen = DBList1->text();
    if (chosen.isEmpty()) return;
    auto found = dc::findFirstEqual(f.CursesRapid, QStringLiteral("nomcursa"), chosen);
    if (!found.ok()) {
        TrataError(app, found.status());
        return;
    }
    if (!*found) return;

    // The name is locked with the lanes: the heats and the start write to
    // the file the name gives, which must stay the chosen quick race's.
    const QString name = fieldText(f.CursesRapid, QStringLiteral("nomcursa"));
    txtNomCarreraR->setText(name);
    txtNomCarreraR->setReadOnly(true);
    txtCarrilesR->setText(fieldText(f.CursesRapid, QStringLiteral("Carrils")));
    txtCarrilesR->setReadOnly(true);
    PRapida->hide();

    // Its own file: a failed binding leaves the panel closed, so that
    // nothing is stored in or started on a file that is not there.
    auto path = RaceFiles(app.DirInicial).raceDatabasePath(name);
    Status s = path.status();
    for (const Binding& b : kSelectionBindings) {
        if (!s.ok()) break;
        s = dc::bind(f.*b.control, *path, QString::fromLatin1(b.recordSource));
    }
    if (!s.ok()) {
        TrataError(app, s);
        resetHeats();
        PRapida1->setEnabled(false);
        Command17->setEnabled(false);
        return;
    }
    txtMangasR->setText(fieldText(f.Config, QStringLiteral("nummangas")));
    txtCambioCarrilR->setText(fieldText(f.Config, QStringLiteral("CambioCarril")));

    const int lanes = wholeNumber(txtCarrilesR->text());
    const int heats = wholeNumber(txtMangasR->text());
    auto db = f.Mangas->openDatabase();
    Result<Table2D> plan = db.ok() ? heatplan::readQuickPlan(**db, heats, lanes) : Result<Table2D>(db.error());
    if (plan.ok()) f.session().ArrayMangas = std::move(plan.value());
    else {
        TrataError(app, plan.status());
        f.session().ArrayMangas.clear();
    }
    rebindHeats();

    lblMangaAct->setText(QStringLiteral("1"));
    // The panel shows a stored quick race now: a new one begun before the
    // choice is given up, or its save would store the chosen one again.
    f.setRegistroNuevo(frmConfig::TRapida, false);
    f.applyEstado(frmConfig::TRapida, estado::Editing);
    PRapida1->setEnabled(true);
    Command17->setEnabled(true);
}

void TabQuickRace::Command16_Click()
{
    if (f.refuseWhileRunning(txtNomCarreraR->text())) return;
    Arvendo& app = f.app();
    if (!CompruebaVacio(app, txtCarrilesR, f.mensaje(66))) return;
    if (!CompruebaMangas()) return;
    f.session().ArrayMangas = heatplan::generateQuickPlan(wholeNumber(txtMangasR->text()), wholeNumber(txtCarrilesR->text()),
                                                          txtMangasR->text(), f.mensaje(90));
    lblMangaAct->setText(QStringLiteral("1"));
    rebindHeats();
}

void TabQuickRace::Command18_Click()
{
    if (f.refuseWhileRunning(txtNomCarreraR->text())) return;
    Arvendo& app = f.app();
    if (!CompruebaVacio(app, txtNomCarreraR, f.mensaje(65))) return;
    if (!CompruebaVacio(app, txtCarrilesR, f.mensaje(66))) return;
    if (!CompruebaMangas()) return;
    if (!CompruebaVacio(app, txtCambioCarrilR, f.mensaje(68))) return;
    if (!ValidaCambioCarrilR()) return;

    Table2D& plan = f.session().ArrayMangas;
    if (f.registroNuevo(frmConfig::TRapida)) {
        // The first save shows the new quick race as stored, which reads its
        // (empty) heats: the plan made before it is the one to store. A
        // refused save stores nothing.
        const Table2D made = plan;
        if (!f.GuardaDatos(frmConfig::TRapida)) return;
        plan = made;
        rebindHeats();
    }
    // Only a stored quick race's own file receives heats.
    auto stored = dc::findFirstEqual(f.CursesRapid, QStringLiteral("nomcursa"), txtNomCarreraR->text());
    if (!stored.ok()) {
        TrataError(app, stored.status());
        return;
    }
    if (!*stored) {
        app.dialogs().msgBox(f.mensaje(78), mb::Information);
        DBList1->setFocus();
        return;
    }

    const int rows = wholeNumber(txtMangasR->text()) * wholeNumber(txtCarrilesR->text());
    if (rows != plan.rowCount() || plan.rowCount() == 0) Command16_Click();

    // A dorsal 0 is the heats' empty seat: its pilot's laps would go
    // unseen. The cell is shown for another number; nothing is stored.
    if (const int zero = heatplan::firstZeroDorsal(plan); zero >= 0) {
        app.dialogs().msgBox(zeroDorsalText(app.Idioma, plan.text(zero, mangas::quick::Heat),
                                            plan.text(zero, mangas::quick::Order)),
                             mb::Exclamation);
        TDBRapida->setFocus();
        TDBRapida->setCurrentIndex(TDBRapida->model()->index(zero, mangas::quick::Dorsal));
        return;
    }

    auto path = RaceFiles(app.DirInicial).raceDatabasePath(txtNomCarreraR->text());
    Status s = path.status();
    if (s.ok()) s = dc::bind(f.PilotsCursa, *path, QStringLiteral("Select * from pilotscursa"));
    if (s.ok()) s = dc::bind(f.Mangas, *path, QStringLiteral("Select * from manga"));
    if (s.ok()) {
        auto db = f.Mangas->openDatabase();
        s = db.ok() ? heatplan::saveQuickPlan(**db, plan) : db.status();
    }
    if (!s.ok()) {
        TrataError(app, s);
        rebindHeats();
        return;
    }
    TrataError(app, dc::refresh(f.PilotsCursa));
    TrataError(app, dc::refresh(f.Mangas));
    rebindHeats();

    if (f.modificado(frmConfig::TRapida) && !f.GuardaDatos(frmConfig::TRapida)) return;
    Command17->setEnabled(true);
}

void TabQuickRace::Command19_Click()
{
    if (txtNomCarreraR->text().isEmpty()) return;
    GeneralArgs a;
    a.Mirec = QStringLiteral("SELECT General.*, PilotsCursa.Nom, PilotsCursa.Cognoms FROM [General] INNER JOIN PilotsCursa ON "
                             "General.CodiPilot = PilotsCursa.Codi");
    a.Miorder = QStringLiteral(" ORDER BY General.TotalVueltas DESC , General.Coma DESC ");
    a.Mibase = dc::databaseName(f.General);
    a.Numcarrils = txtCarrilesR->text();
    a.raceName = txtNomCarreraR->text();
    // The pass column comes with the end of the first heat; until then the
    // classification is empty, not a query the file cannot answer.
    if (!a.Mibase.isEmpty()) {
        auto db = f.General->openDatabase();
        Result<bool> added = db.ok() ? RaceFiles::ensurePasada(**db) : Result<bool>(db.error());
        if (!added.ok()) TrataError(f.app(), added.status());
        else if (*added) TrataError(f.app(), dc::refresh(f.General));
    }
    a.Pasada = 1;
    if (openGeneral) openGeneral(a);
    else TrataError(f.app(), ErrorInfo{err::InvalidProcedure, QStringLiteral("frmGeneral")});
}

}  // namespace vk
