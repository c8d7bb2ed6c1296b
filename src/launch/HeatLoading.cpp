#include "HeatLoading.h"

#include "HistorialWriter.h"

#include "HeatRunStore.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "HeatMoves.h"
#include "HeatSeats.h"
#include "LaneChange.h"
#include "LaneListTexts.h"
#include "LapTime.h"
#include "LaneList.h"
#include "LaneRotation.h"
#include "RaceFiles.h"
#include "RaceScreenModel.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TallyViews.h"
#include "Recordset.h"
#include "Texts.h"
#include "TrataError.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace vk {

int heatAdditionalSeats(const Table2D& plan, int manga, int lanes, int additional, bool quick, bool groupings)
{
    if (quick)
        return 0;
    if (groupings)
        return additional;
    int a = additional;
    const int rows = plan.rowCount();
    if (rows == 0)
        return a;
    long long r = (long long)manga * seatsPerHeat(lanes, additional, false) - 1;
    while (r >= rows)
        r -= rows;
    for (; r >= 0 && a > 0; --r) {
        if (!plan.text(int(r), mangas::seat::Codi).trimmed().isEmpty())
            break;
        --a;
    }
    return a;
}

QString dropAdditionalEntries(const QString& list, int count)
{
    std::vector<int> order = readLaneOrder(list);
    for (int i = 0; i < count; ++i) {
        const auto last = std::find(order.rbegin(), order.rend(), 0);
        if (last == order.rend()) break;
        order.erase(std::next(last).base());
    }
    return laneOrderText(order);
}

QString numberAdditionalEntries(const QString& list, int lanes, int additional)
{
    std::vector<int> order = readLaneOrder(list);
    int j = 0;
    for (int& v : order)
        if (v == 0 && j < additional) v = lanes + ++j;
    return laneOrderText(order);
}



Result<std::optional<int>> storedLaneSegment(Database& db, int manga)
{
    auto q = db.query(QStringLiteral("SELECT MIN(CambioCarril), MAX(CambioCarril) FROM Historial WHERE Manga = ?"), {manga});
    if (!q.ok()) return q.status();
    if (!q->next() || q->value(0).isNull()) return std::optional<int>();
    const int lowest = q->value(0).toInt();
    return std::optional<int>(lowest < 0 ? -1 : q->value(1).toInt());
}

namespace {
const LanguageTable& resumeTexts()
{
    // %1 the heat, %2 the lane change whose end was the last thing stored,
    // %3 the next one (counted from 1, as the operator counts them).
    static const LanguageTable t{
        {QStringLiteral("Manga:SeguirCambio"),
         QStringLiteral("La manga %1 se dejó al terminar su cambio de carril %2, y las vueltas grabadas llegan hasta "
                        "él.\n\n¿Sigue la manga en el cambio de carril %3, con los pilotos ya en sus carriles "
                        "siguientes?\n\nNo: la manga sigue en el cambio de carril %2, con los pilotos en sus carriles."),
         QStringLiteral("Heat %1 was left at the end of its lane change %2, and the stored laps reach up to "
                        "it.\n\nDoes the heat go on in lane change %3, with the drivers already on their next "
                        "lanes?\n\nNo: the heat goes on in lane change %2, with the drivers on its lanes.")},
        // The same heat left with its lane change %2 aborted while it ran.
        {QStringLiteral("Manga:SeguirAbortado"),
         QStringLiteral("La manga %1 se dejó con su cambio de carril %2 abortado: las vueltas de la salida abortada no "
                        "cuentan.\n\n¿Quiere repetir el cambio de carril %2, con los pilotos en sus carriles? Las "
                        "vueltas de la salida abortada se eliminan.\n\nNo: las vueltas grabadas del cambio de carril "
                        "%2 se conservan y la manga sigue en el cambio de carril %3."),
         QStringLiteral("Heat %1 was left with its lane change %2 aborted: the laps of the aborted run do not "
                        "count.\n\nDo you want to repeat lane change %2, with the drivers on its lanes? The laps of "
                        "the aborted run are deleted.\n\nNo: the stored laps of lane change %2 are kept and the heat "
                        "goes on in lane change %3.")},
        // %1 the race file, %2 what of its stored state does not fit, %3 the heat.
        {QStringLiteral("Manga:EstadoNoValido"),
         QStringLiteral("El estado de la manga %3 guardado en el archivo de la carrera %1 no es válido (%2).\n\nLa "
                        "manga sigue según las vueltas grabadas."),
         QStringLiteral("The state of heat %3 stored in the race file %1 is not valid (%2).\n\nThe heat goes on "
                        "from its stored laps.")},
        // The record believed over the rest of the file: %2 what disagrees.
        {QStringLiteral("Manga:EstadoNoCuadra"),
         QStringLiteral("El estado de la manga %3 guardado en el archivo de la carrera %1 no cuadra con el resto del "
                        "archivo (%2).\n\nLa manga sigue según su estado guardado."),
         QStringLiteral("The state of heat %3 stored in the race file %1 does not agree with the rest of the file "
                        "(%2).\n\nThe heat goes on from its stored state.")},
        {QStringLiteral("Manga:SeguirAbortadoUltimo"),
         QStringLiteral("La manga %1 se dejó con su cambio de carril %2 abortado: las vueltas de la salida abortada no "
                        "cuentan.\n\n¿Quiere repetir el cambio de carril %2, con los pilotos en sus carriles? Las "
                        "vueltas de la salida abortada se eliminan.\n\nNo: las vueltas grabadas del cambio de carril "
                        "%2 se conservan y la manga ha hecho todos sus cambios de carril."),
         QStringLiteral("Heat %1 was left with its lane change %2 aborted: the laps of the aborted run do not "
                        "count.\n\nDo you want to repeat lane change %2, with the drivers on its lanes? The laps of "
                        "the aborted run are deleted.\n\nNo: the stored laps of lane change %2 are kept and the heat "
                        "has made all its lane changes.")},
    };
    return t;
}
}  // namespace

HeatResume heatResume(int last, int actual, int limit)
{
    if (last < 0) return {last, std::nullopt};
    // A segment had started: its laps may not have come yet.
    if (actual >= 1 && actual - 1 < limit) return {std::max(last, actual - 1), std::nullopt};
    if (actual == -1 && last + 1 < limit) return {last, last + 1};
    return {last, std::nullopt};
}

int storedCurrentHeat(RaceSession& session)
{
    Recordset* config = session.Config ? session.Config->recordset() : nullptr;
    if (!config || !config->isOpen() || config->RecordCount() == 0 || !config->MoveFirst().ok()) return 0;
    Result<QVariant> v = config->field(QStringLiteral("mangaactual"));
    return v.ok() && !v->isNull() ? v->toInt() : 0;
}

std::optional<int> storedActualSegment(RaceSession& session)
{
    Recordset* config = session.Config ? session.Config->recordset() : nullptr;
    if (!config || !config->isOpen() || config->RecordCount() == 0 || !config->MoveFirst().ok()) return 0;
    Result<QVariant> v = config->field(QStringLiteral("CambioCarrilActual"));
    if (!v.ok() || v->isNull()) return 0;
    bool number = false;
    const int n = v->toString().trimmed().toInt(&number);
    return number ? std::optional<int>(n) : std::nullopt;
}

namespace {

// A field as the file holds it, for the operator: 'text', a number, Null.
QString shownField(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("Null");
    bool number = false;
    v.toString().toLongLong(&number);
    return number ? v.toString() : QStringLiteral("'%1'").arg(v.toString());
}

QVariant storedConfigField(RaceSession& session, const QString& field)
{
    Recordset* config = session.Config ? session.Config->recordset() : nullptr;
    if (!config || !config->isOpen() || config->RecordCount() == 0 || !config->MoveFirst().ok()) return {};
    Result<QVariant> v = config->field(field);
    return v.ok() ? *v : QVariant();
}

// The one heat the laps of the record's runs lie in, when the record has
// its heat under way (a segment running, ended or aborted, or the rotation
// begun at rest): none when they lie in none or in several. At rest before
// the first segment the run is the last one the race ran, maybe of the heat
// before.
Result<std::optional<int>> heatOfRecordRuns(Database& db, const StoredHeatRun& s)
{
    if (!onSegment(s) && s.segment <= 0) return std::optional<int>();
    std::vector<int> heats;
    for (const int run : {s.run, s.voidRun}) {
        Result<RunLaps> laps = lapsOfRun(db, run);
        if (!laps.ok()) return laps.status();
        for (const int heat : laps->heats)
            if (std::find(heats.begin(), heats.end(), heat) == heats.end()) heats.push_back(heat);
    }
    return heats.size() == 1 ? std::optional<int>(heats.front()) : std::optional<int>();
}

// The highest lane segment of the rotation heat `manga`'s laps reach, none
// when they reach none.
Result<std::optional<int>> lastLapSegment(Database& db, int manga)
{
    auto v = db.scalar(QStringLiteral("SELECT MAX(CambioCarril) FROM Historial WHERE Manga = ? AND CambioCarril >= 0"), {manga});
    if (!v.ok()) return v.status();
    return v->isNull() ? std::optional<int>() : std::optional<int>(v->toInt());
}

// What of the laps does not fit the record: its runs' laps are all of its
// heat, and on its segment when the seats go back to it (a running, ended
// or aborted segment); at rest in the rotation, the heat's laps reach the
// segment before the record's (or the record's own, a lane change undone),
// and the rotation's last one once it is over.
Result<QString> lapsMisfit(Database& db, const StoredHeatRun& s, int limit)
{
    if (!onSegment(s)) {
        // Before the first segment (a heat loaded, its first lane change
        // undone) the laps may be anywhere: a heat run before is loaded so.
        if (s.segment == 0 || s.segment >= limit) return QString();
        Result<std::optional<int>> last = lastLapSegment(db, s.manga);
        if (!last.ok()) return last.status();
        const std::optional<int> m = *last;
        const bool fits = s.segment < 0 ? m == limit - 1 : m && (*m == s.segment - 1 || *m == s.segment);
        if (fits) return QString();
        return QStringLiteral("HeatRun.CambioCarril = %1, Historial.CambioCarril = %2")
            .arg(s.segment)
            .arg(m ? QString::number(*m) : QStringLiteral("Null"));
    }
    for (const int run : {s.run, s.voidRun}) {
        if (run <= 0) continue;
        Result<RunLaps> laps = lapsOfRun(db, run);
        if (!laps.ok()) return laps.status();
        for (const int heat : laps->heats)
            if (heat != s.manga)
                return QStringLiteral("HeatRun.Manga = %1, Historial.Manga = %2 (Run = %3)").arg(s.manga).arg(heat).arg(run);
        for (const int segment : laps->segments)
            if (segment != s.segment)
                return QStringLiteral("HeatRun.CambioCarril = %1, Historial.CambioCarril = %2 (Run = %3)")
                    .arg(s.segment)
                    .arg(segment)
                    .arg(run);
    }
    return QString();
}

// What the race file holds of heat `manga`'s state, as checked against the
// heat plan, the laps and Config.CambioCarrilActual.
struct CheckedHeatRun {
    std::optional<StoredHeatRun> record;  // believed, of this heat
    bool runningKnown = true;             // the record says whether a segment ran
    bool configBelieved = true;           // Config.CambioCarrilActual may say where a heat without record is
    // A record not believed that says no segment was running or aborted:
    // the last segment the laps reach had ended.
    bool lapsEnded = false;
    QString note;                         // what the operator is told, empty: nothing
};

// The checks, for the operator in one box naming the race file: a
// record that is no state, or does not fit the plan or the laps, is not
// believed (the heat goes on from its laps, and Config.CambioCarrilActual,
// written beside it, is not believed either); one that disagrees with
// Config.CambioCarrilActual or Config.mangaactual (`configHeat`, as the
// launch read it; none: the heat was chosen by hand) is, over them; a
// record of a heat the laps of its runs contradict is that of the laps'
// heat; a missing record, where laps carry runs, is told, not taken as a
// heat at rest; lap rows whose run is no number are laps of no run.
Result<CheckedHeatRun> checkedHeatRun(int language, RaceSession& session, Database& db, int manga, int limit,
                                      std::optional<int> actual, std::optional<int> configHeat)
{
    CheckedHeatRun out;
    Result<ReadHeatRun> read = readHeatRun(db);
    if (!read.ok()) return read.status();
    Result<int> lapRun = lastLapRun(db);
    if (!lapRun.ok()) return lapRun.status();
    Result<OddLapRuns> odd = oddLapRuns(db);
    if (!odd.ok()) return odd.status();
    const ActiveRun& run = *session.activeRun();
    const RunDefinition& def = run.definition();
    const int perHeat = seatsPerHeat(run.NumCarriles(), def.additionalSeats, run.quick());
    const int planRows = session.ArrayMangas.rowCount();

    QStringList misfits;   // the record is not believed
    QStringList disagree;  // the record is believed over the rest
    out.runningKnown = read->runningKnown;
    if (!read->misfit.isEmpty()) {
        misfits << read->misfit;
    } else if (!read->state) {
        // Laps numbered by their runs were written beside a record: one
        // missing (its row deleted, its table dropped) says nothing of
        // where the heat was.
        if (*lapRun > 0) misfits << (language == 2 ? QStringLiteral("HeatRun: no record") : QStringLiteral("HeatRun: sin registro"));
    } else {
        StoredHeatRun s = *read->state;
        Result<std::optional<int>> runsHeat = heatOfRecordRuns(db, s);
        if (!runsHeat.ok()) return runsHeat.status();
        if (*runsHeat == manga && s.manga != manga && heatInPlan(s.manga, perHeat, planRows, def.passes, run.quick())) {
            // Another heat of the plan, where its runs' laps are all this
            // heat's: the launch took this heat from the laps.
            disagree << QStringLiteral("HeatRun.Manga = %1, Historial.Manga = %2 (Run = %3)")
                            .arg(s.manga)
                            .arg(manga)
                            .arg(s.voidRun > 0 ? s.voidRun : s.run);
            s.manga = manga;
        } else if (!heatInPlan(s.manga, perHeat, planRows, def.passes, run.quick())) {
            // A heat the plan does not have: the record is this heat's when
            // the laps of its run are.
            const int heats = perHeat > 0 ? int(int64_t(run.quick() ? 1 : std::max(def.passes, 1)) * planRows / perHeat) : 0;
            const QString misfit = QStringLiteral("HeatRun.Manga = %1 (1 .. %2)").arg(s.manga).arg(heats);
            Result<RunLaps> laps = lapsOfRun(db, s.run);
            if (!laps.ok()) return laps.status();
            if (laps->heats == std::vector<int>{manga}) {
                s.manga = manga;
                disagree << misfit;
            } else {
                misfits << misfit;
            }
        }
        if (misfits.isEmpty() && s.manga == manga) {
            QString misfit = heatRunMisfit(s, limit, *lapRun);
            if (misfit.isEmpty()) {
                Result<QString> laps = lapsMisfit(db, s, limit);
                if (!laps.ok()) return laps.status();
                misfit = *laps;
            }
            if (misfit.isEmpty()) {
                out.record = s;
            } else {
                misfits << misfit;
                out.lapsEnded = !s.running && !s.aborted && s.voidRun == 0;
            }
        } else if (misfits.isEmpty()) {
            // A record of another heat (one chosen by hand) says nothing of
            // this one, and Config.CambioCarrilActual is that heat's.
            out.configBelieved = false;
        }
    }
    if (!misfits.isEmpty()) out.configBelieved = false;
    if (out.record && out.runningKnown) {
        if (!configFits(*out.record, limit, actual)) {
            QStringList fit;
            for (const int v : configValuesFitting(*out.record, limit)) fit << QString::number(v);
            const QString shown = actual ? QString::number(*actual)
                                         : shownField(storedConfigField(session, QStringLiteral("CambioCarrilActual")));
            disagree << QStringLiteral("Config.CambioCarrilActual = %1 (%2)")
                            .arg(shown, fit.join(QStringLiteral(", ")));
        }
    }
    // The heat the launch went on with is the record's: Config.mangaactual
    // follows it.
    if (out.record && configHeat && *configHeat != manga)
        disagree << QStringLiteral("Config.mangaactual = %1 (%2)").arg(*configHeat).arg(manga);
    // Lap rows whose run is no number count as laps of no run.
    const QString oddRuns = odd->count > 0 ? oddLapRunsShown(language == 2, *odd) : QString();

    // One box says it all.
    const QString file = QDir::toNativeSeparators(session.Carrera->DatabaseName());
    const auto listed = [&](QStringList items) {
        if (!oddRuns.isEmpty()) items << oddRuns;
        return items.join(QStringLiteral("; "));
    };
    QString& text = out.note;
    if (!misfits.isEmpty())
        text = resumeTexts()
                   .text(QStringLiteral("Manga:EstadoNoValido"), language)
                   .arg(file, listed(misfits + disagree), QString::number(manga));
    else if (!disagree.isEmpty())
        text = resumeTexts().text(QStringLiteral("Manga:EstadoNoCuadra"), language).arg(file, listed(disagree), QString::number(manga));
    else if (odd->count > 0)
        text = oddLapRunsNote(language == 2, session.Carrera->DatabaseName(), *odd);
    return out;
}

}  // namespace

int heatUnderWay(Database& db, int configHeat, const std::function<bool(int)>& inPlan)
{
    Result<ReadHeatRun> read = readHeatRun(db);
    if (!read.ok() || !read->state) return configHeat;
    const StoredHeatRun& s = *read->state;
    if (!onSegment(s) && s.segment <= 0) return configHeat;
    Result<std::optional<int>> runsHeat = heatOfRecordRuns(db, s);
    if (runsHeat.ok() && *runsHeat && inPlan(**runsHeat)) return **runsHeat;
    return inPlan(s.manga) ? s.manga : configHeat;
}

Status resumeStoredSegment(Arvendo& app, RaceSession& session, int manga, std::optional<int> actual,
                           std::optional<int> configHeat, const ResumeHands& hands)
{
    if (!session.Carrera) return {};
    auto db = session.Carrera->openDatabase();
    if (!db.ok()) return db.status();
    ActiveRun* run = session.activeRun();
    if (!run) return {};
    const int limit = LaneRotationIndex::limitOf(*run);
    const int language = app.Idioma == 2 ? 2 : 1;
    const auto moveSeats = [&](int segment) {
        if (hands.restore && segment != run->CambioCarrilEnCurso()) hands.restore(segment);
    };

    Result<CheckedHeatRun> checked = checkedHeatRun(language, session, **db, manga, limit, actual, configHeat);
    if (!checked.ok()) return checked.status();
    if (!checked->configBelieved) actual = checked->lapsEnded ? -1 : 0;
    const std::optional<StoredHeatRun>& left = checked->record;
    const int actualSegment = actual.value_or(0);

    // Where the heat goes on, what is pending there, and what the operator
    // is asked: settled before any box opens.
    ResumeQuestion question = ResumeQuestion::None;
    int segment = 0;  // the segment the record or the laps left the seats on
    Status saved;
    if (left && (checked->runningKnown || left->voidRun > 0 || left->ended)) {
        // The record believed: the run restores itself from it. Only a
        // record of an earlier version at rest leaves a running segment to
        // Config below.
        question = resumeQuestionOf(*left, limit, heatLapsWithoutResult(**db, manga) > 0);
        segment = run->restore(*left, limit);
        moveSeats(segment);
        saved = run->save(**db);
    } else {
        // An earlier version's record at rest: the race file says which
        // segment the seats were on, unless Config.CambioCarrilActual says
        // one had started.
        bool done = false;
        if (left && left->segment >= 0 && left->segment < limit && !(actualSegment >= 1 && actualSegment - 1 < limit)) {
            Result<std::optional<int>> laps = storedLaneSegment(**db, manga);
            if (!laps.ok()) return laps.status();
            if (laps.value() && *laps.value() >= 0 && *laps.value() <= left->segment) {
                moveSeats(left->segment);
                done = true;
            }
        }
        if (!done) {
            // No record of this heat to believe: the laps say where the
            // heat was, Config.CambioCarrilActual whether a segment had
            // started or ended.
            Result<std::optional<int>> laps = storedLaneSegment(**db, manga);
            if (!laps.ok()) return laps.status();
            if (laps.value()) {
                const HeatResume resume = heatResume(*laps.value(), actualSegment, limit);
                segment = resume.segment;
                moveSeats(segment);
                if (actualSegment >= 1 && actualSegment - 1 < limit && !resume.next) {
                    // A segment had started: it goes on in its run, void if
                    // the counter starts it again.
                    run->runInterruptedDue(run->stage().run());
                    saved = run->save(**db);
                } else if (resume.next && heatLapsWithoutResult(**db, manga) > 0) {
                    // Left at a segment's end: the lane change is due.
                    run->laneChangeDue();
                    saved = run->save(**db);
                    question = ResumeQuestion::NextLanes;
                }
            }
        }
    }

    // The boxes, through the heat's box rule: the counter's start while one
    // is open settles what was pending, and the answer then changes
    // nothing; the question is not asked once it has.
    const std::function<bool()> applies =
        question != ResumeQuestion::None && hands.openBox ? hands.openBox() : std::function<bool()>();
    if (!checked->note.isEmpty()) {
        app.dialogs().msgBox(checked->note, mb::OKOnly | mb::Exclamation);
        if (applies && !applies()) return saved;
    }
    if (question == ResumeQuestion::None) return saved;

    QString text;
    if (question == ResumeQuestion::RepeatAborted) {
        const bool last = segment + 1 >= limit;
        text = resumeTexts()
                   .text(last ? QStringLiteral("Manga:SeguirAbortadoUltimo") : QStringLiteral("Manga:SeguirAbortado"), language)
                   .arg(manga)
                   .arg(segment + 1);
        if (!last) text = text.arg(segment + 2);
    } else {
        text = resumeTexts().text(QStringLiteral("Manga:SeguirCambio"), language).arg(manga).arg(segment + 1).arg(segment + 2);
    }
    const bool yes = app.ask(text, mb::YesNo | mb::Question) == mb::Yes;
    const bool repeat = question == ResumeQuestion::RepeatAborted && yes;
    // Nothing to change: the lane change stays due for the counter's start.
    if (question == ResumeQuestion::NextLanes && !yes) return saved;
    if (applies && !applies()) return saved;
    run = session.activeRun();
    if (!run) return saved;
    if (repeat) {
        // The segment is run again: its void run's laps go now.
        if (hands.eraseAbortedRun && hands.eraseAbortedRun(run->stage().voidRun())) run->laneRepeated();
    } else if (run->commandRun(HeatCommand::LaneChange)) {
        // The aborted run's laps kept, or the pilots already on their next
        // lanes: the heat goes on after the segment, nothing pending.
        moveSeats(segment + 1 >= limit ? -1 : segment + 1);
    }
    return run->save(**db);
}

HeatLoader::HeatLoader(Arvendo& app, RaceSession& session, RaceScreenModel& screen, Words words)
    : app_(app), session_(session), screen_(screen), words_(std::move(words))
{
}

Status HeatLoader::loadTally(const QString& path, int manga)
{
    screen_.tally.clear();
    DataControl& carrera = *session_.Carrera;
    carrera.setDatabaseName(path);
    auto db = carrera.openDatabase();
    if (!db.ok()) return db.status();
    if (Status st = screen_.tally.load(**db, manga); !st.ok()) return st;
    // The laps the file has not taken yet count as the run made them, and
    // the hand changes that wait among them (a correction, a lane's result,
    // an erase) in their order: the journal writes them later, and nothing
    // folds them then.
    HeatTally& tally = screen_.tally;
    session_.journal().forEachHeld(
        path,
        [&](const HistorialRow& r) {
            tally.add(TallyRow{r.CodiPilot, r.Manga, r.CambioCarril, r.Carril, r.Run.value_or(0), r.Vuelta, r.Tiempo,
                               r.tiempototal});
        },
        [&](const JournalStep& step) {
            if (step.fold) step.fold(tally);
        });
    return {};
}

Status HeatLoader::CargaManga(const QString& Formulario, int Manga)
{
    // A heat is loaded into the run in progress only.
    ActiveRun* run = session_.activeRun();
    if (!run) return Status::fail(err::InvalidProcedure, QStringLiteral("no run to load heat %1 into").arg(Manga));
    // The race as the run fixed it at its start.
    const RunDefinition& def = run->definition();
    const bool quick = run->quick();
    const bool groupings = !quick && def.groupings;
    const int n = run->NumCarriles();
    const int additional = quick ? 0 : def.additionalSeats;
    const Table2D& plan = session_.ArrayMangas;

    const int a = heatAdditionalSeats(plan, Manga, n, additional, quick, groupings);
    run->loadHeat(Manga, a);
    if (Formulario != QLatin1String("frmCarreraVPT"))
        return {};

    auto refuse = [this](const Status& s) {
        app_.GravedadError = TrataError(app_, s);
        return s;
    };
    if (n < 1 || n + additional > 255)
        return refuse(Status::fail(err::Overflow, QStringLiteral("lanes and additional seats")));
    if (groupings) {
        bool ok = false;
        const int count = def.groupingsText.trimmed().toInt(&ok);
        if (!ok || count < 1) {
            const QString text = groupingsRefusal(Groupings::Verdict::LanesNotMultiple, app_.Idioma);
            app_.dialogs().msgBox(text, mb::OKOnly);
            return Status::fail(err::InvalidProcedure, text);
        }
    }
    if (!classification_)
        return refuse(Status::fail(err::InvalidProcedure, QStringLiteral("the classification of the race screen is not connected")));

    screen_.tables.GEntre.blankBelowHeader();

    // The heat's lane-change list.
    const int d = quick ? 0 : additional - a;
    const QString list = (d > 0 && !groupings) ? dropAdditionalEntries(run->OrdenCambioCarril(), d) : run->OrdenCambioCarril();
    screen_.txtCambioCarril = list;
    screen_.setCambioCarrilOculto(list);
    if (a > 0)
        screen_.txtCambioCarril = numberAdditionalEntries(list, n, a);

    if (Status s = screen_.PreparaTrue(n, a, run->MangaEnCurso()); !s.ok())
        app_.GravedadError = TrataError(app_, s);

    // Captions and the race file.
    const QString name = def.raceName;
    screen_.lblManga = name + words_.manga + QString::number(run->MangaEnCurso());
    if (!screen_.TDBEntreColumns.isEmpty())
        screen_.TDBEntreColumns[0] = QStringLiteral("Velkor 2002   -   ") + name;
    Result<QString> path = RaceFiles(app_.DirInicial).raceDatabasePath(name);

    // What the heat has already recorded.
    const int seats = n + a;
    const int perHeat = seatsPerHeat(n, additional, quick);
    QStringList codes;
    for (int k = 0; k < seats; ++k) {
        const int r = heatPlanRow(Manga, k, perHeat, plan.rowCount(), quick);
        codes << (r >= 0 ? plan.text(r, mangas::seat::Codi) : QString());
    }
    // A file made before the runs were numbered gets their table and column
    // now; the run numbers go on from the highest the file knows of.
    // A file that cannot be opened or has no lap table is reported once, by
    // the reading of its laps below.
    Status runNumbers;
    if (path.ok() && QFileInfo::exists(path.value())) {
        if (auto db = Database::open(path.value()); db.ok()) runNumbers = run->continueRunNumbers(**db);
    }
    // The race's counts, from its laps once, then the heat's seats as they
    // count.
    const Status records = path.ok() ? loadTally(path.value(), run->MangaEnCurso()) : Status(path.error());
    RaceTables& t = screen_.tables;
    if (records.ok()) {
        t.sortClasBy(clas::Seat);
        showHeatCounts(t, screen_.tally, codes, HeatShown{run->MangaEnCurso(), n, 0, words_.totalVueltas}, true);
        // The run numbers could not be read where the laps could: the next
        // runs could be numbered as earlier ones, and an erase take them.
        if (!runNumbers.ok()) app_.GravedadError = TrataError(app_, runNumbers);
    } else {
        app_.GravedadError = TrataError(app_, records);
    }
    t.sortClasBy(clas::Lane);

    session_.Carrera->setRecordSource(QStringLiteral("historial"));
    if (path.ok() && records.ok()) {
        if (Status s = session_.Carrera->Refresh(); !s.ok())
            app_.GravedadError = TrataError(app_, s);
    }
    run->toSegment(0);
    screen_.notifyChanged();
    classification_(run->CambioCarrilEnCurso());
    return records;
}

}  // namespace vk
