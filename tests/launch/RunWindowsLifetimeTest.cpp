// The run windows' lifetime as the operator strains it: a heat repeated and
// the race left, again and again, with the timers of the screens and of the
// link running in between. Nothing may outlive what it points at (this
// suite also runs under AddressSanitizer).
#include "PtyKit.h"
#include "RunFixture.h"
#include "frmInter32.h"
#include "TestRun.h"

#include <QFile>

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace run_windows_lifetime_test {

using namespace vk;
using vk::test::RaceRun;

namespace {

// A box is modal: while it is open, its own event loop runs the timers and
// the deferred deletions, as the message box does for the operator.
void answerAfterAWhile(RaceRun& r, int answer, int ms)
{
    r.t.dialogs->whileNextOpen([ms](const MessageBoxRequest&) { vk::test::passRealTime(ms); });
    r.t.dialogs->answer(answer);
}

}  // namespace

TEST(RunWindowsLifetime, RepeatingTheThirdHeatThenLeavingTheRaceAgainAndAgain)
{
    QStringList list;
    for (int l = 1; l <= 10; ++l) list << QString::number(l);
    RaceRun r(10, 4, list.join(QLatin1Char(',')));
    r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    r.sql(QStringLiteral("UPDATE Config SET mangaactual = 3"));
    // A quiet lap counter on the port.
    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(r.plugLapCounter(pty.slaveName()));
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        r.t.dialogs->clear();
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
        ASSERT_TRUE(r.run->inter32());
        vk::test::passRealTime(round % 3 * 10);

        // "Repetir Manga", Sí: the heat starts again on a new screen.
        answerAfterAWhile(r, mb::Yes, 5 + round % 5 * 10);
        const QPointer<frmCarreraVPT> old = r.screen();
        r.tool("repmanga");
        vk::test::passRealTime(round % 2 * 10);
        ASSERT_TRUE(r.waitForRestart(old));
        EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
        // The old screens are gone; the new 40-panel screen takes the laps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(r.run->inter32());
        EXPECT_EQ(r.run->loadedInter32(), r.run->inter32());

        // Opciones > "Salir carrera", Sí: every run window goes.
        answerAfterAWhile(r, mb::Yes, 5 + round % 3 * 20);
        r.screen()->mnuSalir->trigger();
        vk::test::passRealTime(round % 4 * 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(r.screen());
        EXPECT_FALSE(r.run->inter32() && r.run->inter32()->isVisible());
        EXPECT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
    }
}

// A heat chosen by hand, other than the file's current heat, is the one that
// runs again after "Repetir Manga", not the file's current heat.
TEST(RunWindowsLifetime, ARepeatedHeatChosenByHandRunsAgain)
{
    RaceRun r(4, 3, QStringLiteral("1,2,3,4"));
    r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Manga, Carril, Vuelta) VALUES (1, 1, 1, 7)"));
    r.t.dialogs->setDefaultAnswer(mb::No);  // a missing port's question
    r.tab.txtMangaAct->setText(QStringLiteral("3"));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    const QPointer<frmCarreraVPT> old = r.screen();
    r.tool("repmanga");
    ASSERT_TRUE(r.waitForRestart(old));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
    EXPECT_TRUE(r.tab.txtMangaAct->text().isEmpty());
    // Heat 1's laps are untouched.
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 1")).toInt(), 1);
}

}  // namespace run_windows_lifetime_test
