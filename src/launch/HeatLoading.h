#pragma once
// Loading a heat of the running race (or quick race) into the race screen:
// `CargaManga`. It decides the heat's additional seats, adapts the race's
// lane-change list to the heat, has the screen laid out (`PreparaTrue`),
// builds the race's counts (the run's tally) from `Historial` once and shows
// what the heat has already recorded from them, and ends with the
// classification of lane segment 0 (`CarregaGen`, reached through a seam set
// by whoever wires the windows).
#include "ErrorInfo.h"
#include "Table2D.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

class Arvendo;
class Database;
class RaceScreenModel;
class RaceSession;
class RaceTables;

// Additional seats of heat `manga`: all of them with groupings, none in a
// quick race, else `additional` less the empty seats at the end of the heat.
int heatAdditionalSeats(const Table2D& plan, int manga, int lanes, int additional, bool quick, bool groupings);
// `list` (read by readLaneOrder) with its last additional seat removed
// `count` times, in its stored form; unchanged once none is left.
QString dropAdditionalEntries(const QString& list, int count);
// `list` with its additional seats numbered as lanes lanes + 1, lanes + 2,
// ... (the first `additional` of them), in its stored form.
QString numberAdditionalEntries(const QString& list, int lanes, int additional);

// The lane segment heat `manga` was in when it was left, as its laps were
// stamped: -1 once the rotation had ended, else the last segment with a
// lap; none when the heat has no lap.
Result<std::optional<int>> storedLaneSegment(Database& db, int manga);

// Where a heat with stored laps goes on when it is opened again. `last` is
// the segment storedLaneSegment gives, `actual` the race's
// Config.CambioCarrilActual as the run before left it (the running segment
// plus one while a segment runs, -1 once a segment has ended, 0 at rest),
// `limit` the segments of one rotation. The heat goes on in `segment`; when
// the run before stopped after the end of a segment that is not the
// rotation's last, the pilots may already have moved to their next lanes:
// `next` is that segment, and the operator says which holds.
struct HeatResume {
    int segment = 0;
    std::optional<int> next;
    bool operator==(const HeatResume&) const = default;
};
HeatResume heatResume(int last, int actual, int limit);

// Config.CambioCarrilActual of the race file open in `session`, 0 when it
// cannot be read or is empty, none when it holds no whole number: read at a
// start before anything sets it back.
std::optional<int> storedActualSegment(RaceSession& session);
// Config.mangaactual of the race file open in `session` (the heat last
// started), 0 when it cannot be read.
int storedCurrentHeat(RaceSession& session);
// What the resume of a heat does through the heat's flow.
struct ResumeHands {
    // Moves the seats on to a segment other than the first (-1: the
    // rotation's end), as that many lane changes would.
    std::function<void(int segment)> restore;
    // Erases the void run's laps (true when it did).
    std::function<bool(int voidRun)> eraseAbortedRun;
    // Opens a box of the heat: returned is what says, once it is answered,
    // whether the answer still applies (the counter may have started the
    // heat meanwhile; the operator is then told). None: it always applies.
    std::function<std::function<bool()>()> openBox;
};

// Puts heat `manga`, when it has stored laps, back where it was left.
//
// The race file's record of the heat (HeatRunStore) is checked first
// against the heat plan, the laps and Config.CambioCarrilActual as the
// launch read it (`actual`, before the team summary was rebuilt). Believed,
// the run restores itself from it (ActiveRun::restore) and the seats go back
// to its segment; what the record left pending is pending again before any
// box opens, so a start of the counter while one is open settles it as it
// would have in the heat. Then the operator is told what did not fit, in one
// box naming the race file, and asked what the record asks:
// - left with a running segment aborted: is the segment repeated? Yes
//   erases the void run's laps now (else the counter's start erases them);
//   no keeps them, and the heat goes on in the next segment (or at the
//   rotation's end).
// - left at the end of a segment that is not the rotation's last, with
//   laps still without a result: are the pilots on their next lanes? Yes
//   puts the seats there; no leaves the lane change to the counter's next
//   start.
// An answer the counter's start has overtaken changes nothing.
//
// Without a record to believe (an older file, one of another heat, one
// that does not fit), the laps say which segment the heat reached, and
// Config.CambioCarrilActual (`actual`, from storedActualSegment) whether a
// segment had started or ended, unless the record did not fit. The state
// settled is stored.
//
// The record is checked wherever it left the heat: running, ended,
// aborted, at rest (its segment against the segments the heat's laps
// reach), or missing where the laps carry runs (told, the laps decide). A
// record of another heat of the plan whose runs' laps are all this heat's
// is this heat's (told). `configHeat` is Config.mangaactual as the launch
// read it before writing it from the record (none: the heat was chosen by
// hand); one that disagrees with a record believed is told in the same box.
Status resumeStoredSegment(Arvendo& app, RaceSession& session, int manga, std::optional<int> actual,
                           std::optional<int> configHeat, const ResumeHands& hands);

// The heat a launch goes on with when none was chosen by hand. Where the
// heat is has one home, the race file's record: a record with its heat
// under way (a segment running, ended or aborted, or its rotation begun)
// gives the heat the laps of its runs lie in, else its own when the plan
// has it (`inPlan`). A record at rest before a heat's first segment, or
// after its last, leaves the heat to `configHeat` (Config.mangaactual,
// where a heat move or the operator's choice put it), as does a file
// without a record or one that cannot be read.
int heatUnderWay(Database& db, int configHeat, const std::function<bool(int)>& inPlan);

class HeatLoader {
public:
    // CarregaGen of the race screen with the lane segment.
    using Classification = std::function<void(int cambioCarril)>;
    // The workspace's words the heat caption and totals use.
    struct Words {
        QString manga;         // message 1: " Manga " / " Heat "
        QString totalVueltas;  // message 93: "Total vueltas:" / "Total laps:"
    };

    HeatLoader(Arvendo& app, RaceSession& session, RaceScreenModel& screen, Words words);
    void setClassification(Classification fn) { classification_ = std::move(fn); }
    // The words in the language switched to during the run.
    void setWords(Words words) { words_ = std::move(words); }

    // Loads heat `Manga` into the screen named `Formulario` (only
    // "frmCarreraVPT" loads anything). Problems are reported to the operator
    // here; the result tells the caller whether the heat is on the screen.
    Status CargaManga(const QString& Formulario, int Manga);

private:
    // The race's counts, read once from the race file at `path`.
    Status loadTally(const QString& path, int manga);

    Arvendo& app_;
    RaceSession& session_;
    RaceScreenModel& screen_;
    Words words_;
    Classification classification_;
};

}  // namespace vk
