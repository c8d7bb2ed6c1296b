#pragma once
// "Manga Cronometrada": the timed qualifying heat. The pilot on the timed
// lane with his laps, last lap and two fastest laps, the pilots waiting and
// those who have run below him, a ranking by fastest lap beside them, a
// status text and a clock. The link's phases and laps reach it through its
// run object (registered as "Crono" while the window lives); the rules live
// in TimedHeat.h, the window binds them to its grids, buttons and timers.
#include "ClockTimer.h"
#include "ErrorInfo.h"
#include "Table2D.h"
#include "Texts.h"
#include "TimedHeat.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace vk {

class Arvendo;
class RaceSession;
class Table2DModel;
class TimedHeatRun;

namespace link {
class LapCounterLink;
struct PhaseEvent;
}  // namespace link

// What the timed heat screen asks of the race panel.
class TimedHeatHost {
public:
    virtual ~TimedHeatHost() = default;
    // The heat grid re-reads the timed list (after each change of pilot).
    virtual void refreshHeatGrid() = 0;
    // The heat grid shows the heat plan rebuilt from Manga (after the
    // finish: "Automático" chosen again).
    virtual void rebuildHeatGrid() = 0;
    // Whether the run's other windows (the 8-lane screens) let the timed
    // heat close: their own rules without a word, then their question, once,
    // while nothing closes yet. False keeps every window of the run.
    virtual bool mayCloseTimedHeat(const QObject* screen)
    {
        (void)screen;
        return true;
    }
    // The window goes: the participants and heat grids, the heat frame, the
    // start and the close buttons of the race panel are enabled again, and
    // the run's other windows close with it.
    virtual void timedHeatClosed() = 0;
};

class frmCrono : public QWidget {
    Q_OBJECT
public:
    // `link` (may be null in tests) receives the window's run object under
    // "Crono" and has its timers switched off when the window goes; `host`
    // (may be null) is the race panel.
    frmCrono(Arvendo& app, RaceSession& session, link::LapCounterLink* link, TimedHeatHost* host,
             QWidget* parent = nullptr);
    ~frmCrono() override;

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();

    // Builds the queue and the ranking from the timed list and binds them.
    void PreparaTrue(int Numcarrils);

    void Command1_Click();  // "Siguiente piloto"
    void Command2_Click();  // "Acabar cronometrada"
    void Timer1_Timer();    // clock, 1000 ms
    void Timer2_Timer();    // next pilot, 4000 ms after the end of a run
    void Timer3_Timer();    // ranking, 1500 ms

    // The layout for a screen `pixels` wide (font size and column widths).
    void applyScreenWidth(int pixels);
    // Where the window's room is narrower than the queue and the ranking
    // side by side, the pilots' columns give way (the queue's first, then
    // the ranking's), each down to a short name, so that every column of
    // both grids stays in sight; the window then takes the width it needs.
    void fitToRoom();

    // The timed heat's rules and its run object (for the link and for the
    // interface screen's TiempoInterface).
    timed::TimedHeatLaps& laps() { return *laps_; }
    TimedHeatRun& runObject() { return *run_; }

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QLabel* lblPan = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblTemps = nullptr;
    QLabel* totalCaption = nullptr;  // TDBTotal's split caption
    QTableView* TDBEntre = nullptr;
    QTableView* TDBTotal = nullptr;
    ClockTimer* Timer1 = nullptr;
    ClockTimer* Timer2 = nullptr;
    ClockTimer* Timer3 = nullptr;

    Table2D ArrayClasCrono;
    bool CronoAcabada = false;
    QStringList Mensajes;  // entries 0 to 6
    Table2DModel* entreModel() const { return entreModel_; }
    Table2DModel* totalModel() const { return totalModel_; }
    QStringList entreHeaders() const;
    QStringList totalHeaders() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The constructor's steps.
    void buildButtonsAndLabels();
    void buildGrids();
    void connectTimersAndButtons();
    void createTimedRun();
    void phase(const link::PhaseEvent& e);
    void setButtons(bool on);
    void applyLanguage(uint8_t idioma);
    void applyColumnWidths();
    int headerPad() const;
    // The queue and the ranking side by side, with the margins.
    int widthWanted() const;
    QString laneLabel() const;
    QString timedLaneText() const;
    void report(const Status& st);
    // The timed list into MangaCrono, the pilot on the lane current.
    void storeList();

    Arvendo& app_;
    RaceSession& session_;
    link::LapCounterLink* link_;
    TimedHeatHost* host_;
    bool unloading_ = false;  // the close accepted: a teardown it starts leaves it alone
    std::unique_ptr<timed::TimedHeatLaps> laps_;
    std::unique_ptr<TimedHeatRun> run_;
    Table2DModel* entreModel_ = nullptr;
    Table2DModel* totalModel_ = nullptr;
    std::vector<int> entreWidths_;
    std::vector<int> totalWidths_;  // the ranking's columns
    int totalWidth_ = 0;            // the ranking's width
    uint8_t idioma_ = 1;  // the language at load
};

}  // namespace vk
