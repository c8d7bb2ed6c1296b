#pragma once
// One program at a time in a working folder. The program that runs keeps the
// file Velkor2002.lock of its working folder open under an exclusive lock
// (flock) for as long as it runs, with its process number written in it. A
// second program started in the same folder finds the lock taken, tells the
// operator and ends before it opens slot.mdb or a race file: two programs
// would write to the same files and read the same lap counter.
//
// The kernel lets the lock go when the process ends, however it ends: the
// file that a crashed or killed program leaves behind blocks no restart. The
// file itself is never removed.
#include <QString>
#include <cstdint>

namespace vk {

class LanguageTable;

class FolderLock {
public:
    enum class State {
        Held,           // this object holds the folder
        HeldByAnother,  // another process holds it
        Unavailable,    // no lock could be taken (a folder where the file cannot be made, a lock file that is
                        // a link to nothing, a file system without locks): the program does not start
    };

    // Tries to take the lock of `folder` at once, without waiting.
    explicit FolderLock(const QString& folder);
    // Lets the lock go.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // The process that holds the folder, as it wrote itself in the file
    // (HeldByAnother); 0 when it cannot be told.
    qint64 holderPid() const { return holder_; }
    // The lock file's full path.
    QString path() const { return path_; }

    static inline const QString kFileName = QStringLiteral("Velkor2002.lock");
    // The process number written in the lock file of `folder`; 0 when there
    // is none.
    static qint64 writtenPid(const QString& folder);

    // The operator's message when the folder is held by another program:
    // the folder's whole path, that the program already runs there (process
    // `pid`, when known), that this one does not open it again, and what to
    // do; in language `idioma` (2 English, otherwise Castilian).
    static QString heldText(uint8_t idioma, const QString& folder, qint64 pid);
    // The operator's message when no lock could be taken (Unavailable): the
    // lock file's whole path, why, and what to do; in language `idioma`.
    QString unavailableText(uint8_t idioma) const;
    static const LanguageTable& texts();

private:
    QString path_;
    int fd_ = -1;
    State state_ = State::Unavailable;
    qint64 holder_ = 0;
    enum class Why { None, DanglingLink, CannotOpen, CannotLock };
    Why why_ = Why::None;
};

}  // namespace vk
