#pragma once
// The one writer of the lap rows a running heat changes by hand, beside the
// lap itself (RaceHeatRun): the rows a lap correction adds ("Vuelta +" /
// "Vuelta -"), a lane's result typed by hand ("Mod. Man.") that replaces a
// lane's rows of a segment, a lane's erase ("Repetir Carril", and the void
// run's erase when the counter runs an aborted segment again) and a heat's
// erase ("Repetir Manga", with the heat's results and record).
//
// Each change is one step of the session's journal (HistorialWriter::
// writeStep): its rows written in one transaction, or none; held whole, in
// order behind the laps that wait, when the file or its disk refuses it,
// and written once the file takes it. The same change is folded into the
// race's tally at once, whether it was written or held, and a heat's load
// folds it again while it waits (JournalStep::fold): what the views show is
// what the file will hold. A change that fails for another reason is given
// up, whole, and the tally keeps what it had. The held rows an erase takes
// (those of its heat, lane and run) are let go once the erase is kept:
// written later they would only be erased again.
//
// The rows are stamped with where the answer that made them applies
// (LapStamp: the heat, the lane segment and the run of the lap counter),
// as the heat's one rule gives it (boxAnswer for a box's answer; a heat
// command's and the counter's start give the run they act on).
#include "ErrorInfo.h"
#include "HeatTicket.h"
#include "HistorialWriter.h"
#include "NoTime.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

class ActiveRun;
class Database;
class HeatFlow;
class HeatTally;

// Where the rows of a hand change go: the heat, the lane segment, and the
// run of the lap counter whose laps they go with (none: no run has driven
// the segment yet), as the lap's row carries them.
struct LapStamp {
    int manga = 0;
    int segment = 0;
    std::optional<int> run;
    bool operator==(const LapStamp&) const = default;
};

// One row typed by hand: 0 a lap added, -1 one removed, above 0 a result's
// lap number; its time (none for the no-time value).
struct HandRow {
    int64_t vuelta = 0;
    int64_t tiempo = laptime::NoTime;
};

// The hand rows of one competitor on one lane.
struct HandLane {
    QVariant code;  // CodiPilot as written: the plan's code, a number (or its text)
    int lane = 0;   // Carril
    // The lane segment its rows are stamped with (CambioCarril); unset: the
    // stamp's.
    std::optional<int> segment;
    // The segments whose rows of the competitor on the lane go first (a
    // result typed by hand replaces them); none for a correction.
    std::vector<int> replaced;
    std::vector<HandRow> rows;
    // A team race: the driver the rows carry, read as the step is written,
    // from the file that holds every lap before it (none: no driver).
    std::function<Result<int64_t>(Database&)> driver;
};

// A competitor's lane whose rows of a heat are erased.
struct ErasedLane {
    int64_t code = 0;
    int lane = 0;
};

// What became of a hand change.
struct HandWrite {
    StepFate fate = StepFate::GivenUp;
    // The journal's word: a failure of the change (given up), the fault that
    // holds it, or one of an earlier entry.
    Status status;
    // Written or held: the tally shows it, the file holds it now or later.
    bool kept() const { return fate != StepFate::GivenUp; }
    bool held() const { return fate == StepFate::Held; }
};

class LapRowWriter {
public:
    // `journal` writes to the race file its data control is bound to;
    // `tally` is the run's (RaceHeat::tally).
    LapRowWriter(HistorialWriter& journal, HeatTally& tally) : journal_(journal), tally_(tally) {}

    // A box's answer: the heat's one rule (HeatFlow::answerApplies) asked
    // once for `typed`; the run and where the rows go (the box's heat,
    // segment and the run whose laps that segment held), or none when the
    // answer no longer applies (the operator was told).
    struct Answer {
        ActiveRun* run = nullptr;
        LapStamp stamp;
    };
    static std::optional<Answer> boxAnswer(HeatFlow& flow, const BoxTicket& typed, BoxAnswer what,
                                           const QString& again = QString());

    // Hand rows of `lanes`, each lane's replaced segments' rows erased
    // first, in one step.
    HandWrite writeLanes(const LapStamp& stamp, std::vector<HandLane> lanes, const QString& what);
    // The rows of `lanes` in heat `manga` go: those of run `run` and those
    // of no run, or every one when `run` is 0; in one step.
    HandWrite eraseLanes(int manga, std::vector<ErasedLane> lanes, int run);
    // Every record of heat `manga` goes (deleteHeatRecords: its laps, its
    // seats' results, its state back to its first segment), in one step.
    HandWrite eraseHeat(int manga, const QStringList& seatCodes);

private:
    HandWrite write(JournalStep step);

    HistorialWriter& journal_;
    HeatTally& tally_;
};

}  // namespace vk
