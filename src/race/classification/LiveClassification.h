#pragma once
// The race's live classification over the session's tables:
//   CarregaGen(CambioCarril)  the whole recomputation of ArrayGeneral and
//                             ArrayTotal from the race's counts (the run's
//                             tally, which the heat's load built from the lap
//                             table), for segments 0 to CambioCarril of every
//                             heat;
//   Timer4_Timer()            the 1.5-second refresh: re-sorts and renumbers
//                             the tables that the laps keep current, when
//                             ClasificacionCambiada is set.
// Both number the in-heat positions of the 40-panel screen's lane panels,
// update the team summary (not in a quick race) and refresh the two
// standings models. The ranking is the same everywhere: more laps, then the
// earlier latest pass, then the entry order.
//
// The models carry the standings grids' highlights: a row whose competitor
// passed since the previous refresh is marked (black on yellow) until the
// next refresh; the pass marks of column 9 are consumed by the refresh, so
// painting only reads.
#include "ErrorInfo.h"
#include "HeatTally.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vk {

class ActiveRun;
class Arvendo;
class RaceSession;
class TeamSummary;
class Table2DModel;

// The lane panels of the 40-panel interface screen, as the classification
// sees them. Panel i serves seat i of the running heat.
class ClassificationPanels {
public:
    virtual ~ClassificationPanels() = default;
    virtual void setVueltas(int panel, int64_t laps) = 0;
    virtual void setPosicion(int panel, int position) = 0;
    // Places the panels by their Posicion.
    virtual void Ordena() = 0;
};

class LiveClassification : public QObject {
    Q_OBJECT
public:
    LiveClassification(Arvendo& app, RaceSession& session, TeamSummary& summary, QObject* parent = nullptr);
    ~LiveClassification() override;

    // The lane panels of the 40-panel screen (set by whoever opens that
    // screen). Without them the classification reports the missing panels.
    void setLanePanels(ClassificationPanels* panels) { panels_ = panels; }
    // The lane segment of the run in progress (nullopt with no run).
    std::optional<int> runningSegment() const;

    // The whole recomputation; every failing step is reported through the
    // error reporter and the next step runs. The running segment counts as
    // the laps count it (standingsSegment): at the rotation's rest, its last.
    void CarregaGen(int CambioCarril);
    // Where CarregaGen's first failure is told; none: the common error
    // reporter, at once. It may run inside the lap counter's tick (a start
    // that makes the pending lane change), where no box may open: the
    // program tells it after the tick.
    void setReporter(std::function<void(const ErrorInfo&)> reporter) { reporter_ = std::move(reporter); }
    // The same, returning the first failure instead of reporting it.
    Status recompute(int CambioCarril);

    // The refresh tick. A failing refresh is reported once; the same failure
    // on later ticks is not shown again until a refresh succeeds. A tick
    // while the report's box is open does nothing.
    void Timer4_Timer();
    // One refresh regardless of the flag (the tick's work); the first failure.
    Status refresh();

    // Models of the standings grids: TDBGen over ArrayGeneral, TDBTotal over
    // ArrayTotal, with the highlights as background roles.
    Table2DModel* generalModel() const { return general_.get(); }
    Table2DModel* totalModel() const { return total_.get(); }
    // Whether row `row` of ArrayGeneral is marked (passed since the previous
    // refresh).
    bool isMarked(int row) const;

Q_SIGNALS:
    // ArrayEntre column 0 of each seat's first row holds its new position in
    // the heat (the race screen paints its lane grid from it: position 1
    // white on black, the others black on yellow).
    void heatPositionsChanged();
    // The standings were recomputed or refreshed.
    void standingsChanged();

private:
    // recompute's steps.
    void resetGeneralFigures();
    void countTalliedLaps(int CambioCarril, const PassHeats& pass);
    void rankGeneralAndTotal(Status& first);
    Status sortGeneralAndFillTotal(bool passMarks, bool fromRefresh, Status& first);
    void inHeatPositions(bool fromRecompute, Status& first);
    int seatsOfHeat() const;
    // The code in the plan of seat `seat` of the running heat ("" for none),
    // and whether the seat holds an entrant.
    QString seatCode(int seat) const;
    bool seatHoldsEntrant(int seat) const;
    bool quickRace() const;

    Arvendo& app_;
    RaceSession& session_;
    TeamSummary& summary_;
    ClassificationPanels* panels_ = nullptr;
    std::unique_ptr<Table2DModel> general_;
    std::unique_ptr<Table2DModel> total_;
    std::vector<char> marked_;
    std::function<void(const ErrorInfo&)> reporter_;
    ErrorInfo lastRefreshFailure_;
    bool reportingRefresh_ = false;
};

}  // namespace vk
