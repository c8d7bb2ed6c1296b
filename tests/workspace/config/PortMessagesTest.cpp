// What the workspace says about its port: an entry that leads to no serial
// device is told in the running language, and a port the parameters do not
// name is never opened.
#include "MSComm.h"
#include "TabGeneral.h"
#include "WorkspaceFixture.h"
#include "QtPrinters.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

// This file's own names, apart from those of the files compiled with it.
namespace port_messages_test {

// Readable texts in failure messages.

using namespace vk;
using vk::test::Workspace;

TEST(PortMessages, AnEntryThatLeadsToNoSerialDeviceIsToldInTheRunningLanguage)
{
    struct Case {
        const char* name;
        // Makes the entry COM1 in `dir`; returns what it leads to.
        std::function<QString(const QString& dir)> make;
        bool link;
    };
    const Case cases[] = {
        {"/dev/null", [](const QString&) { return QStringLiteral("/dev/null"); }, true},
        {"a regular file",
         [](const QString& dir) {
             QFile f(QDir(dir).filePath("notes.txt"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("COM1\n");
             return f.fileName();
         },
         true},
        {"a folder",
         [](const QString& dir) {
             EXPECT_TRUE(QDir(dir).mkdir("folder"));
             return QDir(dir).filePath("folder");
         },
         true},
        {"the entry itself a file",
         [](const QString& dir) {
             QFile f(QDir(dir).filePath("COM1"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return f.fileName();
         },
         false},
    };
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << int(idioma));
            Workspace ws(idioma, {}, false);
            const QString entry = ws.t.path("COM1");
            QFile::remove(entry);
            const QString target = c.make(ws.t.app.DirInicial);
            if (c.link) {
                ASSERT_TRUE(QFile::link(target, entry));
            }
            ws.t.dialogs->clear();
            ws.t.dialogs->answer(mb::OK);
            ws.w->Form_Load();
            ASSERT_EQ(ws.shown().size(), 1) << ws.shown().join("|").toStdString();
            const QString device = QFileInfo(target).canonicalFilePath();
            const QString why = TabGeneral::notSerialPortText(idioma, 1, entry, device);
            EXPECT_EQ(ws.shown()[0], why);
            EXPECT_TRUE(why.contains(entry)) << why.toStdString();
            for (const char* system : {"Inappropriate ioctl", "Is a directory", "Invalid port number"})
                EXPECT_FALSE(ws.shown()[0].contains(QLatin1String(system))) << ws.shown()[0].toStdString();
            EXPECT_FALSE(ws.w->MSComm1().PortOpen());

            // Saving the parameters tries again and tells the same.
            ws.w->tabGeneral->txtNomClub->setText("Club");
            ws.t.dialogs->clear();
            ws.t.dialogs->answer(mb::OK);
            EXPECT_TRUE(ws.w->GuardaDatos(frmConfig::TGeneral));
            EXPECT_EQ(ws.shown(), QStringList{why});
        }
    }
    // The two languages say it differently, and neither names COM0.
    EXPECT_NE(TabGeneral::notSerialPortText(1, 1, "/w/COM1", "/dev/null"),
              TabGeneral::notSerialPortText(2, 1, "/w/COM1", "/dev/null"));
}

// With no port in the general parameters (an empty Port, or none to read)
// nothing is opened and no "COM0" is named; saving without a port chosen
// stores nothing.
TEST(PortMessages, APortTheParametersDoNotNameIsNeverOpened)
{
    for (const char* change : {"UPDATE Configuracio SET Port = NULL", "ALTER TABLE Configuracio DROP COLUMN Port"}) {
        SCOPED_TRACE(change);
        // Every device a port asks for, refused; the suite's guard back after.
        QStringList tried;
        struct Guard {
            link::MSComm::DeviceGuard before;
            ~Guard() { link::MSComm::setDeviceGuard(before); }
        } guard{link::MSComm::setDeviceGuard([&](const QString& device) {
            tried << device;
            return false;
        })};
        Workspace ws(Arvendo::Castellano, {}, false);
        ws.run({QString::fromLatin1(change)});
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        ws.w->Form_Load();
        EXPECT_EQ(ws.shown(), QStringList{TabGeneral::noPortText(Arvendo::Castellano)});
        EXPECT_TRUE(tried.isEmpty()) << tried.join(", ").toStdString();
        EXPECT_FALSE(ws.w->MSComm1().PortOpen());

        ws.w->tabGeneral->txtNomClub->setText("Club");
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(ws.w->GuardaDatos(frmConfig::TGeneral));
        EXPECT_EQ(ws.shown(), QStringList{TabGeneral::noPortText(Arvendo::Castellano)});
        EXPECT_TRUE(tried.isEmpty()) << tried.join(", ").toStdString();
        for (const QString& s : ws.shown()) EXPECT_FALSE(s.contains("COM0"));
        ws.w->tabGeneral->txtNomClub->setText("Viejo");  // nothing left pending for the unload
    }
}

}  // namespace port_messages_test
