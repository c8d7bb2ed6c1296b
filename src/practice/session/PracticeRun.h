#pragma once
// The practice as a run object: what a lap and a phase do while a practice
// runs, on the session's ArrayEntre (one row per
// lane), the practice file's Historial and the pilots' turn counts, without
// widgets. The practice screen observes it: it puts the lap on the lane's
// panel, feeds the interface screen, redraws its grid and shows the phase.
//
// A lap on lane L: the lap count text; from the second lap on, the frame's
// time and the lane's best (the smaller, "no time" never below a real time);
// the first pass and lap 0 show "99.99.999". When a pilot drives the lane:
// the Historial row (laptime::NoTime without a real timed lap) with the
// screen's turn, the pilot's turn counted once in vecesentre at his lap 2,
// and the panel's lap count; the panel's time only for a timed lap that
// carries a time. Last ClasificacionCambiada.
//
// The screen's turn is kept in the practice file (PracticeTurn.h): a turn
// the program never ended goes on when the practice starts again with the
// same pilots on the same lanes, its laps read back into the grid and
// handed to the screen as they came, so that nothing driven before is
// missing from what the screen shows.
#include "ErrorInfo.h"
#include "HistorialWriter.h"
#include "ObserverList.h"
#include "RunObject.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vk {
class Arvendo;
class Database;
class RaceSession;
}  // namespace vk

namespace vk::practice {

// What one practice lap did, as the screen receives it.
struct PracticeLap {
    link::LapEvent event;
    int lane = 0;                     // L: 0 for lane 1
    int laps = 0;                     // n
    QString lapsText;                 // column 3
    QString lastText;                 // column 4
    QString bestText;                 // column 5
    bool newBest = false;
    bool pilot = false;               // a pilot drives the lane: a row was due
    std::optional<int32_t> panelTime; // the panel's Tiempo and the lap list's new entry
    bool counted = false;             // the pilot's turn was counted in vecesentre
    Status written;                   // the Historial row's write
    // What the 8-lane interface screen receives (models 4 and 64).
    QString interfaceTime() const { return laps == 1 ? QStringLiteral("99.99.999") : lastText; }
    QString interfaceRecord() const { return laps == 1 ? QStringLiteral("99.99.999") : bestText; }
};

class PracticeObserver {
public:
    virtual ~PracticeObserver() = default;
    virtual void practiceLap(const PracticeLap& lap) = 0;
    virtual void practicePhase(const link::PhaseEvent& e) {}
};

class PracticeRun : public link::RunObject {
public:
    PracticeRun(Arvendo& app, RaceSession& session, HistorialWriter& writer);

    // A new turn of `lanes` lanes: ArrayEntre from the lane table
    // (ArrayMangas), the turn counts start again. The names per lane go to
    // `names`. The first turn since the last leave() goes on with the turn
    // the practice file still has on (one the program never ended), when its
    // lanes hold the same pilots: ArrayEntre as its laps left it, its laps
    // in resumedLaps() and the turns already counted kept. A failure to read or keep the turn in
    // the file is returned; the turn then runs afresh, its laps without a
    // turn.
    Status prepare(int lanes, std::vector<QString>* names = nullptr);
    int lanes() const { return lanes_; }
    // The laps of the turn prepare() went on with, in the order they came;
    // empty for a new turn.
    const std::vector<PracticeLap>& resumedLaps() const { return resumed_; }
    // The practice screen closes: its turn ends in the practice file.
    Status leave();
    // The turn the laps are written with; 0 when none is kept.
    int turn() const { return turn_; }

    void addObserver(PracticeObserver* o);
    void removeObserver(PracticeObserver* o);

    // Raises the practice count (vecesentre) of the pilot `code`; by default
    // an update of PilotsCursa in the practice file. A code that no row
    // holds changes nothing.
    std::function<Status(const QString& code)> countTurn;

    Status onPhase(const link::PhaseEvent& e) override;
    Status onLap(const link::LapEvent& e) override;

    const PracticeLap& lastLap() const { return last_; }

private:
    Status apply(const link::LapEvent& e, PracticeLap& lap);
    Status countTurnInFile(const QString& code);
    // The pilot codes on the lanes, as the turn is kept.
    QString lanePilots() const;
    Status beginTurn();
    Status resume(Database& db);

    Arvendo& app_;
    RaceSession& session_;
    HistorialWriter& writer_;
    link::ObserverList<PracticeObserver> observers_;
    QSet<QString> counted_;
    int lanes_ = 0;
    int turn_ = 0;
    bool onScreen_ = false;  // a turn was prepared since the last leave()
    std::vector<PracticeLap> resumed_;
    PracticeLap last_;
};

}  // namespace vk::practice
