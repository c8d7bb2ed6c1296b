// Every place that shows a count of the race equals what the race file's
// lap table (Historial) holds, whatever the operator and the lap counter do
// and in whatever order: a scenario drawn from a seed runs a race of pilots
// or of teams through the whole program as main builds it, and after every
// step the lane grid (each lane's laps, the laps carried, the total lines
// and the "+n" / "-n" marks), the heat ranking, the standings, the team
// summary (Resum), the 40-panel screen's panels and the heats' results in
// General equal a fold of Historial computed here, plainly, from its rows
// alone (those with a time above 0):
//   - a competitor's laps on a lane of a heat: the highest lap the counter
//     numbered there (0 when none), plus the laps added by hand, less those
//     removed;
//   - his laps in a lane segment: the highest lap of his first heat with
//     rows in that segment (every heat's, summed, in a repeated pass over
//     the heat plan), plus the segment's hand laps over all heats; the
//     standings' "Nº Vueltas" adds segments 0 to the running one (the
//     rotation's last at its rest);
//   - his laps in the segment now (the standings' segment column, each
//     panel's segment laps, Resum.VoltesParcials once the standings are
//     refreshed): the running one, counted over the heats of the pass the
//     running heat lies in only (his first heat there with rows in it in a
//     first pass, all of them in a repeated pass) with their hand laps
//     there;
//   - his laps of the race: every heat's lanes' highest laps plus the race's
//     hand laps, never below 0 (the standings, Resum, each seat's panel);
//   - a heat's result in General: each seat's laps on each lane and their
//     sum as they were when the heat's comas were last accepted; none
//     before, nor once "Repetir Manga" erased the heat.
// The steps, each drawn only when the program allows it: the counter's
// start and laps, laps with no countdown, more laps, the end and the abort;
// the lane change at its time and the abort's question at its time (its
// answers drawn); "Vuelta +" and "Vuelta -", "Mod. Man.", "Repetir
// Carril", "Cambio de carril anterior", "Cambio de carril", "Repetir
// Manga", "Finalizar Manga" with its comas accepted and "Siguiente Manga";
// the program killed, or left with "Salir carrera", and launched again.
// Races: 4 lanes, list 1,2,3,4; pilots 101-104 in a plan of one heat run
// three times (the second and third heats are repeated passes) for an even
// seed, teams 1-4 in two heats of a plan run once for an odd one; in
// Castilian or in English
// as the seed's second bit says. The counter's frames go straight into the
// link on the test's clock.
//
// The seed is printed with every failure, with the steps and the lap table;
// VELKOR_FOLD_SEED=n runs seed n alone (VELKOR_FOLD_STEPS=n gives it n
// steps).
#include "CarriedCounter.h"
#include "FrameBuilder.h"
#include "HeatFlow.h"
#include "RunFixture.h"
#include "SimCounter.h"
#include "TestRun.h"
#include "frmMasMenos.h"
#include "frmInter32.h"
#include "frmModMan.h"

#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <tuple>

// This file's own names, apart from those of the files compiled with it.
namespace heat_counts_fold_test {

using namespace vk;

namespace {

constexpr int kLanes = 4;
constexpr int kSteps = 36;
// More than the longest step's frames take on the test's clock.
constexpr int64_t kLookAheadMs = 1000;

// ---- the fold --------------------------------------------------------------

struct LapRow {
    int64_t code = 0;
    int manga = 0;
    int segment = 0;
    int lane = 0;
    int64_t vuelta = 0;
};

struct LaneCount {
    int64_t highest = 0;
    int64_t added = 0;
    int64_t removed = 0;
    int64_t laps() const { return highest + added - removed; }
};

// Historial folded as the counts are defined, from its rows alone.
struct Fold {
    // competitor, heat, lane
    std::map<std::tuple<int64_t, int, int>, LaneCount> lanes;
    // competitor, segment -> heat -> highest lap there
    std::map<std::pair<int64_t, int>, std::map<int, int64_t>> segmentHeats;
    // competitor, segment -> laps added less those removed, all heats
    std::map<std::pair<int64_t, int>, int64_t> segmentHand;
    // competitor, segment, heat -> the same in that heat
    std::map<std::tuple<int64_t, int, int>, int64_t> heatSegmentHand;

    explicit Fold(const std::vector<LapRow>& rows)
    {
        for (const LapRow& r : rows) {
            LaneCount& l = lanes[{r.code, r.manga, r.lane}];
            int64_t& top = segmentHeats[{r.code, r.segment}][r.manga];
            if (r.vuelta > 0) {
                l.highest = std::max(l.highest, r.vuelta);
                top = std::max(top, r.vuelta);
            } else if (r.vuelta == 0) {
                ++l.added;
                ++segmentHand[{r.code, r.segment}];
                ++heatSegmentHand[{r.code, r.segment, r.manga}];
            } else {
                ++l.removed;
                --segmentHand[{r.code, r.segment}];
                --heatSegmentHand[{r.code, r.segment, r.manga}];
            }
        }
    }
    const LaneCount* lane(int64_t code, int manga, int lane) const
    {
        const auto it = lanes.find({code, manga, lane});
        return it == lanes.end() ? nullptr : &it->second;
    }
    bool drove(int64_t code, int manga) const
    {
        for (int n = 1; n <= kLanes; ++n)
            if (lane(code, manga, n)) return true;
        return false;
    }
    // Summed over the heat's lanes.
    LaneCount heat(int64_t code, int manga) const
    {
        LaneCount sum;
        for (int n = 1; n <= kLanes; ++n)
            if (const LaneCount* l = lane(code, manga, n)) {
                sum.highest += l->highest;
                sum.added += l->added;
                sum.removed += l->removed;
            }
        return sum;
    }
    LaneCount race(int64_t code) const
    {
        LaneCount sum;
        for (const auto& [key, l] : lanes)
            if (std::get<0>(key) == code) {
                sum.highest += l.highest;
                sum.added += l.added;
                sum.removed += l.removed;
            }
        return sum;
    }
    int64_t raceLaps(int64_t code) const { return std::max<int64_t>(0, race(code).laps()); }
    // Segment `k` over the race's heats.
    int64_t segmentLaps(int64_t code, int k, bool repeatedPass) const
    {
        const auto it = segmentHeats.find({code, k});
        if (it == segmentHeats.end()) return 0;
        int64_t highest = 0;
        for (const auto& [manga, top] : it->second) {
            highest += top;
            if (!repeatedPass) break;
        }
        const auto hand = segmentHand.find({code, k});
        return highest + (hand == segmentHand.end() ? 0 : hand->second);
    }
    // His laps in segment `k` now: over heats `first` to `last` (the pass
    // the running heat lies in) only, his first of them with rows in it in
    // a first pass (`first` 1), all of them in a repeated one; with their
    // hand laps there.
    int64_t segmentNow(int64_t code, int k, int first, int last) const
    {
        int64_t laps = 0;
        bool counted = false;
        const auto it = segmentHeats.find({code, k});
        if (it != segmentHeats.end())
            for (const auto& [manga, top] : it->second) {
                if (manga < first || manga > last) continue;
                if (!counted || first > 1) laps += top;
                counted = true;
            }
        for (const auto& [key, hand] : heatSegmentHand)
            if (std::get<0>(key) == code && std::get<1>(key) == k && std::get<2>(key) >= first && std::get<2>(key) <= last)
                laps += hand;
        return laps;
    }
    // Segments 0 to `last`.
    int64_t standingsLaps(int64_t code, int last, bool repeatedPass) const
    {
        int64_t laps = 0;
        for (int k = 0; k <= last; ++k) laps += segmentLaps(code, k, repeatedPass);
        return laps;
    }
};

std::vector<LapRow> lapTable(const QString& path)
{
    std::vector<LapRow> rows;
    for (const QString& r : test::queryRows(path, QStringLiteral("SELECT CodiPilot, Manga, CambioCarril, Carril, Vuelta FROM "
                                                                 "Historial WHERE Tiempo > 0"))) {
        const QStringList c = r.split(QLatin1Char('|'));
        rows.push_back({c[0].toLongLong(), c[1].toInt(), c[2].toInt(), c[3].toInt(), c[4].toLongLong()});
    }
    return rows;
}

// ---- the race ----------------------------------------------------------------

struct Race {
    bool teams = false;
    test::RaceRun::SavedRace saved;
    // The competitors of heat `manga`, seat by seat.
    std::vector<int> seats(int manga) const { return saved.plan[size_t((manga - 1) % int(saved.plan.size()))]; }
    std::vector<int> competitors() const { return {saved.plan.front().begin(), saved.plan.front().end()}; }
    int heats() const { return int(saved.plan.size()) * saved.passes; }
    bool repeatedPass(int manga) const
    {
        return saved.passes >= 2 && (manga - 1) * kLanes >= int(saved.plan.size()) * kLanes;
    }
    // The first and the last heat of the pass heat `manga` lies in.
    std::pair<int, int> passOf(int manga) const
    {
        const int perPass = int(saved.plan.size());
        const int pass = (manga - 1) / perPass;
        return {pass * perPass + 1, (pass + 1) * perPass};
    }
};

Race pilots()
{
    return {false, {QStringLiteral("Pliegue"), kLanes, {{101, 102, 103, 104}}, {101, 102, 103, 104},
                    QStringLiteral("1,2,3,4,"), 3, QString(), {}}};
}

Race teams()
{
    return {true, {QStringLiteral("PliegueEq"), kLanes, {{1, 2, 3, 4}, {2, 3, 4, 1}}, {}, QStringLiteral("1,2,3,4,"), 1,
                   QString(), {}}};
}

struct FoldRun : test::RaceRun {
    FoldRun(const Race& race, const QString& slave, uint8_t idioma) : RaceRun(race.saved, idioma)
    {
        EXPECT_TRUE(plugTestCounter(slave));
        if (!race.teams || !race.saved.copyFrom.isEmpty()) return;
        addFourTeamsOfTwo();
    }
};

// The lap counter's frames, its frame counter carried on through the whole
// race (across the program's relaunches, as a real counter's).
struct Counter : test::CarriedCounter {
    bool running = false;
    std::array<int, kLanes + 1> lap{};  // the laps numbered on each lane in this run

    QByteArray lapOn(int lane, int ms) { return lapFrame(lane, ++lap[size_t(lane)], ms); }
};

enum class Step {
    Start,            // the countdown and laps
    LapsWithoutStart, // laps of a new run whose countdown never came
    Laps,
    End,
    Abort,
    LaneChangeComes,  // the lane change at its time
    QuestionComes,    // the abort's question at its time
    Plus,
    Minus,
    ManualResult,
    RepeatLane,
    TakeBack,
    LaneChangeTool,
    RepeatHeat,
    Finish,
    NextHeat,
    Kill,
    Leave,
};

struct StepWeight {
    Step step;
    int weight;
    const char* name;
};

constexpr std::array<StepWeight, 18> kWeights{{
    {Step::Start, 10, "start"},
    {Step::LapsWithoutStart, 3, "laps without a countdown"},
    {Step::Laps, 12, "laps"},
    {Step::End, 8, "end"},
    {Step::Abort, 4, "abort"},
    {Step::LaneChangeComes, 8, "lane change at its time"},
    {Step::QuestionComes, 6, "abort question at its time"},
    {Step::Plus, 5, "Vuelta +"},
    {Step::Minus, 5, "Vuelta -"},
    {Step::ManualResult, 3, "Mod. Man."},
    {Step::RepeatLane, 3, "Repetir Carril"},
    {Step::TakeBack, 3, "Cambio de carril anterior"},
    {Step::LaneChangeTool, 2, "Cambio de carril"},
    {Step::RepeatHeat, 2, "Repetir Manga"},
    {Step::Finish, 3, "Finalizar Manga"},
    {Step::NextHeat, 6, "Siguiente Manga"},
    {Step::Kill, 3, "killed, launched again"},
    {Step::Leave, 2, "Salir carrera, launched again"},
}};

const char* stepName(Step s)
{
    for (const StepWeight& w : kWeights)
        if (w.step == s) return w.name;
    return "?";
}

QString phaseName(HeatPhase p)
{
    static const char* names[] = {"loaded", "waiting", "running", "segment ended", "aborted", "coma open", "finished"};
    return QString::fromLatin1(names[int(p)]);
}

class Scenario {
public:
    Scenario(uint32_t seed, int steps)
        : seed_(seed), steps_(steps), rng_(seed), race_(seed % 2 ? teams() : pilots()),
          idioma_((seed / 2) % 2 ? Arvendo::English : Arvendo::Castellano)
    {
    }

    void run()
    {
        ASSERT_TRUE(device_.pty.ok());
        run_ = std::make_unique<FoldRun>(race_, device_.pty.slaveName(), idioma_);
        go(0);
        if (::testing::Test::HasFailure()) return;
        note(QStringLiteral("launched"));
        check();
        for (int i = 0; i < steps_ && !::testing::Test::HasFailure(); ++i) {
            // The lane change or the question due while the next step would
            // run comes first: the step is drawn where the heat is then.
            settleTimers(kLookAheadMs);
            if (::testing::Test::HasFailure()) break;
            const Step s = draw();
            SCOPED_TRACE(QStringLiteral("step %1: %2").arg(i + 1).arg(QString::fromLatin1(stepName(s))).toStdString());
            take(s);
            if (::testing::Test::HasFailure()) break;
            check();
        }
        // The steps taken, with a failure or when a seed is replayed.
        if (::testing::Test::HasFailure() || qEnvironmentVariableIsSet("VELKOR_FOLD_SEED")) {
            std::cout << "seed " << seed_ << ", the steps:\n" << log_.join('\n').toStdString() << '\n';
            std::cout << "Historial (CodiPilot|Manga|CambioCarril|Carril|Vuelta|Tiempo|Run):\n"
                      << test::queryRows(r().path, QStringLiteral("SELECT CodiPilot, Manga, CambioCarril, Carril, Vuelta, "
                                                                  "Tiempo, Run FROM Historial ORDER BY rowid"))
                             .join('\n')
                             .toStdString()
                      << '\n';
        }
    }

private:
    // ---- the program ---------------------------------------------------------
    test::RaceRun& r() { return *run_; }
    const ActiveRun& now() { return test::runNow(r().session); }
    HeatFlow* flow() { return r().life->heatFlow(); }
    bool enabled(const char* tool)
    {
        if (!r().screen()) return false;
        const QAction* a = r().screen()->tool(QString::fromLatin1(tool));
        return a && a->isEnabled();
    }
    int limit() const { return kLanes; }
    QString word() const
    {
        return idioma_ == Arvendo::English ? QStringLiteral("Total laps:") : QStringLiteral("Total vueltas:");
    }
    void note(const QString& what)
    {
        const ActiveRun* run = r().session.activeRun();
        log_ << QStringLiteral("  %1  [heat %2, segment %3, phase %4, counter %5]")
                    .arg(what)
                    .arg(run ? run->MangaEnCurso() : -1)
                    .arg(run ? run->CambioCarrilEnCurso() : -9)
                    .arg(run ? phaseName(run->stage().phase()) : QStringLiteral("no run"))
                    .arg(counter_.running ? QStringLiteral("running") : QStringLiteral("still"));
    }
    int pick(int n) { return n <= 1 ? 0 : int(rng_() % uint32_t(n)); }
    bool coin() { return pick(2) == 1; }

    // Every box the step did not script fails the test, with its text.
    void scriptBoxes()
    {
        r().t.dialogs->clear();
        r().t.dialogs->setDefaultAnswer(0);
        r().t.dialogs->onUnscripted([this](const MessageBoxRequest& m) {
            ADD_FAILURE() << "a box the step did not expect: " << m.text.toStdString();
            note(QStringLiteral("box: ") + m.text);
        });
    }
    void boxesShown()
    {
        for (const QString& s : r().shown()) note(QStringLiteral("    box: ") + s.simplified());
        r().t.dialogs->clear();
    }

    // "GO!!" on the race panel; the relaunch's questions answered `answer`.
    void go(int answer)
    {
        r().t.dialogs->clear();
        r().t.dialogs->setDefaultAnswer(answer ? answer : mb::No);
        if (race_.teams) r().session.definition.kind = RaceKind::TimeTeams;
        r().tab.btnGOC->click();
        ASSERT_TRUE(r().screen());
        r().readerOff();
        boxesShown();
        scriptBoxes();
    }

    // The counter's frames, each into the link and a decoder tick after it;
    // a timer of the heat due on the way comes first, as a step.
    void send(const std::vector<QByteArray>& frames)
    {
        settleTimers(int64_t(frames.size()) * test::kDecoderTickMs);
        for (const QByteArray& f : frames) r().decode(f);
    }
    // Laps on lanes drawn, in an order drawn.
    std::vector<QByteArray> someLaps(int most)
    {
        std::vector<int> lanes;
        for (int n = 1; n <= kLanes; ++n)
            for (int k = pick(most + 1); k > 0; --k) lanes.push_back(n);
        if (lanes.empty()) lanes.push_back(1 + pick(kLanes));
        std::shuffle(lanes.begin(), lanes.end(), rng_);
        std::vector<QByteArray> frames;
        for (int n : lanes) frames.push_back(counter_.lapOn(n, 3000 + pick(4000)));
        return frames;
    }

    // ---- time --------------------------------------------------------------------
    // The flow's lane change and question that fall within the next `ms`
    // come first, each as its own step (and checked).
    void settleTimers(int64_t ms)
    {
        for (int guard = 0; guard < 4 && flow(); ++guard) {
            if (flow()->Timer2->isActive() && flow()->Timer2->remainingTime() <= ms)
                timerStep(Step::LaneChangeComes);
            else if (flow()->Timer3->isActive() && flow()->Timer3->remainingTime() <= ms)
                timerStep(Step::QuestionComes);
            else
                return;
        }
    }
    void timerStep(Step s)
    {
        SCOPED_TRACE(stepName(s));
        take(s);
        if (!::testing::Test::HasFailure()) check();
    }

    // ---- the steps ---------------------------------------------------------------
    bool allowed(Step s)
    {
        const ActiveRun& run = now();
        const HeatPhase phase = run.stage().phase();
        const int index = run.CambioCarrilEnCurso();
        switch (s) {
        case Step::Start:
            // A run of a segment of the rotation: not past its last one.
            if (counter_.running || index < 0) return false;
            if (phase == HeatPhase::SegmentEnded) return index + 1 < limit();
            return phase == HeatPhase::Loaded || phase == HeatPhase::Waiting || phase == HeatPhase::Aborted;
        case Step::LapsWithoutStart:
            return !counter_.running && index >= 0 && (phase == HeatPhase::Loaded || phase == HeatPhase::Waiting);
        case Step::Laps:
        case Step::End:
        case Step::Abort: return counter_.running;
        case Step::LaneChangeComes: return flow() && flow()->Timer2->isActive();
        case Step::QuestionComes: return flow() && flow()->Timer3->isActive();
        case Step::Plus: return enabled("mas");
        case Step::Minus: return enabled("menos");
        // The operator moves the heat while the cars stand (a heat launched
        // again in a run the counter goes on with shows every tool).
        case Step::ManualResult: return !counter_.running && enabled("ModMan");
        case Step::RepeatLane: return !counter_.running && enabled("repecarril");
        // In the heat's first lane segment too, where it is refused and told.
        case Step::TakeBack: return !counter_.running && enabled("cambioant");
        case Step::LaneChangeTool: return !counter_.running && enabled("cambiocarril") && phase != HeatPhase::Finished;
        case Step::RepeatHeat: return !counter_.running && enabled("repmanga");
        case Step::Finish: return !counter_.running && enabled("finmanga");
        case Step::NextHeat:
            return !counter_.running && enabled("sigmanga") && phase == HeatPhase::Finished && run.MangaEnCurso() < race_.heats();
        case Step::Kill:
        case Step::Leave: return true;
        }
        return false;
    }
    Step draw()
    {
        std::vector<const StepWeight*> open;
        int total = 0;
        for (const StepWeight& w : kWeights)
            if (allowed(w.step)) {
                open.push_back(&w);
                total += w.weight;
            }
        int x = pick(total);
        for (const StepWeight* w : open) {
            if (x < w->weight) return w->step;
            x -= w->weight;
        }
        return Step::Kill;
    }

    void take(Step s)
    {
        switch (s) {
        case Step::Start: {
            counter_.lap.fill(0);
            counter_.running = true;
            std::vector<QByteArray> frames{counter_.phase(link::Phase::Fase1), counter_.phase(link::Phase::Fase2),
                                           counter_.phase(link::Phase::Fase3)};
            for (QByteArray& f : someLaps(2)) frames.push_back(f);
            note(QStringLiteral("start and %1 laps").arg(frames.size() - 3));
            send(frames);
            break;
        }
        case Step::LapsWithoutStart: {
            counter_.lap.fill(0);
            counter_.running = true;
            const std::vector<QByteArray> frames = someLaps(2);
            note(QStringLiteral("%1 laps without a countdown").arg(frames.size()));
            send(frames);
            break;
        }
        case Step::Laps: {
            const std::vector<QByteArray> frames = someLaps(3);
            note(QStringLiteral("%1 laps").arg(frames.size()));
            send(frames);
            break;
        }
        case Step::End:
        case Step::Abort:
            counter_.running = false;
            note(QString::fromLatin1(stepName(s)));
            send({counter_.phase(s == Step::End ? link::Phase::FaseFinCarrera : link::Phase::FaseAbortada)});
            break;
        case Step::LaneChangeComes:
            note(QString::fromLatin1(stepName(s)));
            ASSERT_TRUE(test::runToTimeout(r().t, *flow()->Timer2));
            break;
        case Step::QuestionComes: {
            const bool repeat = coin();
            const bool erase = coin();
            note(QStringLiteral("the abort's question: %1%2")
                     .arg(repeat ? QStringLiteral("Sí") : QStringLiteral("No"))
                     .arg(repeat ? (erase ? QStringLiteral(", erase Sí") : QStringLiteral(", erase No")) : QString()));
            r().t.dialogs->answer(repeat ? mb::Yes : mb::No);
            if (repeat) r().t.dialogs->answer(erase ? mb::Yes : mb::No);
            ASSERT_TRUE(test::runToTimeout(r().t, *flow()->Timer3));
            break;
        }
        case Step::Plus:
        case Step::Minus: {
            const int lane = 1 + pick(kLanes);
            const int count = 1 + pick(3);
            note(QStringLiteral("%1 lane %2, %3").arg(QString::fromLatin1(stepName(s))).arg(lane).arg(count));
            // A removal past the race's laps says how many it took.
            if (s == Step::Minus) r().t.dialogs->setDefaultAnswer(mb::OK);
            const auto typed = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
                box->mskMasMenos->setText(QString::number(lane));
                box->mskTotal->setText(QString::number(count));
                box->Command12->click();  // "Aceptar"
            });
            r().tool(s == Step::Plus ? "mas" : "menos");
            break;
        }
        case Step::ManualResult: {
            const int lane = 1 + pick(kLanes);
            const int total = pick(7);
            const bool timed = total > 0 && coin();
            const int fast = timed ? 1 + pick(total) : 0;
            note(QStringLiteral("Mod. Man. lane %1: %2 laps%3").arg(lane).arg(total).arg(timed ? QStringLiteral(", fast lap %1").arg(fast) : QString()));
            r().t.dialogs->answer(mb::Yes);  // "Seguro que quiere continuar?"
            const auto typed = test::whileModal<frmModMan>([&](frmModMan* m) {
                m->GModMan->item(lane - 1, 1)->setText(QString::number(total));
                if (timed) {
                    m->GModMan->item(lane - 1, 2)->setText(QStringLiteral("3.%1").arg(100 + pick(900)));
                    m->GModMan->item(lane - 1, 3)->setText(QString::number(fast));
                }
                m->Command17->click();  // "Aceptar"
            });
            r().tool("ModMan");
            break;
        }
        case Step::RepeatLane: {
            const bool yes = coin() || coin();
            note(QStringLiteral("Repetir Carril: %1").arg(yes ? QStringLiteral("Sí") : QStringLiteral("No")));
            r().t.dialogs->answer(yes ? mb::Yes : mb::No);
            r().tool("repecarril");
            break;
        }
        case Step::TakeBack:
            note(QString::fromLatin1(stepName(s)));
            // The laps already on the lanes they go back to, or no segment
            // before this one.
            r().t.dialogs->setDefaultAnswer(mb::OK);
            r().tool("cambioant");
            break;
        case Step::LaneChangeTool:
            note(QString::fromLatin1(stepName(s)));
            r().tool("cambiocarril");
            break;
        case Step::RepeatHeat: {
            const bool yes = coin() || coin();
            note(QStringLiteral("Repetir Manga: %1").arg(yes ? QStringLiteral("Sí") : QStringLiteral("No")));
            r().t.dialogs->answer(yes ? mb::Yes : mb::No);
            const QPointer<frmCarreraVPT> old = r().screen();
            const int manga = now().MangaEnCurso();
            r().tool("repmanga");
            if (!yes) break;
            // The heat's result goes with its laps.
            results_.erase(manga);
            ASSERT_TRUE(r().waitForRestart(old));
            r().readerOff();
            break;
        }
        case Step::Finish:
            note(QString::fromLatin1(stepName(s)));
            r().t.dialogs->setDefaultAnswer(mb::OK);  // a heat never started
            r().tool("finmanga");
            if (now().stage().phase() == HeatPhase::ComaOpen) {
                boxesShown();
                checkComa();
                note(QStringLiteral("the comas accepted"));
                r().screen()->Command9_Click();
                checkGeneral(true);
            }
            break;
        case Step::NextHeat:
            note(QString::fromLatin1(stepName(s)));
            r().tool("sigmanga");
            break;
        case Step::Kill: {
            note(QString::fromLatin1(stepName(s)));
            QTemporaryDir scratch;
            Race again = race_;
            again.saved.copyFrom = scratch.filePath(QStringLiteral("killed.mdb"));
            test::copyAsKilled(r().path, again.saved.copyFrom);
            run_.reset();
            run_ = std::make_unique<FoldRun>(again, device_.pty.slaveName(), idioma_);
            go(coin() ? mb::Yes : mb::No);
            break;
        }
        case Step::Leave:
            note(QString::fromLatin1(stepName(s)));
            r().leave();
            ASSERT_EQ(r().screen(), nullptr);
            go(coin() ? mb::Yes : mb::No);
            break;
        }
        boxesShown();
        r().t.dialogs->setDefaultAnswer(0);
    }

    // ---- what the program shows against the fold -----------------------------------
    void check()
    {
        ASSERT_TRUE(r().screen());
        settleTimers(r().screen()->Timer4->remainingTime());
        if (::testing::Test::HasFailure()) return;
        // Whether the refresh runs now and writes every competitor's
        // segment laps into Resum.
        const bool refreshed = r().t.app.run.ClasificacionCambiada;
        ASSERT_TRUE(test::runToTimeout(r().t, *r().screen()->Timer4));
        const Fold fold(lapTable(r().path));
        const ActiveRun& run = now();
        const int manga = run.MangaEnCurso();
        const int index = run.CambioCarrilEnCurso();
        const std::vector<int> seats = race_.seats(manga);
        // The standings count segments 0 to the running one, the rotation's
        // last once it is over.
        const int last = index < 0 ? limit() - 1 : std::min(index, limit() - 1);
        const auto [passFirst, passLast] = race_.passOf(manga);
        // Each seat's panel of the 40-panel screen (loaded hidden with the
        // race screen), as soon as the laps count, not at the seat's next
        // pass.
        const iface::frmInter32* inter32 = r().run->inter32();
        ASSERT_NE(inter32, nullptr);
        for (int s = 0; s < int(seats.size()); ++s) {
            const int64_t code = seats[size_t(s)];
            SCOPED_TRACE(QStringLiteral("the panel of seat %1 (%2)").arg(s).arg(code).toStdString());
            const iface::InterfacePanel* p = inter32->ZelqiInterface1(s);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->Dorsal(), code);
            EXPECT_EQ(p->Vueltas(), fold.raceLaps(code)) << "the panel's laps";
            EXPECT_EQ(p->VueltasPasada(), fold.segmentNow(code, last, passFirst, passLast)) << "the panel's segment laps";
        }
        const Table2D& entre = r().session.ArrayEntre;
        const Table2D& clas = r().session.ArrayClas;
        const LaneGrid& grid = r().screen()->model().tables.GEntre;
        for (int s = 0; s < int(seats.size()); ++s) {
            const int64_t code = seats[size_t(s)];
            SCOPED_TRACE(QStringLiteral("heat %1, seat %2 (%3)").arg(manga).arg(s).arg(code).toStdString());
            const LaneCount heat = fold.heat(code, manga);
            const QString total =
                fold.drove(code, manga) ? word() + QString(18, QLatin1Char(' ')) + QString::number(heat.laps()) : QString();
            const int lapsRow = entre::race::lapsRowOf(s);
            const int bestRow = entre::race::bestRowOf(s);
            const int lastRow = entre::race::lastRowOf(s);
            // Each lane's laps, and those carried from the lanes the seat
            // is not on now.
            const int current = int(entre.number(lastRow, entre::race::CurrentLane));
            int64_t currentLaps = 0;
            for (int n = 1; n <= kLanes; ++n) {
                const LaneCount* l = fold.lane(code, manga, n);
                EXPECT_EQ(entre.text(lapsRow, entre::race::laneColumn(n)), l ? QString::number(l->laps()) : QString())
                    << "the laps of lane " << n;
                if (n == current && l) currentLaps = l->laps();
            }
            EXPECT_EQ(entre.number(lapsRow, entre::race::Carried), heat.laps() - currentLaps) << "the laps carried";
            EXPECT_EQ(entre.text(bestRow, entre::race::TotalText), total) << "the total line";
            EXPECT_EQ(grid.text(RaceTables::gridRow(bestRow), entre::race::TotalText), total) << "the grid's total line";
            EXPECT_EQ(grid.text(RaceTables::gridRow(bestRow), entre::race::Added),
                      heat.added > 0 ? QStringLiteral("+%1").arg(heat.added) : QString())
                << "the mark of the laps added";
            EXPECT_EQ(grid.text(RaceTables::gridRow(lastRow), entre::race::Removed),
                      heat.removed > 0 ? QStringLiteral("-%1").arg(heat.removed) : QString())
                << "the mark of the laps removed";
            const int ranked = clas.find(0, clas::Seat, s, Table2D::Compare::Long);
            ASSERT_GE(ranked, 0);
            EXPECT_EQ(clas.number(ranked, clas::Laps), heat.laps()) << "the heat ranking";
            EXPECT_EQ(clas.number(ranked, clas::SegmentLaps), currentLaps) << "the heat ranking's lane laps";
        }
        const Table2D& general = r().session.ArrayGeneral;
        for (const int code : race_.competitors()) {
            SCOPED_TRACE(QStringLiteral("competitor %1, segments 0 to %2").arg(code).arg(last).toStdString());
            const int row = general.find(0, gen::Code, qlonglong(code), Table2D::Compare::Long);
            ASSERT_GE(row, 0);
            const LaneCount race = fold.race(code);
            EXPECT_EQ(general.number(row, gen::Laps), fold.standingsLaps(code, last, race_.repeatedPass(manga)))
                << "Nº Vueltas";
            const int64_t segmentNow = fold.segmentNow(code, last, passFirst, passLast);
            EXPECT_EQ(general.number(row, gen::SegmentLaps), segmentNow) << "the laps of the segment";
            if (refreshed)
                EXPECT_EQ(r().value(QStringLiteral("SELECT VoltesParcials FROM Resum WHERE CodiEquip = %1").arg(code))
                              .toLongLong(),
                          std::max<int64_t>(0, segmentNow))
                    << "Resum.VoltesParcials, never below 0";
            EXPECT_EQ(general.number(row, gen::RaceLaps), fold.raceLaps(code)) << "the race's laps";
            EXPECT_EQ(general.number(row, gen::Added), race.added) << "the laps added";
            EXPECT_EQ(general.number(row, gen::Removed), race.removed) << "the laps removed";
            EXPECT_EQ(r().value(QStringLiteral("SELECT VoltesTotals FROM Resum WHERE CodiEquip = %1").arg(code)).toLongLong(),
                      fold.raceLaps(code))
                << "Resum.VoltesTotals";
        }
        checkGeneral();
    }
    // The coma panel's totals: each seat's laps of the heat.
    void checkComa()
    {
        const Fold fold(lapTable(r().path));
        const int manga = now().MangaEnCurso();
        const std::vector<int> seats = race_.seats(manga);
        const Table2D& coma = r().session.ArrayComa;
        for (int s = 0; s < int(seats.size()); ++s) {
            SCOPED_TRACE(QStringLiteral("the coma of seat %1 (%2)").arg(s).arg(seats[size_t(s)]).toStdString());
            EXPECT_EQ(coma.text(s, coma::Code).toInt(), seats[size_t(s)]);
            EXPECT_EQ(coma.number(s, coma::TotalLaps), fold.heat(seats[size_t(s)], manga).laps());
        }
    }
    // The heats' results in General: a heat's comas accepted (`accepted`)
    // store each seat's laps on each lane (none for a lane that counts none)
    // and their sum, as the fold counts them then; they stay as they were
    // accepted, whatever comes after, until the heat's comas are accepted
    // again or "Repetir Manga" erases them. A heat not finished has none.
    void checkGeneral(bool accepted = false)
    {
        // A race file gets the columns of the heats' results with the first.
        if (!accepted && r().value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('General') WHERE name IN "
                                                  "('Pasada', 'TVueltas%1')")
                                       .arg(kLanes))
                                 .toInt() < 2)
            return;
        if (accepted) {
            const Fold fold(lapTable(r().path));
            const int manga = now().MangaEnCurso();
            QStringList& result = results_[manga];
            result.clear();
            for (const int code : race_.seats(manga)) {
                QStringList row{QString::number(code)};
                int64_t sum = 0;
                for (int n = 1; n <= kLanes; ++n) {
                    const LaneCount* l = fold.lane(code, manga, n);
                    const int64_t laps = l ? l->laps() : 0;
                    sum += laps;
                    row << (laps != 0 ? QString::number(laps) : QString());
                }
                result << (row << QString::number(sum)).join(QLatin1Char('|'));
            }
            std::sort(result.begin(), result.end());
        }
        for (int manga = 1; manga <= race_.heats(); ++manga) {
            const auto it = results_.find(manga);
            EXPECT_EQ(test::queryRows(r().path, QStringLiteral("SELECT CodiPilot, TVueltas1, TVueltas2, TVueltas3, TVueltas4, "
                                                               "TotalVueltas FROM General WHERE Pasada = %1 ORDER BY "
                                                               "CAST(CodiPilot AS TEXT)")
                                                    .arg(manga)),
                      it == results_.end() ? QStringList() : it->second)
                << "General of heat " << manga;
        }
    }

    uint32_t seed_;
    int steps_;
    std::mt19937 rng_;
    Race race_;
    uint8_t idioma_;
    link::test::SimCounter device_{kLanes};
    std::unique_ptr<test::RaceRun> run_;
    Counter counter_;
    QStringList log_;
    // Each finished heat's result, as its comas' accept stored it.
    std::map<int, QStringList> results_;
};

// The seeds the suite runs, chosen so that each kind of race meets every
// step and answer, the second heat and the rotation's rest, in both
// languages; among them those whose scenarios first showed a fault. Any
// other seed is as good a test: VELKOR_FOLD_SEED replays one.
std::vector<uint32_t> seeds()
{
    bool ok = false;
    const uint32_t one = qEnvironmentVariable("VELKOR_FOLD_SEED").toUInt(&ok);
    if (ok) return {one};
    return {// pilots, in Castilian, then in English
            4, 12, 52, 60, 308, 6, 82, 306,
            // teams, in Castilian, then in English
            165, 173, 193, 229, 127, 155, 171};
}

int steps()
{
    bool ok = false;
    const int n = qEnvironmentVariable("VELKOR_FOLD_STEPS").toInt(&ok);
    return ok && n > 0 ? n : kSteps;
}

}  // namespace

class HeatCountsFold : public ::testing::TestWithParam<uint32_t> {};

TEST_P(HeatCountsFold, EveryPlaceEqualsTheFoldOfTheLapTable)
{
    const uint32_t seed = GetParam();
    SCOPED_TRACE(QStringLiteral("seed %1 (VELKOR_FOLD_SEED=%1 replays it)").arg(seed).toStdString());
    Scenario(seed, steps()).run();
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeatCountsFold, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<uint32_t>& i) { return "seed" + std::to_string(i.param); });

}  // namespace heat_counts_fold_test
