#include "HeatLoading.h"

#include "HeatRunStore.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "HeatMoves.h"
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

// What the race file holds of the heat's state as believed: none when it
// holds none for heat `manga`, or holds one that does not fit (the operator
// is told, with the file's name, and `actual` is then not believed either).
Result<std::optional<StoredHeatRun>> checkedHeatRun(Arvendo& app, Database& db, const QString& file, int manga, int limit,
                                                    std::optional<int>& actual)
{
    Result<ReadHeatRun> read = readHeatRun(db);
    if (!read.ok()) return read.status();
    Result<int> lapRun = lastLapRun(db);
    if (!lapRun.ok()) return lapRun.status();
    QString misfit = read->misfit;
    // A state of another heat (one chosen by hand) says nothing of this one.
    const bool thisHeat = read->state && read->state->manga == manga;
    if (misfit.isEmpty() && thisHeat) misfit = heatRunMisfit(*read->state, limit, *lapRun);
    // Config.CambioCarrilActual: the running segment plus one while a
    // segment runs, -1 once it ended or was aborted, 0 at rest.
    if (misfit.isEmpty() && (!actual || *actual < -1 || *actual > limit))
        misfit = actual ? QStringLiteral("Config.CambioCarrilActual = %1 (-1 .. %2)").arg(*actual).arg(limit)
                        : QStringLiteral("Config.CambioCarrilActual");
    if (!misfit.isEmpty()) {
        app.dialogs().msgBox(resumeTexts().text(QStringLiteral("Manga:EstadoNoValido"), app.Idioma == 2 ? 2 : 1)
                                 .arg(QDir::toNativeSeparators(file), misfit)
                                 .arg(manga),
                             mb::OKOnly | mb::Exclamation);
        actual = 0;
        return std::optional<StoredHeatRun>();
    }
    return thisHeat ? read->state : std::optional<StoredHeatRun>();
}

}  // namespace

Status resumeStoredSegment(Arvendo& app, RaceSession& session, int manga, std::optional<int> actual,
                           const std::function<void(int)>& restore, const std::function<bool(int)>& eraseAbortedRun)
{
    // A heat left during a lane segment (the program stopped, or the race
    // was left and started again) goes on in that segment: its laps carry
    // it, and the seats go back to its lanes so that the next laps go to the
    // pilots who drive them. Left between two segments, the pilots may
    // already be on their next lanes: the operator says.
    if (!session.Carrera) return {};
    auto db = session.Carrera->openDatabase();
    if (!db.ok()) return db.status();
    ActiveRun* run = session.activeRun();
    if (!run) return {};
    const int limit = LaneRotationIndex::limitOf(*run);

    Result<std::optional<StoredHeatRun>> stored =
        checkedHeatRun(app, **db, session.Carrera->DatabaseName(), manga, limit, actual);
    if (!stored.ok()) return stored.status();
    const std::optional<StoredHeatRun>& left = stored.value();
    const int actualSegment = actual.value_or(0);

    // Left with a running segment aborted: its run's laps are void. The
    // operator repeats the segment on its lanes (the void run's laps go now)
    // or keeps its laps and goes on to the next segment.
    if (left && left->voidRun > 0 && limit > 0) {
        const int segment = left->segment >= 0 && left->segment < limit ? left->segment : limit - 1;
        const bool last = segment + 1 >= limit;
        QString text = resumeTexts()
                           .text(last ? QStringLiteral("Manga:SeguirAbortadoUltimo") : QStringLiteral("Manga:SeguirAbortado"),
                                 app.Idioma == 2 ? 2 : 1)
                           .arg(manga)
                           .arg(segment + 1);
        if (!last) text = text.arg(segment + 2);
        if (app.ask(text, mb::YesNo | mb::Question) == mb::Yes) {
            if (segment != 0) restore(segment);
            run->abortedRunDue(left->voidRun);
            if (eraseAbortedRun && eraseAbortedRun(left->voidRun)) run->laneRepeated();
        } else {
            // The aborted run's laps count: the heat goes on after its segment.
            restore(last ? -1 : segment + 1);
        }
        return run->save(**db);
    }
    // Left while a segment ran: the heat goes on in it, in the run it was
    // left in; a start of the counter that runs the segment again voids it.
    if (left && left->running && left->segment >= 0 && left->segment < limit) {
        if (left->segment != 0) restore(left->segment);
        run->runInterruptedDue(left->run);
        return run->save(**db);
    }
    // Left between two segments with the lane change made (or the seats
    // moved by the operator's command): the race file says which segment
    // the seats were on, and the heat goes on there. Only a lane change
    // still pending (left in its wait) leaves the drivers' lanes to the
    // operator's word below.
    if (left && !left->ended && !left->aborted && left->segment >= 0 && left->segment < limit &&
        !(actualSegment >= 1 && actualSegment - 1 < limit)) {
        Result<std::optional<int>> laps = storedLaneSegment(**db, manga);
        if (!laps.ok()) return laps.status();
        if (laps.value() && *laps.value() >= 0 && *laps.value() <= left->segment) {
            if (left->segment != 0) restore(left->segment);
            return {};
        }
    }

    Result<std::optional<int>> segment = storedLaneSegment(**db, manga);
    if (!segment.ok()) return segment.status();
    if (!segment.value()) return {};
    HeatResume resume = heatResume(*segment.value(), actualSegment, limit);
    Status saved;
    // A segment had started (a file whose state does not say whether it ran
    // says so through Config.CambioCarrilActual): it goes on in its run, void
    // if the counter starts it again.
    if (actualSegment >= 1 && actualSegment - 1 < limit && !resume.next) {
        run->runInterruptedDue(run->stage().run());
        saved = run->save(**db);
    }
    if (resume.next && heatLapsWithoutResult(**db, manga) > 0) {
        const QString text = resumeTexts()
                                 .text(QStringLiteral("Manga:SeguirCambio"), app.Idioma == 2 ? 2 : 1)
                                 .arg(manga)
                                 .arg(resume.segment + 1)
                                 .arg(*resume.next + 1);
        if (app.ask(text, mb::YesNo | mb::Question) == mb::Yes) {
            resume.segment = *resume.next;
        } else {
            // The pilots stay on the ended segment's lanes: the next start
            // of the lap counter makes its lane change first.
            run->laneChangeDue();
            saved = run->save(**db);
        }
    }
    if (resume.segment != 0) restore(resume.segment);
    return saved;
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
    return screen_.tally.load(**db, manga);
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
