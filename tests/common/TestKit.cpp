/*
 * Builds the world a test runs in and keeps it in step with the program under test. Constructing a
 * TestApp publishes its hand-moved clock in a file-level pointer, which testClock hands out and
 * passRealTime advances alongside real time. The database helpers set up a working folder, create
 * a race file in it and read rows back as joined text. ModalWatch polls on a real-time Qt timer,
 * so it can act inside a modal box's own event loop while the test's click is still blocked in it.
 */
#include "TestKit.h"

#include "Database.h"
#include "RaceFiles.h"
#include "WorkFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <unistd.h>

namespace vk::test {

bool makeWorkFolder(const QString& dir) { return WorkFolder::setup(dir).ok(); }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::shared_ptr<Database> newRaceFile(TestApp& t, const QString& name, RaceTemplate kind, QString* path)
{
    if (!makeWorkFolder(t.app.DirInicial)) {
        ADD_FAILURE() << "the working folder was not set up";
        return nullptr;
    }
    auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(name, kind);
    if (!made.ok()) {
        ADD_FAILURE() << made.error().description.toStdString();
        return nullptr;
    }
    // Set before the open, so the caller has the path even when opening the new file fails.
    if (path) *path = made->path;
    auto db = Database::open(made->path);
    if (!db.ok()) {
        ADD_FAILURE() << db.error().description.toStdString();
        return nullptr;
    }
    return *db;
}

QStringList queryRows(Database& db, const QString& sql)
{
    QStringList out;
    auto q = db.query(sql);
    EXPECT_TRUE(q.ok()) << sql.toStdString();
    // Cells are joined in column order: a row of 7, Null and A gives "7||A".
    while (q.ok() && q->next()) {
        QStringList cells;
        for (int c = 0; c < q->record().count(); ++c) cells << q->value(c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList queryRows(const QString& path, const QString& sql)
{
    auto db = Database::open(path);
    EXPECT_TRUE(db.ok()) << path.toStdString();
    return db.ok() ? queryRows(**db, sql) : QStringList();
}

AsAnotherUser::AsAnotherUser()
{
    if (::geteuid() != 0) return;
    // The group goes first: once the user is no longer root, the process may not change its group.
    active = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    EXPECT_TRUE(active) << "cannot run as the user nobody";
}

AsAnotherUser::~AsAnotherUser()
{
    if (!active) return;
    // Reverse order of the constructor: root has to be regained before the group can be set back.
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
}

bool setFolderWritable(const QString& dir, bool writable)
{
    const auto read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto write = writable ? QFile::WriteOwner : QFileDevice::Permissions();
    // Each file is attempted even after one fails, because the call stands left of the &&. Files
    // end as 0444 or 0644, the folder as 0555 or 0755; subfolders are not entered.
    bool ok = true;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        ok = QFile::setPermissions(f.absoluteFilePath(), read | write) && ok;
    const auto exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return QFile::setPermissions(dir, read | exec | write) && ok;
}

void copyAsKilled(const QString& from, const QString& to)
{
    // A log file that does not exist is skipped. QFile::copy does not overwrite, so a file already
    // at the destination fails the test.
    for (const char* part : {"", "-wal", "-shm"})
        if (QFile::exists(from + QLatin1String(part)))
            EXPECT_TRUE(QFile::copy(from + QLatin1String(part), to + QLatin1String(part))) << to.toStdString() << part;
}

namespace {
ManualClock* liveClock = nullptr;
}

ManualClock* testClock() { return liveClock; }

void passRealTime(int ms)
{
    QElapsedTimer spent;
    spent.start();
    int64_t followed = 0;
    do {
        // Slices of 1 to 5 ms keep the clock close to real time: with exact waits, 12 ms pass as
        // 5, 5 and 2.
        QTest::qWait(std::min<int64_t>(5, std::max<int64_t>(1, ms - followed)));
        const int64_t now = spent.elapsed();
        // Advances by the time measured, not the time asked for, so a late wait or slow timer
        // handlers are caught up on the next turn.
        if (liveClock) liveClock->advance(now - followed);
        followed = now;
    } while (followed < ms);
}

struct ModalWatch::State {
    std::function<bool(QWidget*)> fits;
    std::function<void(QWidget*)> act;
    std::string box;
    ModalOpens opens = ModalOpens::Must;
    int boundMs = 0;
    std::source_location at;
    QDeadlineTimer deadline;
    QTimer poll;
    bool ran = false;
    bool failed = false;
};

namespace {

// Set on a box while an action runs on it: no other watch takes it.
constexpr char kActedOn[] = "vkTestActedOn";

// The box closed as its window's close closes it: a dialog's modal loop
// ends with it.
void closeBox(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
}

// One poll. A fitting box is tried before the deadline, and a box of another kind is left alone
// until the deadline passes.
void pollModal(ModalWatch::State& s)
{
    QWidget* w = QApplication::activeModalWidget();
    const bool free = w && w->isVisible() && !w->property(kActedOn).toBool();
    if (free && s.fits(w)) {
        // Stopped before the action, which may run event loops of its own: a further tick there
        // would start a second poll.
        s.poll.stop();
        s.ran = true;
        const QPointer<QWidget> box = w;
        box->setProperty(kActedOn, true);
        s.act(box.data());
        // The action may have deleted the box; the QPointer is null then.
        if (!box) return;
        box->setProperty(kActedOn, QVariant());
        if (box->isVisible()) {
            ADD_FAILURE_AT(s.at.file_name(), int(s.at.line())) << s.box << " left open by the test's action: closed";
            closeBox(box);
        }
        return;
    }
    if (!s.deadline.hasExpired()) return;
    s.poll.stop();
    if (s.opens == ModalOpens::May) return;
    s.failed = true;
    // The message reads the class name from the box, so it is built before the box is closed.
    ADD_FAILURE_AT(s.at.file_name(), int(s.at.line()))
        << "no " << s.box << " opened within " << s.boundMs << " ms"
        << (free ? std::string(", closed ") + w->metaObject()->className() + " in its place" : std::string());
    if (free) closeBox(w);
}

}  // namespace

ModalWatch::ModalWatch(std::function<bool(QWidget*)> fits, std::function<void(QWidget*)> act, std::string box,
                       ModalOpens opens, int boundMs, std::source_location at)
    : state_(std::make_shared<State>())
{
    State& s = *state_;
    s.fits = std::move(fits);
    s.act = std::move(act);
    s.box = std::move(box);
    s.opens = opens;
    s.boundMs = boundMs;
    s.at = at;
    // Counts from the arming, not from the moment a modal loop starts.
    s.deadline = QDeadlineTimer(boundMs);
    // Every turn of whichever loop runs, the box's own one included.
    s.poll.setInterval(1);
    QObject::connect(&s.poll, &QTimer::timeout, [&s] { pollModal(s); });
    s.poll.start();
}

ModalWatch::~ModalWatch()
{
    State& s = *state_;
    s.poll.stop();
    if (!s.ran && !s.failed && s.opens == ModalOpens::Must)
        ADD_FAILURE_AT(s.at.file_name(), int(s.at.line())) << "no " << s.box << " opened";
}

bool ModalWatch::ran() const { return state_->ran; }

TestApp::~TestApp()
{
    // Cleared only by its owner: a context destroyed after a newer one was made leaves the newer
    // clock in place.
    if (liveClock == clock.get()) liveClock = nullptr;
}

// The dialogs and clock are declared before app, so they exist when app is built from them.
TestApp::TestApp() : app(dialogs, clock)
{
    liveClock = clock.get();
    app.DirInicial = dir.path();
    app.Idioma = Arvendo::Castellano;
    // A box, file or printer choice the test did not script fails the test
    // and is refused (No / Cancel).
    dialogs->onUnscripted([](const MessageBoxRequest& r) {
        ADD_FAILURE() << "unscripted box: " << r.text.toStdString();
    });
}

}  // namespace vk::test
