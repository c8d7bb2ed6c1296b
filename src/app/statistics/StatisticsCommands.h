#pragma once
// The workspace's statistics commands: the practice panel's "Estadística
// general" and the race panel's "Estadísticas" popup with "&Cronometrada",
// "&General" and "&Por Piloto". Each points its result window at the race
// or practice open in the workspace and shows it, modeless; a window that is
// open already is shown again, on the race open now.
#include "frmCronoR.h"
#include "frmEsPilots.h"
#include "frmGeneral.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace vk {

class Arvendo;
class RaceSession;
class frmConfig;

class StatisticsCommands : public QObject {
    Q_OBJECT
public:
    StatisticsCommands(Arvendo& app, RaceSession& session, frmConfig& workspace);

    void Command7_Click();     // practice statistics
    void Command10_Click();    // the popup at the pointer
    void mnuCrono_Click();     // timed heat results
    void mnuGeneral_Click();   // classification of the current heat
    void mnuPiloto_Click();    // per-driver statistics of team races

    // Opens the practice statistics over the practice file (built with the
    // practice screens; until then the command reports that it is missing).
    std::function<void(const QString& practiceFile)> openPracticeStatistics;

    frmGeneral* general() const { return general_; }
    frmCronoR* crono() const { return crono_; }
    frmEsPilots* pilots() const { return pilots_; }
    // Where result windows put their exports and how they print (tests).
    std::function<void(QWidget* window)> prepareWindow;

private:
    Arvendo& app_;
    RaceSession& session_;
    frmConfig& ws_;
    QPointer<frmGeneral> general_;
    QPointer<frmCronoR> crono_;
    QPointer<frmEsPilots> pilots_;
};

}  // namespace vk
