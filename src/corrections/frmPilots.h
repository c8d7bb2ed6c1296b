#pragma once
// "Añadir Pilot": a pilot typed by hand (dorsal, name, surname) joins the
// roster (PilotsCursa) of the race opened in the workspace, once his dorsal
// has been checked free. Modal; loaded at each opening.
#include "ClockTimer.h"
#include "RaceKind.h"
#include "Texts.h"

#include <QDialog>
#include <optional>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vk {

class Arvendo;

class frmPilots : public QDialog {
    Q_OBJECT
public:
    // `raceFile`: the race file of the workspace's pilots; `raceKind`: the
    // race kind selected in the workspace; `quickRaceTab`: the workspace
    // shows its quick race tab.
    frmPilots(Arvendo& app, const QString& raceFile, RaceKind raceKind, bool quickRaceTab, QWidget* parent = nullptr);

    static const LanguageTable& texts();
    // The texts the team roster window's add-pilot frame shares.
    static const LanguageTable& dorsalTexts();
    // Whether the dialog serves the race: races of pilots (kinds 0 and 7),
    // not from the quick race tab. Otherwise it closes at once.
    bool usable() const { return usable_; }

    void IdiomaCast();
    void IdiomaEng();
    void Command4_Click();   // "Verificar dorsal"
    void CmdOk_Click();      // "Aplicar"
    void CmdCancel_Click();  // "Cerrar"
    void Timer1_Timer();

    // After a pilot was added (the workspace refreshes its pilot grids).
    std::function<void()> pilotAdded;

    QLineEdit* txtPilot[3] = {};
    QLabel* Label1[3] = {};  // 60, 61, 62
    QLabel* Label4 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCancel = nullptr;
    ClockTimer* Timer1 = nullptr;
    QStringList Mensajes;

private:
    void say(int message);
    // The dorsal box as a number: none when empty or not a whole number.
    std::optional<qlonglong> dorsal() const;

    Arvendo& app_;
    QString raceFile_;
    bool usable_ = false;
};

}  // namespace vk
