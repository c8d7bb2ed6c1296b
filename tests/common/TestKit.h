#pragma once
// Test fixture pieces shared by every test executable.
#include "Arvendo.h"
#include "ClockTimer.h"

#include <QAction>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <source_location>
#include <string>

namespace vk {
class Database;
enum class RaceTemplate;
}

namespace vk::test {

// The rows `sql` returns, each its cells joined by '|' (Null as ""). A
// query that fails fails the test and gives no rows.
QStringList queryRows(Database& db, const QString& sql);
// The same over the database file at `path`, opened for the query.
QStringList queryRows(const QString& path, const QString& sql);

struct TestApp;
// A new race file `name` of kind `kind` in the working folder of `t` (the
// folder set up first), opened; its path in `path` when given. A failure
// fails the test and gives null.
std::shared_ptr<Database> newRaceFile(TestApp& t, const QString& name, RaceTemplate kind, QString* path = nullptr);

// A clock whose tick advances by `step` ms at every reading, so busy waits
// end. The step fires no timer (a tick read inside a timeout would run
// timeouts inside it); only advance() does.
class SteppingClock : public ManualClock {
public:
    explicit SteppingClock(int64_t step = 1) : step_(step) {}
    uint32_t tickCount() const override
    {
        const_cast<SteppingClock*>(this)->skip(step_);
        return ManualClock::tickCount();
    }

private:
    int64_t step_;
};

// The bytes of the file at `path` ("<unreadable>" when it cannot be read),
// and the file at `path` made of `bytes` (false on failure): for tests that
// damage a file and check that it was left as it was.
QByteArray fileBytes(const QString& path);
bool writeFileBytes(const QString& path, const QByteArray& bytes);

// The database file at `from` as a kill of the program that has it open
// leaves it: the file and its write-ahead log (-wal, -shm) copied to `to`.
// A copy that fails fails the test.
void copyAsKilled(const QString& from, const QString& to);

// File modes do not stop root: while one of these lives, a test run by
// root runs as the user "nobody" (group "nogroup"), whom they stop; for
// another user nothing changes. What the test makes meanwhile is nobody's.
struct AsAnotherUser {
    AsAnotherUser();
    ~AsAnotherUser();
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;
    bool active = false;
};

// The folder `dir` and the files in it made read-only (or writable again,
// for their owner); false on failure.
bool setFolderWritable(const QString& dir, bool writable);

// Prepares `dir` as a working folder (slot.mdb, bases/ with the three race
// templates, data/) with the same code as the velkor-setup tool; false on
// failure.
bool makeWorkFolder(const QString& dir);

// A program context over a temporary working folder, with scripted dialogs
// and a clock moved by hand.
struct TestApp {
    TestApp();
    ~TestApp();
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Arvendo app;
    QString path(const QString& rel) const { return app.path(rel); }
};

// `ms` pass on the test's clock: every timer of the program due on the way
// fires, in time order.
inline void runFor(TestApp& t, int64_t ms) { t.clock->advance(ms); }
// The test's clock moves on to the next timeout of `timer` (and every
// other timer due before it fires on the way); false, and no time passes,
// when the timer is off.
inline bool runToTimeout(TestApp& t, const ClockTimer& timer)
{
    if (!timer.isActive()) return false;
    t.clock->advance(timer.remainingTime());
    return true;
}

// The link's ticks on the test's clock: the reader's every 20 ms, the
// decoder's every 50 ms. A test that moves the clock by one of them sees
// exactly one tick of that timer (and those of the others due on the way).
inline constexpr int kReaderTickMs = 20;
inline constexpr int kDecoderTickMs = 50;

// The clock of the program context the test made last and still holds;
// null with none.
ManualClock* testClock();
// Runs the event loop for about `ms` real milliseconds while the test's
// clock follows the real time spent, so the program's timers run as they
// would on the system clock: for tests whose counter sends in real time (the
// simulator on a pseudo-terminal).
void passRealTime(int ms);

// Fires the toolbar tool `name` of `window` through its action, as the
// operator's click does. A tool the window lacks, or one that is disabled,
// fails the test and is not fired.
template <class Window>
void fireTool(Window& window, const QString& name, std::source_location at = std::source_location::current())
{
    QAction* action = window.tool(name);
    if (!action) {
        ADD_FAILURE_AT(at.file_name(), int(at.line())) << "no tool " << name.toStdString();
        return;
    }
    if (!action->isEnabled()) {
        ADD_FAILURE_AT(at.file_name(), int(at.line())) << "tool " << name.toStdString() << " is disabled";
        return;
    }
    action->trigger();
}

// Whether the box an action is armed on must open (a box that does not
// fails the test) or may (the test asks ran()).
enum class ModalOpens { Must, May };

// An action armed on the next modal box of a class, made by whileModal. It
// runs while the program's own modal loop (the box's exec()) holds the box
// open and shown, from a timer of that loop on the real time (the program's
// clock, moved by hand or not, plays no part). Its end disarms it.
class ModalWatch {
public:
    ModalWatch(std::function<bool(QWidget*)> fits, std::function<void(QWidget*)> act, std::string box, ModalOpens opens,
               int boundMs, std::source_location at);
    // A box that had to open and did not fails the test here.
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;
    // Whether the action ran on a box.
    bool ran() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Arms `act` on the next modal box of class Box that the program opens:
// armed just before the click that opens it, it runs once the box's modal
// loop shows it, and usually ends as the operator does, with the box's
// button or its close. A box the action leaves open fails the test and is
// closed, as is another modal box still up when no Box opened within
// `boundMs` real milliseconds: a test that goes wrong fails, it never hangs.
//   auto box = test::whileModal<frmModMan>([&](frmModMan* m) { ...; m->Command17->click(); });
//   fireTool(screen, "ModMan");
template <class Box, class Act>
[[nodiscard]] ModalWatch whileModal(Act&& act, ModalOpens opens = ModalOpens::Must, int boundMs = 30000,
                                    std::source_location at = std::source_location::current())
{
    return ModalWatch([](QWidget* w) { return dynamic_cast<Box*>(w) != nullptr; },
                      [act = std::forward<Act>(act)](QWidget* w) mutable { act(dynamic_cast<Box*>(w)); },
                      Box::staticMetaObject.className(), opens, boundMs, at);
}

}  // namespace vk::test
