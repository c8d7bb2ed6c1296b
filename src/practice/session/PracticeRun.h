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
// the Historial row (laptime::NoTime without a real timed lap), the pilot's turn
// counted once in vecesentre at his lap 2, and the panel's lap count; the
// panel's time only for a timed lap that carries a time. Last
// ClasificacionCambiada.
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
    // `names`.
    void prepare(int lanes, std::vector<QString>* names = nullptr);
    int lanes() const { return lanes_; }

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

    Arvendo& app_;
    RaceSession& session_;
    HistorialWriter& writer_;
    link::ObserverList<PracticeObserver> observers_;
    QSet<QString> counted_;
    int lanes_ = 0;
    PracticeLap last_;
};

}  // namespace vk::practice
