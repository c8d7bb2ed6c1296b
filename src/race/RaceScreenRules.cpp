/*
 * Holds the race screen's decisions apart from its widgets: what a phase does to lamps and status,
 * which tools are enabled, how cells are coloured, and what is asked before going on with
 * unwritten laps. Most functions turn their arguments into a value that the caller applies;
 * racePhase and abortLights change the lamps handed to them, markHeatPositions changes the grid,
 * and the erase functions write to the race file. The printed table and the grid both show the
 * leader white on black.
 */
#include "RaceScreenRules.h"

#include "RaceFiles.h"
#include "HeatRunStore.h"

#include "Arvendo.h"
#include "Database.h"
#include "Frame.h"
#include "SharedTables.h"
#include "Table2D.h"
#include "RaceSession.h"
#include "RaceTables.h"

namespace vk {

namespace {
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// Pads to at least two digits: 7 gives "07", while 100 stays "100".
QString two(int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Six digits with leading zeros keep the colour channels in place: 0x00FF00 gives "#00ff00".
QString css(uint32_t c) { return QStringLiteral("#%1").arg(c, 6, 16, QLatin1Char('0')); }

bool numeric(const QString& t)
{
    bool ok = false;
    t.trimmed().toDouble(&ok);
    return ok;
}
}  // namespace

StartLights initialLights() { return StartLights{{{false, kRed}, {false, kRed}, {false, kGreen}}}; }

// Puts all three lamps out and turns the first two red again; the third keeps its colour, since no
// phase changes it.
void abortLights(StartLights& lights)
{
    for (StartLight& l : lights)
        l.lit = false;
    lights[0].colour = kRed;
    lights[1].colour = kRed;
}

// Changes the lamps in place and returns the rest as requests for the caller: status text, clock
// and timers. Lamps build up over the phases, so the result depends on the state left by earlier
// ones. A message table that is too short gives an empty status with setStatus still true, which
// callers must allow for.
RacePhaseEffect racePhase(uint8_t fase, StartLights& lights, const QStringList& mensajes)
{
    RacePhaseEffect e;
    auto status = [&](const QString& s) {
        e.setStatus = true;
        e.status = s;
    };
    // Set apart from the switch, so an active phase without a case of its own is still reported as
    // known, with no effect.
    e.known = link::isActivePhase(fase);
    switch (static_cast<link::Phase>(fase)) {
    case link::Phase::Fase1:
        status(QStringLiteral("Start en 2"));
        lights[0].lit = true;
        e.desactiva = true;
        break;
    case link::Phase::Fase2:
        lights[1].lit = true;
        status(QStringLiteral("Start en 1"));
        e.clockOn = true;
        break;
    case link::Phase::Fase3:
        lights[2].lit = true;
        lights[0].colour = kGreen;
        lights[1].colour = kGreen;
        status(mensajes.value(26));
        break;
    case link::Phase::FaseFinCarrera:
        abortLights(lights);
        status(mensajes.value(29));
        e.clockOff = true;
        e.laneChangeTimer = true;
        break;
    // A pause changes only the colour of the second lamp, not whether it is lit; the end of the
    // pause turns it green again.
    case link::Phase::FaseInicioPausa:
        status(mensajes.value(32));
        e.clockOff = true;
        lights[1].colour = kRed;
        break;
    case link::Phase::FaseFinPausa:
        status(mensajes.value(33));
        lights[1].colour = kGreen;
        break;
    case link::Phase::FaseAbortada:
        abortLights(lights);
        status(mensajes.value(34));
        e.clockOff = true;
        e.abortTimer = true;
        break;
    default:
        break;
    }
    return e;
}

// Negative time shows as "00:00". The hour part appears only above 3600 seconds: 75 gives "01:15",
// 3600 gives "60:00" and 3661 gives "01:01:01".
QString raceClockText(int64_t s)
{
    if (s < 0) s = 0;
    if (s > 3600) return two(s / 3600) + QLatin1Char(':') + two((s % 3600) / 60) + QLatin1Char(':') + two(s % 60);
    if (s >= 60) return two(s / 60) + QLatin1Char(':') + two(s % 60);
    return QStringLiteral("00:") + two(s);
}

// An open coma panel disables every tool here, even the kept ones.
bool toolEnabledRunning(const QString& tool, bool comaVisible)
{
    static const QStringList kept{QStringLiteral("exit"), QStringLiteral("Inter"), QStringLiteral("carreragen"),
                                  QStringLiteral("menos"), QStringLiteral("mas")};
    return kept.contains(tool) && !comaVisible;
}

bool toolEnabledBetween(const QString& tool) { return tool != QLatin1String("mas") && tool != QLatin1String("menos"); }

bool toolEnabled(const QString& tool, HeatPhase phase)
{
    switch (phase) {
    case HeatPhase::Loaded:
        return true;
    case HeatPhase::Waiting:
    case HeatPhase::Finished:
        return toolEnabledBetween(tool);
    case HeatPhase::Running:
    case HeatPhase::SegmentEnded:
    case HeatPhase::Aborted:
        return toolEnabledRunning(tool, false);
    // With the coma panel open the lap corrections are left out, while printing and the
    // lane-change text become available.
    case HeatPhase::ComaOpen: {
        static const QStringList kept{QStringLiteral("exit"), QStringLiteral("Inter"), QStringLiteral("carreragen"),
                                      QStringLiteral("print"), QStringLiteral("general"), QStringLiteral("txtcambio")};
        return kept.contains(tool);
    }
    }
    return false;
}

// Blank text gives 1, the same as zero seconds. Text that is not a whole number is passed on as
// -1, so it takes the out-of-range result.
int laneChangeInterval(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 1;
    bool ok = false;
    const int s = t.toInt(&ok);
    return laneChangeInterval(ok ? s : -1);
}

// Returns milliseconds: 5 gives 5000, and values outside 0 to 60 give 6000. Zero gives 1, so the
// interval is never 0.
int laneChangeInterval(int seconds)
{
    if (seconds < 0 || seconds > 60) return 6000;
    return seconds == 0 ? 1 : seconds * 1000;
}

// Lane cells depend on the lane in the seat's last row, the other styled cell on the position in
// its laps row. Cells outside the table, or whose seat has no complete set of rows, keep the
// default style.
CellStyle raceTableCellStyle(const Table2D& entre, const Table2D& clas, int r, int c)
{
    CellStyle st;
    const int columns = entre.columnCount();
    if (r < 0 || c < 0 || c >= columns) return st;
    const int s = r / entre::race::RowsPerSeat;
    const int laneRow = entre::race::seatRow(s) + entre::race::LastRow;
    if (c >= entre::race::FirstLane) {
        if (laneRow >= entre.rowCount()) return st;
        const int64_t lane = entre.number(laneRow, entre::race::CurrentLane);
        // A lane number beyond the last lane column belongs to a seat with no lane to drive on:
        // with 4 lanes, lane 5 turns all the seat's lane cells silver.
        if (lane + entre::race::LaneBase >= columns) {
            st.back = kSilver;
        } else if (c == lane + entre::race::LaneBase) {
            st.back = rgb::Yellow;
            st.bold = true;
        }
        return st;
    }
    if (c == entre::race::Position && r == entre::race::seatRow(s) + entre::race::LapsRow &&
        numeric(entre.text(r, entre::race::Position))) {
        if (laneRow >= entre.rowCount()) return st;
        const int64_t lane = entre.number(laneRow, entre::race::CurrentLane);
        // The laps are read from the row of the seat's current lane, counted from 0, so lane 3
        // reads row 2. A lane without a row counts as no laps.
        const int clasRow = int(lane) - 1;
        const int64_t laps = (clasRow >= 0 && clasRow < clas.rowCount()) ? clas.number(clasRow, clas::Laps) : 0;
        // Without a lap the position is only yellow text, so a first place is not marked as
        // leading before the competitor has completed one.
        if (laps < 1) {
            st.fore = rgb::Yellow;
        } else if (entre.number(r, entre::race::Position) == 1) {
            st.back = rgb::Black;
            st.fore = rgb::White;
        } else {
            st.back = rgb::Yellow;
        }
    }
    return st;
}

QString raceTableHtml(const QString& title, const QStringList& captions, const Table2D& entre, const Table2D& clas)
{
    QString h = QStringLiteral("<html><body><h3>") + title.toHtmlEscaped() +
                QStringLiteral("</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (int c = 0; c < entre.columnCount(); ++c)
        h += QStringLiteral("<th>") + captions.value(c).toHtmlEscaped() + QStringLiteral("</th>");
    h += QStringLiteral("</tr>");
    for (int r = 0; r < entre.rowCount(); ++r) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < entre.columnCount(); ++c) {
            const CellStyle st = raceTableCellStyle(entre, clas, r, c);
            QString text = entre.text(r, c).toHtmlEscaped();
            if (st.bold) text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            // The three values go in with a single arg call, so a "%1" inside a competitor's name
            // is printed as it is and not replaced.
            h += QStringLiteral("<td bgcolor=\"%1\"><font color=\"%2\">%3</font></td>")
                     .arg(css(st.back), css(st.fore), text);
        }
        h += QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table></body></html>");
}

// Opens no transaction itself and stops at the first failure, with the earlier statements already
// run, so the caller must provide the transaction. The column check comes first because the last
// DELETE names Pasada.
Status eraseHeatRecordsIn(Database& db, int manga, const QStringList& seatCodes)
{
    // A file made before its heats' results had their column: it holds
    // no result of any heat, and gets the column its heats use.
    if (auto added = RaceFiles::ensurePasada(db); !added.ok()) return added.status();
    if (Status s = db.exec(QStringLiteral("DELETE FROM Historial WHERE Manga = ?"), {manga}); !s.ok()) return s;
    // Where the heat was goes with its laps: it starts again on its
    // first segment, with nothing aborted, ended or running, and its
    // runs numbered on from the last.
    if (Status s = heatRunErased(db, manga); !s.ok()) return s;
    if (Status s = db.exec(QStringLiteral("UPDATE EstadoCarrera SET Estado = ? WHERE Manga = ?"),
                           {QStringLiteral("Empezada"), manga});
        !s.ok())
        return s;
    // Results are erased only for the codes handed in; an empty seat has no code and is skipped.
    for (const QString& code : seatCodes) {
        if (code.isEmpty()) continue;
        if (Status s = db.exec(QStringLiteral("DELETE FROM General WHERE CodiPilot = ? AND Pasada = ?"),
                               {code.toLongLong(), manga});
            !s.ok())
            return s;
    }
    return {};
}

// One transaction covers the laps, the heat's state and the results, so they change together.
Status deleteHeatRecords(Database& db, int manga, const QStringList& seatCodes)
{
    return db.transaction([&]() -> Status { return eraseHeatRecordsIn(db, manga, seatCodes); });
}

GeneralPrintArgs generalPrintArgs(bool quickRace, RaceKind raceKind, const QString& base, const QString& lanesText, int manga)
{
    GeneralPrintArgs a;
    // A quick race reads the pilots' table whatever its race kind says; only a team race that is
    // not quick joins the teams' table.
    const bool teams = !quickRace && raceKind.teamRace();
    a.Mirec = teams ? QStringLiteral("SELECT General.*, equipsCursa.Nom, equipsCursa.Cognoms FROM [General] INNER JOIN "
                                     "equipsCursa ON General.CodiPilot = equipsCursa.Codi ")
                    : QStringLiteral("SELECT General.*, PilotsCursa.Nom, PilotsCursa.Cognoms FROM [General] INNER JOIN "
                                     "PilotsCursa ON General.CodiPilot = PilotsCursa.Codi ");
    const bool leadingBlank = quickRace || teams;
    a.Miorder = (leadingBlank ? QStringLiteral(" ") : QString()) +
                QStringLiteral("ORDER BY General.TotalVueltas DESC , General.Coma DESC ");
    a.Mibase = base;
    a.Numcarrils = lanesText;
    a.Pasada = manga;
    return a;
}

std::optional<GeneralPrintArgs> generalPrintOfRun(const ActiveRun& run, const QString& base)
{
    const RunDefinition& fixed = run.definition();
    const bool quick = fixed.quick();
    // A quick race can be printed once it has a name; any other run must be of kind Race.
    if (quick ? fixed.raceName.isEmpty() : fixed.kind != RunDefinition::Kind::Race) return std::nullopt;
    return generalPrintArgs(quick, fixed.raceKind, base, QString::number(fixed.lanes), run.MangaEnCurso());
}

void markHeatPositions(RaceTables& t)
{
    for (int k = 0; k < t.seats(); ++k) {
        const int row = RaceTables::gridRow(RaceTables::seatRow(k));
        // Grid rows rise with the seat, so once one is missing the later ones are too.
        if (row >= t.GEntre.rows() || t.GEntre.columns() == 0) break;
        GridCell& c = t.GEntre.cell(row, entre::race::Position);
        c.text = t.ArrayEntre().text(RaceTables::seatRow(k) + entre::race::LapsRow, entre::race::Position);
        // Only the exact text "1" marks the leader; an empty position gets the yellow back like
        // the rest.
        const bool leader = c.text == QLatin1String("1");
        c.back = leader ? rgb::Black : rgb::Yellow;
        c.fore = leader ? rgb::White : rgb::Black;
    }
}

QString heldLapsCaption(const QString& words, size_t held)
{
    return held == 0 ? QString() : words + QString::number(held);
}

// Nothing held means no question. Otherwise the second button, No, is the default, and only a Yes
// goes on.
bool goOnWithHeldLaps(Arvendo& app, size_t held, const QString& question)
{
    if (held == 0) return true;
    return app.ask(QString(question).replace(QStringLiteral("%1"), QString::number(held)),
                   mb::YesNo | mb::Exclamation | mb::DefaultButton2) == mb::Yes;
}

// With no steps held this is the plain laps question. With steps held the box appears even for 0
// laps, with %1 as the laps and %2 as the steps.
bool goOnWithHeldWrites(Arvendo& app, HeldWrites held, const QString& lapsQuestion, const QString& writesQuestion)
{
    if (held.steps == 0) return goOnWithHeldLaps(app, held.laps, lapsQuestion);
    return app.ask(QString(writesQuestion)
                       .replace(QStringLiteral("%1"), QString::number(held.laps))
                       .replace(QStringLiteral("%2"), QString::number(held.steps)),
                   mb::YesNo | mb::Exclamation | mb::DefaultButton2) == mb::Yes;
}

}  // namespace vk
