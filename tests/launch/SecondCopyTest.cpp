// A second program in the working folder of one that runs. The first is the
// real velkor2002, a process of its own (offscreen) with its lap counter's
// port open on a pseudo-terminal; the second is built by the composition
// root that main uses, in this process, and started in the same folder.
#include "Database.h"
#include "FolderLock.h"
#include "LanguageFile.h"
#include "MSComm.h"
#include "Program.h"
#include "PtyKit.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "TabGeneral.h"
#include "WorkFolder.h"
#include "WorkspaceFixture.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

// This file's own names, apart from those of the files compiled with it.
namespace second_copy_test {

// Readable texts in failure messages.

using namespace vk;
using vk::link::test::Pty;
using vk::link::test::waitUntil;

namespace {

constexpr int kWaitMs = 60000;  // a bound on a hang, never a timing goal

// The files process `pid` holds open (the targets of /proc/PID/fd).
QStringList openFiles(qint64 pid)
{
    QStringList out;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0) out << QFile::decodeName(QByteArray(target, int(n)));
    }
    return out;
}

bool holdsOpen(qint64 pid, const QString& path) { return openFiles(pid).contains(QFileInfo(path).canonicalFilePath()); }

// The files under `folder` that process `pid` holds open.
QStringList openUnder(qint64 pid, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    QStringList out;
    for (const QString& f : openFiles(pid))
        if (f.startsWith(root)) out << f;
    return out;
}

// The shipped program running in `folder`; killed (as a crash) when the
// test ends.
struct RunningProgram {
    QProcess proc;
    explicit RunningProgram(const QString& folder)
    {
        proc.setProgram(QStringLiteral(VELKOR_PROGRAM));
        proc.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::ForwardedChannels);
        proc.start();
        proc.waitForStarted(kWaitMs);
    }
    ~RunningProgram() { crash(); }
    qint64 pid() const { return proc.processId(); }
    bool running() const { return proc.state() == QProcess::Running; }
    // Killed without a chance to clean up, as a crash ends it.
    void crash()
    {
        if (proc.state() == QProcess::NotRunning) return;
        ::kill(pid_t(proc.processId()), SIGKILL);
        proc.waitForFinished(kWaitMs);
    }
};

// A working folder whose port 1 leads to `device`, in language `idioma`,
// with a race file.
void makeFolder(const QString& dir, uint8_t idioma, const QString& device)
{
    ASSERT_TRUE(WorkFolder::setup(dir).ok());
    ASSERT_TRUE(LanguageFile::write(QDir(dir).filePath(LanguageFile::kFileName), idioma).ok());
    auto db = Database::open(WorkFolder::masterPath(dir));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE((*db)->exec("UPDATE Configuracio SET Port = 1").ok());
    ASSERT_TRUE((*db)->exec("INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES "
                            "('Noche', 'Jarama', '0', 4, -1)")
                    .ok());
    ASSERT_TRUE(RaceFiles(dir).createRaceDatabase(QStringLiteral("Noche"), RaceTemplate::CarreraVPT).ok());
    ASSERT_TRUE(QFile::link(device, QDir(dir).filePath(QStringLiteral("COM1"))));
}

// Waits until the program runs in `dir`: it holds the folder, slot.mdb and
// the port's device.
::testing::AssertionResult runsIn(RunningProgram& first, const QString& dir, const QString& device)
{
    const bool up = waitUntil(
        [&] {
            return !first.running() ||
                   (FolderLock::writtenPid(dir) == first.pid() && holdsOpen(first.pid(), WorkFolder::masterPath(dir)) &&
                    holdsOpen(first.pid(), device));
        },
        kWaitMs);
    if (up && first.running()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (first.running() ? "not up" : "ended") << "; it holds "
                                         << openFiles(first.pid()).join(", ").toStdString();
}

}  // namespace

// The second program says that the program already runs in this folder
// (naming the folder and the process), in the folder's language, and
// opens nothing of the folder: neither slot.mdb nor a race file nor the
// port. The first runs on. A lock left by a program that crashed blocks
// no restart.
TEST(SecondCopy, ASecondProgramInTheFolderSaysSoAndOpensNothing)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        Pty counter;
        ASSERT_TRUE(counter.ok());
        test::TestApp t;
        const QString dir = t.app.DirInicial;
        const QString device = QFileInfo(counter.slaveName()).canonicalFilePath();
        makeFolder(dir, idioma, counter.slaveName());
        RunningProgram first(dir);
        ASSERT_TRUE(runsIn(first, dir, device));

        // The second start, as main makes it. (This process holds the
        // counter's end already: the start must not add one.)
        const qint64 self = QCoreApplication::applicationPid();
        const auto onDevice = [&] { return openFiles(self).count(device); };
        const qsizetype deviceBefore = onDevice();
        t.app.Idioma = 0;
        t.app.Main(dir);
        ASSERT_EQ(t.app.Idioma, idioma);
        {
            RaceSession session;
            auto program = test::buildProgram(t, session);
            t.dialogs->answer(mb::OK);
            EXPECT_FALSE(program->claimFolder());
            ASSERT_EQ(t.dialogs->shown().size(), 1) << t.dialogs->texts().join("\n---\n").toStdString();
            const QString text = t.dialogs->shown()[0].text;
            EXPECT_EQ(text, FolderLock::heldText(idioma, dir, first.pid()));
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir::cleanPath(dir)) + "\n")) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::number(first.pid()))) << text.toStdString();
            EXPECT_TRUE(text.contains(idioma == Arvendo::English ? "already running" : "ya se está ejecutando"));
            EXPECT_EQ(program->workspace(), nullptr);
        }
        // Nothing of the folder was opened here.
        EXPECT_TRUE(openUnder(self, dir).isEmpty()) << openUnder(self, dir).join(", ").toStdString();
        EXPECT_FALSE(Database::isOpen(WorkFolder::masterPath(dir)));
        EXPECT_EQ(onDevice(), deviceBefore);
        EXPECT_TRUE(first.running());
        EXPECT_TRUE(holdsOpen(first.pid(), device));

        // The first crashes: its lock file stays, naming it, and blocks nothing.
        const qint64 crashed = first.pid();
        first.crash();
        ASSERT_TRUE(QFileInfo::exists(QDir(dir).filePath(FolderLock::kFileName)));
        EXPECT_EQ(FolderLock::writtenPid(dir), crashed);
        t.dialogs->clear();
        {
            RaceSession session;
            auto program = test::buildProgram(t, session);
            EXPECT_TRUE(program->claimFolder());
            EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join("\n---\n").toStdString();
            EXPECT_EQ(FolderLock::writtenPid(dir), QCoreApplication::applicationPid());
            // Held: another start (here, in this process) is refused.
            EXPECT_EQ(FolderLock(dir).state(), FolderLock::State::HeldByAnother);
        }
        // Let go with the program.
        EXPECT_TRUE(FolderLock(dir).held());
    }
}

// A program in another folder whose port leads to the device the first
// program holds: the box says that the port is in use by another program,
// with the port and its device, in the running language, instead of the
// serial library's "Permission error while locking the device".
TEST(SecondCopy, APortInUseByAnotherProgramIsToldSo)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        Pty counter;
        ASSERT_TRUE(counter.ok());
        test::TestApp other;
        const QString device = QFileInfo(counter.slaveName()).canonicalFilePath();
        makeFolder(other.app.DirInicial, Arvendo::Castellano, counter.slaveName());
        RunningProgram first(other.app.DirInicial);
        ASSERT_TRUE(runsIn(first, other.app.DirInicial, device));

        test::Workspace ws(idioma, {}, false);
        const QString entry = ws.t.path(QStringLiteral("COM1"));
        QFile::remove(entry);
        ASSERT_TRUE(QFile::link(counter.slaveName(), entry));
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        ws.w->Form_Load();
        const QString why = TabGeneral::portInUseText(idioma, 1, device);
        // The operator's to mend, not a fault of the program: told plainly.
        EXPECT_EQ(ws.shown(), QStringList{why});
        EXPECT_TRUE(why.contains(device)) << why.toStdString();
        EXPECT_TRUE(why.contains(idioma == Arvendo::English ? "in use by another program" : "en uso por otro programa"));
        for (const QString& s : ws.shown()) EXPECT_FALSE(s.contains("locking")) << s.toStdString();
        EXPECT_FALSE(ws.w->MSComm1().PortOpen());
        EXPECT_TRUE(first.running());
        EXPECT_TRUE(holdsOpen(first.pid(), device));
    }
}

// A lock file that cannot be taken keeps the program from starting: a
// symbolic link that leads to nothing (no file is made where it points) is
// refused with a box naming the file, in the folder's language, and nothing
// of the folder is opened. A link to a file that is there locks that file.
TEST(SecondCopy, ALockFileThatCannotBeTakenIsRefusedNamingIt)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        test::TestApp t;
        const QString dir = t.app.DirInicial;
        makeFolder(dir, idioma, QStringLiteral("/dev/null"));
        const QString lock = QDir(dir).filePath(FolderLock::kFileName);
        const QString nowhere = QDir(dir).filePath(QStringLiteral("gone/Velkor2002.lock"));
        ASSERT_TRUE(QFile::link(nowhere, lock));
        t.app.Idioma = 0;
        t.app.Main(dir);
        {
            RaceSession session;
            auto program = test::buildProgram(t, session);
            t.dialogs->answer(mb::OK);
            EXPECT_FALSE(program->claimFolder());
            ASSERT_EQ(t.dialogs->shown().size(), 1) << t.dialogs->texts().join("\n---\n").toStdString();
            const QString text = t.dialogs->shown()[0].text;
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir::cleanPath(lock)))) << text.toStdString();
            EXPECT_TRUE(text.contains(idioma == Arvendo::English ? "symbolic link that leads to no file"
                                                                  : "enlace simbólico que no lleva a ningún fichero"))
                << text.toStdString();
            EXPECT_EQ(t.dialogs->shown()[0].icon(), mb::Exclamation);
            EXPECT_EQ(program->workspace(), nullptr);
        }
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        EXPECT_TRUE(openUnder(QCoreApplication::applicationPid(), dir).isEmpty());
        EXPECT_FALSE(Database::isOpen(WorkFolder::masterPath(dir)));

        // A link to a file that is there: held through it, and a second
        // start refused as ever.
        ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("gone")));
        {
            QFile f(nowhere);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        FolderLock held(dir);
        EXPECT_TRUE(held.held());
        EXPECT_EQ(FolderLock(dir).state(), FolderLock::State::HeldByAnother);
    }
}

}  // namespace second_copy_test
