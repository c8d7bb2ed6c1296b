/*
 * Takes a race from its database file to bound data controls and plain values. openRaceFile runs
 * the steps in a fixed order: find the path, inspect the file on disk, check its tables and
 * fields, bind and refresh the session's controls, read the settings row, then look at the heat
 * states. The first failure among the steps ends the opening. rebuildHeatTable comes afterwards:
 * it relies on the returned OpenedRace and on the recordsets bound here, and replaces the
 * session's ArrayMangas.
 */
#include "RaceOpening.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Dialogs.h"
#include "RaceFiles.h"
#include "TrataError.h"
#include "Database.h"
#include "HeatSelection.h"
#include "LapTime.h"
#include "RaceSession.h"
#include "Recordset.h"

namespace vk {

namespace {

// One required table and the fields that must exist in it. Both names appear unchanged in the
// error text when something is missing.
struct Need {
    const char* table;
    std::initializer_list<const char*> fields;
};

// Checked from top to bottom, so with several gaps the topmost one is reported. Historial is
// required here although bindRaceControls binds no control to it.
const Need kCommon[] = {
    {"Config", {"CambioCarril", "crono", "CarrilCrono", "Repeticion", "agrupacions", "NumAgrupacions", "MangaAuto",
                "mangaman", "nummangas", "mangaactual"}},
    {"EstadoCarrera", {"Manga", "Estado"}},
    {"MangaCrono", {"Ordre", "Codi", "Nom", "cognoms", "Temps1", "Temps2", "NVoltes"}},
    {"Manga", {"Ordre", "Codi", "Nom", "cognoms"}},
    {"General", {"CodiPilot"}},
    {"Resum", {"CodiEquip"}},
    {"Historial", {"CodiPilot", "Carril", "Manga", "CambioCarril", "Vuelta", "Tiempo", "tiempototal"}},
    {"PilotsCursa", {"Codi", "Nom", "Cognoms", "Enmanga"}},
};
// Asked for on top of the common list. A race by teams still needs PilotsCursa, because its rows
// are bound to the second pair of controls.
const Need kTeams = {"EquipsCursa", {"Codi", "Nom", "Enmanga"}};

// Null counts as false, so a flag never filled in reads as switched off.
bool isTrue(const QVariant& v) { return !v.isNull() && v.toBool(); }
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

Status checkRaceFile(const QString& path, bool byTeams)
{
    auto db = Database::open(path);
    if (!db.ok())
        return db.error();
    // A failed query is passed on with its own error. Just a definite "not there" becomes
    // err::Corrupt, which keeps a read failure apart from a file of another layout.
    auto check = [&](const Need& need) -> Status {
        const QString table = QString::fromLatin1(need.table);
        auto exists = db.value()->tableExists(table);
        if (!exists.ok())
            return exists.error();
        if (!exists.value())
            return Status::fail(err::Corrupt, QStringLiteral("table %1 is missing").arg(table));
        for (const char* f : need.fields) {
            auto has = db.value()->fieldExists(table, QString::fromLatin1(f));
            if (!has.ok())
                return has.error();
            if (!has.value())
                return Status::fail(err::Corrupt, QStringLiteral("field %1.%2 is missing").arg(table, QString::fromLatin1(f)));
        }
        return {};
    };
    for (const Need& n : kCommon)
        if (Status s = check(n); !s.ok())
            return s;
    if (byTeams)
        if (Status s = check(kTeams); !s.ok())
            return s;
    return {};
}

Status bindRaceControls(RaceSession& session, const QString& path, bool byTeams)
{
    struct Bind {
        DataControl* control;
        QString source;
    };
    const QString pilots = QStringLiteral("Select * from pilotscursa");
    const QString pilots1 = QStringLiteral("Select * from pilotscursa where Enmanga = false");
    const QString teams = QStringLiteral("Select * from equipscursa");
    const QString teams1 = QStringLiteral("Select * from equipscursa where Enmanga = false");
    // The PilotsCursa controls hold whoever takes part in the heats: pilots, or teams in a race by
    // teams. In the latter case the pilots move to the EquipsCursa controls, so the names and the
    // contents are crossed on purpose.
    std::vector<Bind> binds{{session.PilotsCursa, byTeams ? teams : pilots}, {session.PilotsCursa1, byTeams ? teams1 : pilots1}};
    if (byTeams) {
        binds.push_back({session.EquipsCursa, pilots});
        binds.push_back({session.EquipsCursa1, pilots1});
    }
    binds.push_back({session.Config, QStringLiteral("Select * from config")});
    binds.push_back({session.Estado, QStringLiteral("Select * from estadocarrera order by manga")});
    binds.push_back({session.MangaCrono, QStringLiteral("Select * from mangacrono order by ordre")});
    binds.push_back({session.Mangas, QStringLiteral("Select * from manga order by ordre")});
    binds.push_back({session.General, QStringLiteral("SELECT General.* From [General] ORDER BY General.CodiPilot")});
    binds.push_back({session.ResumDb, QStringLiteral("Select * from Resum order by CodiEquip")});
    // Name and source must be set before Refresh, which works from them. On a failure the controls
    // earlier in the list stay bound to the new file.
    for (const Bind& b : binds) {
        b.control->setDatabaseName(path);
        b.control->setRecordSource(b.source);
        if (Status s = b.control->Refresh(); !s.ok())
            return s;
    }
    // Fetched after the refresh so that it belongs to the new source. An empty recordset is not
    // moved, as it has no row to stand on.
    Recordset* p = session.PilotsCursa->recordset();
    if (p->RecordCount() > 0) {
        p->MoveLast();
        p->MoveFirst();
    }
    return {};
}

Result<StoredRaceSettings> readRaceSettings(DataControl& config)
{
    Recordset& rs = *config.recordset();
    StoredRaceSettings s;
    // The reads below take their values from the current record, so a Config table without rows
    // has to stop here.
    if (!rs.hasCurrent())
        return ErrorInfo{err::NoCurrentRecord, QStringLiteral("the race has no settings row")};
    s.crono = isTrue(rs.value(QStringLiteral("crono")));
    const QVariant rep = rs.value(QStringLiteral("Repeticion"));
    // Null and 1 keep the defaults, repeat false and repeticion 1. A stored 3 gives true and 3, a
    // stored 0 gives true and 0, and 256 or -1 is refused.
    if (!rep.isNull() && rep.toLongLong() != 1) {
        const qint64 r = rep.toLongLong();
        if (r < 0 || r > 255)
            return ErrorInfo{err::Overflow, QStringLiteral("Repeticion %1").arg(r)};
        s.repeat = true;
        s.repeticion = int(r);
    }
    s.carrilCrono = textOf(rs.value(QStringLiteral("CarrilCrono")));
    s.cambioCarril = textOf(rs.value(QStringLiteral("CambioCarril")));
    s.agrupacions = isTrue(rs.value(QStringLiteral("agrupacions")));
    // With groupings off the stored number is not read, so a count left in the row has no effect.
    s.numAgrupaciones = s.agrupacions ? textOf(rs.value(QStringLiteral("NumAgrupacions"))) : QStringLiteral("0");
    s.mangaAuto = isTrue(rs.value(QStringLiteral("MangaAuto")));
    s.mangaman = isTrue(rs.value(QStringLiteral("mangaman")));
    s.nummangas = textOf(rs.value(QStringLiteral("nummangas")));
    return s;
}

Result<Table2D> rebuildHeatPlan(Recordset& manga, int lanes, int additional)
{
    const int seats = seatsPerHeat(lanes, additional, false);
    // The range is settled before any row is read, so a refusal leaves the recordset where it was.
    if (lanes < 0 || additional < 0 || seats > 255)
        return ErrorInfo{err::Overflow, QStringLiteral("lanes and additional seats above 255")};
    std::vector<PlanSeat> rows;
    // PlanSeat carries no Ordre: a row's place in the plan comes from its position alone, so the
    // recordset must already be sorted. An empty table gives no rows, whether MoveFirst fails or
    // lands on eof.
    for (Status s = manga.MoveFirst(); s.ok() && !manga.eof(); s = manga.MoveNext())
        rows.push_back({manga.value(QStringLiteral("Codi")), manga.value(QStringLiteral("Nom")),
                        manga.value(QStringLiteral("cognoms"))});
    Table2D plan;
    buildPlanLayout(plan, rows, lanes, additional);
    return plan;
}

QString timedTimeText(const QVariant& stored) { return laptime::formatOrEmpty(stored); }

Table2D rebuildTimedList(Recordset& mangaCrono, const QString& timedLane)
{
    std::vector<TimedPilot> pilots;
    // Unlike in the heat plan, Ordre travels with the row here, because it decides the row's place
    // in the list.
    for (Status s = mangaCrono.MoveFirst(); s.ok() && !mangaCrono.eof(); s = mangaCrono.MoveNext())
        pilots.push_back({mangaCrono.value(QStringLiteral("Ordre")), mangaCrono.value(QStringLiteral("Codi")),
                          mangaCrono.value(QStringLiteral("Nom")), mangaCrono.value(QStringLiteral("cognoms")),
                          mangaCrono.value(QStringLiteral("Temps1")), mangaCrono.value(QStringLiteral("Temps2")),
                          mangaCrono.value(QStringLiteral("NVoltes"))});
    Table2D list;
    buildTimedLayout(list, pilots, timedLane);
    return list;
}

QString sequentialLaneList(int lanes)
{
    QString out;
    // The comma also follows the last number: 3 lanes give "1,2,3,". Zero or a negative count
    // skips the loop.
    for (int i = 1; i <= lanes; ++i)
        out += QString::number(i) + QLatin1Char(',');
    return out;
}

bool tellRaceFileProblem(Arvendo& app, const QString& path, const ErrorInfo& e)
{
    // True means the user has already seen a message, so the caller must not show another one for
    // the same error.
    const RaceFileProblem problem = RaceFiles::openingProblem(e);
    if (problem == RaceFileProblem::None)
        return false;
    app.dialogs().msgBox(RaceFiles(app.DirInicial).problemText(app.Idioma, problem, path), mb::Exclamation);
    return true;
}

Result<OpenedRace> openRaceFile(Arvendo& app, RaceSession& session, bool byTeams)
{
    // Shows the failure and hands the error back, so a step can end the opening with a single
    // return. GravedadError changes just on the path through the reporter.
    auto fail = [&](const ErrorInfo& e) -> Result<OpenedRace> {
        // A file that cannot be written (its folder read-only, where the
        // log files are made) is told for what it is, not as an older one.
        if (byTeams || e.number == err::ReadOnlyDb)
            app.GravedadError = TrataError(app, e);
        else
            app.dialogs().msgBox(kOlderRaceFileText, mb::OKOnly);
        return e;
    };
    Result<QString> path = RaceFiles(app.DirInicial).raceDatabasePath(session.definition.name);
    if (!path.ok())
        return fail(path.error());
    // The file as it is, before any connection may write to it: a file that
    // is missing, is no database or is damaged is told by its whole path,
    // for what it is, and the opening is abandoned.
    if (Status sound = RaceFiles::checkRaceFile(path.value()); !sound.ok()) {
        // An error that is not about the state of the file itself has shown nothing yet and goes
        // through fail; otherwise the message is already out and the error is returned bare.
        if (!tellRaceFileProblem(app, path.value(), sound.error()))
            return fail(sound.error());
        return sound.error();
    }
    // This is the layout check defined above, not RaceFiles::checkRaceFile, and it opens a
    // connection. It therefore has to follow the check of the file on disk.
    if (Status s = checkRaceFile(path.value(), byTeams); !s.ok())
        return fail(s.error());
    if (Status s = bindRaceControls(session, path.value(), byTeams); !s.ok())
        return fail(s.error());
    Result<StoredRaceSettings> settings = readRaceSettings(*session.Config);
    if (!settings.ok())
        return fail(settings.error());
    OpenedRace out;
    out.settings = settings.value();
    Recordset& estado = *session.Estado->recordset();
    out.estadoHasRows = estado.RecordCount() > 0;
    if (out.estadoHasRows) {
        // The source is sorted by manga, so the first row is the lowest heat number. A Null state
        // reads as an empty text and counts as pending, like a table without rows.
        estado.MoveFirst();
        out.timedHeatPending = estado.value(QStringLiteral("Estado")).toString() != QLatin1String("Terminada");
    } else {
        out.timedHeatPending = true;
    }
    return out;
}

Result<bool> rebuildHeatTable(RaceSession& session, const OpenedRace& opened, int lanes, const QString& timedLane)
{
    const StoredRaceSettings& s = opened.settings;
    if (!s.mangaAuto && !s.mangaman)
        return false;
    // A pending timed heat goes before a stored plan, even when Manga already has rows.
    if (s.crono && opened.timedHeatPending) {
        session.ArrayMangas = rebuildTimedList(*session.MangaCrono->recordset(), timedLane);
        return true;
    }
    Recordset& manga = *session.Mangas->recordset();
    if (manga.RecordCount() == 0)
        return false;
    // Built apart and assigned after the test, so a refused plan leaves the previous ArrayMangas
    // in place.
    Result<Table2D> plan = rebuildHeatPlan(manga, lanes, session.definition.additionalSeats);
    if (!plan.ok())
        return plan.error();
    session.ArrayMangas = plan.value();
    return true;
}

}  // namespace vk
