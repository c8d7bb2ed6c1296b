#pragma once
// "Entrenamientos": the live practice screen. One lane panel ZelqiEntrenos
// per lane (32 of them, made by the library Quorvin), the practice clock,
// the status text, the next-turn button and the best-lap table with its
// positions; on a small screen with 17 to 32 lanes one grid row per lane
// instead of panels. The practice run object hands it every lap and phase;
// the screen puts them on the panels and redraws.
#include "ClockTimer.h"
#include "PracticeLayout.h"
#include "PracticeRun.h"
#include "Table2D.h"
#include "Texts.h"

#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace vk::panels {
class LanePanel;
class PanelClass;
}  // namespace vk::panels

namespace vk {

class Arvendo;
class RaceSession;
class Table2DModel;

class frmEntrena : public QWidget, public practice::PracticeObserver {
    Q_OBJECT
public:
    // `panelClass` makes the lane panels; null when the library could not be
    // used (the screen then runs on its grid and tables alone).
    frmEntrena(Arvendo& app, RaceSession& session, practice::PracticeRun& run, const panels::PanelClass* panelClass,
               QWidget* parent = nullptr);
    ~frmEntrena() override;

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();
    void Form_Load();

    // Lays the screen out for `Numcarrils` lanes and starts the turn afresh.
    // A count outside 1 to 32 is refused with a message and changes nothing.
    bool PreparaTrue(int Numcarrils);

    void Command1_Click();  // "Siguiente turno"
    void Timer1_Timer();    // the clock
    void Timer2_Timer();    // the best-lap table

    // practice::PracticeObserver
    void practiceLap(const practice::PracticeLap& lap) override;
    void practicePhase(const link::PhaseEvent& e) override;

    // ---- seams -------------------------------------------------------------
    // The next turn: the workspace's rotation, then its start.
    std::function<void()> nextTurn;
    // Ctrl+Alt+D.
    std::function<void()> showDebug;
    // Before the unload: whether the other run windows let go, by their
    // rules and questions, while nothing closes yet; false keeps the screen
    // (the run's windows close together or not at all). Unset: they do.
    std::function<bool()> mayUnload;
    // The unload's steps outside the screen: the link's timers off, the
    // pilot list refreshed, the other run windows closed.
    std::function<void()> unloaded;
    // The screen width in pixels (the primary screen's by default).
    std::function<double()> screenWidth;

    // ---- controls ------------------------------------------------------------
    std::array<panels::LanePanel*, 32> ZelqiE{};
    QTableView* TDBEntre = nullptr;
    QTableView* TDBPos = nullptr;
    QTableView* TDBTotal = nullptr;
    QLabel* TDBTotalCaption = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* lblPan = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblTemps = nullptr;
    ClockTimer* Timer1 = nullptr;
    ClockTimer* Timer2 = nullptr;
    Table2D ArrayTiempos;
    Table2D ArrayPos;
    const practice::PracticeLayout& layout() const { return layout_; }
    // Reads a panel property (tests, the best-lap table); invalid without panels.
    QVariant panelValue(int lane, const QString& name) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void applyLanguage(uint8_t idioma);
    void setPanel(int i, const QString& name, const QVariant& v);
    // A lap of a pilot on its lane's panel: the lap count, the time and the
    // lap list's line of a lap that carries one.
    void showOnPanel(const practice::PracticeLap& lap);
    // ArrayTiempos from the panels' best laps (the grid's without panels).
    void fillBestLapTable();
    void place(QWidget* w, const practice::SidePlace& p);
    // The clock's right edge: its design edge, within the window.
    int clockRight() const;
    // The side column kept within a window narrower than its layout.
    void keepSideColumnInside();
    // The status text, in the size of its font that fits the side column.
    void setStatus(const QString& text);
    // The status text's and the best-lap table's headers' fonts made
    // smaller where a word of theirs would not fit its place whole.
    void fitSideTexts();
    QFont statusFont_;  // the status text's own font
    QString workspaceMessage(int n) const;

public:
    // The workspace's message n in the running language (its status texts
    // of the practice); set by whoever opens the screen.
    std::function<QString(int)> workspaceMensaje;

private:
    Arvendo& app_;
    RaceSession& session_;
    practice::PracticeRun& run_;
    const panels::PanelClass* panelClass_;
    Table2DModel* entreModel_ = nullptr;
    Table2DModel* posModel_ = nullptr;
    Table2DModel* totalModel_ = nullptr;
    practice::PracticeLayout layout_;
    int lanes_ = 0;
    bool unloadedOnce_ = false;
};

}  // namespace vk
