// Saving races and quick races: the checks, the Curses rows, the race
// databases made from their templates, duplication, and the file faults.
#include "DataAccess.h"
#include "DataControl.h"
#include "TDBGrid.h"
#include "TrataError.h"
#include "KeyRules.h"
#include "LaneChangeList.h"
#include "RaceFiles.h"
#include "RaceSaving.h"
#include "TabGeneral.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"
#include "QtPrinters.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <initializer_list>

// This file's own names, apart from those of the files compiled with it.
namespace race_save_test {

// Readable texts in failure messages (the same printer as the link's tests).

using namespace vk;
using vk::test::Workspace;

namespace {

const QStringList kTracks{
    "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Jarama', 4)",
    "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (2, 'Montmelo', 6)",
};

QStringList with(QStringList a, const QStringList& b) { return a << b; }

QString dataFile(Workspace& ws, const QString& stored) { return ws.t.path("data/" + stored + ".mdb"); }

std::shared_ptr<Database> openFile(const QString& path)
{
    auto db = Database::open(path);
    EXPECT_TRUE(db.ok()) << path.toStdString() << ": " << db.error().description.toStdString();
    return db.ok() ? *db : nullptr;
}

QVariant valueIn(const QString& path, const QString& sql)
{
    auto db = openFile(path);
    if (!db) return {};
    auto v = db->scalar(sql);
    EXPECT_TRUE(v.ok()) << sql.toStdString() << ": " << v.error().description.toStdString();
    return v.ok() ? *v : QVariant();
}

QStringList tablesOf(const QString& path)
{
    auto db = openFile(path);
    if (!db) return {};
    QStringList t = db->tableNames().value();
    t.sort(Qt::CaseInsensitive);
    return t;
}

// A race file made from a template, with SQL run on it.
void makeRaceFile(Workspace& ws, const QString& stored, RaceTemplate kind, const QStringList& sql = {})
{
    auto made = RaceFiles(ws.t.app.DirInicial).createRaceDatabase(stored, kind);
    ASSERT_TRUE(made.ok()) << made.error().description.toStdString();
    auto db = openFile(made->path);
    ASSERT_TRUE(db);
    for (const QString& s : sql) ASSERT_TRUE(db->exec(s).ok()) << s.toStdString();
}

// The operator's steps for a new race, up to the save.
void enterRace(Workspace& ws, const QString& name, const QString& track, int kind, bool byPilots)
{
    frmConfig& w = *ws.w;
    TabRaces& t = *w.tabCurses;
    w.showTab(frmConfig::TCurses);
    // The record still open is given up first, as the operator would.
    if (w.tool("cancelar")->isEnabled()) vk::test::fireTool(w, "cancelar");
    vk::test::fireTool(w, "nuevo");
    if (name.contains(QRegularExpression("[^A-Za-z0-9 ,-]"))) t.txtCursa[0]->setText(name);  // pasted
    else ws.type(t.txtCursa[0], name);
    t.DBCursa->setText(track);
    if (kind >= 0) t.optCursa[kind]->setChecked(true);
    t.optEntre[byPilots ? 0 : 1]->setChecked(true);
}

// `answers`: the boxes the save is expected to show, answered in order.
bool save(Workspace& ws, std::initializer_list<int> answers = {})
{
    ws.t.dialogs->clear();
    for (int a : answers) ws.t.dialogs->answer(a);
    const int tab = ws.w->currentTab();
    vk::test::fireTool(*ws.w, "guardar");
    return !ws.w->registroNuevo(tab);
}

int races(Workspace& ws) { return ws.scalar("SELECT COUNT(*) FROM Curses").toInt(); }

}  // namespace

TEST(RaceSave, EachVisibleKindGetsTheFileOfItsTemplate)
{
    Workspace ws(Arvendo::Castellano, kTracks);
    frmConfig& w = *ws.w;
    TabRaces& t = *w.tabCurses;
    const struct {
        const char* name;
        int kind;
        bool byPilots;
        const char* tpl;
    } cases[] = {
        {"Prueba", 0, true, "carreravpt.mdb"},
        {"Resistencia 6h", 2, false, "CarreraVET.mdb"},
        {"Libres, sabado", 6, true, "entrena.mdb"},
        {"Copa-Korvat", 7, true, "carreravpt.mdb"},
    };
    for (const auto& c : cases) {
        enterRace(ws, c.name, "Montmelo", c.kind, c.byPilots);
        EXPECT_EQ(t.txtCursa[1]->text(), "6");  // from the track
        EXPECT_EQ(ws.state(), "332323");
        ASSERT_TRUE(save(ws)) << c.name << ": " << ws.shown().join(" / ").toStdString();
        EXPECT_TRUE(ws.shown().isEmpty()) << c.name;

        const QString q = QStringLiteral("SELECT %2 FROM Curses WHERE NomCursa = '%1'").arg(c.name);
        EXPECT_EQ(ws.scalar(q.arg("Pista")).toString(), "Montmelo");
        EXPECT_EQ(ws.scalar(q.arg("Data")).toString().toStdString(), "2026-01-01 00:00:00");  // today, without a time
        EXPECT_EQ(ws.scalar(q.arg("TipusCursa")).toString(), QString::number(c.kind));
        EXPECT_EQ(ws.scalar(q.arg("Carrils")).toInt(), 6);
        EXPECT_EQ(ws.scalar(q.arg("Pilot")).toInt(), c.byPilots ? -1 : 0);

        // The race's own file, with the tables of its template and their rows.
        const QString file = dataFile(ws, c.name);
        ASSERT_TRUE(QFileInfo::exists(file)) << c.name;
        EXPECT_EQ(tablesOf(file), tablesOf(ws.t.path(QStringLiteral("bases/") + c.tpl))) << c.name;
        EXPECT_EQ(valueIn(file, "SELECT COUNT(*) FROM Config").toInt(), 1);
        EXPECT_EQ(valueIn(file, "SELECT COUNT(*) FROM EstadoCarrera").toInt(), 0);

        // Browsing, with the new race current and its buttons back.
        EXPECT_EQ(ws.state(), "233232");
        EXPECT_FALSE(w.modificado(frmConfig::TCurses));
        EXPECT_EQ(w.estado(frmConfig::TCurses), "233232");
        EXPECT_TRUE(t.PanBotoCursa->isEnabled());
        EXPECT_FALSE(t.txtCursa[0]->isEnabled());
        EXPECT_EQ(t.txtCursa[0]->text(), c.name);
        EXPECT_EQ(w.Curses->recordset()->value("NomCursa").toString(), c.name);
        EXPECT_EQ(t.TDBCursa->currentRow(), w.Curses->recordset()->AbsolutePosition());
    }
    EXPECT_EQ(races(ws), 4);
    EXPECT_EQ(QDir(ws.t.path("data")).entryList({"*.mdb"}).size(), 4);
    // The championships can take the new races.
    EXPECT_EQ(dc::fieldValues(w.CursesCampeon, "NomCursa"),
              QStringList({"Prueba", "Resistencia 6h", "Libres, sabado", "Copa-Korvat"}));
}

TEST(RaceSave, ChecksStopTheSaveInTheirOrder)
{
    Workspace ws(Arvendo::Castellano,
                 with(kTracks, {"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES "
                                "('Final', 'Jarama', '0', 4, -1)",
                                "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES "
                                "('Copa#', 'Rapida', 'Rapida', 4, -1)"}));
    frmConfig& w = *ws.w;
    TabRaces& t = *w.tabCurses;
    const struct {
        const char* name;
        const char* track;
        int kind;
        bool pilotsOrTeams;
        const char* message;
    } cases[] = {
        {"", "Jarama", 0, true, "Entre un valor para el campo CARRERA"},
        {"Nueva", "", 0, true, "Entre un valor para el campo PISTA"},
        {"Nueva", "Pista sin carriles", 0, true, "Entre un valor para el campo CARRILES"},
        {"Nueva", "Jarama", 0, false, "Seleccione si es por PILOTOS o por EQUIPOS."},
        {"Nueva", "Jarama", -1, true, "No ha seleccionado ningún TIPO DE CARRERA."},
        {"FINAL", "Jarama", 0, true, "Ya existe una Carrera con este nombre."},  // without regard to case
        {"final", "Jarama", 2, true, "Ya existe una Carrera con este nombre."},
    };
    for (const auto& c : cases) {
        enterRace(ws, c.name, c.track, c.kind, true);
        if (!c.pilotsOrTeams) clearOptions(t.optEntreGroup);
        EXPECT_FALSE(save(ws, {mb::OK})) << c.message;
        EXPECT_EQ(ws.shown(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
        EXPECT_EQ(ws.state(), "332323");
        EXPECT_EQ(races(ws), 2);
        EXPECT_EQ(QDir(ws.t.path("data")).entryList({"*.mdb"}).size(), 0) << c.message;
    }
    // A name held only by a quick race (stored with "#") is free for a race.
    enterRace(ws, "Copa", "Jarama", 0, true);
    EXPECT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(dataFile(ws, "Copa")));
}

TEST(RaceSave, OneRuleForTypedPastedAndSavedNames)
{
    Workspace ws(Arvendo::English, kTracks);
    frmConfig& w = *ws.w;
    // Typed keys outside the race-name characters never reach the box.
    enterRace(ws, "Fi'n/al", "Jarama", 0, true);
    EXPECT_EQ(w.tabCurses->txtCursa[0]->text(), "Fi'n/al");  // pasted: set as a whole
    w.tabCurses->txtCursa[0]->clear();
    ws.type(w.tabCurses->txtCursa[0], QStringLiteral("Fi'n/al.#"));
    for (const QChar c : QStringLiteral("Ñú")) {  // keys of a Spanish keyboard
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w.tabCurses->txtCursa[0], &press);
    }
    ws.type(w.tabCurses->txtCursa[0], QStringLiteral("-1, 2"));
    EXPECT_EQ(w.tabCurses->txtCursa[0]->text(), "Final-1, 2");

    // Saving holds a pasted name to the same characters and names the one refused.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"../../slot", "\".\""},
        {"a.b", "\".\""},
        {"Copa Ñandú", "\"Ñ\""},
        {"Trofeu Núria", "\"ú\""},
        {"Norte/Sur", "\"/\""},
        {"Gran Premi d'Osona", "\"'\""},
        {"Final#", "\"#\""},
        {"Tab\there", "U+0009"},
        // A character beyond U+FFFF is named whole, never half of it.
        {"Gol \U0001F600", "\"\U0001F600\""},
        {"Tag\U000E0001", "\"U+E0001\""},
    };
    for (const auto& c : cases) {
        enterRace(ws, QString::fromUtf8(c.name), "Jarama", 0, true);
        EXPECT_FALSE(save(ws, {mb::OK})) << c.name;
        ASSERT_EQ(ws.shown().size(), 1) << c.name;
        EXPECT_TRUE(ws.shown()[0].contains(QString::fromUtf8(c.shown))) << ws.shown()[0].toStdString();
        EXPECT_EQ(ws.t.dialogs->shown()[0].icon(), mb::Exclamation);
        EXPECT_EQ(races(ws), 0) << c.name;
        EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
    }
    EXPECT_TRUE(QDir(ws.t.path("data")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(ws.t.path("..")).filePath("slot.mdb")));

    // A name pasted with Ctrl+V goes into the box whole and is held to the
    // same characters by the save.
    vk::test::fireTool(w, "cancelar");
    enterRace(ws, "Copa", "Jarama", 0, true);
    QLineEdit* name = w.tabCurses->txtCursa[0];
    name->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Copa.2"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), "Copa.2");
    EXPECT_FALSE(save(ws, {mb::OK}));
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_TRUE(ws.shown()[0].startsWith("The race name holds the character \".\"")) << ws.shown()[0].toStdString();
    EXPECT_EQ(races(ws), 0);
    vk::test::fireTool(w, "cancelar");

    // The message speaks the running language.
    w.tabGeneral->Combo1->setCurrentIndex(1);
    enterRace(ws, "a.b", "Jarama", 0, true);
    EXPECT_FALSE(save(ws, {mb::OK}));
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_TRUE(ws.shown()[0].startsWith(QStringLiteral("El nombre de la carrera contiene el carácter \".\"")))
        << ws.shown()[0].toStdString();

    enterRace(ws, "Gran Premi 2024, 1a-prova", "Jarama", 0, true);
    EXPECT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(dataFile(ws, "Gran Premi 2024, 1a-prova")));
}

TEST(RaceSave, DuplicateTakesTheKindAndTheParticipantsOfItsSource)
{
    Workspace ws(Arvendo::Castellano,
                 with(kTracks, {"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES "
                                "('Entreno', 'Jarama', '6', 4, 0)"}));
    const QStringList participants{
        "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking, Enmanga, CodiEquip, NomEquip) VALUES "
        "(4, 'Ana', 'Ruiz', 2, -1, 7, 'Rojo'), (9, 'Pere', 'Font', 1, 0, 7, 'Rojo')",
        "INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (7, 'Rojo', ' ')",
        "INSERT INTO Historial (CodiPilot, Carril, Manga, Vuelta, Tiempo) VALUES (4, 1, 1, 1, 12345)",
    };
    makeRaceFile(ws, "Entreno", RaceTemplate::Entrena, participants);
    frmConfig& w = *ws.w;
    TabRaces& t = *w.tabCurses;
    w.showTab(frmConfig::TCurses);
    EXPECT_EQ(t.txtCursa[0]->text(), "Entreno");

    t.cmdDuplicar->click();
    EXPECT_EQ(t.txtDuplicar->text(), "Entreno");
    EXPECT_TRUE(t.txtDuplicar->isVisibleTo(&t));
    EXPECT_TRUE(t.lblDuplicar->isVisibleTo(&t));
    EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
    EXPECT_EQ(t.txtCursa[0]->text(), "");
    EXPECT_EQ(ws.state(), "332323");

    // The operator's kind and choice give way to the source's.
    ws.type(t.txtCursa[0], "Entreno 2");
    t.DBCursa->setText("Jarama");
    t.optCursa[0]->setChecked(true);
    t.optEntre[0]->setChecked(true);
    ASSERT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_EQ(ws.scalar("SELECT TipusCursa FROM Curses WHERE NomCursa = 'Entreno 2'").toString(), "6");
    EXPECT_EQ(ws.scalar("SELECT Pilot FROM Curses WHERE NomCursa = 'Entreno 2'").toInt(), 0);
    const QString copy = dataFile(ws, "Entreno 2");
    EXPECT_EQ(tablesOf(copy), tablesOf(ws.t.path("bases/entrena.mdb")));
    auto db = openFile(copy);
    ASSERT_TRUE(db);
    auto rows = db->query("SELECT Codi, Nom, Ranking, Enmanga, CodiEquip, NomEquip FROM PilotsCursa ORDER BY Codi");
    ASSERT_TRUE(rows.ok());
    QStringList got;
    while (rows->next())
        got << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(rows->value(0).toString(), rows->value(1).toString(), rows->value(2).toString(),
                        rows->value(3).toString(), rows->value(4).toString(), rows->value(5).toString());
    EXPECT_EQ(got, QStringList({"4|Ana|2|-1|7|Rojo", "9|Pere|1|0|7|Rojo"}));
    EXPECT_EQ(db->scalar("SELECT Nom FROM EquipsCursa WHERE Codi = 7")->toString(), "Rojo");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Historial")->toInt(), 0);  // laps stay with the source
    EXPECT_EQ(valueIn(dataFile(ws, "Entreno"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 2);
    EXPECT_TRUE(t.txtDuplicar->isHidden());
    EXPECT_TRUE(t.lblDuplicar->isHidden());
    EXPECT_EQ(t.txtDuplicar->text(), "");

    // A race of kind 0 passes on its pilots only, not its teams.
    ws.run({"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Copa', 'Jarama', '0', 4, -1)"});
    makeRaceFile(ws, "Copa", RaceTemplate::CarreraVPT,
                 {"INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (4, 'Ana', 'Ruiz')",
                  "INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (7, 'Rojo', ' ')"});
    TrataError(ws.t.app, dc::refresh(w.Curses));
    ASSERT_TRUE(dc::findFirstEqual(w.Curses, "NomCursa", "Copa").value());
    t.showRace();
    t.cmdDuplicar->click();
    ws.type(t.txtCursa[0], "Copa 2");
    t.DBCursa->setText("Jarama");
    ASSERT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_EQ(valueIn(dataFile(ws, "Copa 2"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 1);
    EXPECT_EQ(valueIn(dataFile(ws, "Copa 2"), "SELECT COUNT(*) FROM EquipsCursa").toInt(), 0);

    // A source without a file: the new race is stored, the failed copy reported.
    ws.run({"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Sin fichero', 'Jarama', '0', 4, -1)"});
    TrataError(ws.t.app, dc::refresh(w.Curses));
    ASSERT_TRUE(dc::findFirstEqual(w.Curses, "NomCursa", "Sin fichero").value());
    t.showRace();
    t.cmdDuplicar->click();
    ws.type(t.txtCursa[0], "Con fichero");
    t.DBCursa->setText("Jarama");
    EXPECT_TRUE(save(ws, {mb::OK}));
    EXPECT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(ws.scalar("SELECT TipusCursa FROM Curses WHERE NomCursa = 'Con fichero'").toString(), "0");
    EXPECT_TRUE(QFileInfo::exists(dataFile(ws, "Con fichero")));
    EXPECT_TRUE(t.txtDuplicar->isHidden());
    EXPECT_EQ(ws.state(), "233232");
}

TEST(RaceSave, NoRaceIsListedWithoutItsFileAndNoOldResultsAreLostUnasked)
{
    Workspace ws(Arvendo::Castellano,
                 with(kTracks, {// A legacy quick race stored without "#": not in the race list, but its name is a key.
                                "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES "
                                "('Vieja', 'Rapida', 'Rapida', 4, -1)"}));
    frmConfig& w = *ws.w;

    // A missing template: nothing stored, the tab keeps its typing.
    QFile::rename(ws.t.path("bases/CarreraVET.mdb"), ws.t.path("bases/aside.mdb"));
    enterRace(ws, "Noche", "Jarama", 2, false);
    EXPECT_FALSE(save(ws, {mb::OK}));
    EXPECT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(races(ws), 1);
    EXPECT_FALSE(QFileInfo::exists(dataFile(ws, "Noche")));
    EXPECT_EQ(w.tabCurses->txtCursa[0]->text(), "Noche");
    EXPECT_EQ(ws.state(), "332323");
    QFile::rename(ws.t.path("bases/aside.mdb"), ws.t.path("bases/CarreraVET.mdb"));
    EXPECT_TRUE(save(ws));
    EXPECT_TRUE(QFileInfo::exists(dataFile(ws, "Noche")));

    // The row cannot be stored (its name is a key taken by another row): the
    // new file goes again and the old file it replaced comes back.
    makeRaceFile(ws, "Vieja", RaceTemplate::CarreraVPT,
                 {"INSERT INTO Historial (CodiPilot, Carril, Manga, Vuelta, Tiempo) VALUES (1, 1, 1, 1, 9000)"});
    enterRace(ws, "Vieja", "Jarama", 0, true);
    EXPECT_FALSE(save(ws, {mb::Yes, mb::OK}));
    ASSERT_EQ(ws.shown().size(), 2);
    EXPECT_EQ(ws.t.dialogs->shown()[0].title, "Atención");
    EXPECT_TRUE(ws.shown()[0].contains("Vieja.mdb"));
    EXPECT_EQ(ws.shown()[1], "Ya existe el código, modifique el valor.");
    EXPECT_EQ(valueIn(dataFile(ws, "Vieja"), "SELECT COUNT(*) FROM Historial").toInt(), 1);
    EXPECT_EQ(QDir(ws.t.path("data")).entryList({"Vieja*"}), QStringList{"Vieja.mdb"});
}

TEST(RaceSave, AnOldFileIsReplacedOnlyWhenItHoldsNoDataOrTheOperatorAgrees)
{
    Workspace ws(Arvendo::Castellano, kTracks);
    frmConfig& w = *ws.w;
    const QString lap = "INSERT INTO Historial (CodiPilot, Carril, Manga, Vuelta, Tiempo) VALUES (1, 1, 1, 1, 9000)";

    // Left by a deleted race and never filled: replaced without a question.
    makeRaceFile(ws, "Limpia", RaceTemplate::CarreraVPT);
    enterRace(ws, "Limpia", "Jarama", 0, true);
    EXPECT_TRUE(save(ws));
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_EQ(QDir(ws.t.path("data")).entryList({"Limpia*"}), QStringList{"Limpia.mdb"});

    // Left by a deleted race with its three pilots: the participants are data.
    makeRaceFile(ws, "Pilotos", RaceTemplate::CarreraVPT,
                 {"INSERT INTO PilotsCursa (Codi, Nom) VALUES (1, 'Ana')",
                  "INSERT INTO PilotsCursa (Codi, Nom) VALUES (2, 'Luis')",
                  "INSERT INTO PilotsCursa (Codi, Nom) VALUES (3, 'Eva')"});
    enterRace(ws, "Pilotos", "Jarama", 0, true);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    vk::test::fireTool(w, "guardar");
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_TRUE(ws.shown()[0].contains("Pilotos.mdb y contiene datos")) << ws.shown()[0].toStdString();
    EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
    EXPECT_EQ(valueIn(dataFile(ws, "Pilotos"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 3);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "guardar");
    EXPECT_FALSE(w.registroNuevo(frmConfig::TCurses));
    EXPECT_EQ(valueIn(dataFile(ws, "Pilotos"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 0);
    EXPECT_EQ(valueIn(ws.t.path("data/Pilotos.mdb.bak"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 3);

    // With results: No keeps it and stores nothing; Yes keeps it as a backup.
    makeRaceFile(ws, "Usada", RaceTemplate::CarreraVPT, {lap});
    enterRace(ws, "Usada", "Jarama", 0, true);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    vk::test::fireTool(w, "guardar");
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::YesNo | mb::Exclamation);
    EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
    EXPECT_EQ(races(ws), 2);
    EXPECT_EQ(valueIn(dataFile(ws, "Usada"), "SELECT COUNT(*) FROM Historial").toInt(), 1);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "guardar");
    EXPECT_FALSE(w.registroNuevo(frmConfig::TCurses));
    EXPECT_EQ(valueIn(dataFile(ws, "Usada"), "SELECT COUNT(*) FROM Historial").toInt(), 0);
    EXPECT_EQ(valueIn(ws.t.path("data/Usada.mdb.bak"), "SELECT COUNT(*) FROM Historial").toInt(), 1);

    // The workspace's own controls on an old file let it go; a file still
    // open elsewhere is left alone and nothing is stored.
    makeRaceFile(ws, "Abierta", RaceTemplate::CarreraVPT, {lap});
    ASSERT_TRUE(dc::bind(w.PilotsCursa, dataFile(ws, "Abierta"), "Select * from pilotscursa").ok());
    ASSERT_TRUE(dc::bind(w.Config, dataFile(ws, "Abierta"), "Select * from config").ok());
    {
        auto holder = Database::shared(dataFile(ws, "Abierta"));
        ASSERT_TRUE(holder.ok());
        enterRace(ws, "Abierta", "Jarama", 0, true);
        EXPECT_FALSE(save(ws, {mb::OK}));
        ASSERT_EQ(ws.shown().size(), 1);  // the file in use; no question about replacing it
        EXPECT_EQ(races(ws), 3);
        EXPECT_EQ(valueIn(dataFile(ws, "Abierta"), "SELECT COUNT(*) FROM Historial").toInt(), 1);
    }
    EXPECT_TRUE(save(ws, {mb::Yes}));
    EXPECT_EQ(races(ws), 4);
    EXPECT_EQ(valueIn(dataFile(ws, "Abierta"), "SELECT COUNT(*) FROM Historial").toInt(), 0);
    EXPECT_EQ(valueIn(ws.t.path("data/Abierta.mdb.bak"), "SELECT COUNT(*) FROM Historial").toInt(), 1);
}

// The operator's own road to an old file: a race saved, given its pilots,
// deleted from the race list (its file stays in data) and entered again
// under the same name.
TEST(RaceSave, ARaceDeletedAndEnteredAgainAsksBeforeItsOldFileIsReplaced)
{
    Workspace ws(Arvendo::Castellano, kTracks);
    frmConfig& w = *ws.w;
    enterRace(ws, "Copa", "Jarama", 0, true);
    ASSERT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    {
        auto db = openFile(dataFile(ws, "Copa"));
        ASSERT_TRUE(db);
        for (const char* sql : {"INSERT INTO PilotsCursa (Codi, Nom) VALUES (1, 'Ana')",
                                "INSERT INTO PilotsCursa (Codi, Nom) VALUES (2, 'Luis')",
                                "INSERT INTO PilotsCursa (Codi, Nom) VALUES (3, 'Eva')"})
            ASSERT_TRUE(db->exec(QString::fromLatin1(sql)).ok()) << sql;
    }
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    ASSERT_EQ(ws.shown(), QStringList{w.mensaje(72)});
    ASSERT_EQ(races(ws), 0);
    ASSERT_TRUE(QFileInfo::exists(dataFile(ws, "Copa")));

    // No: nothing is stored and the old file is left as it was.
    enterRace(ws, "Copa", "Jarama", 0, true);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    vk::test::fireTool(w, "guardar");
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(ws.shown()[0],
              "Ya existe el fichero de carrera Copa.mdb y contiene datos (participantes, mangas, vueltas o "
              "resultados).\r\nSi continúa, el fichero antiguo se guardará como copia de seguridad y se creará uno "
              "nuevo.\r\nQuiere continuar?");
    EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::YesNo | mb::Exclamation);
    EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
    EXPECT_EQ(races(ws), 0);
    EXPECT_EQ(valueIn(dataFile(ws, "Copa"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 3);
    EXPECT_FALSE(QFileInfo::exists(ws.t.path("data/Copa.mdb.bak")));

    // Yes: the new race gets a fresh file and the old one is kept beside it.
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "guardar");
    EXPECT_FALSE(w.registroNuevo(frmConfig::TCurses)) << ws.shown().join(" / ").toStdString();
    EXPECT_EQ(races(ws), 1);
    EXPECT_EQ(valueIn(dataFile(ws, "Copa"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 0);
    EXPECT_EQ(valueIn(ws.t.path("data/Copa.mdb.bak"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 3);
}

// ---------------------------------------------------------------------------
// Quick races

namespace {

void enterQuickRace(Workspace& ws, const QString& name, const QString& lanes, const QString& heats,
                    const QString& laneChange)
{
    frmConfig& w = *ws.w;
    TabQuickRace& t = *w.tabRapida;
    w.showTab(frmConfig::TRapida);
    // The record still open is given up first, as the operator would.
    if (w.tool("cancelar")->isEnabled()) vk::test::fireTool(w, "cancelar");
    vk::test::fireTool(w, "nuevo");
    t.txtNomCarreraR->setText(name);
    t.txtCarrilesR->setText(lanes);
    t.txtMangasR->setText(heats);
    t.txtCambioCarrilR->setText(laneChange);
}

}  // namespace

TEST(QuickRaceSave, TheQuickRaceNameFollowsTheRaceNameRule)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    enterQuickRace(ws, QStringLiteral("Copa Ñandú"), "2", "1", "1,2");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    vk::test::fireTool(w, "guardar");
    EXPECT_TRUE(w.registroNuevo(frmConfig::TRapida));
    ASSERT_EQ(ws.shown().size(), 1) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(ws.shown()[0].contains(QStringLiteral("\"Ñ\""))) << ws.shown()[0].toStdString();
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses").toInt(), 0);
}

// A quick race's name with a character beyond U+FFFF: the message names
// the character itself, in the running language.
TEST(QuickRaceSave, ARefusedCharacterBeyondTheBasicPlaneIsNamedWhole)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        Workspace ws(idioma);
        enterQuickRace(ws, QString::fromUtf8("Gol \U0001F600"), "2", "1", "1,2");
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        vk::test::fireTool(*ws.w, "guardar");
        ASSERT_EQ(ws.shown().size(), 1) << ws.shown().join(" / ").toStdString();
        EXPECT_EQ(ws.shown()[0],
                  QString::fromUtf8(idioma == Arvendo::English
                                        ? "The race name holds the character \"\U0001F600\", which is not allowed.\n"
                                          "Use only the letters A to Z without accents, digits, blanks, commas and "
                                          "hyphens."
                                        : "El nombre de la carrera contiene el carácter \"\U0001F600\", que no se "
                                          "admite.\nUse solo las letras de la A a la Z sin acentos, números, espacios, "
                                          "comas y guiones."));
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses").toInt(), 0);
    }
}

TEST(QuickRaceSave, FinalWithFourLanesGetsItsOwnFileConfigAndLaneColumns)
{
    Workspace ws(Arvendo::Castellano,
                 {"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Final', 'Jarama', '0', 4, -1)"});
    makeRaceFile(ws, "Final", RaceTemplate::CarreraVPT, {"UPDATE Config SET nummangas = 9"});
    frmConfig& w = *ws.w;
    TabQuickRace& t = *w.tabRapida;
    ws.t.clock->setNow(QDateTime(QDate(2026, 5, 1), QTime(18, 30, 15)));

    enterQuickRace(ws, "Final", "4", "3", ",1,,2,3,4");
    EXPECT_EQ(ws.state(), "332323");
    ASSERT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(ws.shown().isEmpty());

    const QString q = "SELECT %1 FROM Curses WHERE NomCursa = 'Final#'";
    EXPECT_EQ(ws.scalar(q.arg("Pista")).toString(), "Rapida");
    EXPECT_EQ(ws.scalar(q.arg("TipusCursa")).toString(), "Rapida");
    EXPECT_EQ(ws.scalar(q.arg("Carrils")).toInt(), 4);
    EXPECT_EQ(ws.scalar(q.arg("Pilot")).toInt(), -1);
    EXPECT_EQ(ws.scalar(q.arg("Data")).toString(), "2026-05-01 18:30:15");

    const QString file = dataFile(ws, "Final#");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(tablesOf(file), tablesOf(ws.t.path("bases/carreravpt.mdb")));
    auto db = openFile(file);
    ASSERT_TRUE(db);
    auto cfg = db->query("SELECT CambioCarril, nummangas, mangaactual, crono, CarrilCrono, MangaAuto FROM Config");
    ASSERT_TRUE(cfg.ok() && cfg->next());
    EXPECT_EQ(cfg->value(0).toString(), "1,2,3,4,");
    EXPECT_EQ(cfg->value(1).toInt(), 3);
    EXPECT_EQ(cfg->value(2).toInt(), 0);
    EXPECT_EQ(cfg->value(3).toInt(), 0);
    EXPECT_EQ(cfg->value(4).toInt(), 0);
    EXPECT_EQ(cfg->value(5).toInt(), -1);
    EXPECT_FALSE(cfg->next());
    QStringList general{"CodiPilot", "TotalVueltas", "Coma"};
    for (int k = 1; k <= 4; ++k) general << RaceFiles::tVueltas(k) << RaceFiles::carril(k) << RaceFiles::tiempo(k);
    // 12 per-lane columns, and the pass a heat's repeat and its coma use.
    general << "Pasada";
    EXPECT_EQ(db->fieldNames("General").value(), general);

    // The race of the same name and its file are untouched.
    EXPECT_EQ(valueIn(dataFile(ws, "Final"), "SELECT nummangas FROM Config").toInt(), 9);

    // The panel: the stored name, locked; the quick race shown again as
    // chosen from the list (save and cancel on); the list on it.
    EXPECT_EQ(t.txtNomCarreraR->text(), "Final#");
    EXPECT_TRUE(t.txtNomCarreraR->isReadOnly());
    EXPECT_TRUE(t.txtCarrilesR->isReadOnly());
    EXPECT_EQ(t.txtCambioCarrilR->text(), "1,2,3,4,");
    EXPECT_EQ(ws.state(), "332323");
    EXPECT_EQ(w.estado(frmConfig::TRapida), "332323");
    EXPECT_FALSE(w.registroNuevo(frmConfig::TRapida));
    EXPECT_EQ(t.DBList1->text(), "Final#");
    EXPECT_TRUE(racesave::samePath(dc::databaseName(w.General), file));

    // A second "Final", in any case, is refused.
    for (const char* again : {"Final", "FINAL"}) {
        enterQuickRace(ws, again, "4", "3", "1,2,3,4");
        EXPECT_FALSE(save(ws, {mb::OK})) << again;
        EXPECT_EQ(ws.shown(), QStringList{"Ya existe una Carrera Rápida con este nombre."});
        EXPECT_EQ(t.txtNomCarreraR->text(), again);
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses WHERE TipusCursa = 'Rapida'").toInt(), 1);
    }
}

TEST(QuickRaceSave, AFailedSaveKeepsTheTypedNameSoARetryStoresItOnce)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    TabQuickRace& t = *w.tabRapida;
    QFile::rename(ws.t.path("bases/carreravpt.mdb"), ws.t.path("bases/aside.mdb"));
    enterQuickRace(ws, "Final", "4", "2", "1,2,3,4");
    EXPECT_FALSE(save(ws, {mb::OK}));
    EXPECT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(t.txtNomCarreraR->text(), "Final");
    EXPECT_FALSE(t.txtNomCarreraR->isReadOnly());
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses").toInt(), 0);
    EXPECT_EQ(ws.state(), "332323");

    QFile::rename(ws.t.path("bases/aside.mdb"), ws.t.path("bases/carreravpt.mdb"));
    ws.t.dialogs->clear();
    vk::test::fireTool(w, "guardar");
    EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join(" / ").toStdString();
    EXPECT_EQ(ws.scalar("SELECT NomCursa FROM Curses").toString(), "Final#");
    EXPECT_TRUE(QFileInfo::exists(dataFile(ws, "Final#")));
    EXPECT_FALSE(QFileInfo::exists(dataFile(ws, "Final##")));

    // A name that cannot name a file: refused, nothing stored.
    for (const char* bad : {"Semi#", "a/b", "O'Hara"}) {
        enterQuickRace(ws, bad, "4", "2", "1,2,3,4");
        EXPECT_FALSE(save(ws, {mb::OK})) << bad;
        ASSERT_EQ(ws.shown().size(), 1) << bad;
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses").toInt(), 1) << bad;
    }
    // Typing goes through the race-name characters.
    enterQuickRace(ws, "", "4", "2", "1,2,3,4");
    ws.type(t.txtNomCarreraR, "S'e/mi#");
    EXPECT_EQ(t.txtNomCarreraR->text(), "Semi");
}

TEST(QuickRaceSave, ChecksOfTheFieldsAndTheLaneChangeList)
{
    Workspace ws;
    const struct {
        const char* name;
        const char* lanes;
        const char* heats;
        const char* list;
        const char* message;
        const char* title;
        const char* listAfter;
    } cases[] = {
        {"", "4", "2", "1,2,3,4", "Entre un valor para el campo NOMBRE DE LA CARRERA", "", "1,2,3,4"},
        {"Q", "", "2", "1,2,3,4", "Entre un valor para el campo Nº CARRILES", "", "1,2,3,4"},
        {"Q", "4", "", "1,2,3,4", "Entre un valor para el campo Nº MANGAS", "", "1,2,3,4"},
        {"Q", "4", "2", "", "Entre un valor para el campo CAMBIO DE CARRIL", "", ""},
        {"Q", "4", "2", "1,5,2,3", "El nº de carril '5' no es correcto.", "", "1,5,2,3,"},
        {"Q", "4", "2", "1,x,2,3", "El nº de carril 'x' no es correcto.", "", "1,x,2,3,"},
        {"Q", "4", "2", "1,2,3", "Hay menos carriles en el cambio de carril. Modifique los valores.", "Atención!!",
         "1,2,3,"},
        {"Q", "4", "2", "1,2,3,4,2", "Hay mas carriles en el cambio de carril. Modifique los valores.", "",
         "1,2,3,4,2,"},
        {"Q", "4", "2", ",,,", "El cambio de carril no puede estar en blanco. Modifique los valores.", "Atención!!",
         ""},
    };
    TabQuickRace& t = *ws.w->tabRapida;
    for (const auto& c : cases) {
        enterQuickRace(ws, c.name, c.lanes, c.heats, c.list);
        EXPECT_FALSE(save(ws, {mb::OK})) << c.message;
        ASSERT_EQ(ws.shown(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(ws.t.dialogs->shown()[0].title, QString::fromUtf8(c.title)) << c.message;
        EXPECT_EQ(t.txtCambioCarrilR->text(), QString::fromUtf8(c.listAfter)) << c.message;
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses").toInt(), 0);
    }
    // The refused lane is selected in the box.
    enterQuickRace(ws, "Q", "4", "2", "1,2,17,3");
    save(ws, {mb::OK});
    EXPECT_EQ(t.txtCambioCarrilR->selectedText(), "17");
    EXPECT_EQ(ws.t.dialogs->shown()[0].icon(), mb::Critical);
}

TEST(LaneChangeList, NormalisesAndChecksAgainstTheLanes)
{
    using V = LaneChangeCheck::Verdict;
    const struct {
        const char* text;
        int lanes;
        V verdict;
        const char* normalised;
        const char* bad;
    } cases[] = {
        {"1,2,3,4", 4, V::Ok, "1,2,3,4,", ""},
        {"1,2,3,4,", 4, V::Ok, "1,2,3,4,", ""},
        {",4,,3,,,2,1", 4, V::Ok, "4,3,2,1,", ""},
        {"1,0,2", 3, V::BadLane, "1,0,2,", "0"},  // no additional seats in a quick race
        {"1,2,1", 3, V::BadLane, "1,2,1,", "1"},  // two cars on one lane
        {"1,2,3", 2, V::BadLane, "1,2,3,", "3"},
        {"1,2,1", 2, V::MoreEntries, "1,2,1,", ""},
        {"2", 2, V::FewerEntries, "2,", ""},
        {"1,3", 2, V::BadLane, "1,3,", "3"},
        {"1,-2", 2, V::BadLane, "1,-2,", "-2"},
        {"1,99999999999", 2, V::BadLane, "1,99999999999,", "99999999999"},
        {"", 4, V::Empty, "", ""},
        {"   ", 4, V::Empty, "   ", ""},
        {",", 4, V::Empty, "", ""},
        {",,,", 4, V::Empty, "", ""},
        {"1, ,2", 3, V::BadLane, "1, ,2,", " "},
    };
    for (const auto& c : cases) {
        const LaneChangeCheck r = checkLaneChangeList(QString::fromLatin1(c.text), c.lanes);
        EXPECT_EQ(r.verdict, c.verdict) << c.text;
        EXPECT_EQ(r.normalised, QString::fromLatin1(c.normalised)) << c.text;
        EXPECT_EQ(r.badEntry, QString::fromLatin1(c.bad)) << c.text;
    }
}

TEST(QuickRaceSave, AStoredQuickRaceRewritesItsOwnConfigRowOnly)
{
    Workspace ws(Arvendo::Castellano,
                 {"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Semi#', 'Rapida', "
                  "'Rapida', 4, -1)",
                  "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Otra', 'Jarama', '0', 4, -1)"});
    makeRaceFile(ws, "Semi#", RaceTemplate::CarreraVPT,
                 {"UPDATE Config SET CambioCarril = '1,2,3,4,', nummangas = 2, mangaactual = 3"});
    makeRaceFile(ws, "Otra", RaceTemplate::CarreraVPT, {"UPDATE Config SET CambioCarril = '4,3,2,1,', mangaactual = 5"});
    frmConfig& w = *ws.w;
    TabQuickRace& t = *w.tabRapida;
    w.showTab(frmConfig::TRapida);
    // The panel shows the stored quick race while the race controls still
    // point at another race's file.
    ASSERT_TRUE(dc::bind(w.Config, dataFile(ws, "Otra"), "Select * from config").ok());
    ASSERT_TRUE(t.DBList1->selectText("Semi#"));
    t.txtNomCarreraR->setText("Semi#");
    t.txtNomCarreraR->setReadOnly(true);
    t.txtCarrilesR->setText("4");
    t.txtMangasR->setText("5");
    t.txtCambioCarrilR->setText("4,3,2,1");
    w.markModified(frmConfig::TRapida);
    ASSERT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    EXPECT_EQ(valueIn(dataFile(ws, "Semi#"), "SELECT CambioCarril || '|' || nummangas || '|' || mangaactual FROM Config")
                  .toString(),
              "4,3,2,1,|5|0");
    EXPECT_EQ(valueIn(dataFile(ws, "Otra"), "SELECT CambioCarril || '|' || mangaactual FROM Config").toString(),
              "4,3,2,1,|5");
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses").toInt(), 2);
    EXPECT_EQ(ws.state(), "332323");  // shown again as chosen from the list
    EXPECT_FALSE(w.modificado(frmConfig::TRapida));
}

TEST(QuickRaceSave, AFileLeftByADeletedQuickRaceIsReplacedAndKeptWhenItHoldsData)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    makeRaceFile(ws, "Final#", RaceTemplate::CarreraVPT, {"INSERT INTO PilotsCursa (Codi, Nom) VALUES (1, 'Ana')"});
    // Still open in the workspace's controls, as after deleting the selected quick race.
    ASSERT_TRUE(dc::bind(w.Config, dataFile(ws, "Final#"), "Select * from config").ok());
    ASSERT_TRUE(dc::bind(w.Mangas, dataFile(ws, "Final#"), "Select * from manga").ok());
    enterQuickRace(ws, "Final", "2", "1", "1,2");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "guardar");
    ASSERT_FALSE(w.registroNuevo(frmConfig::TRapida)) << ws.shown().join(" / ").toStdString();
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_TRUE(ws.shown()[0].contains("Final#.mdb"));
    EXPECT_EQ(valueIn(dataFile(ws, "Final#"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 0);
    EXPECT_EQ(valueIn(dataFile(ws, "Final#"), "SELECT CambioCarril FROM Config").toString(), "1,2,");
    EXPECT_EQ(valueIn(ws.t.path("data/Final#.mdb.bak"), "SELECT COUNT(*) FROM PilotsCursa").toInt(), 1);

    // A file that never received a row goes without a question.
    makeRaceFile(ws, "Corta#", RaceTemplate::CarreraVPT);
    enterQuickRace(ws, "Corta", "2", "1", "1,2");
    ASSERT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ws.t.path("data/Corta#.mdb.bak")));
}

// A name longer than a file name can hold is refused with the rule the
// check applies (no periods) and the longest name it takes, for a race and
// for a quick race (whose stored name ends with "#").
TEST(RaceSave, ANameTooLongForAFileIsToldWithItsLimitAndTheRule)
{
    const int longest = RaceFiles::maxNameLength();
    ASSERT_GT(longest, 100);
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        Workspace ws(idioma, kTracks);
        frmConfig& w = *ws.w;
        enterRace(ws, QString(longest + 1, QLatin1Char('A')), "Jarama", 0, true);
        EXPECT_FALSE(save(ws, {mb::OK}));
        const QString told = raceNameLengthText(idioma, longest + 1, longest);
        EXPECT_EQ(ws.shown(), QStringList{told});
        EXPECT_TRUE(told.contains(QString::number(longest))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::number(longest + 1))) << told.toStdString();
        EXPECT_TRUE(told.contains(raceNameRuleText(idioma))) << told.toStdString();
        for (const char* period : {"punto", "period"}) EXPECT_FALSE(told.contains(QLatin1String(period)));
        EXPECT_EQ(races(ws), 0);

        // The longest name is taken.
        w.tabCurses->txtCursa[0]->setText(QString(longest, QLatin1Char('A')));
        EXPECT_TRUE(save(ws)) << ws.shown().join(" / ").toStdString();
        EXPECT_TRUE(QFileInfo::exists(dataFile(ws, QString(longest, QLatin1Char('A')))));

        // A quick race keeps one character for its "#".
        enterQuickRace(ws, QString(longest, QLatin1Char('B')), "4", "2", "1,2,3,4");
        EXPECT_FALSE(save(ws, {mb::OK}));
        EXPECT_EQ(ws.shown(), QStringList{raceNameLengthText(idioma, longest, longest - 1)});
        EXPECT_EQ(races(ws), 1);
    }
}

namespace {

// The database's own check of a whole file, on a connection of its own.
QString integrityOf(const QString& path)
{
    auto db = Database::open(path);
    if (!db.ok()) return db.error().description;
    auto check = (*db)->scalar("PRAGMA integrity_check");
    return check.ok() ? check->toString() : check.error().description;
}

struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> make;
};
// A template cut to a third (the case of the club's damaged copy), a file
// that is no database, one of nothing at all, and a sound database that is
// not a race template.
const Damage kDamages[] = {
    {"cut to a third", [](const QByteArray& b) { return b.left(b.size() / 3); }},
    {"not a database", [](const QByteArray& b) { return QByteArray(b.size(), 'x'); }},
    {"empty", [](const QByteArray&) { return QByteArray(); }},
    {"another database", [](const QByteArray&) { return QByteArray(); }},
};

void damage(const QString& path, const Damage& d)
{
    const QByteArray sound = test::fileBytes(path);
    ASSERT_GT(sound.size(), 3 * 4096);
    ASSERT_TRUE(test::writeFileBytes(path, d.make(sound)));
    if (QByteArrayView(d.name) == "another database") {
        ASSERT_TRUE(QFile::remove(path));
        auto other = Database::create(path);
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE((*other)->exec("CREATE TABLE Notas (Texto TEXT)").ok());
    }
}

}  // namespace

// "Guardar" of a new race over a damaged template: one box that names the
// template by its whole path and says that it is damaged; no race is listed
// and no file is left in data/, and the template is left as it is. Once the
// template is sound again, the same save makes the race, with a file that
// passes the database's own check.
TEST(RaceSave, ADamagedTemplateIsToldByItsPathAndNoRaceIsMade)
{
    const struct {
        int kind;
        bool byPilots;
        const char* tpl;
    } kinds[] = {{0, true, "bases/carreravpt.mdb"}, {2, false, "bases/CarreraVET.mdb"}, {6, true, "bases/entrena.mdb"}};
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        for (const Damage& d : kDamages) {
            for (const auto& k : kinds) {
                SCOPED_TRACE(testing::Message() << d.name << " " << k.tpl << " " << int(idioma));
                Workspace ws(idioma, kTracks);
                frmConfig& w = *ws.w;
                const QString tpl = ws.t.path(k.tpl);
                const QByteArray sound = test::fileBytes(tpl);
                damage(tpl, d);
                const QByteArray damaged = test::fileBytes(tpl);

                enterRace(ws, "Noche", "Jarama", k.kind, k.byPilots);
                EXPECT_FALSE(save(ws, {mb::OK}));
                ASSERT_EQ(ws.shown().size(), 1) << ws.shown().join(" / ").toStdString();
                const RaceFiles files(ws.t.app.DirInicial);
                EXPECT_EQ(ws.shown()[0], files.problemText(idioma, RaceFileProblem::TemplateDamaged, tpl));
                EXPECT_TRUE(ws.shown()[0].contains(QDir::toNativeSeparators(tpl))) << ws.shown()[0].toStdString();
                EXPECT_TRUE(ws.shown()[0].contains(idioma == Arvendo::English ? "damaged" : "dañada"));
                EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::Exclamation);
                // Nothing half made: no race listed, no file, the typing kept.
                EXPECT_EQ(races(ws), 0);
                EXPECT_TRUE(QDir(ws.t.path("data")).entryList(QDir::Files | QDir::Hidden).isEmpty())
                    << QDir(ws.t.path("data")).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
                EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
                EXPECT_EQ(w.tabCurses->txtCursa[0]->text(), "Noche");
                EXPECT_EQ(test::fileBytes(tpl), damaged);

                // The template made sound again: the same save goes through.
                if (QByteArrayView(d.name) == "another database") QFile::remove(tpl);
                ASSERT_TRUE(test::writeFileBytes(tpl, sound));
                EXPECT_TRUE(save(ws));
                EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join(" / ").toStdString();
                EXPECT_EQ(races(ws), 1);
                EXPECT_EQ(integrityOf(dataFile(ws, "Noche")), "ok");
            }
        }
    }
}

// A quick race over a damaged template: the same box, nothing stored.
TEST(QuickRaceSave, ADamagedTemplateIsToldByItsPathAndNoQuickRaceIsMade)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        Workspace ws(idioma);
        const QString tpl = ws.t.path("bases/carreravpt.mdb");
        damage(tpl, kDamages[0]);
        enterQuickRace(ws, "Final", "4", "2", "1,2,3,4");
        EXPECT_FALSE(save(ws, {mb::OK}));
        EXPECT_EQ(ws.shown(), QStringList{RaceFiles(ws.t.app.DirInicial)
                                              .problemText(idioma, RaceFileProblem::TemplateDamaged, tpl)});
        EXPECT_EQ(races(ws), 0);
        EXPECT_TRUE(QDir(ws.t.path("data")).entryList(QDir::Files).isEmpty());
    }
}

// The folders bases/ and data/ missing: the box names the whole path of
// what is missing (the template in bases/, the folder data/) and how to make
// it; nothing is stored. The message of the error table (a path cut to 14
// characters, or none) is not shown.
TEST(RaceSave, AMissingFolderIsToldByItsWholePath)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        Workspace ws(idioma, kTracks);
        frmConfig& w = *ws.w;
        const RaceFiles files(ws.t.app.DirInicial);
        const QString folder = QDir::toNativeSeparators(QDir::cleanPath(ws.t.app.DirInicial));

        // No bases/.
        ASSERT_TRUE(QDir(ws.t.app.DirInicial).rename("bases", "bases-aside"));
        const QString tpl = QDir::cleanPath(ws.t.path("bases/carreravpt.mdb"));
        enterRace(ws, "Noche", "Jarama", 0, true);
        EXPECT_FALSE(save(ws, {mb::OK}));
        ASSERT_EQ(ws.shown().size(), 1);
        EXPECT_EQ(ws.shown()[0], files.problemText(idioma, RaceFileProblem::TemplateMissing, tpl));
        EXPECT_TRUE(ws.shown()[0].contains(QDir::toNativeSeparators(tpl))) << ws.shown()[0].toStdString();
        EXPECT_TRUE(ws.shown()[0].contains("velkor-setup \"" + folder + "\"")) << ws.shown()[0].toStdString();
        EXPECT_EQ(races(ws), 0);
        EXPECT_TRUE(w.registroNuevo(frmConfig::TCurses));
        ASSERT_TRUE(QDir(ws.t.app.DirInicial).rename("bases-aside", "bases"));

        // No data/.
        ASSERT_TRUE(QDir(ws.t.app.DirInicial).rename("data", "data-aside"));
        const QString data = QDir::cleanPath(ws.t.path("data"));
        EXPECT_FALSE(save(ws, {mb::OK}));
        ASSERT_EQ(ws.shown().size(), 1);
        EXPECT_EQ(ws.shown()[0], files.problemText(idioma, RaceFileProblem::DataFolderMissing, data));
        EXPECT_TRUE(ws.shown()[0].contains(QDir::toNativeSeparators(data) + "\n")) << ws.shown()[0].toStdString();
        EXPECT_FALSE(ws.shown()[0].contains("ERROR")) << ws.shown()[0].toStdString();
        EXPECT_EQ(races(ws), 0);
        EXPECT_FALSE(QFileInfo::exists(data));

        // Both back: the same save makes the race.
        ASSERT_TRUE(QDir(ws.t.app.DirInicial).rename("data-aside", "data"));
        EXPECT_TRUE(save(ws));
        EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join(" / ").toStdString();
        EXPECT_EQ(races(ws), 1);
        EXPECT_TRUE(QFileInfo::exists(dataFile(ws, "Noche")));
    }
}

}  // namespace race_save_test
