#pragma once
// Tab 7: the general parameters of the installation (club name, lap-counter
// model, serial port and speed, language, lane-change time).
#include "ClockTimer.h"
#include "WorkspaceTab.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vk {

class TabGeneral : public WorkspaceTab {
    Q_OBJECT
public:
    explicit TabGeneral(frmConfig& owner);

    QLineEdit* txtNomClub = nullptr;
    std::array<QComboBox*, 3> cmbContaV{};  // model, hidden model, speed
    QComboBox* cmbPort = nullptr;
    QComboBox* Combo1 = nullptr;            // language: "English", "Español"
    QLineEdit* Text2 = nullptr;             // lane-change time in seconds
    QCheckBox* Check1 = nullptr;            // hidden
    // State of the serial port: which port, the device it opens, open or
    // closed. Kept current while the tab shows.
    QLabel* lblEstadoPuerto = nullptr;

    // Reads the general parameters from the current row of Data1 (load step 7).
    void readParameters();
    // Lane-change time from Data1 (load step 9): Null gives "6", written back.
    void readLaneChangeTime();

    void cmbContaV_Click(int index);
    void cmbPort_Click();
    void Text2_LostFocus();
    // Writes the port's current state into lblEstadoPuerto.
    void showPortState();
    // The text of lblEstadoPuerto for a port, in language `idioma`; `lost`
    // when the open port's device has gone.
    static QString portStateText(uint8_t idioma, int commPort, const QString& device, bool open,
                                 const QString& settings, bool lost = false);
    // Why port COMn could not be opened when it does not exist: which
    // serial device was tried for it, in language `idioma`.
    static QString missingPortText(uint8_t idioma, int commPort, const QString& device);
    // Why port COMn could not be opened when what it leads to is no serial
    // device (a file, a folder, /dev/null): `entry` is its COMn entry in the
    // working folder (empty without one), `device` what the entry leads to.
    static QString notSerialPortText(uint8_t idioma, int commPort, const QString& entry, const QString& device);
    // Why port COMn could not be opened when another program holds its
    // device (`device`), in language `idioma`.
    static QString portInUseText(uint8_t idioma, int commPort, const QString& device);
    // The general parameters name no port (an empty or unreadable Port):
    // the port stays closed.
    static QString noPortText(uint8_t idioma);
    // The port number stored in the general parameters; 0 when the field
    // cannot be read or is empty.
    int storedPort() const;

protected:
    void markChanged() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void fitPortLabel();
    ClockTimer* portWatch_ = nullptr;
};

}  // namespace vk
