#pragma once
// Puts the commits of a write-ahead-logged file on the disk from a thread of
// its own, so that the thread that commits never waits for the disk.
//
// The laps of a race are committed on the UI thread, one transaction a lap,
// without waiting for the disk (synchronous OFF): at that moment the lap is
// in the log and survives a killed program. request() then wakes this thread,
// which flushes the log file to the disk (fdatasync) once the decoder tick's
// laps are all written (a few ms without commits, at most 20 ms after the
// first), so the lap also survives a power cut a few milliseconds later,
// while the decoder goes on. (A flush under way holds the log's last page
// while it is written out: a commit that wrote to it then would wait.)
// The same thread copies the log back into the file (a passive checkpoint on
// a connection of its own, which never blocks the writer), since the writing
// connection has its automatic checkpoints switched off.
//
// The log starts again from its beginning only when a commit finds it
// wholly copied into the file, which needs a moment without commits: the
// 50 ms between two decoder ticks are one. The thread makes its checkpoints
// in such moments (a few ms after the last commit), about every 250 ms, and
// at the next moment again when one did not copy the whole log, so that the
// log stays small also while laps come at the line's peak (the writing
// connection's journal_size_limit, 16 MB, gives the file its room back
// when the log starts again after a longer run of commits). A caller that commits without such pauses gives the disk
// thread its moment with catchUp().
//
// A flush that fails, or a checkpoint connection that does not open, is
// counted; from then on failed() is true and the writing connection goes
// back to waiting for the disk and making its checkpoints itself.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vk {

class DiskSync {
public:
    // Starts the thread for the database file `path` (its log is
    // "<path>-wal").
    explicit DiskSync(QString path);
    // Flushes what was requested, checkpoints once more and stops.
    ~DiskSync();
    DiskSync(const DiskSync&) = delete;
    DiskSync& operator=(const DiskSync&) = delete;

    // Everything committed before this call is to go to the disk.
    void request();
    // Waits until everything requested before the call is on the disk (or
    // its flush failed). False when `timeoutMs` passed first.
    bool waitSynced(int timeoutMs);

    // Makes a checkpoint now and waits for it (the caller commits nothing
    // meanwhile). True when it copied the whole log into the file, so that
    // the next commit starts the log again.
    bool catchUp(int timeoutMs);
    // Frames in the log and frames of it copied into the file, as the last
    // checkpoint found them (0 when it copied them all: the next commit
    // starts the log again).
    int64_t logFrames() const { return logFrames_.load(); }
    int64_t copiedFrames() const { return copiedFrames_.load(); }

    bool failed() const { return failures_.load() > 0; }
    // For tests: the next flush fails as a disk error would.
    void failNextFlush() { failNext_.store(true); }
    uint64_t failures() const { return failures_.load(); }
    uint64_t flushes() const { return flushes_.load(); }
    uint64_t checkpoints() const { return checkpoints_.load(); }

private:
    // Flushes, checkpoints once more and ends the thread (once).
    void stop();
    // Every disk thread still running is stopped when the process exits,
    // before the database driver's own state goes: a file whose owner was
    // never let go (a window left for a later delete) keeps no thread
    // running into the exit.
    static void stopAllAtExit();

    void run();
    bool flushLog();
    bool checkpoint();  // true when the whole log is in the file

    const QString path_;
    const QString connectionName_;
    std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t requested_ = 0;
    uint64_t synced_ = 0;
    uint64_t catchUpsWanted_ = 0;
    uint64_t catchUpsDone_ = 0;
    bool caughtUp_ = false;
    bool stop_ = false;
    int logFd_ = -1;
    std::atomic<bool> failNext_{false};
    std::atomic<uint64_t> failures_{0};
    std::atomic<uint64_t> flushes_{0};
    std::atomic<uint64_t> checkpoints_{0};
    std::atomic<int64_t> logFrames_{0};
    std::atomic<int64_t> copiedFrames_{0};
    std::thread thread_;
};

}  // namespace vk
