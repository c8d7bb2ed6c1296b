// Captions and message table of the workspace, and the language switch.
#include "TabGeneral.h"
#include "TabRaces.h"
#include "TDBGrid.h"
#include "WorkspaceFixture.h"
#include "frmPrincipal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

// This file's own names, apart from those of the files compiled with it.
namespace texts_test {

using namespace vk;
using vk::test::Workspace;

namespace {

// Looks the grid up by object name and asks its model for the column title. A wrong name gives a
// text that no caption equals, so the test fails with a readable message instead of following a
// null pointer.
QString header(const frmConfig& w, const char* grid, int col)
{
    auto* g = w.findChild<TDBGrid*>(QString::fromLatin1(grid));
    return g ? g->model()->headerData(col, Qt::Horizontal).toString() : QStringLiteral("<no grid>");
}

// Tries each kind of control in turn, since each keeps its caption in another property;
// QAbstractButton covers push buttons, check boxes and radio buttons. A missing object passes
// through all the casts as null and ends at the placeholder.
QString caption(const frmConfig& w, const QString& name)
{
    QObject* o = w.findChild<QObject*>(name);
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    return QStringLiteral("<no control>");
}

// The buttons of a question box, as Qt names them in the running language.
QString yesNo()
{
    // The box is built anew at each call and never shown: its buttons take their texts when they
    // are created, so an older box could still carry the previous language. The '&' of the
    // shortcuts is removed, so "&Yes" reads "Yes".
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')) + QLatin1Char('/') +
           box.button(QMessageBox::No)->text().remove(QLatin1Char('&'));
}

}  // namespace

// Keys must be unique, and a text may be empty only in both languages at once. apply() returns the
// keys it could not place, so an empty list means that each one found its control.
TEST(ConfigTexts, BothLanguagesCarryEveryKeyAndEveryKeyFindsItsControl)
{
    const LanguageTable& t = frmConfig::texts();
    QSet<QString> keys;
    for (const TextEntry& e : t.entries()) {
        EXPECT_FALSE(keys.contains(e.key)) << "twice: " << e.key.toStdString();
        keys.insert(e.key);
        // A text in one language has one in the other (entry 92 and the
        // captionless panels are empty in both).
        EXPECT_EQ(e.cast.isEmpty(), e.eng.isEmpty()) << e.key.toStdString();
    }
    test::TestApp app;
    RaceSession session;
    frmConfig w(app.app, session);
    EXPECT_EQ(t.apply(&w, Arvendo::Castellano), QStringList());
    EXPECT_EQ(t.apply(&w, Arvendo::English), QStringList());
    EXPECT_EQ(frmConfig::designTexts().apply(&w, Arvendo::Castellano), QStringList());
    // Every listed message, and only those.
    for (int n = 0; n < frmConfig::kMensajes; ++n) {
        // Numbers 1 to 90, 92 and 93 must have an entry; 0, 91 and those from 94 up must have
        // none. A message added to the table needs this condition widened.
        const bool listed = (n >= 1 && n <= 90) || n == 92 || n == 93;
        EXPECT_EQ(t.contains(QStringLiteral("Mensajes:%1").arg(n)), listed) << n;
    }
}

// The notices keep to the "Aviso:" prefix and share no key with the main table.
TEST(ConfigTexts, NoticesBeyondTheTableCarryBothLanguagesWithTheSamePlaceholders)
{
    const LanguageTable& t = frmConfig::notices();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(t.entries().isEmpty());
    for (const TextEntry& e : t.entries()) {
        SCOPED_TRACE(e.key.toStdString());
        EXPECT_TRUE(e.key.startsWith("Aviso:"));
        EXPECT_FALSE(frmConfig::texts().contains(e.key));
        EXPECT_FALSE(e.cast.isEmpty());
        EXPECT_FALSE(e.eng.isEmpty());
        // A placeholder in only one language would lose its value in the other. Only presence is
        // compared, so a translation may put them in another order.
        for (const char* p : {"%1", "%2", "%3"}) EXPECT_EQ(e.cast.contains(p), e.eng.contains(p)) << p;
    }
}

// Compares letter by letter, with spaces, line breaks and spelling as they stand, so a reworded
// caption in the table must be changed here too. The keys cover the forms in use: a plain name, an
// indexed control such as "Label1(41)", a tab, a grid column and a numbered message.
TEST(ConfigTexts, SampleOfExactTexts)
{
    struct Case {
        const char* key;
        const char* cast;
        const char* eng;
    };
    const Case cases[] = {
        {"frmConfig", "Principal", "General"},
        {"SSTab1#tab:6", "Coches", "Car"},
        {"SSTab1#tab:7", "Parámetros generales", "Configuration Menu"},
        {"Mensajes:1", " Manga ", " Heat "},
        {"Mensajes:5", "El nº de carril '", "The lane n. '"},
        {"Mensajes:20", "Seguro que quiere eliminar el piloto?\r\nSi continua se perderan sus tiempos.",
         "Are you sure you want to erase the pilot?\r\nIf you continue, their timings will be lost."},
        {"Mensajes:25",
         "El cuenta vueltas no es el correcto.\r\nVaya a parámetros generales y cambie el modelo de cuentavueltas.",
         "The lap counter is wrong.\r\nGo to the configuration and change de lap counter model."},
        {"Mensajes:79", "Seguro que quiere eliminar la Carrera Rápida ", "Are you sure you want to erase the Quick Race?"},
        {"Mensajes:82", "Hay datos sin grabar en la pestaña CAMPEONATOS.\r\nQuiere guardar los cambios?",
         "There's some not saved data in the CHAMPIONSHIP tab .\r\nDo you want to save the changes?"},
        {"Mensajes:89", "Hay datos sin grabar en la pestaña PARAMETROS GENERALES.\r\nQuiere guardar los cambios?",
         "There's some not saved data in the GENERAL CONFIG tab.\r\nDo you want to save the changes?"},
        {"Mensajes:90", "Piloto Nº", "Driver "},
        {"Mensajes:93", "Total vueltas:", "Total laps:"},
        {"optCursa(6)", "Entrenamientos", "Trainning"},
        {"Label9", "Número '0' para carril adicional", "Number '0', for additional lane"},
        {"Label6(0)", "Maga actu.", "Current Heat"},
        {"TDBPilots#col:8", "Movil", "Cel. Phone"},
        {"TDBPistes#col:2", "Recorrido", "Lenght"},
        {"TDBCotxes#col:6", "Ruedas Del.", "Front wheel"},
        {"Label1(41)", "Ruedas Del.", "Front wheels"},
        {"Label1(79)", "Tiempo de cambio de carril (en segundos)", "Lane change time (In Seconds)"},
        {"mnuPiloto", "&Por Piloto", "&By Driver"},
    };
    const LanguageTable& t = frmConfig::texts();
    for (const Case& c : cases) {
        // Language 1 is Castilian and 2 is English. The keys are plain ASCII; the texts hold
        // accents and are read as UTF-8.
        EXPECT_EQ(t.text(QString::fromLatin1(c.key), 1), QString::fromUtf8(c.cast)) << c.key;
        EXPECT_EQ(t.text(QString::fromLatin1(c.key), 2), QString::fromUtf8(c.eng)) << c.key;
    }
}

// The form is only constructed, not loaded, so what shows is the design captions and a message
// list that has its full size but no texts.
TEST(ConfigTexts, DesignCaptionsBeforeAnyLanguageAndEmptyMessages)
{
    test::TestApp app;
    RaceSession session;
    frmConfig w(app.app, session);
    EXPECT_EQ(caption(w, "chkCrono"), "Manga Cronometrada");
    EXPECT_EQ(caption(w, "Command20"), "Borrar manga");
    EXPECT_EQ(caption(w, "Label9"), "Numero \"0,\" para carril adicional");
    EXPECT_EQ(caption(w, "optCursa(7)"), "Korvat - Loventis por pilotos");
    EXPECT_EQ(w.Mensajes.size(), 101);
    for (const QString& m : w.Mensajes) EXPECT_TRUE(m.isEmpty());
    // The tools keep their captions in both languages.
    w.IdiomaEng();
    // Read after the switch to English: the workspace's own tools stay in Spanish, unlike the main
    // window's "salir", which a later test sees become "Exit".
    EXPECT_EQ(w.tool("nuevo")->text(), "Nuevo");
    EXPECT_EQ(w.tool("imprimir")->text(), "Imprimir");
    EXPECT_EQ(caption(w, "optCursa(8)"), "Korvat - Tremo Loventis por equipos");
}

// Language 0 is neither of the two known codes: the combo selects nothing and no captions or
// messages are filled in.
TEST(ConfigTexts, LoadWithNoKnownLanguageKeepsTheDesignCaptions)
{
    Workspace ws(0);
    frmConfig& w = *ws.w;
    EXPECT_EQ(w.tabGeneral->Combo1->currentIndex(), -1);
    EXPECT_EQ(caption(w, "Command26"), "Generar agrupaciones");
    EXPECT_EQ(w.SSTab1->tabText(5), "Pilotos");
    for (const QString& m : w.Mensajes) EXPECT_TRUE(m.isEmpty());
    // Loading alone must not create the language file.
    EXPECT_FALSE(QFile::exists(ws.t.path("Velkor2002.dat")));
}

// Command24 and Command28 must show the same text as Command21 and Command27 after either switch,
// both made on one form so that the second has to overwrite the first.
TEST(ConfigTexts, CopiedCaptionsFollowTheirSource)
{
    test::TestApp app;
    RaceSession session;
    frmConfig w(app.app, session);
    for (uint8_t lang : {Arvendo::Castellano, Arvendo::English}) {
        lang == 1 ? w.IdiomaCast() : w.IdiomaEng();
        EXPECT_EQ(caption(w, "Command24"), caption(w, "Command21"));
        EXPECT_EQ(caption(w, "Command28"), caption(w, "Command27"));
    }
    // An exact text shows that the control was really found: two missing names would both give
    // "<no control>" and compare equal.
    EXPECT_EQ(caption(w, "Command28"), "Add driver manualy");
}

// Follows one run from a load in English through a change of the combo, and checks each place the
// language reaches: title, tabs, grid headers, messages, Qt's buttons, the application's setting
// and the file.
TEST(ConfigTexts, StartInEnglishThenSwitchToCastilianAtRunTime)
{
    Workspace ws(Arvendo::English);
    frmConfig& w = *ws.w;
    EXPECT_EQ(w.windowTitle(), "General");
    EXPECT_EQ(w.SSTab1->tabText(5), "Drivers");
    EXPECT_EQ(header(w, "TDBCursaM", 0), "Heats");
    EXPECT_EQ(w.tabGeneral->Combo1->currentText(), "English");
    EXPECT_EQ(w.mensaje(73), "Are you sure you want to erase the Track?");
    EXPECT_EQ(yesNo(), "Yes/No");
    // Other code changed two captions meanwhile; the switch puts them back.
    w.tabCurses->Command12->setText(w.mensaje(13));
    w.tabCurses->lblTitoEntre->setText(w.mensaje(16));

    // The combo stands at index 0 after the English load, so this is a real change; setting the
    // index it already has would emit no signal and switch nothing.
    w.tabGeneral->Combo1->setCurrentIndex(1);  // "Español"
    EXPECT_EQ(ws.t.app.Idioma, Arvendo::Castellano);
    EXPECT_EQ(w.windowTitle(), "Principal");
    EXPECT_EQ(w.SSTab1->tabText(5), "Pilotos");
    EXPECT_EQ(header(w, "TDBCursaM", 0), "Manga");
    EXPECT_EQ(header(w, "TDBPilots", 8), "Movil");
    EXPECT_EQ(caption(w, "Command12"), "Ver pilotos por equipos");
    EXPECT_EQ(caption(w, "lblTitoEntre"), "Pilotos para la carrera");
    EXPECT_EQ(w.mensaje(73), "Seguro que quiere eliminar la Pista?");
    // Both read as empty for different reasons: 0 has no entry in the table, while 92 has one
    // whose text is empty in both languages.
    EXPECT_EQ(w.mensaje(0), "");
    EXPECT_EQ(w.mensaje(92), "");
    // Qt's own texts (the buttons of every box) switch with the language.
    EXPECT_EQ(yesNo(), "Sí/No");
    // The language file follows the choice.
    QFile f(ws.t.path("Velkor2002.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks only for the code of Castilian, 1, and leaves the rest of the file's content open.
    EXPECT_TRUE(f.readAll().contains('1'));
    // Closed before the next switch, which writes the same file again.
    f.close();
    // Going back shows that Qt's translation is replaced at each switch and not merely installed
    // once.
    w.tabGeneral->Combo1->setCurrentIndex(0);
    EXPECT_EQ(yesNo(), "Yes/No");
}

TEST(ConfigTexts, SwitchReCaptionsTheMainWindowAndSurvivesAnUnwritableLanguageFile)
{
    test::TestApp t;
    // Declared before the workspace, which is given a pointer to it and so must be destroyed
    // first.
    frmPrincipal principal(t.app, nullptr);
    RaceSession session;
    frmConfig w(t.app, session, &principal);
    // A folder where the file should be: the file cannot be written.
    ASSERT_TRUE(QDir(t.dir.path()).mkdir("Velkor2002.dat"));
    // The answer has to be queued beforehand, because the box about the failed write comes up
    // while setCurrentIndex is still running.
    t.dialogs->answer(mb::OK);
    w.tabGeneral->Combo1->setCurrentIndex(0);
    // The switch takes effect in memory even though its file could not be written.
    EXPECT_EQ(t.app.Idioma, Arvendo::English);
    EXPECT_EQ(principal.tool("salir")->text(), "Exit");
    EXPECT_EQ(w.windowTitle(), "General");
    EXPECT_EQ(t.dialogs->shown().size(), 1);  // the failed write is reported
    // The folder still blocks the file, so the second switch needs an answer of its own.
    t.dialogs->answer(mb::OK);
    w.tabGeneral->Combo1->setCurrentIndex(1);
    EXPECT_EQ(principal.tool("salir")->text(), "Salir");
    EXPECT_EQ(w.SSTab1->tabText(0), "Campeonatos");
}

}  // namespace texts_test
