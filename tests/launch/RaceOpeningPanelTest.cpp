/*
 * Drives the race form of a workspace as an operator would and checks what opening a stored race
 * does to the panel, the session and the race file. Opening creates a race file and types its name
 * and lane count into the form; a test then seeds the file by SQL, picks a kind in optCursa and
 * clicks cmdCursaTot. The seeding has to come before that click, because the click is what reads
 * the file. The heat tests go one step further: they build a RaceScreen on the opened session and
 * load heats from the stored plan and laps. Message boxes are recorded rather than shown, so an
 * empty shown() means that nothing was told or asked.
 */
#include "HeatLoading.h"
#include "LaunchFixture.h"
#include "RaceFiles.h"
#include "RaceScreenModel.h"
#include "RaceOpening.h"
#include "TDBGrid.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"

#include "DataControl.h"
#include "TestRun.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace race_opening_panel_test {

using namespace vk;

namespace {
// The workspace base is constructed before these members, so w and t can already be used in the
// initialisers and the constructor body. The defaults give a race named "Open" made from the
// CarreraVPT template.
struct Opening : test::Workspace {
    TabRaces& tab = *w->tabCurses;
    QString path;
    explicit Opening(const QString& name = QStringLiteral("Open"), RaceTemplate kind = RaceTemplate::CarreraVPT,
                     uint8_t idioma = Arvendo::Castellano)
        : test::Workspace(idioma)
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // creation is reported by EXPECT and leaves path empty.
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(name, kind);
        EXPECT_TRUE(made.ok());
        path = made.ok() ? made->path : QString();
        tab.txtCursa[0]->setText(name);
        // The form supplies the lane count: 4 unless a test types another before it clicks, as the
        // team race with 2 lanes does.
        tab.txtCursa[1]->setText(QStringLiteral("4"));
        // Drops whatever the set-up left with the dialogs, so shown() holds only what the test
        // itself brings about.
        t.dialogs->clear();
    }
    // Runs one statement on the race file through a connection local to this call. The ASSERTs
    // return from sql() only: after a failure the calling test is marked as failed but still runs
    // on.
    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->Execute(s).ok()) << s.toStdString();
    }
};
}  // namespace

TEST(PantallaCarrera, OpensTheRaceIntoThePanel)
{
    Opening o;
    // Ten rows with Ordre 0 to 9 and codes 1 to 10, all stored with heat 1. The list below has
    // four lanes and one 0, so a heat has five seats and the ten rows make two heats.
    for (int i = 0; i < 10; ++i)
        o.sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, 1, %2, 'N', 'S')").arg(i).arg(i + 1));
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '1,2,0,3,4', Repeticion = 2"));
    o.tab.optCursa[0]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_FALSE(o.tab.PanCarrera->isHidden());
    // The list was stored without its last comma and is expected with it: the opening ends each
    // entry with one.
    EXPECT_EQ(o.tab.txtCambioCarril->text(), "1,2,0,3,4,");
    // The single 0 in the lane list counts as one additional seat.
    EXPECT_EQ(o.session.definition.additionalSeats, 1);
    EXPECT_EQ(o.session.ArrayMangas.rowCount(), 10);
    // Row 5 was stored with heat 1 and must read 2. The heat follows from the position, five seats
    // to a heat: rows 0 to 4 are heat 1 and rows 5 to 9 heat 2.
    EXPECT_EQ(o.session.ArrayMangas.number(5, mangas::race::Heat), 2);
    EXPECT_TRUE(o.tab.TDBCursaM->FetchRowStyle);
    EXPECT_TRUE(o.tab.ChkRepeticion->isChecked());
    EXPECT_EQ(o.tab.txtRep->text(), "2");
    EXPECT_EQ(o.session.definition.passes, 2);
    EXPECT_TRUE(o.tab.optMangaC[0]->isChecked());
    // With the automatic mode chosen and a plan already stored, the heat mode frame is locked,
    // while the timing box stays available.
    EXPECT_FALSE(o.tab.frmMangas->isEnabled());
    EXPECT_TRUE(o.tab.chkCrono->isEnabled());
    // Filling the controls from the file must not count as an edit. Both save buttons therefore
    // stay disabled, and closing the panel further down relies on it.
    EXPECT_FALSE(o.tab.cmdSaveCarrera->isEnabled());
    EXPECT_FALSE(o.tab.cmdSaveMangas->isEnabled());
    EXPECT_EQ(o.session.definition.kind, RaceKind::TimePilots);
    EXPECT_FALSE(o.session.definition.quickRace);
    EXPECT_EQ(o.session.Config->RecordSource(), "Select * from config");
    // The quick-race tab is locked for as long as the race panel is open; closing the panel has to
    // unlock it again.
    EXPECT_FALSE(o.w->SSTab1->isTabEnabled(frmConfig::TRapida));

    // An opened race counts as saved: closing the panel asks nothing.
    o.tab.Command11->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_TRUE(o.tab.PanCarrera->isHidden());
    EXPECT_TRUE(o.w->SSTab1->isTabEnabled(frmConfig::TRapida));
}

// An operator's assistive tool offers the controls the accessibility tree
// says are showing, and presses them where they are shown. While a panel
// lies over the race form, nothing of the form is offered: "PANTALLA
// CARRERA" pressed where it sits would land on the panel's "Borrar Manga",
// and the saved plan would be emptied and its pilots released. Once the
// panel is closed, the form is offered again and opens the saved plan.
TEST(PantallaCarrera, AnOpenPanelOffersNothingOfTheFormBeneathIt)
{
    Opening o(QStringLiteral("Plan"));
    o.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')"));
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '1,2,3,4,'"));
    // Four pilots, codes 101 to 104, are marked as seated and take rows 0 to 3 of the plan, one
    // full heat on four lanes. The Enmanga marks are what the last check of this test counts.
    for (int i = 0; i < 4; ++i) {
        o.sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, 'N', 'S', true)").arg(101 + i));
        o.sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, 1, %2, 'N', 'S')").arg(i).arg(101 + i));
    }
    o.tab.optCursa[0]->setChecked(true);
    // Qt reports a widget on a tab page that is not current as invisible, so the page has to be in
    // front before the tree is asked about its controls.
    o.w->SSTab1->setCurrentIndex(frmConfig::TCurses);

    // True when the accessibility tree has an entry for the widget and does not flag it invisible.
    // A widget without an interface counts as not offered.
    auto offered = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a && !a->state().invisible;
    };
    // The panels that can lie over the form. Controls inside any of them are not part of the form
    // and are left out of the search below.
    const QList<QWidget*> panels{o.tab.PanCarrera, o.tab.PanPilots, o.tab.PanEntre, o.tab.PanEquips};
    // The form's buttons, boxes and grids that the tree offers, each with
    // what the open panel shows at its place.
    auto offeredBeneath = [&](QWidget* panel) {
        QStringList out;
        for (QWidget* w : o.tab.findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractItemView*>(w))
                continue;
            // isAncestorOf looks through all levels of nesting, so a control deep inside a panel
            // is skipped as well.
            if (std::any_of(panels.begin(), panels.end(), [w](QWidget* p) { return p->isAncestorOf(w); })) continue;
            if (!offered(w)) continue;
            // The control's centre is mapped to the tab and from there to the panel, because mapTo
            // and mapFrom need a parent of the widget and the tab is a parent of both. childAt
            // gives null where the panel has no child at that point, and the text then names
            // nothing.
            QWidget* there = panel->childAt(panel->mapFrom(&o.tab, w->mapTo(&o.tab, w->rect().center())));
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QAccessibleInterface* b = there ? QAccessible::queryAccessibleInterface(there) : nullptr;
            out << QStringLiteral("'%1' over '%2'").arg(a->text(QAccessible::Name), b ? b->text(QAccessible::Name) : QString());
        }
        return out;
    };
    // Reads the codes in seat order from the session's plan, so an emptied or reordered plan shows
    // up in one comparison.
    auto seated = [&] {
        QStringList codes;
        for (int r = 0; r < o.session.ArrayMangas.rowCount(); ++r) codes << o.session.ArrayMangas.text(r, mangas::race::Codi);
        return codes;
    };
    const QStringList plan{"101", "102", "103", "104"};
    // Without this baseline the empty lists expected below would prove nothing, as they would also
    // come from a form the tree never offers.
    ASSERT_TRUE(offered(o.tab.cmdCursaTot));

    // The second round starts from what the first left behind. It fails if closing the panel does
    // not give the form back or if the first opening changed the stored plan.
    for (int round = 0; round < 2; ++round) {
        o.tab.cmdCursaTot->click();
        ASSERT_TRUE(o.shown().isEmpty()) << round << o.shown().join('|').toStdString();
        EXPECT_EQ(seated(), plan) << round;
        EXPECT_FALSE(o.tab.cmdSaveMangas->isEnabled()) << round;
        const QStringList beneath = offeredBeneath(o.tab.PanCarrera);
        EXPECT_TRUE(beneath.isEmpty()) << round << ": " << beneath.join(QStringLiteral("; ")).toStdString();
        o.tab.Command11->click();  // "X"
        ASSERT_TRUE(o.shown().isEmpty()) << round << o.shown().join('|').toStdString();
        // Closing must undo the hiding for buttons and grids alike, so one of each is asked for.
        EXPECT_TRUE(offered(o.tab.cmdCursaTot)) << round;
        EXPECT_TRUE(offered(o.tab.TDBCursa)) << round;
    }
    // The participants panel lies over the same form.
    o.tab.cmdCursaPilots->click();
    ASSERT_FALSE(o.tab.PanPilots->isHidden());
    const QStringList beneath = offeredBeneath(o.tab.PanPilots);
    EXPECT_TRUE(beneath.isEmpty()) << beneath.join(QStringLiteral("; ")).toStdString();
    // Read from the file rather than the session: all four pilots must still be marked as seated
    // after two openings and the participants panel.
    EXPECT_EQ(test::queryRows(o.path, QStringLiteral("SELECT COUNT(*) FROM PilotsCursa WHERE Enmanga <> 0")),
              QStringList{"4"});
}

// Opening a race runs the click of the heat mode it selects: a
// hand-composed race offers "Todos los Pilotos" and an editable heat count,
// an automatic one neither, whatever race was open before.
TEST(PantallaCarrera, TheStoredHeatModeSetsTodosLosPilotosAndTheHeatCount)
{
    Opening o(QStringLiteral("Auto"));
    // Takes the file path because two races are seeded, of which only one belongs to the Opening.
    // The lambda returns nothing, which the ASSERT macros need, and a failure inside it ends only
    // the lambda.
    auto seedRace = [&](const QString& file, const QString& config) {
        auto db = Database::open(file);
        ASSERT_TRUE(db.ok());
        QStringList statements = {QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO'), (1, '')"),
                                  config};
        for (int i = 1; i <= 6; ++i)
            statements << QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, 'N%1', 'S%1', true)")
                              .arg(i);
        // Eight rows make two heats of four: i / 4 + 1 gives heat 1 for rows 0 to 3 and heat 2 for
        // rows 4 to 7. Codes run from 1 to 6, and rows 6 and 7 get code 0, an empty seat.
        for (int i = 0; i < 8; ++i)
            statements << QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, %2, %3, 'N', 'S')")
                              .arg(i)
                              .arg(i / 4 + 1)
                              .arg(i < 6 ? i + 1 : 0);
        for (const QString& st : statements) ASSERT_TRUE((*db)->Execute(st).ok()) << st.toStdString();
    };
    seedRace(o.path, QStringLiteral("UPDATE Config SET MangaAuto = true, mangaman = false, CambioCarril = '1,2,3,4,'"));
    // The second race is made in the same folder, so typing its name into the form is enough to
    // open it.
    auto made = RaceFiles(o.t.app.DirInicial).createRaceDatabase(QStringLiteral("Mano"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(made.ok());
    seedRace(made->path, QStringLiteral("UPDATE Config SET MangaAuto = false, mangaman = true, nummangas = '3', "
                                        "CambioCarril = '1,2,3,4,'"));
    o.tab.optCursa[0]->setChecked(true);

    // The order covers a first opening and then both changes, automatic to hand and hand to
    // automatic, so a setting left over from the race before would be noticed.
    const struct {
        const char* race;
        bool hand;
    } steps[] = {{"Auto", false}, {"Mano", true}, {"Auto", false}, {"Mano", true}};
    for (const auto& step : steps) {
        o.tab.txtCursa[0]->setText(QString::fromLatin1(step.race));
        // The race is opened over the one before without closing the panel, so the opening itself
        // has to replace all that the earlier race set.
        o.tab.cmdCursaTot->click();
        ASSERT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
        EXPECT_EQ(o.tab.optMangaC[1]->isChecked(), step.hand) << step.race;
        EXPECT_EQ(o.tab.cmdTodosPilotos->isEnabled(), step.hand) << step.race;
        EXPECT_EQ(o.tab.txtNumMangas->isReadOnly(), !step.hand) << step.race;
        if (step.hand) {
            EXPECT_EQ(o.tab.txtNumMangas->text(), "3");
        }
        // The stored plan is shown and counts as saved.
        ASSERT_EQ(o.session.ArrayMangas.rowCount(), 8) << step.race;
        // Row 5 holds code 6, the last seated pilot. Row 6 was stored with code 0, which the plan
        // shows as an empty text and not as "0".
        EXPECT_EQ(o.session.ArrayMangas.text(5, mangas::race::Codi), "6");
        EXPECT_EQ(o.session.ArrayMangas.text(6, mangas::race::Codi), "");
        EXPECT_FALSE(o.tab.cmdSaveMangas->isEnabled());
        EXPECT_FALSE(o.tab.cmdSaveCarrera->isEnabled());
    }
    // Nobody seated in a stored plan was released by the opening.
    for (const QString& file : {o.path, made->path})
        EXPECT_EQ(test::queryRows(file, QStringLiteral("SELECT COUNT(*) FROM PilotsCursa WHERE Enmanga <> 0")),
                  QStringList{"6"});
}

TEST(PantallaCarrera, KindSevenFillsAnEmptyList)
{
    Opening o;
    // No lane list is written here. The one expected below has an entry for each of the four lanes
    // typed into the form, and no 0, hence no additional seat.
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = false"));
    o.tab.optCursa[7]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_EQ(o.tab.txtCambioCarril->text(), "1,2,3,4,");
    EXPECT_EQ(o.session.definition.additionalSeats, 0);
    // With MangaAuto false this kind leaves both heat modes unselected; the hand mode is not taken
    // as the fallback.
    EXPECT_FALSE(o.tab.optMangaC[0]->isChecked());
    EXPECT_FALSE(o.tab.optMangaC[1]->isChecked());
}

TEST(PantallaCarrera, ATeamRaceHidesTheSurnames)
{
    Opening o(QStringLiteral("Equipos"), RaceTemplate::CarreraVET);
    o.tab.optCursa[2]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    // A team race draws its participants from equipscursa instead of the pilots' table, and lists
    // only the teams not yet in a heat.
    EXPECT_EQ(o.session.PilotsCursa1->RecordSource(), "Select * from equipscursa where Enmanga = false");
    EXPECT_TRUE(o.tab.TDBCursaP->isColumnHidden(2));
    EXPECT_TRUE(o.tab.Command28->isHidden());
    EXPECT_TRUE(o.session.definition.byTeams);
}

TEST(PantallaCarrera, AnOlderFileShowsItsMessageOnceAndOpensNothing)
{
    Opening o;
    // The lack of this one table is enough for the file to be taken as an older one.
    o.sql(QStringLiteral("DROP TABLE MangaCrono"));
    o.tab.optCursa[0]->setChecked(true);
    // The box comes up during the click, so its answer has to be queued beforehand.
    o.t.dialogs->answer(mb::OK);
    o.tab.cmdCursaTot->click();
    // Comparing the whole list checks the text and also that it was shown a single time.
    EXPECT_EQ(o.shown(), QStringList{kOlderRaceFileText});
    EXPECT_TRUE(o.tab.PanCarrera->isHidden());
}

TEST(PantallaCarrera, StartsTheQuickRaceTabOverForEveryKind)
{
    // A hidden kind opens no panel, but the quick-race tab is reset all the same.
    Opening o;
    TabQuickRace& q = *o.w->tabRapida;
    // Everything from here to the click puts the tab into a state unlike the reset one, so each
    // expectation below can only hold if the opening changed it.
    q.txtNomCarreraR->setText(QStringLiteral("Rapida"));
    q.txtNomCarreraR->setReadOnly(true);
    q.txtCarrilesR->setText(QStringLiteral("4"));
    q.txtMangasR->setText(QStringLiteral("3"));
    q.txtCambioCarrilR->setText(QStringLiteral("1,2,3,4,"));
    q.lblMangaAct->setText(QStringLiteral("2"));
    q.PRapida1->setEnabled(true);
    q.Command17->setEnabled(true);
    o.w->setRegistroNuevo(frmConfig::TRapida, true);
    o.w->setModificado(frmConfig::TRapida, true);
    // The session's ArrayMangas serves both the quick race and the stored races, with different
    // columns. Rows left over in the quick layout must not outlive the opening.
    o.session.ArrayMangas.resize(3, mangas::quick::Columns);
    o.tab.optCursa[1]->setChecked(true);
    o.tab.cmdCursaTot->click();

    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_FALSE(o.w->SSTab1->isTabEnabled(frmConfig::TRapida));
    EXPECT_TRUE(o.tab.PanCarrera->isHidden());
    for (QLineEdit* e : {q.txtNomCarreraR, q.txtCarrilesR, q.txtMangasR, q.txtCambioCarrilR})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(q.lblMangaAct->text(), "0");
    EXPECT_FALSE(q.txtNomCarreraR->isReadOnly());
    EXPECT_FALSE(q.PRapida1->isEnabled());
    EXPECT_FALSE(q.Command17->isEnabled());
    EXPECT_FALSE(q.PRapida->isHidden()) << "no quick race saved: the cover shows";
    EXPECT_FALSE(o.w->registroNuevo(frmConfig::TRapida));
    EXPECT_FALSE(o.w->modificado(frmConfig::TRapida));
    EXPECT_EQ(o.session.ArrayMangas.rowCount(), 0);
}

TEST(PantallaCarrera, StoredGroupingsAreRebuiltAndTheRaceCountsAsSaved)
{
    Opening o;
    // With groups of two, the list 1,3,2,4 is cut in its own order into "1,3," and "2,4,"; the
    // lanes are not sorted first.
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = false, CambioCarril = '1,3,2,4,', agrupacions = true, "
                         "NumAgrupacions = 2"));
    // A value other than the expected one, so that "Codi" below shows the opening sets the Tag
    // afresh.
    o.tab.TDBCursaP->Tag = QStringLiteral("Nom");
    o.tab.optCursa[0]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_TRUE(o.tab.chkAgrup->isChecked());
    EXPECT_EQ(o.tab.txtAgrup->text(), "2");
    ASSERT_EQ(o.tab.cmbAgrup->count(), 2);
    EXPECT_EQ(o.tab.cmbAgrup->itemText(0), "1,3,");
    EXPECT_EQ(o.tab.cmbAgrup->itemText(1), "2,4,");
    EXPECT_EQ(o.session.definition.groupingSize, 2);
    EXPECT_EQ(o.tab.TDBCursaP->Tag, "Codi");
    // Ticking the box and filling the groups are changes to the controls too, yet they must leave
    // the race counted as saved.
    EXPECT_FALSE(o.tab.cmdSaveCarrera->isEnabled());
    EXPECT_FALSE(o.tab.cmdSaveMangas->isEnabled());

    // Opened again without groupings: the box is cleared and the count reads 0.
    o.sql(QStringLiteral("UPDATE Config SET agrupacions = false"));
    // NumAgrupacions is still 2 in the file, so the 0 expected below comes from the agrupacions
    // flag alone.
    o.tab.cmdCursaTot->click();
    EXPECT_FALSE(o.tab.chkAgrup->isChecked());
    EXPECT_EQ(o.tab.txtAgrup->text(), "0");
    EXPECT_EQ(o.session.definition.groupingSize, 0);
    EXPECT_FALSE(o.tab.cmdSaveCarrera->isEnabled());
}

namespace {
// The race screen's rules over the workspace's session, as the launch sets them up.
struct RaceScreen {
    // The order of the members matters: the loader is constructed with the screen, so the screen
    // has to be declared before it. The screen is also given the address of panels and the
    // callback holds this, so an object of this type must stay where it was built.
    test::RecordingPanels panels;
    RaceScreenModel screen;
    HeatLoader loader;
    std::vector<int> classified;
    explicit RaceScreen(Opening& o)
        : screen(o.t.app, o.session),
          loader(o.t.app, o.session, screen, {o.w->mensaje(1), o.w->mensaje(93)})
    {
        screen.setLanguage(o.t.app.Idioma);
        screen.setLanePanels(&panels);
        // Notes the segment of each classification the loader asks for, which lets a test check
        // both how often it was asked and for which segment.
        loader.setClassification([this](int segment) { classified.push_back(segment); });
        // The heat loads for the race the run's start fixed (its lanes and
        // its list with it).
        o.session.beginRun(RunDefinition::of(o.session.definition, RunDefinition::Kind::Race));
    }
};

// Stores one lap record. The code also serves as the Pilot text, since %1 stands twice in the
// statement. A vuelta above 0 is a driven lap, 0 one added by hand and -1 one removed by hand; the
// tiempo 9999999 stands for no time.
void historial(Opening& o, int pilot, int lane, int heat, int vuelta, int tiempo)
{
    o.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, Tiempo, "
                         "tiempototal) VALUES (%1, '%1', %2, %3, 0, %4, %5, 0)")
              .arg(pilot)
              .arg(lane)
              .arg(heat)
              .arg(vuelta)
              .arg(tiempo));
}
}  // namespace

TEST(PantallaCarrera, AnOpenedRaceLoadsItsHeatsWithTheirStoredLaps)
{
    // 4 lanes and one additional seat, a plan of two heats saved in the file;
    // heat 2 leaves its additional seat empty.
    Opening o;
    // Five seats to a heat: codes 11 to 15 fill heat 1, and 15, 14, 13, 12 and an empty seat fill
    // heat 2. A name is found at code - 11, so code 0 must be kept away from the table and gets
    // empty texts.
    const int codes[10] = {11, 12, 13, 14, 15, 15, 14, 13, 12, 0};
    const char* names[][2] = {{"Ana", "Zubiri"}, {"Bea", "Alonso"}, {"Carla", "Mas"}, {"Dora", "Puig"}, {"Eva", "Roca"}};
    for (int i = 0; i < 10; ++i) {
        const int c = codes[i];
        o.sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, %2, %3, '%4', '%5')")
                  .arg(i)
                  .arg(i / 5 + 1)
                  .arg(c)
                  .arg(c ? QString::fromLatin1(names[c - 11][0]) : QString())
                  .arg(c ? QString::fromLatin1(names[c - 11][1]) : QString()));
    }
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '1,0,3,2,4,', mangaactual = 1"));
    o.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
    // Heat 1: Ana on lane 1 with three passes (the first untimed), a lap added and a lap removed by hand;
    // Eva, now waiting, drove lane 3 in an earlier segment. Bea has laps in heat 2 only.
    historial(o, 11, 1, 1, 1, 9999999);
    historial(o, 11, 1, 1, 2, 11500);
    historial(o, 11, 1, 1, 3, 11200);
    historial(o, 11, 1, 1, 0, 9999999);
    historial(o, 11, 1, 1, 0, 9999999);
    historial(o, 11, 1, 1, -1, 9999999);
    historial(o, 15, 3, 1, 1, 9999999);
    historial(o, 15, 3, 1, 2, 12100);
    historial(o, 12, 2, 2, 1, 9999999);
    historial(o, 12, 2, 2, 2, 10400);

    o.tab.optCursa[0]->setChecked(true);
    o.tab.cmdCursaTot->click();
    ASSERT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    // The loads below rest on these two values: one additional seat and ten rows, that is two
    // heats of five.
    ASSERT_EQ(o.session.definition.additionalSeats, 1);
    ASSERT_EQ(o.session.ArrayMangas.rowCount(), 10);

    RaceScreen s(o);
    ASSERT_TRUE(s.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    // One load asks for exactly one classification, that of segment 0.
    EXPECT_EQ(s.classified, std::vector<int>{0});
    EXPECT_EQ(vk::test::runNow(o.session).AdicionalsManga(), 1);
    // The hidden list keeps the 0 as stored, while the shown one gives the additional seat the
    // number after the last lane: with four lanes, 0 becomes 5.
    EXPECT_EQ(s.screen.txtCambioCarrilOculto, "1,0,3,2,4,");
    EXPECT_EQ(s.screen.txtCambioCarril, "1,5,3,2,4,");
    EXPECT_EQ(s.screen.lblManga, "Open Manga 1");
    EXPECT_EQ(o.session.Carrera->RecordSource(), "historial");
    // These are references to the live tables, so after each later load they show the new heat
    // without being fetched again.
    const Table2D& entre = o.session.ArrayEntre;
    const Table2D& clas = o.session.ArrayClas;
    const LaneGrid& g = s.screen.tables.GEntre;
    EXPECT_EQ(entre.text(entre::race::lapsRowOf(0), entre::race::Name), "Zubiri, Ana (11)");
    // Ana's records on lane 1 count 3 driven + 2 added - 1 removed = 4.
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 4)
        << "three passes, two added, one removed";
    EXPECT_EQ(clas.number(0, clas::Laps), 4);
    // Only the two timed laps add up, 11500 + 11200 = 22700. The untimed first pass and the laps
    // entered by hand carry 9999999 and must stay out of the sum.
    EXPECT_EQ(clas.number(0, clas::TimeKey), 11500 + 11200);
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::Added), "+2");
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::Removed), "-1");
    // The best lap is the smaller of 11500 and 11200, shown in seconds with three decimals.
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::laneColumn(1)), "11.200");
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest), "(01) 11.200");
    EXPECT_EQ(entre.text(entre::race::bestRowOf(0), entre::race::TotalText), "Total vueltas:" + QString(18, ' ') + "4");
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(4), entre::race::Carried), 2) << "Eva carries her laps of lane 3";
    // Seats take lanes in order, seat 0 on lane 1, so Eva in seat 4 has number 5, the additional
    // place. She is waiting, and her cell is grey.
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::lapsRowOf(4)), entre::race::laneColumn(1)).back, rgb::LightGrey);
    for (int lane = 1; lane <= 5; ++lane)
        EXPECT_EQ(clas.number(lane - 1, clas::Lane), lane);
    EXPECT_EQ(s.panels.shown.size(), 5u);

    // Loading the same heat again gives the same screen.
    const Table2D entre1 = entre, clas1 = clas;
    // Copies, unlike the references above: the next load rewrites the live tables, and comparing
    // those with themselves would always succeed.
    const LaneGrid grid1 = g;
    ASSERT_TRUE(s.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_TRUE(entre == entre1);
    EXPECT_TRUE(clas == clas1);
    EXPECT_TRUE(g == grid1);

    // Heat 2: four seats, the list without its additional entry.
    ASSERT_TRUE(s.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 2).ok());
    // The last seat of heat 2 has code 0, so this heat has no additional seat. Its list drops the
    // 0 entry, and 1,0,3,2,4 becomes 1,3,2,4.
    EXPECT_EQ(vk::test::runNow(o.session).AdicionalsManga(), 0);
    EXPECT_EQ(s.screen.txtCambioCarril, "1,3,2,4,");
    EXPECT_EQ(clas.rowCount(), 4);
    EXPECT_EQ(entre.text(entre::race::lapsRowOf(3), entre::race::Name), "Alonso, Bea (12)");
    // Both of Bea's records belong to heat 2, one untimed and one timed, and each counts as a lap.
    // They are placed by the lane stored with them and not by the lane of her seat.
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(3), entre::race::laneColumn(2)), 2)
        << "Bea's laps on lane 2, seat 3 being on lane 4";
    EXPECT_EQ(s.screen.lblManga, "Open Manga 2");
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
}

TEST(PantallaCarrera, AnOpenedTeamRaceLoadsItsTeams)
{
    Opening o(QStringLiteral("Equipos"), RaceTemplate::CarreraVET);
    // Has to match the two entries of the lane list, and has to be typed before the click that
    // reads it.
    o.tab.txtCursa[1]->setText(QStringLiteral("2"));
    o.sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom) VALUES (0, 1, 1, 'Rojos')"));
    o.sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom) VALUES (1, 1, 2, 'Azules')"));
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '1,2,'"));
    // For a team race the code in the lap record is the team's, here 2 for Azules. Its two laps
    // are looked for on lane 2 below.
    historial(o, 2, 2, 1, 1, 9999999);
    historial(o, 2, 2, 1, 2, 21000);
    o.tab.optCursa[2]->setChecked(true);
    o.tab.cmdCursaTot->click();
    ASSERT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    RaceScreen s(o);
    // The teams are loaded under the same form name as the pilots; what differs comes from the
    // session's definition.
    ASSERT_TRUE(s.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    // With no surname the name stands alone before the code, without the comma that pilots get.
    EXPECT_EQ(o.session.ArrayEntre.text(entre::race::lapsRowOf(0), entre::race::Name), "Rojos (1)");
    EXPECT_EQ(o.session.ArrayEntre.text(entre::race::lapsRowOf(1), entre::race::Name), "Azules (2)");
    EXPECT_EQ(o.session.ArrayEntre.number(entre::race::lapsRowOf(1), entre::race::laneColumn(2)), 2);
    EXPECT_EQ(s.panels.shown.size(), 2u) << "teams have no surname and still get their panels";
    EXPECT_EQ(o.session.ArrayGeneral.rowCount(), 2);
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
}

TEST(PantallaCarrera, APracticeOpensThePracticePanel)
{
    Opening o(QStringLiteral("Entreno"), RaceTemplate::Entrena);
    o.t.app.Idioma = Arvendo::English;
    o.tab.optCursa[6]->setChecked(true);
    // A practice needs a second choice besides its kind, so one of the optEntre buttons is set
    // before the click.
    o.tab.optEntre[0]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_TRUE(o.tab.PanCarrera->isHidden());
    EXPECT_FALSE(o.tab.PanEntre->isHidden());
    EXPECT_TRUE(o.session.definition.kind.practice());
}

// "PANTALLA CARRERA" on a race file that is no database or has been cut in
// half: one box that says the file is damaged and names it by its whole
// path, whatever the kind of race (by pilots, by teams, a practice), in the
// running language; no panel opens and nothing is written to the file.
TEST(PantallaCarrera, ADamagedRaceFileIsToldByItsPathAndLeftAsItIs)
{
    const struct {
        const char* name;
        // Each entry makes the damaged content from the bytes of the intact file. The empty one is
        // a case of its own, because SQLite accepts a file of no length as a new database and
        // would raise no error by itself.
        std::function<QByteArray(const QByteArray&)> make;
    } damages[] = {
        {"cut in half", [](const QByteArray& b) { return b.left(b.size() / 2); }},
        {"not a database", [](const QByteArray& b) { return QByteArray(b.size(), 'x'); }},
        {"a text", [](const QByteArray&) { return QByteArray("Carrera de noche\n"); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
    };
    const struct {
        int kind;
        RaceTemplate tpl;
    } kinds[] = {{0, RaceTemplate::CarreraVPT}, {2, RaceTemplate::CarreraVET}, {6, RaceTemplate::Entrena}};
    // Two languages, four damages and three kinds make 24 cases, each in a workspace of its own so
    // that no file or open connection carries over.
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        for (const auto& d : damages) {
            for (const auto& k : kinds) {
                SCOPED_TRACE(testing::Message() << d.name << " kind " << k.kind << " " << int(idioma));
                Opening o(QStringLiteral("Noche"), k.tpl, idioma);
                // A file of some size: laps of an earlier heat.
                {
                    // The inner block ends the connection before the file's bytes are read and
                    // replaced below.
                    auto db = Database::open(o.path);
                    ASSERT_TRUE(db.ok());
                    // The recursive query counts i from 0 to 399 and so stores 400 laps, with the
                    // codes 1 to 4 in turn.
                    ASSERT_TRUE((*db)->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                                            "INSERT INTO Historial (CodiPilot, Carril, Manga, Vuelta, Tiempo) "
                                            "SELECT i % 4 + 1, 1, 1, i, 9000 FROM n")
                                    .ok());
                }
                const QByteArray sound = test::fileBytes(o.path);
                // Large enough that half of it still holds more than two blocks of 4096 bytes: the
                // cut file begins like a real database and breaks off later.
                ASSERT_GT(sound.size(), 4 * 4096);
                // A write-ahead log left beside the file could hold pages not yet in it, so the
                // bytes read would be incomplete and the damage might be covered by the log.
                ASSERT_FALSE(QFileInfo::exists(o.path + "-wal"));
                ASSERT_TRUE(test::writeFileBytes(o.path, d.make(sound)));
                // Read back from the disk, as the reference for the last check: the opening may
                // neither repair the file nor write to it.
                const QByteArray damaged = test::fileBytes(o.path);

                o.tab.optCursa[k.kind]->setChecked(true);
                o.t.dialogs->answer(mb::OK);
                o.tab.cmdCursaTot->click();
                // The count is asserted first, because the next line takes element 0 of the list.
                ASSERT_EQ(o.shown().size(), 1) << o.shown().join('|').toStdString();
                const QString text = o.shown()[0];
                EXPECT_EQ(text, RaceFiles(o.t.app.DirInicial).problemText(idioma, RaceFileProblem::RaceFileDamaged, o.path));
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(o.path) + "\n")) << text.toStdString();
                EXPECT_TRUE(text.contains(idioma == Arvendo::English ? "damaged" : "dañado")) << text.toStdString();
                EXPECT_FALSE(text.contains(kOlderRaceFileText)) << "not the cause";
                EXPECT_TRUE(o.tab.PanCarrera->isHidden());
                EXPECT_FALSE(o.tab.PanEntre->isVisible());
                // The failed opening must also let go of the file, not only report it.
                EXPECT_FALSE(Database::isOpen(o.path));
                EXPECT_EQ(test::fileBytes(o.path), damaged);
            }
        }
    }
}

// A race whose file is gone: the box names the file that was looked for.
TEST(PantallaCarrera, AMissingRaceFileIsToldByItsPath)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        Opening o(QStringLiteral("Open"), RaceTemplate::CarreraVPT, idioma);
        // Asserted, so that a wrong path cannot pass for a removed file.
        ASSERT_TRUE(QFile::remove(o.path));
        o.tab.optCursa[0]->setChecked(true);
        o.t.dialogs->answer(mb::OK);
        o.tab.cmdCursaTot->click();
        EXPECT_EQ(o.shown(), QStringList{RaceFiles(o.t.app.DirInicial).problemText(idioma, RaceFileProblem::RaceFileMissing, o.path)});
        // value(0) gives an empty text for an empty list, so the check fails in the ordinary way
        // if no box was shown.
        EXPECT_TRUE(o.shown().value(0).contains(QDir::toNativeSeparators(o.path)));
        EXPECT_TRUE(o.tab.PanCarrera->isHidden());
        // SQLite creates a file that does not exist when it is opened with its default flags, so
        // the opening has to find out that the file is gone before that can happen.
        EXPECT_FALSE(QFileInfo::exists(o.path)) << "no file is made by the opening";
    }
}

}  // namespace race_opening_panel_test
