// The settings editor and Interface.dat.
#include "InterfaceFile.h"
#include "InterfaceTestKit.h"
#include "SettingsEditor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// This file's own names, apart from those of the files compiled with it.
namespace settings_test {

using namespace vk;
using namespace vk::iface;

namespace {

// A file that is absent or cannot be opened gives the same empty array as an empty file, so a test
// that must tell them apart also asks QFile::exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and took every byte. The file is closed as f leaves scope, so the
// content is on disk before the caller runs load().
bool writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
}

// Builds the expected bytes by hand instead of through recordBytes, so that the file comparisons
// do not lean on the code they check. The length goes in the first two bytes, low byte first, then
// the text, then zeros: "01.00" gives 05 00 30 31 2E 30 30 and zeros up to kRecordSize. The text
// may be at most kRecordSize - 2 bytes long; a longer one would make the array grow.
QByteArray record(const QByteArray& text)
{
    QByteArray r(kRecordSize, '\0');
    r[0] = static_cast<char>(text.size() & 0xFF);
    r[1] = static_cast<char>(text.size() >> 8);
    r.replace(2, text.size(), text);
    return r;
}

// The members are built in the order of their declaration: the editor needs the application and
// the panel, and the timers need all three. Keep this order when adding a member.
struct Editor {
    explicit Editor(ScreenKind kind = ScreenKind::EightLane) : panel(kind), editor(t.app, panel) {}
    QString file() const { return editor.filePath(); }
    vk::test::TestApp t;
    FrontPanel panel;
    SettingsEditor editor;
    // Declared last so that it is destroyed first, because the callback of EditTimer holds a plain
    // pointer to editor. With neither clock nor displays passed, EditTimer is the one timer
    // defined here.
    std::unique_ptr<PanelTimers> timers = iface::test::ruleTimers(t.app, panel, &editor);
};

}  // namespace

TEST(InterfaceFile, RecordsAreLengthAndText)
{
    const QByteArray bytes = recordBytes({"01.00", "00.03.0", "00.010", "00.050"});
    ASSERT_EQ(bytes.size(), 400);
    EXPECT_EQ(bytes.left(7), QByteArray::fromHex("050030312e3030"));
    // The second record starts at offset 100: length 7 as 07 00, then the seven characters of
    // "00.03.0".
    EXPECT_EQ(bytes.mid(100, 9), QByteArray::fromHex("070030302e30332e30"));
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(recordText(bytes, n), (QStringList{"01.00", "00.03.0", "00.010", "00.050"}[n - 1]));
    EXPECT_EQ(recordText(bytes, 5), QString()) << "a record beyond the end reads empty";

    QByteArray damaged = bytes;
    damaged[100] = static_cast<char>(99);  // longer than the record's room
    EXPECT_EQ(recordText(damaged, 2), QString());
    // Both length bytes at FF make 65535, or -1 if taken as a signed 16-bit number; either way the
    // record must read empty.
    damaged[100] = static_cast<char>(0xFF);
    damaged[101] = static_cast<char>(0xFF);
    EXPECT_EQ(recordText(damaged, 2), QString());
    // 105 bytes leave the second record its two length bytes and three of its seven characters.
    EXPECT_EQ(recordText(bytes.left(105), 2), QString()) << "a record cut short reads empty";
    // 98 characters fill a record exactly, two bytes being taken by the length. This is the
    // longest text that still reads back, one below the 99 refused above.
    EXPECT_EQ(recordText(record(QByteArray(98, '7')), 1), QString(98, QLatin1Char('7')));
}

TEST(SettingsEditor, FirstStartCreatesTheFileAndTheFirstCountWritesFourRecords)
{
    Editor e;
    ASSERT_FALSE(QFile::exists(e.file()));
    // Before load() the race time has six characters; loading from the new, empty file replaces it
    // with the seven-character default.
    EXPECT_EQ(e.t.app.run.TiempoCarrera, QStringLiteral("0.03.0"));
    e.editor.load();
    EXPECT_TRUE(QFile::exists(e.file()));
    // Loading creates the file but writes no records. The defaults exist only in memory until the
    // first count.
    EXPECT_EQ(QFileInfo(e.file()).size(), 0);
    // A reference, so the checks after the count below see the changed value without fetching it
    // again.
    const RunState& r = e.t.app.run;
    EXPECT_EQ(r.TiempoMinimo, QStringLiteral("01.00"));
    EXPECT_EQ(r.TiempoCarrera, QStringLiteral("00.03.0"));
    EXPECT_EQ(r.VueltasCarrera, QStringLiteral("00.010"));
    EXPECT_EQ(r.VueltasF1, QStringLiteral("00.050"));
    EXPECT_EQ(e.panel.mskTime.cursor, 7);

    e.editor.Cmd0000_Click();
    EXPECT_EQ(e.panel.Label1[1], QStringLiteral("00.03.0"));
    EXPECT_TRUE(e.panel.mskTime.visible);
    // Places count from 1, so 7 is the last character of "00.03.0".
    EXPECT_EQ(e.panel.mskTime.selected, 7);
    EXPECT_TRUE(e.panel.timer(EditTimer));

    e.editor.Cmd09_Click();  // tens of seconds 0 -> 1
    EXPECT_EQ(r.TiempoCarrera, QStringLiteral("00.03.1"));
    // One count on the race time writes all four records, the three untouched defaults included.
    EXPECT_EQ(readAll(e.file()),
              record("01.00") + record("00.03.1") + record("00.010") + record("00.050"));
    EXPECT_TRUE(e.t.dialogs->shown().isEmpty());
}

TEST(SettingsEditor, LoadWidensASixCharacterRaceTimeAndKeepsOtherLengths)
{
    // Six characters get a leading zero, an empty text falls back to the default, and other
    // lengths such as "1.2" stay as stored.
    for (const auto& [stored, loaded] : std::vector<std::pair<QByteArray, QString>>{
             {"0.03.0", "00.03.0"}, {"1.2", "1.2"}, {"", "00.03.0"}, {"00.45.5", "00.45.5"}}) {
        Editor e;
        // Just two records are written, so the lap count checked below has to come from the
        // default.
        ASSERT_TRUE(writeAll(e.file(), record("02.30") + record(stored)));
        e.editor.load();
        EXPECT_EQ(e.t.app.run.TiempoCarrera, loaded) << stored.constData();
        EXPECT_EQ(e.panel.Label1[1], loaded);
        EXPECT_EQ(e.t.app.run.TiempoMinimo, QStringLiteral("02.30"));
        EXPECT_EQ(e.t.app.run.VueltasCarrera, QStringLiteral("00.010")) << "records not in the file read empty";
    }
}

TEST(SettingsEditor, AnUnreadableFileIsReportedOnceAndTheEditorStillWorks)
{
    Editor e;
    // QFile cannot open a folder for reading or writing, which gives a failure that does not
    // depend on file permissions.
    ASSERT_TRUE(QDir().mkdir(e.file()));  // a folder where the file should be
    // Emptied first, so that "01.00" below proves that load() filled in the default after the
    // failure.
    e.t.app.run.TiempoMinimo.clear();
    e.t.dialogs->answer(mb::OK);
    e.editor.load();
    EXPECT_EQ(e.t.dialogs->shown().size(), 1);
    EXPECT_EQ(e.t.app.run.TiempoMinimo, QStringLiteral("01.00"));
    EXPECT_EQ(e.t.app.run.TiempoCarrera, QStringLiteral("00.03.0"));
    EXPECT_EQ(e.panel.mskTime.cursor, 7);
    e.editor.Cmd0000_Click();
    EXPECT_TRUE(e.panel.mskTime.visible) << "the race-time box opens";
    EXPECT_EQ(e.panel.mskTime.selected, 7);
}

// Lowers the process's file size limit so that the save breaks off after the first record, then
// checks three things apart: the file on disk, the value in memory and the next save. SIGXFSZ is
// ignored because its default action would end the test program; with it ignored, the write
// returns an error instead.
TEST(SettingsEditor, AFailedWriteLeavesTheOldFileWhole)
{
    Editor e;
    const QByteArray old = record("01.00") + record("00.03.0") + record("00.010") + record("00.050");
    ASSERT_TRUE(writeAll(e.file(), old));
    e.editor.load();
    e.editor.Cmd0000_Click();

    // Files may not grow beyond 150 bytes: the new file fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process, so the former one is kept and put back before the
    // checks and the later save.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered. With the hard limit untouched, the process may raise the
    // soft one again. At 150 bytes the first 100-byte record fits and the full 400 bytes do not.
    small.rlim_cur = 150;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    e.t.dialogs->answer(mb::OK);
    e.editor.Cmd09_Click();
    ::setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_EQ(e.t.dialogs->shown().size(), 1) << "the failure is reported";
    EXPECT_EQ(readAll(e.file()), old) << "old records, not a mix";
    EXPECT_EQ(e.t.app.run.TiempoCarrera, QStringLiteral("00.03.1")) << "the value in memory keeps its new content";
    // With the limit lifted, the same digit counts on from the value in memory, 1 to 2, and this
    // time it is saved. A failed save therefore neither closes the edit nor undoes the count.
    e.editor.Cmd09_Click();
    EXPECT_EQ(recordText(readAll(e.file()), 2), QStringLiteral("00.03.2"));
}

TEST(SettingsEditor, CursorsWalkTheDigitsAndClose)
{
    Editor e;
    e.editor.load();
    std::vector<int> selected;
    // Five presses select places 7, 5, 4, 2 and 1 of "00.03.0", stepping over the dots at 6 and 3.
    // The sixth closes the box, which is noted as 0.
    for (int i = 0; i < 6; ++i) {
        e.editor.Cmd0000_Click();
        selected.push_back(e.panel.mskTime.visible ? e.panel.mskTime.selected : 0);
    }
    EXPECT_EQ(selected, (std::vector<int>{7, 5, 4, 2, 1, 0}));
    EXPECT_EQ(e.panel.mskTime.cursor, 7);
    EXPECT_FALSE(e.panel.timer(EditTimer));

    e.editor.CmdMode_Click();
    EXPECT_EQ(e.panel.Label1[0], QStringLiteral("Pt"));
    EXPECT_FALSE(e.panel.CmdGo.enabled) << "go! is off while the minimum time shows";
    selected.clear();
    // "01.00" has its dot at place 3, so there are four digits to select and the fifth press
    // closes the box.
    for (int i = 0; i < 5; ++i) {
        e.editor.Cmd0000_Click();
        selected.push_back(e.panel.mskMinimo.visible ? e.panel.mskMinimo.selected : 0);
    }
    EXPECT_EQ(selected, (std::vector<int>{5, 4, 2, 1, 0}));
    EXPECT_EQ(e.panel.Label1[1], QStringLiteral("01.00"));
    e.editor.CmdMode_Click();
    EXPECT_EQ(e.panel.Label1[0], QStringLiteral("P-TI"));
    EXPECT_TRUE(e.panel.CmdGo.enabled);
}

// Each case starts from zeros, selects one digit by pressing "0 0 0 0" and then counts it past its
// limit. The run holds the digit expected after each press: for hours' tens 0 goes to 1, 2, back
// to 0, then 1.
TEST(SettingsEditor, DigitsCountUpToTheirLimits)
{
    struct Case {
        int presses;  // "0 0 0 0" presses that select the digit
        bool minimum;
        std::vector<QChar> run;
    };
    const auto seq = [](const char* s) {
        std::vector<QChar> v;
        for (const char* p = s; *p; ++p) v.push_back(QLatin1Char(*p));
        return v;
    };
    const Case cases[] = {
        {5, false, seq("1201")},        // hours' tens: 0 to 2
        {3, false, seq("1234501")},     // minutes' tens: 0 to 5
        {1, false, seq("1234567890")},  // tens of seconds: 0 to 9
        {4, true, seq("1234501")},      // first minimum digit: 0 to 5
        {1, true, seq("1234567890")},
    };
    for (const Case& c : cases) {
        Editor e;
        // With all digits at zero, the first press gives 1 in every case.
        ASSERT_TRUE(writeAll(e.file(), record("00.00") + record("00.00.0")));
        e.editor.load();
        if (c.minimum) e.editor.CmdMode_Click();
        for (int i = 0; i < c.presses; ++i) e.editor.Cmd0000_Click();
        const MaskedBox& box = c.minimum ? e.panel.mskMinimo : e.panel.mskTime;
        // Taken once before counting, since the selection must not move while the digit counts. It
        // counts from 1, hence place - 1 as the index into the text.
        const int place = box.selected;
        std::vector<QChar> got;
        for (size_t i = 0; i < c.run.size(); ++i) {
            e.editor.Cmd09_Click();
            got.push_back(box.text.at(place - 1));
        }
        EXPECT_EQ(got, c.run) << "place " << place << (c.minimum ? " of the minimum time" : " of the race time");
        const QString& value = c.minimum ? e.t.app.run.TiempoMinimo : e.t.app.run.TiempoCarrera;
        EXPECT_EQ(value, box.text) << "the value follows the box";
        EXPECT_EQ(box.selected, place) << "the same digit stays selected";
    }
}

TEST(SettingsEditor, ANineAboveALimitBecomesOneAndABlankPlaceIsReported)
{
    // Only a digit equal to its limit goes back to 0. A 9 above the limit gives 1, and a 3 above a
    // limit of 2 simply counts on to 4. A blank gives no digit.
    EXPECT_EQ(countedDigit(QLatin1Char('9'), 2), QLatin1Char('1'));
    EXPECT_EQ(countedDigit(QLatin1Char('2'), 2), QLatin1Char('0'));
    EXPECT_EQ(countedDigit(QLatin1Char('3'), 2), QLatin1Char('4'));
    EXPECT_FALSE(countedDigit(QLatin1Char(' '), 9));

    Editor e;
    // The blank stands at place 7, the first one selected. The text has seven characters, so
    // load() keeps it as it is.
    const QByteArray damaged = record("01.00") + record("00.03. ");
    ASSERT_TRUE(writeAll(e.file(), damaged));
    e.editor.load();
    e.editor.Cmd0000_Click();
    e.t.dialogs->answer(mb::OK);
    e.editor.Cmd09_Click();
    EXPECT_EQ(e.t.dialogs->shown().size(), 1);
    // A place that cannot be counted stops the save as well: the file still holds its two records
    // and has not been extended to four.
    EXPECT_EQ(readAll(e.file()), damaged) << "nothing saved";
}

TEST(SettingsEditor, EveryCountRewritesAllRecordsEvenWithNoBoxOpen)
{
    Editor e;
    // The four extra bytes follow the last record. They must be gone from the rewritten file,
    // which consists of the four records alone.
    ASSERT_TRUE(writeAll(e.file(), record("03.15") + record("01.30.0") + record("00.020") + record("00.070") +
                                       QByteArray("tail")));
    e.editor.load();
    // Removing the file after loading shows that the records are written from the values in memory
    // and not patched into the old file.
    QFile::remove(e.file());
    e.editor.Cmd09_Click();
    EXPECT_EQ(readAll(e.file()), record("03.15") + record("01.30.0") + record("00.020") + record("00.070"));
}

// Follows one editor through three ways of leaving an edit: the timeout, the press after the last
// digit, and "Mode". The first two put the cursor back to the last place, while "Mode" leaves it
// where it was.
TEST(SettingsEditor, TimeoutModeAndAlignmentOnTheEightLaneScreen)
{
    Editor e;
    e.editor.load();
    // An edit left alone ends with the value as last counted.
    e.editor.Cmd0000_Click();
    e.editor.Cmd0000_Click();  // minutes' units
    e.editor.Cmd09_Click();
    vk::test::runFor(e.t, 6000);  // left alone for six seconds
    EXPECT_FALSE(e.panel.mskTime.visible);
    EXPECT_EQ(e.t.app.run.TiempoCarrera, QStringLiteral("00.04.0"));
    EXPECT_EQ(e.panel.Label1[1], QStringLiteral("00.04.0"));
    EXPECT_EQ(e.panel.valueAlign, Align::Right) << "a text that begins with 0";
    EXPECT_EQ(e.panel.mskTime.cursor, 7);
    EXPECT_FALSE(e.panel.timer(EditTimer));

    // Hours' tens to 1: left-aligned when the edit closes.
    for (int i = 0; i < 5; ++i) e.editor.Cmd0000_Click();
    // Five presses reached place 1, so this count turns "00.04.0" into "10.04.0". The next press
    // closes the box, and the text, now starting with 1, is aligned left.
    e.editor.Cmd09_Click();
    e.editor.Cmd0000_Click();
    EXPECT_EQ(e.panel.Label1[1], QStringLiteral("10.04.0"));
    EXPECT_EQ(e.panel.valueAlign, Align::Left);

    // "Mode" during an edit hides the box and keeps the cursor.
    e.editor.Cmd0000_Click();
    e.editor.Cmd0000_Click();
    e.editor.CmdMode_Click();
    EXPECT_FALSE(e.panel.mskTime.visible);
    // Two presses selected places 7 and 5, so the cursor waits at 4, the next digit to the left.
    EXPECT_EQ(e.panel.mskTime.cursor, 4);
    EXPECT_EQ(e.panel.Label1[2], QStringLiteral("-"));
    e.editor.CmdMode_Click();
    e.editor.Cmd0000_Click();
    EXPECT_TRUE(e.panel.mskTime.visible);
    EXPECT_EQ(e.panel.mskTime.selected, 4) << "one position further on";
}

// A "-" in the first display means that no mode title is showing. The first press then only
// restores the title of the current mode; any other text there, even a lap time, lets the press
// advance the mode from 1 to 4.
TEST(SettingsEditor, ModeAfterAStartShowsTheModeWithoutAdvancing)
{
    Editor e;
    e.editor.load();
    e.panel.Label1.fill(QStringLiteral("-"));  // as go! leaves the displays
    e.editor.CmdMode_Click();
    EXPECT_EQ(e.panel.Label1[0], QStringLiteral("P-TI"));
    EXPECT_EQ(e.editor.mode(), 1);
    for (int k = 2; k < 8; ++k) EXPECT_FALSE(e.panel.Label1Visible[static_cast<size_t>(k)]);

    e.panel.Label1[0] = QStringLiteral("12.345");  // lane 1 shows a time
    e.editor.CmdMode_Click();
    EXPECT_EQ(e.editor.mode(), 4);
    EXPECT_EQ(e.panel.Label1[3], QStringLiteral("-"));
}

TEST(SettingsEditor, CronosShowsRecordsThenLapCounts)
{
    Editor e;
    e.editor.load();
    e.editor.CmdLapsTime_Click();
    for (const QString& s : e.panel.Label1) EXPECT_TRUE(s.isEmpty()) << "before any lap both are empty";
    e.panel.RecordCarril[2] = QStringLiteral("4.321");
    e.panel.VueltasCarril[2] = QStringLiteral("17");
    // The tag decides which list the next click shows. Setting it to 1 makes that click show the
    // records whatever came before, and the click after it the lap counts.
    e.panel.CmdLapsTime.tag = QStringLiteral("1");
    e.editor.CmdLapsTime_Click();
    EXPECT_EQ(e.panel.Label1[2], QStringLiteral("4.321"));
    e.editor.CmdLapsTime_Click();
    EXPECT_EQ(e.panel.Label1[2], QStringLiteral("17"));
    EXPECT_EQ(e.panel.CmdLapsTime.caption, QStringLiteral("Cronos"));
}

// On this screen the modes run 1, 4, 5 and back to 1, with go! off in mode 4. In mode 5 the digit
// keys show the panel instead of opening a box.
TEST(SettingsEditor, FortyPanelModeCycleAndPanel)
{
    Editor e(ScreenKind::FortyPanel);
    e.editor.load();
    EXPECT_EQ(e.panel.valueAlign, Align::Center);
    e.editor.CmdMode_Click();
    EXPECT_EQ(e.editor.mode(), 4);
    EXPECT_FALSE(e.panel.CmdGo.enabled);
    e.editor.CmdMode_Click();
    EXPECT_EQ(e.editor.mode(), 5);
    EXPECT_TRUE(e.panel.CmdGo.enabled);
    EXPECT_FALSE(e.panel.frmPanVisible);
    e.editor.Cmd0000_Click();
    EXPECT_TRUE(e.panel.frmPanVisible) << "the digit keys show the panel";
    e.editor.CmdMode_Click();
    EXPECT_EQ(e.editor.mode(), 1);
    EXPECT_EQ(e.panel.Label1[0], QStringLiteral("P-TI"));

    // The timeout ends a minimum-time edit too, and the alignment stays.
    e.editor.CmdMode_Click();
    e.editor.Cmd0000_Click();
    e.editor.Cmd09_Click();
    vk::test::runFor(e.t, 6000);  // left alone for six seconds
    EXPECT_FALSE(e.panel.mskMinimo.visible);
    EXPECT_EQ(e.t.app.run.TiempoMinimo, QStringLiteral("01.01"));
    EXPECT_EQ(e.panel.Label1[1], QStringLiteral("01.01"));
    // The text begins with 0, which the eight-lane screen would align right; here it stays
    // centred.
    EXPECT_EQ(e.panel.valueAlign, Align::Center);
}

}  // namespace settings_test
