/*
 * Checks how the race screen prepares a heat and what its tables, captions and lane panels then
 * show. PreparaTrue is the centre: it picks the heat's seats from the plan in ArrayMangas, fills
 * ArrayEntre, ArrayClas and ArrayGeneral in the session, and hands each seat to the connected
 * LanePanels. The plan, the lane rotation and the panels therefore have to be in place before the
 * call. Other tests switch the language over texts already shown, compare the two language tables,
 * measure the real form, and put the 40-panel screen behind the same model.
 */
#include "Arvendo.h"
#include "Inter32SeatPanels.h"
#include "PanelLibraries.h"
#include "VandrelPanels.h"
#include "frmInter32.h"
#include "RaceScreenLanguage.h"
#include "RaceScreenModel.h"
#include "RaceScreenTexts.h"
#include "RaceSession.h"
#include "TestKit.h"
#include "frmCarreraVPT.h"
#include "TestRun.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

// This file's own names, apart from those of the files compiled with it.
namespace race_screen_test {

using namespace vk;

namespace {

// Keeps the present state of the panels, not a log of calls. Each call removes the panel from the
// other container, so a panel is in shown or in hidden but not in both, and the sizes can be
// compared directly with the number of seats.
struct RecordingPanels : LanePanels {
    std::map<int, LanePanelSeat> shown;
    std::set<int> hidden;
    void showSeat(int p, const LanePanelSeat& s) override
    {
        shown[p] = s;
        hidden.erase(p);
    }
    void hidePanel(int p) override
    {
        hidden.insert(p);
        shown.erase(p);
    }
};

// A plan row: code, name, surname.
void addSeat(Table2D& plan, int heat, const QString& code, const QString& name, const QString& surname)
{
    // The seat number is not stored: it follows from the order of the calls. With three seats per
    // heat, the first seat of heat 2 must be the fourth row added, so empty seats need a row of
    // their own too.
    plan.appendRows();
    const int r = plan.lastRow();
    plan.set(r, mangas::race::Heat, heat);
    plan.set(r, mangas::race::Codi, code);
    plan.set(r, mangas::race::Nom, name);
    plan.set(r, mangas::race::Cognoms, surname);
}

// The model is built from t.app and session, so both must stay declared before it. The panels are
// connected in the constructor, because PreparaTrue fails without them.
struct Screen {
    test::TestApp t;
    RaceSession session;
    RaceScreenModel model{t.app, session};
    RecordingPanels panels;
    Screen()
    {
        t.app.Idioma = Arvendo::Castellano;
        model.setLanguage(t.app.Idioma);
        model.setLanePanels(&panels);
        // No rows yet, but the full set of columns, since addSeat appends a row and then writes
        // its cells by column.
        session.ArrayMangas.resize(0, mangas::race::Columns);
    }
};

}  // namespace

TEST(PreparaTrue, LaysOutSeatsNamesPanelsAndTheGeneralClassification)
{
    Screen s;
    Table2D& plan = s.session.ArrayMangas;
    // Two heats of 2 lanes + 1 additional seat.
    addSeat(plan, 1, "7", "Ana", "Zubiri");
    addSeat(plan, 1, "3", "Bea", "Alonso");
    addSeat(plan, 1, "", "", "");
    addSeat(plan, 2, "7", "Ana", "Zubiri");  // the same pilot again: one general row
    addSeat(plan, 2, "x9", "Team", "");     // no surname, a code that is no number
    addSeat(plan, 2, "5", "Carla", "Mas");
    s.session.definition.additionalSeats = 1;
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.additionalSeats = 1; });
    vk::test::liveFacts(s.session).OrdenCambioCarril = QStringLiteral("1,0,2,");
    s.model.txtCambioCarril = QStringLiteral("1,3,2,");
    vk::test::liveFacts(s.session).AdicionalsManga = 1;
    // Leaves an old Dorsal of 9 on the panel that the pilot with code "x9" will get. Because that
    // code is not a number, the preparation has to write 0 there instead of skipping the field.
    s.panels.showSeat(1, LanePanelSeat{9, 9, QStringLiteral("old"), 99});

    // Two lanes, one additional seat, heat 2. That makes three seats per heat, so the heat takes
    // plan rows 3 to 5: codes 7, x9 and 5.
    ASSERT_TRUE(s.model.PreparaTrue(2, 1, 2).ok());
    EXPECT_EQ(vk::test::liveRun(s.session).MangaEnCurso(), 2);
    const Table2D& entre = s.session.ArrayEntre;
    EXPECT_EQ(entre.rowCount(), 9);
    // The column count depends on the two lanes only; the additional seat adds rows but no lane
    // column.
    EXPECT_EQ(entre.columnCount(), entre::race::columns(2));
    EXPECT_EQ(entre.text(entre::race::lapsRowOf(0), entre::race::Name), "Zubiri, Ana (7)");
    EXPECT_EQ(entre.text(entre::race::lapsRowOf(1), entre::race::Name), "Team (x9)");
    EXPECT_EQ(entre.text(entre::race::lapsRowOf(2), entre::race::Name), "Mas, Carla (5)");
    EXPECT_EQ(s.model.tables.GEntre.text(RaceTables::gridRow(entre::race::lapsRowOf(0)), entre::race::Name),
              "Zubiri, Ana (7)");
    // Three seats of three rows make the 9 rows of ArrayEntre, and the captions' row makes 10 in
    // the grid. Code that mixes the two row numberings is off by one, hence gridRow.
    EXPECT_EQ(s.model.tables.GEntre.rows(), 10);
    // The captions' row.
    EXPECT_EQ(s.model.tables.GEntre.text(0, entre::race::laneColumn(1)), "Carril 1");
    EXPECT_EQ(s.model.tables.GEntre.text(0, entre::race::Position), "Pos.");
    // Every seat has a panel; a code that is no number shows no stale Dorsal.
    ASSERT_EQ(s.panels.shown.size(), 3u);
    EXPECT_EQ(s.panels.shown[0].Dorsal, 7);
    EXPECT_EQ(s.panels.shown[1].Dorsal, 0);
    EXPECT_EQ(s.panels.shown[1].Nombre, "Team (x9)");
    EXPECT_EQ(s.panels.shown[2].Carril, 3);
    // Rotation and starting lanes.
    EXPECT_EQ(s.model.CarrilSiguiente(), (std::vector<uint8_t>{0, 3, 1, 2}));
    EXPECT_EQ(s.session.ArrayClas.number(2, clas::Lane), 3);
    EXPECT_EQ(entre.number(entre::race::lastRowOf(2), entre::race::CurrentLane), 3);

    // One general row per competitor, in name order, with entry order and code.
    const Table2D& general = s.session.ArrayGeneral;
    // Six plan rows give four competitors: the empty seat is left out and code 7, planned in both
    // heats, counts once.
    ASSERT_EQ(general.rowCount(), 4);
    EXPECT_EQ(general.columnCount(), gen::Columns);
    EXPECT_EQ(general.text(0, gen::Name), "Alonso,Bea (3)");
    EXPECT_EQ(general.text(1, gen::Name), "Mas,Carla (5)");
    EXPECT_EQ(general.text(3, gen::Name), "Zubiri,Ana (7)");
    // Entry keeps the place in the plan, not in the sorted table: Zubiri sorts last, at row 3, but
    // was entered first.
    EXPECT_EQ(general.number(3, gen::Entry), 1);
    EXPECT_EQ(general.text(3, gen::Code), "7");
}

// The language switched while a heat is on: the status the counter's last
// phase set, the heat caption, the grid's headings and the seats' total
// lines follow; a status no phase set stays as it was.
TEST(RaceScreenLanguage, TheHeatsTextsFollowASwitch)
{
    // The first two rows share a phase, so the status text itself must decide the result: "Fin"
    // becomes the phase's message, while the waiting text is translated from the screen's own
    // table. With phase 0 there is nothing to translate from and the text stays.
    const struct {
        QString status;        // before the switch
        uint8_t statusPhase;   // the phase that set it (0: none)
        QString expected;      // after; empty: the English waiting text
    } table[] = {
        {QStringLiteral("Fin"), 0xA4, QStringLiteral("End of the run")},
        {QStringLiteral("Esperando principio de carrera"), 0xA4, QString()},
        {QStringLiteral("Carrera abortada"), 0, QStringLiteral("Carrera abortada")},
    };
    for (const auto& row : table) {
        Screen s;
        addSeat(s.session.ArrayMangas, 1, "7", "Ana", "Zubiri");
        addSeat(s.session.ArrayMangas, 1, "3", "Bea", "Alonso");
        ActiveRun& run = vk::test::refixRun(s.session, [](RunDefinition& d) { d.raceName = QStringLiteral("Copa"); });
        vk::test::facts(run).NumCarriles = 2;
        ASSERT_TRUE(s.model.PreparaTrue(2, 0, 1).ok());
        const QString castellanoWord = s.model.mensaje(16);
        // Only the leading word belongs to the language. The switch must replace it and keep the
        // blanks and the number as they are.
        s.model.tables.setEntre(entre::race::BestRow, entre::race::TotalText, castellanoWord + QStringLiteral("   12"));
        // The second seat's cell does not start with the Castilian word, so it must come through
        // unchanged.
        s.model.tables.setEntre(entre::race::BestRow + entre::race::RowsPerSeat, entre::race::TotalText, QStringLiteral("x"));
        s.model.lblManga = QStringLiteral("Copa Manga 1");
        RaceScreenStatus status;
        status.lblPan = row.status;
        QStringList mensajes;
        // Blank messages except the two that are needed: 1 is the middle of the heat caption, so
        // "Copa", " Heat " and the heat number 1 make "Copa Heat 1", and 29 is the text for the
        // finished run.
        for (int i = 0; i < 40; ++i) mensajes << QString();
        mensajes[1] = QStringLiteral(" Heat ");
        mensajes[29] = QStringLiteral("End of the run");

        // Must be taken before setLanguage. It holds the texts in the old language, which
        // followLanguage needs to tell what was on screen; after the switch the model answers in
        // the new one.
        const ShownTexts shown = shownTexts(s.model, status);
        s.model.setLanguage(Arvendo::English);
        followLanguage(s.model, status, shown, Arvendo::English, row.statusPhase, &run, mensajes);
        const QString english = row.expected.isEmpty() ? raceScreenTexts().text(QStringLiteral("lblPan"), Arvendo::English)
                                                       : row.expected;
        EXPECT_EQ(status.lblPan, english) << row.status.toStdString();
        EXPECT_EQ(s.model.lblManga, "Copa Heat 1");
        // Guards the next check: if both languages had the same word here, the total line would
        // match without having been rewritten.
        ASSERT_NE(s.model.mensaje(16), castellanoWord);
        EXPECT_EQ(s.model.tables.ArrayEntre().text(entre::race::BestRow, entre::race::TotalText),
                  s.model.mensaje(16) + QStringLiteral("   12"));
        EXPECT_EQ(s.model.tables.ArrayEntre().text(entre::race::BestRow + entre::race::RowsPerSeat, entre::race::TotalText),
                  "x");
        EXPECT_EQ(s.model.tables.GEntre.text(0, entre::race::laneColumn(2)), s.model.mensaje(4) + QStringLiteral("2"));
        EXPECT_EQ(s.model.TDBEntreColumns.value(1), s.model.mensaje(2));
    }
}

TEST(PreparaTrue, FoldsRepeatedPassesAndKeepsTheLaneColumnsOnce)
{
    // heat, seat, seats per heat, plan rows, quick -> row
    const struct {
        // A heat past the end of the plan starts over, counted in whole heats. With 24 rows and 6
        // seats there are 4 heats, so heat 6 is heat 2 again and its seat 5 is row 11. Heat 0 is
        // taken as the first. A quick run does not repeat: heat 5 of an 8-row plan gives -1. Ten
        // rows with 4 seats end in a short third heat, where seat 1 is row 9 and seat 3 has no
        // row.
        int heat, seat, perHeat, planRows;
        bool quick;
        int row;
    } rows[] = {
        {6, 0, 6, 24, false, 6},  {2, 0, 6, 24, false, 6}, {6, 5, 6, 24, false, 11}, {0, 2, 6, 24, false, 2},
        {5, 0, 4, 8, true, -1},   {2, 3, 4, 8, true, 7},   {3, 0, 4, 0, false, -1},  {2, 3, 4, 10, false, 7},
        {3, 3, 4, 10, false, -1}, {3, 1, 4, 10, false, 9}, {1, -1, 4, 10, false, -1},
    };
    for (const auto& c : rows)
        EXPECT_EQ(heatPlanRow(c.heat, c.seat, c.perHeat, c.planRows, c.quick), c.row)
            << c.heat << " " << c.seat << " " << c.perHeat << " " << c.planRows << " " << c.quick;

    Screen s;
    vk::test::liveFacts(s.session).OrdenCambioCarril = QString();  // no lane change: seats still start on their lanes
    s.model.txtCambioCarril = QString();
    ASSERT_TRUE(s.model.PreparaTrue(4, 0, 1).ok());
    EXPECT_EQ(s.model.TDBEntreColumns.size(), entre::race::columns(4));
    EXPECT_EQ(s.session.ArrayClas.rowCount(), 4);
    // The plan is empty, so the four seats have starting lanes but no competitors, and their
    // panels are hidden.
    EXPECT_EQ(s.session.ArrayGeneral.rowCount(), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s.session.ArrayClas.number(k, clas::Lane), k + 1);
    EXPECT_EQ(s.panels.hidden.size(), 4u);
    EXPECT_EQ(s.model.CarrilSiguiente(), (std::vector<uint8_t>(5, 0)));
    ASSERT_TRUE(s.model.PreparaTrue(4, 0, 2).ok());
    // A second preparation must rebuild the column list, not append to it, or the headings would
    // double with each heat.
    EXPECT_EQ(s.model.TDBEntreColumns.size(), entre::race::columns(4));
    // Lanes and additional seats come to 260 here, more than the uint8_t lane numbers in
    // CarrilSiguiente can express. The preparation must report failure.
    EXPECT_FALSE(s.model.PreparaTrue(250, 10, 1).ok());
}

TEST(PreparaTrue, UnconnectedPanelsAreReported)
{
    test::TestApp t;
    RaceSession session;
    RaceScreenModel model(t.app, session);
    // With no run there is no heat to show.
    EXPECT_FALSE(model.PreparaTrue(2, 0, 1).ok());
    EXPECT_EQ(session.ArrayClas.rowCount(), 0);
    // Called for its effect on the session, which has a run afterwards. The two failures can then
    // be told apart: without a run ArrayClas stays empty, while without panels it still gets its
    // two rows.
    vk::test::liveRun(session);
    EXPECT_FALSE(model.PreparaTrue(2, 0, 1).ok());
    EXPECT_EQ(session.ArrayClas.rowCount(), 2);  // the rest of the heat is prepared
}

TEST(RaceScreenTexts, BothLanguagesHaveTheSameKeys)
{
    const LanguageTable& t = raceScreenTexts();
    QSet<QString> keys;
    for (const TextEntry& e : t.entries()) {
        EXPECT_FALSE(keys.contains(e.key)) << e.key.toStdString();
        keys.insert(e.key);
    }
    const QStringList cast = t.mensajes(1, kRaceScreenMessages), eng = t.mensajes(2, kRaceScreenMessages);
    // A message may be empty, as 17 is, but only in both languages at once; otherwise a text would
    // vanish when the language is switched.
    for (int i = 0; i < kRaceScreenMessages; ++i)
        EXPECT_EQ(cast.at(i).isEmpty(), eng.at(i).isEmpty()) << i;
    EXPECT_EQ(eng.at(2), "Surname, Name (Number) \r\n Total race laps");
    EXPECT_EQ(cast.at(3), "Nº Vuelta\r\nV.Rápida\r\nT.última \"");
    EXPECT_EQ(cast.at(4), "Carril ");
    EXPECT_TRUE(cast.at(17).isEmpty());
}

TEST(frmCarreraVPT, CaptionsFollowTheLanguageAtLoad)
{
    struct Case {
        uint8_t idioma;
        const char* title;
        const char* exit;
        const char* label1;
        const char* general;
        const char* generalTip;
        const char* mensaje1;
    };
    // The third case uses a value beyond the two languages. Its captions match neither of the
    // other rows as a whole and message 1 is empty, which fixes what the form shows when no
    // language applies.
    for (const Case& c : {Case{1, "Carrera", "Opciones", "Tiempo", "Imprimir", "Clasificación", "Pos."},
                          Case{2, "Race", "Options", "Time", "Print", "Clasification", "Pos."},
                          Case{3, "Carrera", "Exit", "Tiempo:", "General", "Pantalla General", ""}}) {
        test::TestApp t;
        t.app.Idioma = c.idioma;
        RaceSession session;
        frmCarreraVPT w(t.app, session);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w.tool(QStringLiteral("exit"))->text(), QString::fromUtf8(c.exit));
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QString::fromUtf8(c.label1));
        EXPECT_EQ(w.tool(QStringLiteral("general"))->text(), QString::fromUtf8(c.general));
        EXPECT_EQ(w.tool(QStringLiteral("general"))->toolTip(), QString::fromUtf8(c.generalTip));
        EXPECT_EQ(w.model().mensaje(1), QString::fromUtf8(c.mensaje1));
        // These keep their design texts in every language.
        EXPECT_EQ(w.tool(QStringLiteral("Inter"))->text(), "Resumida");
        EXPECT_EQ(w.tool(QStringLiteral("ModMan"))->toolTip(),
                  "Introducir los datos del cambio de carril actual manualmente");
        if (c.idioma == 1) {
            // apply returns the keys for which it found no place on the form. The "Mensajes:" keys
            // are texts used by code, not widgets, so they are taken out first. This comes after
            // the caption checks because it changes the form to language 2.
            QStringList missing = raceScreenTexts().apply(&w, 2);
            missing.removeIf([](const QString& k) { return k.startsWith(QLatin1String("Mensajes:")); });
            EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
        }
    }
}

// The seat's "Total vueltas:" line holds the largest total a 24-hour race
// reaches (five digits) whole in its cell, in both languages, on a screen
// of 1024 x 768.
TEST(frmCarreraVPT, TheTotalLineHoldsATwentyFourHourTotal)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        Screen s;
        s.t.app.Idioma = idioma;
        s.model.setLanguage(idioma);
        for (int k = 0; k < 4; ++k)
            addSeat(s.session.ArrayMangas, 1, QString::number(k + 1), QStringLiteral("Pilot%1").arg(k + 1),
                    QStringLiteral("Surname%1").arg(k + 1));
        vk::test::liveFacts(s.session).OrdenCambioCarril = QStringLiteral("1,2,3,4,");
        frmCarreraVPT w(s.t.app, s.session);
        w.model().setLanePanels(&s.panels);
        ASSERT_TRUE(w.model().PreparaTrue(4, 0, 1).ok());
        const QString word = w.model().mensaje(16);
        ASSERT_FALSE(word.isEmpty());
        QTableWidget* g = w.GEntre();
        for (const char* laps : {"5600", "99999"}) {
            // Written straight into the table, so no laps have to be run; refresh then carries the
            // text to the widget. The two numbers are an ordinary total and the widest one with
            // five digits.
            w.model().tables.setEntre(entre::race::bestRowOf(0), entre::race::TotalText,
                                      word + QString(18, QLatin1Char(' ')) + QString::fromLatin1(laps));
            w.refresh();
            QTableWidgetItem* cell = g->item(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::TotalText);
            ASSERT_NE(cell, nullptr);
            // Qt's item delegate leaves the focus frame margin plus one pixel on each side of a
            // cell's text. Without this allowance a text could seem to fit and still be cut off
            // with dots.
            const int margin = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
            const int needed = QFontMetrics(cell->font()).horizontalAdvance(cell->text()) + margin;
            EXPECT_LE(needed, g->columnWidth(entre::race::TotalText)) << int(idioma) << " " << laps;
        }
        w.resize(1024, 768 - 60);
        w.show();
        // The frame around the window is known only once it has been shown and the events have
        // been handled, and frameGeometry includes that frame.
        QApplication::processEvents();
        EXPECT_LE(w.frameGeometry().width(), 1024);
        const QString dir = qEnvironmentVariable("VELKOR_SHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/race-total-%1.png").arg(idioma == Arvendo::English ? "en" : "es"));
    }
}

// The race screen's heat preparation with the 40-panel screen's lane panels
// behind it.
class FortyPanelSeats : public ::testing::Test {
protected:
    FortyPanelSeats()
    {
        t.app.Idioma = Arvendo::Castellano;
        inter->Form_Load();
        model.setLanguage(t.app.Idioma);
        model.setLanePanels(&seats);
        session.ArrayMangas.resize(0, mangas::race::Columns);
    }
    // The form is deleted here, before the factory, libraries and application it was built from go
    // away as members. A test may have deleted it already; the QPointer is then null, and deleting
    // null does nothing.
    ~FortyPanelSeats() override { delete inter.data(); }

    test::TestApp t;
    // The order of these members matters: the factory needs the libraries, the form needs the
    // factory, and the seat panels need the form.
    panels::PanelLibraries libraries{QStringLiteral(VELKOR_TEST_PLUGIN_DIR)};
    iface::VandrelPanels factory{t.app, libraries};
    QPointer<iface::frmInter32> inter = new iface::frmInter32(t.app, factory);
    RaceSession session;
    RaceScreenModel model{t.app, session};
    Inter32SeatPanels seats{inter};
};

TEST_F(FortyPanelSeats, FillsThePanelsOfTheFortyPanelScreen)
{
    // What the previous heat left on the panels.
    for (int i = 0; i < 4; ++i) {
        // All four panels get the same leftovers, although the heat has only three seats. The
        // fourth shows later that the preparation does not reach past its own seats.
        iface::InterfacePanel* p = inter->ZelqiInterface1(i);
        ASSERT_NE(p, nullptr);
        p->setVueltas(9);
        p->setTiempo(12345);
        p->setDorsal(77);
        p->setVisible(true);
    }
    Table2D& plan = session.ArrayMangas;
    addSeat(plan, 1, "7", "Ana", "Zubiri");
    // An empty seat in the middle: seats keep their panel numbers, so the pilot after it stays on
    // panel 2 with position 3 and does not move up.
    addSeat(plan, 1, "", "", "");
    addSeat(plan, 1, "5", "Carla", "Mas");
    vk::test::liveFacts(session).OrdenCambioCarril = QStringLiteral("1,2,3,");
    model.txtCambioCarril = QStringLiteral("1,2,3,");
    ASSERT_TRUE(model.PreparaTrue(3, 0, 1).ok());

    iface::InterfacePanel* first = inter->ZelqiInterface1(0);
    EXPECT_EQ(first->Carril(), 1);
    EXPECT_EQ(first->Dorsal(), 7);
    EXPECT_EQ(first->Posicion(), 1);
    EXPECT_EQ(first->Vueltas(), 0);
    EXPECT_EQ(first->Tiempo(), 0);
    EXPECT_EQ(first->Nombre(), "Zubiri, Ana (7)");
    EXPECT_FALSE(inter->panelWidget(0)->isHidden());
    EXPECT_EQ(inter->ZelqiInterface1(1)->Dorsal(), 0) << "an empty seat's panel is emptied";
    EXPECT_EQ(inter->ZelqiInterface1(1)->Vueltas(), 0);
    EXPECT_TRUE(inter->panelWidget(1)->isHidden());
    EXPECT_EQ(inter->ZelqiInterface1(2)->Posicion(), 3);
    EXPECT_EQ(inter->ZelqiInterface1(3)->Dorsal(), 77) << "panels beyond the heat's seats are left alone";
    EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join('|').toStdString();

    delete inter.data();
    EXPECT_TRUE(model.PreparaTrue(3, 0, 1).ok()) << "without the screen the panels are simply not there";
}

// In a team race each panel shows its team's driver as the run holds him,
// whatever panel the team gets, and no driver for a team the run knows
// none of, never the driver of the team that had the panel before.
TEST_F(FortyPanelSeats, ATeamsPanelShowsTheRunsDriverOfTheTeam)
{
    Table2D& plan = session.ArrayMangas;
    // Teams 7, 5 and 9 on two lanes.
    const std::tuple<int, const char*, const char*> heats[] = {{1, "7", "5"}, {2, "5", "9"}, {3, "9", "7"}, {4, "9", ""}};
    for (const auto& [heat, first, second] : heats) {
        addSeat(plan, heat, QString::fromLatin1(first), QStringLiteral("Equipo"), QString::fromLatin1(first));
        // An empty code must come with an empty name, so that the second seat of heat 4 is a truly
        // empty seat and its panel is hidden.
        addSeat(plan, heat, QString::fromLatin1(second), QString::fromLatin1(*second ? "Equipo" : ""),
                QString::fromLatin1(second));
    }
    vk::test::liveFacts(session).OrdenCambioCarril = QStringLiteral("1,2,");
    model.txtCambioCarril = QStringLiteral("1,2,");
    // Maps a team's code to its driver's code and name. Team 9 is left out on purpose, to show a
    // panel that changes from a known driver to none.
    std::map<int64_t, SeatDriver> run{{7, {701, QStringLiteral("Ana Zubiri")}}, {5, {501, QStringLiteral("Bea Mas")}}};
    // Captures the map by reference, so the driver added for team 9 later is found at the next
    // preparation without connecting anything again. An unknown team gives a default SeatDriver,
    // which must clear the panel.
    seats.driverOf = [&run](int64_t team) {
        const auto it = run.find(team);
        return it == run.end() ? SeatDriver{} : it->second;
    };
    // Reads the driver back from the panel as code and name, so a seat without a driver gives "0
    // ". A missing label gives "?", which no expected text contains.
    const auto shown = [&](int panel) {
        const QLabel* name = inter->panelWidget(panel)->findChild<QLabel*>(QStringLiteral("lblPiloto"));
        return QStringLiteral("%1 %2").arg(inter->ZelqiInterface1(panel)->CodigoPiloto()).arg(name ? name->text() : "?");
    };

    ASSERT_TRUE(model.PreparaTrue(2, 0, 1).ok());
    EXPECT_EQ(shown(0), "701 Ana Zubiri");
    EXPECT_EQ(shown(1), "501 Bea Mas");

    ASSERT_TRUE(model.PreparaTrue(2, 0, 2).ok());
    EXPECT_EQ(inter->ZelqiInterface1(0)->Dorsal(), 5);
    EXPECT_EQ(shown(0), "501 Bea Mas") << "team 5 moved to the first panel with its driver";
    EXPECT_EQ(shown(1), "0 ") << "team 9 has no driver yet; 501 drives for team 5";

    run[9] = {901, QStringLiteral("Carla Ros")};  // a driver change of heat 2
    ASSERT_TRUE(model.PreparaTrue(2, 0, 3).ok());
    EXPECT_EQ(shown(0), "901 Carla Ros");
    EXPECT_EQ(shown(1), "701 Ana Zubiri") << "team 7 comes back with its driver";

    ASSERT_TRUE(model.PreparaTrue(2, 0, 4).ok());
    EXPECT_EQ(shown(0), "901 Carla Ros");
    EXPECT_TRUE(inter->panelWidget(1)->isHidden());
    EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join('|').toStdString();
}

}  // namespace race_screen_test
