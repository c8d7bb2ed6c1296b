#pragma once
// The team roster window of a team race: the teams, the pilots of the chosen
// team, "Aplicar" (the chosen pilot now drives: GravaOK), and a frame to add
// a pilot to the team or correct a pilot's name. Modal; "Cerrar" only hides
// it, so the next opening finds the lists as they were left.
#include "ClockTimer.h"
#include "DriverChange.h"
#include "FollowsLanguage.h"
#include "RaceKind.h"
#include "Texts.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace vk {

class Arvendo;

class frmPilotsEquips : public QDialog, public FollowsLanguage {
    Q_OBJECT
public:
    // `raceFile`: the race file; the lists are bound only in a team race
    // (kinds 2 and 8) outside the quick race tab.
    frmPilotsEquips(Arvendo& app, const QString& raceFile, RaceKind raceKind, bool quickRaceTab, QWidget* parent = nullptr);

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();
    // The language switched while the window is loaded (shown or kept
    // hidden): its texts, and the message it shows, in that language.
    void followLanguage(uint8_t idioma) override;

    // GravaOK(False): the chosen pilot now drives his team; `reattribute`
    // is chkCambios.
    std::function<Status(const std::optional<corrections::ChosenDriver>& driver, bool reattribute)> gravaOK;

    void TDBGrid1_RowColChange(int row);
    void CmdOk_Click();       // "Aplicar"
    void CmdCancel_Click();   // "Cerrar"
    void Command1_Click();    // "Añadir piloto al equipo"
    void Command2_Click();    // "Modificar piloto"
    void Command4_Click();    // "Verificar dorsal"
    void cmdSave_Click();     // "Guardar"
    void Command3_Click();    // "Cancelar"
    void Timer1_Timer();

    // The pilot current in the pilots list, if any.
    std::optional<corrections::ChosenDriver> chosenDriver() const;
    bool bound() const { return bound_; }

    QTableWidget* TDBGrid1 = nullptr;
    QTableWidget* TDBPilots = nullptr;
    QCheckBox* chkCambios = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCancel = nullptr;
    QGroupBox* frmAddPilot = nullptr;
    QLineEdit* txtPilot[3] = {};
    QLabel* Label1[3] = {};
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* Command3 = nullptr;
    ClockTimer* Timer1 = nullptr;
    QStringList Mensajes;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The constructor's steps.
    void buildRosterControls();
    void layOutRoster();
    void buildAddPilotFrame();
    void connectControls();
    struct Team {
        qlonglong codi = 0;
        QString nom;
    };
    void loadTeams();
    void loadPilots();
    void applyLanguage(uint8_t idioma);
    void say(int message);
    // Command4's caption: message `message` of the table, or (-1) the
    // check's own caption kept while a pilot is modified.
    void showCommand4(int message);
    void showFrame();
    void report(const Status& st);
    void updateButtons();
    std::optional<Team> chosenTeam() const;

    Arvendo& app_;
    QString raceFile_;
    bool bound_ = false;
    int command4Message_ = 6;
    int label4Message_ = -1;  // none
    // The pilot frame adds a pilot to the chosen team ("Añadir") or
    // modifies the chosen driver's name ("Modificar"): which, its save
    // reads here, never from a box's state.
    bool addingPilot_ = false;
    std::vector<Team> teams_;
    std::vector<corrections::ChosenDriver> pilots_;
};

}  // namespace vk
