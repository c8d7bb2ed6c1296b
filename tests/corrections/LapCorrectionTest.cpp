// Laps added and removed by hand over a real race file and the race
// screen's working tables: the rows, the counters, the totals, the seat
// found through the plan, and the refusals.
#include "DataControl.h"
#include "Database.h"
#include "HeatTally.h"
#include "HistorialWriter.h"
#include "LapCorrection.h"
#include "RaceFiles.h"
#include "RaceTables.h"
#include "TestKit.h"
#include "frmMasMenos.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace lap_correction_test {

using namespace vk;
using namespace vk::corrections;

namespace {

class LapCorrectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::newRaceFile(t, QStringLiteral("Open"), RaceTemplate::CarreraVPT, &path);
        ASSERT_TRUE(db);
        carrera.setDatabaseName(path);
        tables.reset(4, 0);
        tables.GEntre.resize(RaceTables::gridRow(entre::race::seatRow(4)), entre::race::columns(4));
        // Seats on lanes after a lane change: seat 0 on lane 2, 1 on 1, 2 on 3, 3 on 4.
        const int laneOf[4] = {2, 1, 3, 4};
        for (int b = 0; b < 4; ++b) {
            tables.ArrayEntre().set(entre::race::lastRowOf(b), entre::race::CurrentLane, laneOf[b]);
            tables.ArrayClas().set(laneOf[b] - 1, clas::Seat, b);
        }
        // Seat 0 (pilot 11): 5 laps on lane 2 in this segment of heat 3, 7
        // on lane 1 in the segment before, and 13 in heat 1 in a segment the
        // standings do not count yet.
        const auto laps = [&](int heat, int segment, int lane, int count) {
            for (int v = 1; v <= count; ++v) tally.add(TallyRow{11, heat, segment, lane, 1, v, 5000, 1000 * v});
        };
        laps(3, 1, 2, 5);
        laps(3, 0, 1, 7);
        laps(1, 5, 3, 13);
        // Two heats of four seats; the fourth seat of heat 1 is empty.
        plan.resize(8, mangas::race::Columns);
        const char* codes[8] = {"11", "12", "13", "", "21", "22", "23", "24"};
        for (int i = 0; i < 8; ++i) plan.set(i, mangas::race::Codi, QString::fromLatin1(codes[i]));
        general.resize(1, gen::Columns);
        general.set(0, gen::Code, QStringLiteral("11"));
        general.set(0, gen::RaceLaps, 25);
        ctx.tables = &tables;
        ctx.tally = &tally;
        ctx.arrayMangas = &plan;
        ctx.arrayGeneral = &general;
        ctx.rows = &rowWriter;
        ctx.numCarriles = 4;
        ctx.seatsPerHeat = 4;
        ctx.heat = 3;  // the third pass runs heat 1 of the plan again
        ctx.segment = 1;
        ctx.runningSegment = 1;
        ctx.standingsSegment = 1;
        ctx.totalWord = QStringLiteral("Total vueltas:");
    }
    QStringList rows()
    {
        return test::queryRows(*db, "SELECT CodiPilot, Vuelta, Carril, Tiempo, Manga, CambioCarril, Pilot FROM Historial "
                                    "ORDER BY rowid");
    }
    QString total(int laps) { return QStringLiteral("Total vueltas:") + QString(18, QLatin1Char(' ')) + QString::number(laps); }
    // Pilot 11's race as the tally counts it: `laps` laps, in heat 1 (the
    // removal's floor reads the tally, not the standings).
    void raceLaps(int laps)
    {
        tally.clear();
        for (int v = 1; v <= laps; ++v) tally.add(TallyRow{11, 1, 5, 3, 1, v, 5000, 1000 * v});
    }

    test::TestApp t;
    std::shared_ptr<Database> db;
    Table2D entre, clas, plan, general;
    RaceTables tables{entre, clas};
    HeatTally tally;
    // The lap rows' one writer, over the race file's journal.
    QString path;
    DataControl carrera;
    HistorialWriter journal{&carrera};
    LapRowWriter rowWriter{journal, tally};
    LapCorrectionContext ctx;
};

}  // namespace

TEST_F(LapCorrectionTest, AddedAndRemovedLapsOnALane)
{
    LapCorrectionResult r = applyLapCorrection(QStringLiteral("2 "), QStringLiteral("3 "), true, ctx);
    ASSERT_EQ(r.outcome, LapCorrectionOutcome::Done);
    EXPECT_EQ(r.laps, 3);
    EXPECT_EQ(r.seat, 0);
    EXPECT_EQ(rows(), QStringList(3, QStringLiteral("11|0|2|9999999|3|1|")));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::Added),
              QStringLiteral("+3"));
    EXPECT_EQ(entre.number(entre::race::bestRowOf(0), entre::race::Added), 3);
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(2)), 8);
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lapsRowOf(0)), entre::race::laneColumn(2)),
              QStringLiteral("8"));
    EXPECT_EQ(entre.text(entre::race::bestRowOf(0), entre::race::TotalText), total(15));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::TotalText), total(15));
    EXPECT_EQ(clas.number(1, clas::Laps), 15);
    EXPECT_EQ(clas.number(1, clas::SegmentLaps), 8);
    EXPECT_EQ(general.number(0, gen::Laps), 15);
    EXPECT_EQ(general.number(0, gen::SegmentLaps), 8);
    EXPECT_EQ(general.number(0, gen::RaceLaps), 28);
    EXPECT_EQ(general.number(0, gen::Added), 3);

    // Subtract, the count box empty and then 0: one lap each.
    for (const char* count : {"  ", "0 "}) {
        r = applyLapCorrection(QStringLiteral("2"), QString::fromLatin1(count), false, ctx);
        ASSERT_EQ(r.outcome, LapCorrectionOutcome::Done);
        EXPECT_EQ(r.laps, 1);
    }
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::Removed),
              QStringLiteral("-2"));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::Added),
              QStringLiteral("+3"))
        << "the added laps' counter keeps its count";
    EXPECT_EQ(entre.number(entre::race::lastRowOf(0), entre::race::Removed), -2);
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(2)), 6);
    EXPECT_EQ(general.number(0, gen::RaceLaps), 26);
    EXPECT_EQ(general.number(0, gen::Removed), 2);
    EXPECT_EQ(rows().filter(QStringLiteral("11|-1|2|9999999|3|1|")).size(), 2);
}

TEST_F(LapCorrectionTest, RefusalsChangeNothing)
{
    struct Case {
        const char* lane;
        bool add;
        LapCorrectionOutcome outcome;
    } cases[] = {{"  ", true, LapCorrectionOutcome::BadLane}, {"a", true, LapCorrectionOutcome::BadLane},
                 {"1.", false, LapCorrectionOutcome::BadLane}, {"0", true, LapCorrectionOutcome::NoSuchLane},
                 {"5", false, LapCorrectionOutcome::NoSuchLane},
                 // Lane 4 is the plan's empty seat.
                 {"4", true, LapCorrectionOutcome::EmptySeat}, {"4", false, LapCorrectionOutcome::EmptySeat}};
    for (const Case& c : cases) {
        const LapCorrectionResult r = applyLapCorrection(QString::fromLatin1(c.lane), QStringLiteral("1"), c.add, ctx);
        EXPECT_EQ(r.outcome, c.outcome) << c.lane;
    }
    EXPECT_TRUE(rows().isEmpty());
    // Not even the empty seat's counter cells start at "0".
    EXPECT_TRUE(tables.GEntre.text(RaceTables::gridRow(entre::race::bestRowOf(3)), entre::race::Added).isEmpty());
    EXPECT_TRUE(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(3)), entre::race::Removed).isEmpty());
}

TEST_F(LapCorrectionTest, NeverBelowARaceTotalOfZeroAndAllRowsOrNone)
{
    raceLaps(3);  // three race laps so far
    LapCorrectionResult r = applyLapCorrection(QStringLiteral("2"), QStringLiteral("99"), false, ctx);
    ASSERT_EQ(r.outcome, LapCorrectionOutcome::Done);
    EXPECT_EQ(r.laps, 3);
    EXPECT_EQ(rows().size(), 3);
    raceLaps(0);
    r = applyLapCorrection(QStringLiteral("2"), QStringLiteral("1"), false, ctx);
    EXPECT_EQ(r.outcome, LapCorrectionOutcome::NothingToRemove);
    EXPECT_EQ(rows().size(), 3);

    // The rows cannot be written: the tables stay as they were.
    const Table2D before = entre;
    ASSERT_TRUE(db->exec("DROP TABLE Historial").ok());
    r = applyLapCorrection(QStringLiteral("2"), QStringLiteral("4"), true, ctx);
    EXPECT_EQ(r.outcome, LapCorrectionOutcome::Failed);
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(entre, before);
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::Added), QString());
}

// The box tells the operator why a removal did nothing when the driver has
// no race lap left, in the running language, and writes nothing.
TEST_F(LapCorrectionTest, TheBoxSaysWhyARemovalBelowZeroIsRefused)
{
    raceLaps(0);
    const struct {
        uint8_t idioma;
        const char* text;
    } cases[] = {
        {Arvendo::Castellano, "No se pueden quitar vueltas: el total de vueltas del piloto quedaría por debajo de 0."},
        {Arvendo::English, "Laps can't be removed: the driver's total laps would fall below 0."},
    };
    for (const auto& c : cases) {
        t.app.Idioma = c.idioma;
        t.dialogs->clear();
        frmMasMenos box(t.app);
        box.setWindowTitle(QStringLiteral("----------"));
        int corrected = 0;
        box.correct = [&](const QString& lane, const QString& count, bool add) {
            return applyLapCorrection(lane, count, add, ctx);
        };
        box.corrected = [&](const LapCorrectionResult&) { ++corrected; };
        box.mskMasMenos->setText(QStringLiteral("2"));
        t.dialogs->answer(mb::OK);
        box.Command12_Click();
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        EXPECT_EQ(t.dialogs->shown().at(0).text, QString::fromUtf8(c.text));
        EXPECT_EQ(t.dialogs->shown().at(0).icon(), mb::Exclamation);
        EXPECT_EQ(corrected, 0);
        EXPECT_FALSE(box.isVisible());
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::Removed), QString());
}

// More laps asked for than the driver has in the race: those he has are
// removed, and the box says how many and why not all, in the running
// language; a removal within his laps says nothing.
TEST_F(LapCorrectionTest, TheBoxSaysHowManyLapsWereRemovedWhenFewerThanAsked)
{
    const struct {
        uint8_t idioma;
        const char* text;
    } cases[] = {
        {Arvendo::Castellano, "Se han quitado 3 de las 5 vueltas pedidas: el piloto tenía 3 vueltas en la carrera y su "
                              "total no puede quedar por debajo de 0."},
        {Arvendo::English, "3 of the 5 laps asked for have been removed: the driver had 3 laps in the race, and his "
                           "total can't fall below 0."},
    };
    for (const auto& c : cases) {
        t.app.Idioma = c.idioma;
        t.dialogs->clear();
        ASSERT_TRUE(db->exec("DELETE FROM Historial").ok());
        raceLaps(3);
        frmMasMenos box(t.app);
        box.setWindowTitle(QStringLiteral("----------"));
        LapCorrectionResult done;
        box.correct = [&](const QString& lane, const QString& count, bool add) {
            return applyLapCorrection(lane, count, add, ctx);
        };
        box.corrected = [&](const LapCorrectionResult& r) { done = r; };
        box.mskMasMenos->setText(QStringLiteral("2"));
        box.mskTotal->setText(QStringLiteral("5"));
        t.dialogs->answer(mb::OK);
        box.Command12_Click();
        EXPECT_EQ(done.laps, 3);
        EXPECT_EQ(done.asked, 5);
        EXPECT_EQ(rows().size(), 3);
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        EXPECT_EQ(t.dialogs->shown().at(0).text, QString::fromUtf8(c.text));
        EXPECT_FALSE(box.isVisible());

        // Within his laps: no word.
        t.dialogs->clear();
        raceLaps(4);
        box.mskMasMenos->setText(QStringLiteral("2"));
        box.mskTotal->setText(QStringLiteral("2"));
        box.Command12_Click();
        EXPECT_EQ(done.laps, 2);
        EXPECT_TRUE(t.dialogs->shown().isEmpty());
    }
}

// As the operator works the box: the opener leaves two blanks in the lane
// box; a click into it (anywhere, here past its blanks), a digit and Enter
// correct that lane.
TEST_F(LapCorrectionTest, AClickIntoTheEmptyLaneBoxThenADigitAndEnterCorrectsThatLane)
{
    for (const int x : {2, 1000}) {
        SCOPED_TRACE(x);
        frmMasMenos box(t.app);
        box.setWindowTitle(QStringLiteral("++++++++++"));
        LapCorrectionResult done;
        box.correct = [&](const QString& lane, const QString& count, bool add) {
            return applyLapCorrection(lane, count, add, ctx);
        };
        box.corrected = [&](const LapCorrectionResult& r) { done = r; };
        box.mskMasMenos->setText(QStringLiteral("  "));
        box.show();
        QApplication::setActiveWindow(&box);
        QLineEdit* lane = box.mskMasMenos;
        QTest::mouseClick(lane, Qt::LeftButton, {}, QPoint(std::min(x, lane->width() - 2), lane->height() / 2));
        QTest::keyClick(lane, Qt::Key_2);
        EXPECT_EQ(lane->text().trimmed(), QStringLiteral("2"));
        QTest::keyClick(lane, Qt::Key_Return);
        EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->shown().at(0).text.toStdString();
        EXPECT_EQ(done.outcome, LapCorrectionOutcome::Done);
        EXPECT_EQ(done.seat, 0);  // the seat on lane 2
        EXPECT_FALSE(box.isVisible());
    }
    EXPECT_EQ(rows(), QStringList(2, QStringLiteral("11|0|2|9999999|3|1|")));
}

// The count box opens holding "1 ": however the operator comes into it (a
// click anywhere in it, or Tab from the lane box) what he types replaces the
// count; a count typed away (Backspace) still means one lap.
TEST_F(LapCorrectionTest, WhatIsTypedIntoTheCountBoxReplacesItsCount)
{
    enum class Into { ClickLeft, ClickAfterTheDigit, ClickRight, Tab };
    const struct {
        Into into;
        const char* typed;  // "\b": Backspace
        int laps;
    } cases[] = {
        {Into::ClickLeft, "1", 1},  {Into::ClickAfterTheDigit, "1", 1}, {Into::ClickRight, "1", 1},
        {Into::Tab, "1", 1},        {Into::ClickAfterTheDigit, "3", 3}, {Into::ClickRight, "12", 12},
        {Into::ClickLeft, "\b", 1},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        ASSERT_TRUE(db->exec("DELETE FROM Historial").ok());
        frmMasMenos box(t.app);
        box.setWindowTitle(QStringLiteral("++++++++++"));
        LapCorrectionResult done;
        box.correct = [&](const QString& lane, const QString& count, bool add) {
            return applyLapCorrection(lane, count, add, ctx);
        };
        box.corrected = [&](const LapCorrectionResult& r) { done = r; };
        box.mskMasMenos->setText(QStringLiteral("  "));
        box.show();
        QApplication::setActiveWindow(&box);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        QLineEdit* lane = box.mskMasMenos;
        QLineEdit* count = box.mskTotal;
        ASSERT_EQ(count->text(), QStringLiteral("1 "));
        QTest::keyClick(lane, Qt::Key_2);
        const int digitEnd = count->fontMetrics().horizontalAdvance(QStringLiteral("1")) + 4;
        switch (c.into) {
        case Into::ClickLeft: QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(2, count->height() / 2)); break;
        case Into::ClickAfterTheDigit:
            QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(digitEnd, count->height() / 2));
            break;
        case Into::ClickRight:
            QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(count->width() - 3, count->height() / 2));
            break;
        case Into::Tab: QTest::keyClick(lane, Qt::Key_Tab); break;
        }
        ASSERT_TRUE(count->hasFocus());
        EXPECT_EQ(count->selectedText(), QStringLiteral("1 "));
        for (const char* k = c.typed; *k; ++k) {
            if (*k == '\b') QTest::keyClick(count, Qt::Key_Backspace);
            else QTest::keyClick(count, *k);
        }
        QTest::keyClick(count, Qt::Key_Return);
        EXPECT_TRUE(t.dialogs->shown().isEmpty());
        EXPECT_EQ(done.outcome, LapCorrectionOutcome::Done);
        EXPECT_EQ(rows().size(), c.laps);
        EXPECT_EQ(count->text(), QStringLiteral("1 "));
    }
}

}  // namespace lap_correction_test
