// The master database at start: a damaged, unreadable or unwritable
// slot.mdb is told in one box that names the file, says what is wrong and
// what to do; the workspace then opens empty, as with a missing file, and
// nothing is written to the file.
#include "Database.h"
#include "MSComm.h"
#include "TabGeneral.h"
#include "TabTracks.h"
#include "WorkFolder.h"
#include "WorkspaceFixture.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>

// This file's own names, apart from those of the files compiled with it.
namespace master_file_test {

// Readable texts in failure messages.

using namespace vk;

namespace {

// A working folder whose slot.mdb holds a few rows, its port 1 linked to a
// device that does not exist.
void makeFolder(test::TestApp& t)
{
    ASSERT_TRUE(WorkFolder::setup(t.app.DirInicial).ok());
    auto db = Database::open(t.path("slot.mdb"));
    ASSERT_TRUE(db.ok());
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (?, ?, ?, 'General')"),
                                {i, QStringLiteral("Piloto %1").arg(i), QString(200, QLatin1Char('x'))})
                        .ok());
    ASSERT_TRUE((*db)->exec("UPDATE Configuracio SET Port = 1").ok());
    ASSERT_TRUE(QFile::link(t.path("no-such-device"), t.path("COM1")));
}

}  // namespace

TEST(MasterFile, AFolderThatCannotBeWrittenIsToldOnceAndAtEverySave)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        test::TestApp t;
        t.app.Idioma = idioma;
        makeFolder(t);
        const QString path = t.path("slot.mdb");
        // The language file can be written; the folder and slot.mdb cannot.
        {
            QFile lang(t.path("Velkor2002.dat"));
            ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        }
        const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(t.path("Velkor2002.dat"), all | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
        ASSERT_TRUE(QFile::setPermissions(path, all));
        ASSERT_TRUE(QFile::setPermissions(t.app.DirInicial, all | exec));
        const QByteArray before = test::fileBytes(path);
        {
            test::AsAnotherUser user;
            RaceSession session;
            frmConfig w(t.app, session);
            t.dialogs->answer(mb::OK);
            w.Form_Load();
            const QString told = WorkFolder::masterProblemText(idioma, t.app.DirInicial, MasterProblem::Unwritable);
            EXPECT_EQ(t.dialogs->texts(), QStringList{told});
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path)));
            EXPECT_EQ(w.masterProblem(), MasterProblem::Unwritable);

            // "Guardar" on the general parameters and on a master tab: the
            // same box, with the whole path, and nothing pending is lost.
            w.tabGeneral->txtNomClub->setText(QStringLiteral("Club"));
            t.dialogs->clear();
            t.dialogs->answer(mb::OK);
            EXPECT_FALSE(w.GuardaDatos(frmConfig::TGeneral));
            EXPECT_EQ(t.dialogs->texts(), QStringList{told});
            w.showTab(frmConfig::TPistes);
            t.dialogs->clear();
            test::fireTool(w, "nuevo");
            EXPECT_TRUE(t.dialogs->texts().isEmpty()) << t.dialogs->texts().join("|").toStdString();
            w.tabPistes->txtPistes[1]->setText(QStringLiteral("Jarama"));
            w.tabPistes->txtPistes[5]->setText(QStringLiteral("4"));
            t.dialogs->answer(mb::OK);
            EXPECT_FALSE(w.GuardaDatos(frmConfig::TPistes));
            EXPECT_EQ(t.dialogs->texts(), QStringList{told});
        }
        ASSERT_TRUE(QFile::setPermissions(t.app.DirInicial, all | exec | QFile::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(path, all | QFile::WriteOwner));
        EXPECT_EQ(test::fileBytes(path), before);
    }
}

// A file that takes no writes (its connection refuses them, as a
// write-protected file does) is told the same way.
TEST(MasterFile, AFileThatTakesNoWritesIsToldOnce)
{
    test::TestApp t;
    makeFolder(t);
    auto held = Database::shared(t.path("slot.mdb"));
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE((*held)->exec("PRAGMA query_only = 1").ok());
    RaceSession session;
    frmConfig w(t.app, session);
    t.dialogs->answer(mb::OK);
    w.Form_Load();
    EXPECT_EQ(t.dialogs->texts(),
              QStringList{WorkFolder::masterProblemText(Arvendo::Castellano, t.app.DirInicial, MasterProblem::Unwritable)});
}

// A disk that takes no more writes is told as full.
TEST(MasterFile, AFullDiskIsToldOnce)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        test::TestApp t;
        t.app.Idioma = idioma;
        makeFolder(t);
        const QString path = t.path("slot.mdb");
        const QByteArray before = test::fileBytes(path);
        Database::failWritesTo(path, Database::diskFull());
        RaceSession session;
        frmConfig w(t.app, session);
        t.dialogs->answer(mb::OK);
        w.Form_Load();
        Database::failWritesTo(path, std::nullopt);
        EXPECT_EQ(t.dialogs->texts(), QStringList{WorkFolder::masterProblemText(idioma, t.app.DirInicial, MasterProblem::DiskFull)});
        EXPECT_EQ(test::fileBytes(path), before);
    }
}

TEST(MasterFile, ADamagedMasterDatabaseIsToldInOneBoxAndLeftAsItIs)
{
    struct Kind {
        const char* name;
        std::function<QByteArray(const QByteArray&)> damage;
    };
    const Kind kinds[] = {
        {"truncated", [](const QByteArray& b) { return b.left(b.size() / 2); }},
        {"zeroed", [](const QByteArray& b) { return QByteArray(b.size(), '\0'); }},
        {"random bytes",
         [](const QByteArray& b) {
             QRandomGenerator gen(37);
             QByteArray out(b.size(), '\0');
             for (char& c : out) c = char(gen.bounded(256));
             return out;
         }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        // A sound SQLite file that is not the master database.
        {"another database", [](const QByteArray&) { return QByteArray(); }},
    };
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(testing::Message() << k.name << " " << int(idioma));
            test::TestApp t;
            t.app.Idioma = idioma;
            makeFolder(t);
            const QString path = t.path("slot.mdb");
            const QByteArray sound = test::fileBytes(path);
            ASSERT_GT(sound.size(), 8192);
            if (QByteArrayView(k.name) == "another database") {
                ASSERT_TRUE(QFile::remove(path));
                auto other = Database::create(path);
                ASSERT_TRUE(other.ok());
                ASSERT_TRUE((*other)->exec("CREATE TABLE Notas (Texto TEXT)").ok());
            } else {
                ASSERT_TRUE(test::writeFileBytes(path, k.damage(sound)));
            }
            const QByteArray damaged = test::fileBytes(path);

            RaceSession session;
            frmConfig w(t.app, session);
            t.dialogs->answer(mb::OK);
            w.Form_Load();
            ASSERT_EQ(t.dialogs->shown().size(), 1) << t.dialogs->texts().join("\n---\n").toStdString();
            const QString text = t.dialogs->shown()[0].text;
            EXPECT_EQ(text, WorkFolder::masterProblemText(idioma, t.app.DirInicial, MasterProblem::Damaged));
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
            // The workspace as with a missing file.
            EXPECT_EQ(w.laneChangeTimeText(), "6");
            EXPECT_EQ(w.currentTab(), frmConfig::TGeneral);
            EXPECT_FALSE(w.MSComm1().PortOpen());
            EXPECT_EQ(test::fileBytes(path), damaged);
        }
    }
}

}  // namespace master_file_test
