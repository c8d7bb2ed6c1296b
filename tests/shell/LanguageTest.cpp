/*
 * Follows the language number from disk to screen: the 100-byte record that stores it, the
 * start-up that reads or rewrites that record, the switch by list index, and the table that puts
 * captions on widgets. Idioma is the state these steps share, 1 for Castilian and 2 for English,
 * and the file holds the same number as a text digit. The start-up cases prepare a file in the
 * TestApp's folder, run Main on that folder, then look at both Idioma and the file. The pause test
 * stands apart and needs only a stepping clock.
 */
#include "LanguageFile.h"
#include "QtTranslations.h"
#include "Texts.h"
#include "TestKit.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace language_test {

using namespace vk;

namespace {

// A file that cannot be opened gives an empty array, so the caller's size check fails before
// anything is decoded.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A failed ASSERT leaves this helper only, and the calling test goes on. The file closes as f goes
// out of scope, so the bytes are there when the program reads them.
void writeBytes(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

}  // namespace

TEST(LanguageFile, RecordLayout)
{
    const QByteArray rec = LanguageFile::encodeRecord("2");
    ASSERT_EQ(rec.size(), 100);
    EXPECT_EQ(uint8_t(rec[0]), 1);
    EXPECT_EQ(uint8_t(rec[1]), 0);
    EXPECT_EQ(rec[2], '2');
    // Two leading bytes, one digit and 97 zeros make up the 100 bytes.
    EXPECT_EQ(rec.mid(3), QByteArray(97, '\0'));
    EXPECT_EQ(*LanguageFile::decodeRecord(rec), QByteArray("2"));
    EXPECT_FALSE(LanguageFile::decodeRecord(QByteArray("\x05", 1)).has_value());
}

struct StartCase {
    const char* name;
    QByteArray contents;  // empty: no file
    uint8_t expected;
    QByteArray fileAfter;  // the text record 1 holds afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in StartCase's namespace.
// Failures then print the case's name.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, ReadsOrRepairsTheLanguageFile)
{
    const auto& c = GetParam();
    test::TestApp t;
    const QString file = t.path("Velkor2002.dat");
    // Null, not merely empty: only the "missing" case has a default-constructed array, and so
    // starts without a file.
    if (!c.contents.isNull()) writeBytes(file, c.contents);
    t.app.Main(t.dir.path());
    EXPECT_EQ(t.app.DirInicial, t.dir.path());
    EXPECT_EQ(t.app.Idioma, c.expected);
    const QByteArray bytes = fileBytes(file);
    // Stops a short file here, before the decoded record is dereferenced.
    ASSERT_GE(bytes.size(), 100);
    EXPECT_EQ(*LanguageFile::decodeRecord(bytes.left(100)), c.fileAfter);
}

// Only "1" and "2" are kept. Any other content here ends as language 1 with the file rewritten:
// "three" stores "3", and afterwards Idioma is 1 and the record holds "1". The names become part
// of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUp,
    ::testing::Values(StartCase{"missing", QByteArray(), 1, "1"},
                      StartCase{"castilian", LanguageFile::encodeRecord("1"), 1, "1"},
                      StartCase{"english", LanguageFile::encodeRecord("2"), 2, "2"},
                      StartCase{"three", LanguageFile::encodeRecord("3"), 1, "1"},
                      StartCase{"word", LanguageFile::encodeRecord("hola"), 1, "1"},
                      StartCase{"emptyText", LanguageFile::encodeRecord(""), 1, "1"},
                      StartCase{"truncated", QByteArray("\x01", 1), 1, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageSwitch, ListIndexChoosesTheLanguageAndFileFollows)
{
    test::TestApp t;
    t.app.Main(t.dir.path());
    // The list runs against the numbers: index 0 is language 2, index 1 is language 1.
    EXPECT_TRUE(t.app.selectLanguageIndex(0));
    EXPECT_EQ(t.app.Idioma, 2);
    ASSERT_TRUE(t.app.writeLanguageFile().ok());
    EXPECT_EQ(LanguageFile::read(t.path("Velkor2002.dat")), std::optional<uint8_t>(2));
    // Qt's lists give -1 when nothing is selected. It is refused and the language stays as it was.
    EXPECT_FALSE(t.app.selectLanguageIndex(-1));
    EXPECT_EQ(t.app.Idioma, 2);
    EXPECT_TRUE(t.app.selectLanguageIndex(1));
    EXPECT_EQ(t.app.Idioma, 1);
}

// Qt's own texts (the buttons of every box, the file dialog) follow the
// running language, at start-up and at each switch.
TEST(LanguageSwitch, QtsOwnTextsFollowTheLanguage)
{
    // Builds a new box at each call, so the button texts are looked up in the language of that
    // moment. The mnemonic "&" is removed before comparing.
    auto yesNo = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')) + QLatin1Char('/') +
               box.button(QMessageBox::No)->text().remove(QLatin1Char('&'));
    };
    test::TestApp t;
    t.app.Main(t.dir.path());  // no language file: Castilian
    ASSERT_EQ(t.app.Idioma, 1);
    ASSERT_FALSE(t.app.qtTexts.loadedFile().isEmpty()) << "Qt's Spanish catalogue missing in "
                                                       << QtTranslations::folder().toStdString();
    EXPECT_EQ(yesNo(), QStringLiteral("Sí/No"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    t.app.selectLanguageIndex(0);
    EXPECT_EQ(yesNo(), QStringLiteral("Yes/No"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    t.app.selectLanguageIndex(1);
    EXPECT_EQ(yesNo(), QStringLiteral("Sí/No"));
}

TEST(LanguageSwitch, UnwritableFolderIsReportedNotFatal)
{
    test::TestApp t;
    // A folder that does not exist fails for every user, whereas one without write permission
    // would not stop an administrator.
    t.app.DirInicial = t.dir.path() + "/does-not-exist";
    t.app.Idioma = 2;
    const Status s = t.app.writeLanguageFile();
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.error().number == err::FileNotFound || s.error().number == err::PathNotFound);
}

TEST(Espera, WaitsOnTheTickCounterAcrossTheWrap)
{
    auto clock = std::make_shared<test::SteppingClock>(7);
    Arvendo app(std::make_shared<ScriptedDialogs>(), clock);
    clock->setTick(0xFFFFFF00u);  // crosses 2^32 during the pause
    EXPECT_TRUE(app.Espera(400));
    // The unsigned subtraction works modulo 2^32, so the wrap does no harm: from 0xFFFFFF00 to
    // 0x00000090 is 256 + 144 = 400.
    EXPECT_GE(int32_t(uint32_t(app.TicksEspera[1]) - uint32_t(app.TicksEspera[0])), 400);
    // With a clock that moves in steps of 7, the pause may overshoot by less than one step: 57
    // steps give 399, too few, and 58 give 406.
    EXPECT_LT(int32_t(uint32_t(app.TicksEspera[1]) - uint32_t(app.TicksEspera[0])), 400 + 7);
    EXPECT_TRUE(app.Espera(0));
}

TEST(LanguageTable, AppliesCaptionsTabsAndMessages)
{
    LanguageTable table{{"lblA", "Pista", "Track"},
                        {"tabs#tab:1", "Carreras", "Races"},
                        {"ghost", "X", "Y"},
                        {"Mensajes:2", "Hola", "Hello"}};
    QWidget root;
    root.setObjectName("root");
    auto* l = new QLabel(&root);
    l->setObjectName("lblA");
    auto* tabs = new QTabWidget(&root);
    tabs->setObjectName("tabs");
    tabs->addTab(new QWidget, "a");
    tabs->addTab(new QWidget, "b");
    // apply returns the keys that matched no widget. The "Mensajes:2" row is not among them, as it
    // fills a message slot and not a caption.
    EXPECT_EQ(table.apply(&root, 2), QStringList{"ghost"});
    EXPECT_EQ(l->text(), "Track");
    EXPECT_EQ(tabs->tabText(1), "Races");
    table.apply(&root, 1);
    EXPECT_EQ(l->text(), "Pista");
    EXPECT_EQ(table.mensajes(1, 3), (QStringList{"", "", "Hola"}));
    // A language number without a column still gives the requested three slots, all empty.
    EXPECT_EQ(table.mensajes(0, 3), (QStringList{"", "", ""}));
}

}  // namespace language_test
