#include "DiskSync.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <chrono>
#include <cstdlib>
#include <set>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

int nextSyncNumber()
{
    static std::atomic<int> n{0};
    return ++n;
}

// The log is copied back into the file about this often while laps come,
// at a moment without commits (kQuiet since the last one): a checkpoint that
// ends before the next commit lets that commit start the log again. One
// that did not copy the whole log is tried again at the next such moment.
constexpr auto kCheckpointEvery = std::chrono::milliseconds(250);
constexpr auto kQuiet = std::chrono::milliseconds(8);
// A flush waits for the end of a burst of commits at most this long.
constexpr auto kFlushWithin = std::chrono::milliseconds(20);
// Commits that never pause still have their frames copied this often (the
// log cannot start again meanwhile, but the copy keeps up).
constexpr auto kCheckpointAnyway = std::chrono::seconds(1);
// With nothing requested the thread still looks in this often.
constexpr auto kIdleWake = std::chrono::seconds(1);

}  // namespace

namespace {

// The disk threads that run. Never destroyed: a disk thread may end after
// the exit's own clean-up began.
struct DiskSyncRegistry {
    std::mutex m;
    std::set<DiskSync*> running;
};
DiskSyncRegistry& registry()
{
    static DiskSyncRegistry* r = new DiskSyncRegistry;
    return *r;
}

}  // namespace

void DiskSync::stopAllAtExit()
{
    std::set<DiskSync*> left;
    {
        std::lock_guard lock(registry().m);
        left.swap(registry().running);
    }
    for (DiskSync* s : left) s->stop();
}

DiskSync::DiskSync(QString path)
    : path_(std::move(path)), connectionName_(QStringLiteral("vk_sync_%1").arg(nextSyncNumber()))
{
    // Registered once, after the driver's first connection (the file's own,
    // opened before its disk thread): the exit runs it before the driver's
    // clean-up.
    static const bool registered = [] { return std::atexit(&DiskSync::stopAllAtExit) == 0; }();
    (void)registered;
    {
        std::lock_guard lock(registry().m);
        registry().running.insert(this);
    }
    thread_ = std::thread([this] { run(); });
}

DiskSync::~DiskSync()
{
    {
        std::lock_guard lock(registry().m);
        registry().running.erase(this);
    }
    stop();
    if (logFd_ >= 0) ::close(logFd_);
}

void DiskSync::stop()
{
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DiskSync::request()
{
    {
        std::lock_guard lock(m_);
        ++requested_;
    }
    wake_.notify_one();
}

bool DiskSync::waitSynced(int timeoutMs)
{
    std::unique_lock lock(m_);
    const uint64_t target = requested_;
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return synced_ >= target; });
}

bool DiskSync::flushLog()
{
    const QByteArray log = QFile::encodeName(path_ + QStringLiteral("-wal"));
    struct stat onDisk{};
    if (::stat(log.constData(), &onDisk) != 0) return errno == ENOENT;  // no log: nothing waits in one
    struct stat held{};
    if (logFd_ >= 0 && (::fstat(logFd_, &held) != 0 || held.st_ino != onDisk.st_ino || held.st_dev != onDisk.st_dev)) {
        ::close(logFd_);
        logFd_ = -1;
    }
    if (logFd_ < 0) logFd_ = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
    if (logFd_ < 0) return errno == ENOENT;
    // Any descriptor of the file flushes the pages every connection wrote.
    return ::fdatasync(logFd_) == 0;
}

bool DiskSync::catchUp(int timeoutMs)
{
    std::unique_lock lock(m_);
    const uint64_t wanted = ++catchUpsWanted_;
    wake_.notify_one();
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return catchUpsDone_ >= wanted; }) &&
           caughtUp_;
}

bool DiskSync::checkpoint()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    }
    if (!db.isOpen() && !db.open()) {
        // Without checkpoints the log would grow for good: the writer is to
        // make them itself again.
        failures_.fetch_add(1);
        return false;
    }
    QSqlQuery q(db);
    // A passive checkpoint copies what no reader still needs and never waits
    // for the writer; with synchronous FULL it flushes the log first and the
    // file after.
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    bool whole = false;
    if (q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next()) {
        checkpoints_.fetch_add(1);
        // busy, frames in the log, frames copied into the file
        const int64_t log = q.value(1).toLongLong(), copied = q.value(2).toLongLong();
        whole = q.value(0).toInt() == 0 && log >= 0 && copied == log;
        // A log wholly copied starts again at the next commit.
        logFrames_.store(whole ? 0 : log);
        copiedFrames_.store(whole ? 0 : copied);
    }
    q.finish();
    return whole;
}

void DiskSync::run()
{
    using clock = std::chrono::steady_clock;
    auto lastCheckpoint = clock::now();
    bool copied = true;     // no commit since a checkpoint that found the whole log in the file
    bool lastWhole = true;  // the last checkpoint copied the whole log
    std::unique_lock lock(m_);
    for (;;) {
        const auto work = [&] { return stop_ || requested_ > synced_ || catchUpsWanted_ > catchUpsDone_; };
        // With frames to copy, a wait that ends without work is the moment
        // without commits that a checkpoint wants.
        const bool quiet = !wake_.wait_for(lock, copied ? std::chrono::duration_cast<clock::duration>(kIdleWake)
                                                        : std::chrono::duration_cast<clock::duration>(kQuiet),
                                           work);
        if (requested_ > synced_ && !stop_ && catchUpsWanted_ == catchUpsDone_) {
            // A tick's laps come in a burst: the flush waits for its end (a
            // moment without commits), at most kFlushWithin, so that it never
            // holds a page of the log that the next lap of the burst writes.
            const auto first = clock::now();
            uint64_t seen = requested_;
            while (clock::now() - first < kFlushWithin &&
                   wake_.wait_for(lock, kQuiet, [&] {
                       return stop_ || requested_ != seen || catchUpsWanted_ > catchUpsDone_;
                   })) {
                if (stop_ || catchUpsWanted_ > catchUpsDone_) break;
                seen = requested_;
            }
        }
        const bool stopping = stop_;
        const uint64_t target = requested_;
        const uint64_t catchUps = catchUpsWanted_;
        const bool flush = target > synced_;
        const bool now = catchUps > catchUpsDone_;
        lock.unlock();
        if (flush) {
            if (!failNext_.exchange(false) && flushLog()) flushes_.fetch_add(1);
            else failures_.fetch_add(1);
            copied = false;
        }
        // Also after commits that waited for the disk themselves: the writer
        // makes no checkpoints of its own.
        const auto since = clock::now() - lastCheckpoint;
        bool whole = false;
        if (stopping || now || (quiet && (since >= kCheckpointEvery || !lastWhole)) ||
            (!copied && since >= kCheckpointAnyway)) {
            whole = checkpoint();
            lastWhole = whole;
            copied = whole;
            lastCheckpoint = clock::now();
        }
        lock.lock();
        synced_ = target;
        if (now) {
            catchUpsDone_ = catchUps;
            caughtUp_ = whole;
        }
        done_.notify_all();
        if (stopping) break;
    }
    lock.unlock();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

}  // namespace vk
