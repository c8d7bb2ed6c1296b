// Saving the general parameters (tab 7): GuardaDatos hands the tab here.
#include "frmConfig.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "MSComm.h"
#include "SaveRules.h"
#include "TabGeneral.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QComboBox>
#include <QLineEdit>

namespace vk {

// Stores the club name, the lap-counter model, the speed and the port in the
// row of Configuracio, then reopens the serial port with them. The
// lane-change time is not written here: leaving its box stores it.
bool frmConfig::GuardaGeneral()
{
    TabGeneral& g = *tabGeneral;
    if (!CompruebaVacio(app_, g.txtNomClub, mensaje(64))) return false;
    if (masterProblem_ != MasterProblem::None) {
        reportMasterProblem();
        return false;
    }
    // No port chosen (the stored one named none): nothing is stored and no
    // "COM0" is tried.
    if (g.cmbPort->currentIndex() < 0) {
        app_.dialogs().msgBox(TabGeneral::noPortText(app_.Idioma), mb::Exclamation);
        g.cmbPort->setFocus();
        return false;
    }

    const int commPort = g.cmbPort->currentIndex() + 1;
    const QString speed = g.cmbContaV[2]->currentText();
    // One edit of the row: either every value is stored or none, and a row
    // that could not be stored leaves the port as it was and the tab pending.
    const Status stored = dc::writeFields(Data1, {{QStringLiteral("nomclub"), saverules::storedText(g.txtNomClub->text())},
                                                  {QStringLiteral("contavoltes"), saverules::storedText(g.cmbContaV[0]->currentText())},
                                                  {QStringLiteral("4port"), saverules::storedText(g.cmbContaV[1]->currentText())},
                                                  {QStringLiteral("velocitat"), saverules::storedText(speed)},
                                                  {QStringLiteral("Port"), commPort}});
    if (!stored.ok()) {
        TrataError(app_, stored);
        return false;
    }

    // The port follows the stored values. A port that cannot be opened is
    // reported and stays closed; the parameters are stored all the same, and
    // the tab shows the port's state.
    openPort(commPort, saverules::serialSettings(speed));

    Estados[TGeneral] = estado::Off;
    BarChk(Estados[TGeneral]);
    RegistroNuevo[TGeneral] = false;
    Modificado[TGeneral] = false;
    g.showPortState();
    return true;
}

}  // namespace vk
