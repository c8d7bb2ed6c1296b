// Saving the general parameters: the row of Configuracio, the serial port
// reopened with the new settings, and what the tab shows of the port.
#include "FreePty.h"
#include "MSComm.h"
#include "SaveTestKit.h"
#include "TabGeneral.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <unistd.h>

// This file's own names, apart from those of the files compiled with it.
namespace save_general_test {

using namespace vk;
using vk::test::Workspace;
using vk::test::makeReadOnly;

namespace {

// A pseudo-terminal whose far end the test holds; the near end is what a
// COMn link in the working folder points at.
struct Pty {
    Pty()
    {
        const link::sim::PtyEnds pty = link::sim::openFreePty();
        if (!pty.ok()) return;
        master = pty.master;
        slave = pty.slave;
        device = pty.name;
    }
    ~Pty()
    {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    int master = -1, slave = -1;
    QString device;
};

// COM1 of the workspace's folder leads to the pseudo-terminal; the
// workspace then loads and opens it.
void loadOnPty(Workspace& ws, const Pty& pty)
{
    QFile::remove(ws.t.path("COM1"));
    ASSERT_TRUE(QFile::link(pty.device, ws.t.path("COM1")));
    ws.w->Form_Load();
    ASSERT_TRUE(ws.w->MSComm1().PortOpen());
}

QString configText(Workspace& ws, const char* field)
{
    return ws.scalar(QStringLiteral("SELECT COALESCE(\"%1\", '<null>') FROM Configuracio").arg(field)).toString();
}

}  // namespace

TEST(SaveGeneral, StoresTheParametersAndReopensThePortAtTheNewSpeed)
{
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    Workspace ws(Arvendo::Castellano,
                 {"UPDATE Configuracio SET NomClub = 'Viejo', contavoltes = 'Korvat 200', velocitat = '4800'"}, false);
    ASSERT_NO_FATAL_FAILURE(loadOnPty(ws, pty));
    frmConfig& w = *ws.w;
    TabGeneral& g = *w.tabGeneral;
    ASSERT_EQ(w.MSComm1().Settings(), "4800,N,8,1");
    EXPECT_EQ(g.lblEstadoPuerto->text(), "Puerto COM1 (" + pty.device + ") abierto: 4800,N,8,1");

    // The lane-change time is stored when its box is left, at most 60.
    g.Text2->clear();
    ws.type(g.Text2, "75");
    g.Text2_LostFocus();
    EXPECT_EQ(g.Text2->text(), "60");
    EXPECT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 60);
    EXPECT_EQ(ws.state(), "333333");  // not a pending change of the tab

    g.cmbContaV[0]->setCurrentIndex(1);  // "Korvat 300": 56000 preselected
    g.cmbPort->setCurrentIndex(0);
    g.txtNomClub->clear();
    ws.type(g.txtNomClub, "Slot Club");
    EXPECT_EQ(ws.state(), "332333");
    // Picking does not touch the open port.
    EXPECT_EQ(w.MSComm1().Settings(), "4800,N,8,1");

    ws.t.dialogs->clear();
    vk::test::fireTool(w, "guardar");
    EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join("|").toStdString();
    EXPECT_EQ(configText(ws, "NomClub"), "Slot Club");
    EXPECT_EQ(configText(ws, "contavoltes"), "Korvat 300");
    EXPECT_EQ(configText(ws, "velocitat"), "56000");
    EXPECT_EQ(configText(ws, "4port"), "");  // emptied by the model pick
    EXPECT_EQ(ws.scalar("SELECT Port FROM Configuracio").toInt(), 1);
    EXPECT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 60);
    EXPECT_EQ(ws.state(), "333333");
    EXPECT_FALSE(w.modificado(frmConfig::TGeneral));
    EXPECT_FALSE(w.registroNuevo(frmConfig::TGeneral));

    // The port is open again with the new settings, and bytes arrive on it.
    ASSERT_TRUE(w.MSComm1().PortOpen());
    EXPECT_EQ(w.MSComm1().Settings(), "56000,N,8,1");
    EXPECT_EQ(w.MSComm1().CommPort(), 1);
    EXPECT_EQ(w.MSComm1().InputMode(), link::MSComm::comInputModeBinary);
    EXPECT_EQ(g.lblEstadoPuerto->text(), "Puerto COM1 (" + pty.device + ") abierto: 56000,N,8,1");
    const char byte = char(0xE5);
    ASSERT_EQ(::write(pty.master, &byte, 1), 1);
    QByteArray got;
    const QDeadlineTimer bound(60000);  // a bound on a hang, not a timing goal
    while (got.isEmpty() && !bound.hasExpired()) {
        w.MSComm1().serialPort().waitForReadyRead(100);
        auto in = w.MSComm1().Input();
        ASSERT_TRUE(in.ok());
        got += *in;
    }
    EXPECT_EQ(got, QByteArray(1, byte));
}

// The port keeps the device it opened: when its COMn entry goes away the
// tab still names that device, and when the device itself goes (the far end
// of the line closed) the tab says so before a heat is started on it.
TEST(SaveGeneral, ThePortStateNamesTheDeviceHeldAndSaysWhenItHasGone)
{
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    Workspace ws(Arvendo::Castellano, {"UPDATE Configuracio SET velocitat = '4800'"}, false);
    ASSERT_NO_FATAL_FAILURE(loadOnPty(ws, pty));
    frmConfig& w = *ws.w;
    TabGeneral& g = *w.tabGeneral;
    // The tab on the screen looks at the port every second.
    w.show();
    w.showTab(frmConfig::TGeneral);
    const auto aSecond = [&] { vk::test::runFor(ws.t, 1000); };
    const QString open = "Puerto COM1 (" + pty.device + ") abierto: 4800,N,8,1";
    EXPECT_EQ(g.lblEstadoPuerto->text(), open);

    // The entry is gone (COM1 alone would now lead to a machine port); the
    // port still holds the pseudo-terminal.
    ASSERT_TRUE(QFile::remove(ws.t.path("COM1")));
    aSecond();
    EXPECT_EQ(g.lblEstadoPuerto->text(), open);
    EXPECT_EQ(w.MSComm1().openDevice(), pty.device);

    // The far end closes: the next read of the device fails, in the event
    // loop as the program runs.
    ::close(pty.master);
    pty.master = -1;
    QDeadlineTimer deadline(60000);
    while (!w.MSComm1().deviceLost() && !deadline.hasExpired()) QTest::qWait(20);
    ASSERT_TRUE(w.MSComm1().deviceLost());
    ASSERT_TRUE(w.MSComm1().PortOpen());
    aSecond();
    EXPECT_EQ(g.lblEstadoPuerto->text(), "Puerto COM1 (" + pty.device +
                                             "): el dispositivo se ha desconectado y no llegarán vueltas. "
                                             "Compruebe el cuenta vueltas.");
    EXPECT_TRUE(g.lblEstadoPuerto->styleSheet().contains("#a51d1d"));
    g.Combo1->setCurrentIndex(0);  // "English"
    EXPECT_EQ(g.lblEstadoPuerto->text(),
              "Port COM1 (" + pty.device + "): the device has gone and no laps will arrive. Check the lap counter.");

    // Closed, the port names the device it would open again.
    ASSERT_TRUE(w.MSComm1().setPortOpen(false).ok());
    EXPECT_FALSE(w.MSComm1().deviceLost());
    aSecond();
    EXPECT_EQ(g.lblEstadoPuerto->text(), "Port COM1 (" + w.MSComm1().deviceName() + ") closed");
}

TEST(SaveGeneral, APortThatCannotOpenIsReportedAndShownClosedWithTheParametersStored)
{
    Workspace ws(Arvendo::English);
    frmConfig& w = *ws.w;
    TabGeneral& g = *w.tabGeneral;
    // COM2 of this folder leads nowhere.
    ASSERT_TRUE(QFile::link(ws.t.path("nothing-here"), ws.t.path("COM2")));
    g.cmbPort->setCurrentIndex(1);
    g.txtNomClub->setText("Club");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    EXPECT_TRUE(w.GuardaDatos(frmConfig::TGeneral));
    ASSERT_EQ(ws.shown().size(), 1);  // the port's failure
    EXPECT_TRUE(ws.shown()[0].contains("COM2")) << ws.shown()[0].toStdString();
    EXPECT_EQ(ws.scalar("SELECT Port FROM Configuracio").toInt(), 2);
    EXPECT_EQ(configText(ws, "NomClub"), "Club");
    EXPECT_EQ(ws.state(), "333333");
    EXPECT_FALSE(w.modificado(frmConfig::TGeneral));
    EXPECT_FALSE(w.MSComm1().PortOpen());
    EXPECT_TRUE(g.lblEstadoPuerto->isVisible());
    // The label names the device the link leads to.
    EXPECT_EQ(g.lblEstadoPuerto->text(), "Port COM2 (" + ws.t.path("nothing-here") + ") closed");
    // The language switch rewrites it.
    g.Combo1->setCurrentIndex(1);  // "Español"
    EXPECT_EQ(g.lblEstadoPuerto->text(), "Puerto COM2 (" + ws.t.path("nothing-here") + ") cerrado");
}

TEST(SaveGeneral, ABlankClubNameOrARefusedWriteStoresNothingAndLeavesThePortAlone)
{
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    Workspace ws(Arvendo::Castellano, {"UPDATE Configuracio SET NomClub = 'Viejo', velocitat = '4800'"}, false);
    ASSERT_NO_FATAL_FAILURE(loadOnPty(ws, pty));
    frmConfig& w = *ws.w;
    TabGeneral& g = *w.tabGeneral;
    ASSERT_TRUE(QFile::link(ws.t.path("nothing-here"), ws.t.path("COM3")));

    g.cmbPort->setCurrentIndex(2);
    g.txtNomClub->setText("   ");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    vk::test::fireTool(w, "guardar");
    EXPECT_EQ(ws.shown(), QStringList{"Entre un valor para el campo NOMBRE DEL CLUB"});
    EXPECT_EQ(configText(ws, "NomClub"), "Viejo");
    EXPECT_EQ(ws.scalar("SELECT Port FROM Configuracio").toInt(), 1);
    EXPECT_TRUE(w.MSComm1().PortOpen());
    EXPECT_EQ(w.MSComm1().CommPort(), 1);
    EXPECT_TRUE(w.modificado(frmConfig::TGeneral));
    EXPECT_EQ(ws.state(), "332333");

    // The database refuses the row: reported, nothing stored, the port as it was.
    g.txtNomClub->setText("Nuevo");
    makeReadOnly(ws);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(w.GuardaDatos(frmConfig::TGeneral));
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(ws.shown()[0], masterReadOnlyText(ws));
    EXPECT_EQ(configText(ws, "NomClub"), "Viejo");
    EXPECT_EQ(ws.scalar("SELECT Port FROM Configuracio").toInt(), 1);
    EXPECT_TRUE(w.MSComm1().PortOpen());
    EXPECT_EQ(w.MSComm1().CommPort(), 1);
    EXPECT_TRUE(w.modificado(frmConfig::TGeneral));
    EXPECT_EQ(ws.state(), "332333");
}

TEST(SaveGeneral, LaneChangeBoxTakesDigitsOnlyAndStoresNothingWhenEmpty)
{
    Workspace ws;
    TabGeneral& g = *ws.w->tabGeneral;
    ASSERT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 6);
    g.Text2->clear();
    g.Text2->insert("1,");  // as a paste would
    EXPECT_EQ(g.Text2->text(), "");
    EXPECT_EQ(ws.w->session().definition.laneChangeSeconds, 0);
    g.Text2_LostFocus();
    EXPECT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 6);
    g.Text2->insert("0");
    g.Text2_LostFocus();
    EXPECT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 0);
    EXPECT_EQ(ws.w->laneChangeTimeText(), "0");
}

}  // namespace save_general_test
