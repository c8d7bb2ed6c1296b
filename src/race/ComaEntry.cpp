#include "ComaEntry.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "HeatTally.h"
#include "NoTime.h"
#include "HeatTicket.h"
#include "HistorialWriter.h"
#include "RaceHeat.h"
#include "RaceSession.h"

#include <QSqlQuery>
#include <cmath>

namespace vk {

Table2D comaRows(const Table2D& plan, const Table2D& entre, int manga, int seatsPerHeat, int lanes, bool quick,
                 const StoredComa& stored)
{
    const int seats = int(std::lround(entre.rowCount() / double(entre::race::RowsPerSeat)));
    Table2D out(seats, coma::Columns);
    const int planRows = plan.rowCount();
    for (int k = 0; k < seats && k < seatsPerHeat; ++k) {
        const int i = heatPlanRow(manga, k, seatsPerHeat, planRows, quick);
        if (i < 0 || plan.isEmptyCell(int(i), mangas::seat::Codi) ||
            plan.text(int(i), mangas::seat::Codi).isEmpty())
            continue;
        const QString code = plan.text(int(i), mangas::seat::Codi);
        out.set(k, coma::Code, code);
        out.set(k, coma::Name,
                plan.text(int(i), mangas::seat::Cognoms) + QStringLiteral(", ") + plan.text(int(i), mangas::seat::Nom));
        const int lapsRow = entre::race::seatRow(k) + entre::race::LapsRow;
        out.set(k, coma::Lane, entre.value(entre::race::seatRow(k) + entre::race::LastRow, entre::race::CurrentLane));
        int64_t total = 0;
        for (int lane = 1; lane <= lanes; ++lane)
            if (!entre.isEmptyCell(lapsRow, entre::race::laneColumn(lane)))
                total += entre.number(lapsRow, entre::race::laneColumn(lane));
        out.set(k, coma::TotalLaps, qlonglong(total));
        const std::optional<QString> c = stored ? stored(code, manga) : std::nullopt;
        out.set(k, coma::Coma, c ? *c : QStringLiteral("0"));
    }
    return out;
}

bool comaKeyAccepted(QChar key)
{
    return key == QChar(13) || key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

Status ensurePasadaColumn(Database& db, int lanes)
{
    auto names = db.fieldNames(QStringLiteral("General"));
    if (!names.ok()) return names.status();
    std::vector<std::pair<QString, FieldType>> wanted{{QStringLiteral("Pasada"), FieldType::Integer}};
    // The lanes' columns come with the race's first save; a file that never
    // had them gets them here rather than losing the heat's results.
    for (int k = 1; k <= lanes; ++k) {
        wanted.emplace_back(QStringLiteral("TVueltas%1").arg(k), FieldType::Long);
        wanted.emplace_back(QStringLiteral("Carril%1").arg(k), FieldType::Byte);
        wanted.emplace_back(QStringLiteral("Tiempo%1").arg(k), FieldType::Long);
    }
    for (const auto& [name, type] : wanted) {
        if (names->contains(name, Qt::CaseInsensitive)) continue;
        if (Status s = db.addField(QStringLiteral("General"), name, type); !s.ok()) return s;
    }
    return {};
}

Status saveComaRow(Database& db, const Table2D& arrayComa, int row, int manga, int lanes, const HeatTally& tally)
{
    return db.transaction([&] { return writeComaRow(db, arrayComa, row, manga, lanes, tally); });
}

Status writeComaRow(Database& db, const Table2D& arrayComa, int row, int manga, int lanes, const HeatTally& tally)
{
    const QString code = arrayComa.text(row, coma::Code);
    if (code.isEmpty()) return {};
    return [&]() -> Status {
        auto found = db.query(QStringLiteral("SELECT rowid FROM General WHERE CodiPilot = ? AND Pasada = ?"),
                              {code.toLongLong(), manga});
        if (!found.ok()) return found.status();
        QVariant rowid;
        if (found->next()) rowid = found->value(0);
        if (!rowid.isValid()) {
            if (Status s = db.exec(QStringLiteral("INSERT INTO General (CodiPilot, Pasada) VALUES (?, ?)"),
                                   {code.toLongLong(), manga});
                !s.ok())
                return s;
            rowid = db.lastInsertRowId();
        }
        QStringList sets{QStringLiteral("Coma = ?"), QStringLiteral("Pasada = ?")};
        const QString comaText = arrayComa.text(row, coma::Coma).trimmed();
        QVariantList values{comaText.isEmpty() ? QVariant(0) : QVariant(comaText.toDouble()), manga};
        // The heat's total is the sum of its lanes as stored beside it, so
        // that the result never contradicts its own columns.
        int64_t total = 0;
        const int64_t pilot = code.toLongLong();
        for (int lane = 1; lane <= lanes; ++lane) {
            // A lane counts in the heat's total whatever its sign: laps
            // removed by hand past those driven there leave it below 0, and
            // it is stored so, that the lanes add up to the total. Only a
            // lane that counts nothing is left empty.
            const int64_t count = tally.hasLane(pilot, manga, lane) ? tally.laneLaps(pilot, manga, lane) : 0;
            const int64_t best = tally.laneBest(pilot, manga, lane);
            const bool laps = count != 0;
            total += count;
            sets << QStringLiteral("TVueltas%1 = ?").arg(lane) << QStringLiteral("Carril%1 = ?").arg(lane)
                 << QStringLiteral("Tiempo%1 = ?").arg(lane);
            values << (laps ? QVariant(qlonglong(count)) : QVariant()) << lane
                   << (laps ? QVariant(qlonglong(best > 0 ? best : int64_t(laptime::NoTime))) : QVariant());
        }
        sets << QStringLiteral("TotalVueltas = ?");
        values << qlonglong(total) << rowid;
        return db.exec(QStringLiteral("UPDATE General SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE rowid = ?"),
                       values);
    }();
}

Status writeComaRows(Database& db, const Table2D& arrayComa, int manga, int lanes, const HeatTally& tally)
{
    // A file that lost the heat's columns since its finish gets them again.
    if (Status s = ensurePasadaColumn(db, lanes); !s.ok()) return s;
    for (int k = 0; k < arrayComa.rowCount(); ++k)
        if (Status s = writeComaRow(db, arrayComa, k, manga, lanes, tally); !s.ok()) return s;
    return {};
}

Result<std::shared_ptr<Database>> ComaEntry::database()
{
    if (!session_.General) return Status::fail(err::NoCurrentRecord, QStringLiteral("No race file is open."));
    return session_.General->openDatabase();
}

void ComaEntry::report(const Status& s)
{
    if (s.ok()) return;
    if (hooks.report) hooks.report(s.error());
}

bool ComaEntry::Command6_Click()
{
    const ActiveRun* run = session_.activeRun();
    if (!run) return false;
    const int manga = run->MangaEnCurso();
    Result<std::shared_ptr<Database>> db = database();
    if (!db.ok()) {
        report(db.status());
        return false;
    }
    Database& d = **db;
    auto started = d.scalar(QStringLiteral("SELECT COUNT(*) FROM EstadoCarrera WHERE Manga = ?"), {manga});
    if (!started.ok()) {
        report(started.status());
        return false;
    }
    if (started->toInt() == 0) {
        app_.dialogs().msgBox(mensaje ? mensaje(11) : QString(), mb::OKOnly | mb::Information);
        return false;
    }
    // The rule decodes the laps already received first: they belong to the
    // heat before its rows are read, and a run the lap counter began in them
    // leaves the heat unfinished.
    run = answers_.commandGoesAhead();
    if (!run) return false;
    // The heat's finish is one step of the race file's journal: the results'
    // columns and the heat marked "Terminada" together, after the laps, or
    // held with them while the disk refuses.
    JournalStep finish;
    finish.what = QStringLiteral("finish");
    finish.manga = manga;
    finish.write = [manga, lanes = run->NumCarriles()](Database& db) -> Status {
        if (Status s = ensurePasadaColumn(db, lanes); !s.ok()) return s;
        return db.exec(QStringLiteral("UPDATE EstadoCarrera SET Estado = ? WHERE Manga = ?"), {QStringLiteral("Terminada"), manga});
    };
    report(session_.journal().writeStep(std::move(finish)));
    if (session_.General) (void)session_.General->Refresh();
    // The race panel's heat states are read through this control.
    if (session_.Estado) report(session_.Estado->Refresh());

    const bool quick = run->quick();
    const int perHeat = seatsPerHeat(run->NumCarriles(), run->definition().additionalSeats, quick);
    StoredComa stored = [&d](const QString& code, int m) -> std::optional<QString> {
        auto q = d.query(QStringLiteral("SELECT Coma FROM General WHERE CodiPilot = ? AND Pasada = ?"), {code.toLongLong(), m});
        if (!q.ok() || !q->next()) return std::nullopt;
        const QVariant v = q->value(0);
        if (v.isNull()) return QString();
        return QString::number(v.toDouble(), 'g', 15);
    };
    session_.ArrayComa = comaRows(session_.ArrayMangas, session_.ArrayEntre, manga, perHeat, run->NumCarriles(), quick, stored);
    ComaModificada = false;
    visible_ = true;
    if (hooks.showPanel) hooks.showPanel(true);
    if (hooks.stopLink) hooks.stopLink();
    return true;
}

void ComaEntry::Command9_Click()
{
    if (hooks.busy) hooks.busy(true);
    const ActiveRun* run = session_.activeRun();
    const std::shared_ptr<RaceHeat> heat = raceHeatOf(session_);
    if (run && heat) {
        // The heat's result is one step of the journal, with the comas and
        // the counts as they are now: every pilot's row or none, written
        // after the laps it counts, or held with them while the disk refuses.
        JournalStep result;
        result.what = QStringLiteral("General");
        result.manga = run->MangaEnCurso();
        result.write = [rows = session_.ArrayComa, manga = run->MangaEnCurso(), lanes = run->NumCarriles(),
                        tally = heat->tally](Database& db) { return writeComaRows(db, rows, manga, lanes, tally); };
        if (const Status s = session_.journal().writeStep(std::move(result)); !s.ok()) {
            if (hooks.busy) hooks.busy(false);
            report(s);
        }
    }
    ComaModificada = false;
    if (session_.General) (void)session_.General->Refresh();
    if (hooks.busy) hooks.busy(false);
    Command14_Click();
}

bool ComaEntry::Command14_Click()
{
    if (ComaModificada) {
        const int a = app_.ask(mensaje ? mensaje(13) : QString(), mb::YesNoCancel | mb::Information);
        if (a == mb::Cancel) return false;
        if (a == mb::Yes) {
            // Accepting saves and runs this close itself.
            Command9_Click();
            return true;
        }
    }
    if (hooks.activa) hooks.activa();
    visible_ = false;
    if (hooks.showPanel) hooks.showPanel(false);
    ComaModificada = false;
    if (hooks.resumeLink) hooks.resumeLink();
    return true;
}

void ComaEntry::withdraw()
{
    visible_ = false;
    ComaModificada = false;
    if (hooks.showPanel) hooks.showPanel(false);
    if (hooks.resumeLink) hooks.resumeLink();
}

bool ComaEntry::keyPress(QChar key)
{
    ComaModificada = true;
    return key.isNull() || comaKeyAccepted(key);
}

void ComaEntry::afterEdit(int row)
{
    Table2D& t = session_.ArrayComa;
    if (t.contains(row, coma::Coma) && t.text(row, coma::Coma).trimmed().isEmpty()) t.set(row, coma::Coma, QStringLiteral("0"));
}

bool ComaEntry::unsaved()
{
    if (!visible_) return false;
    if (ComaModificada) return true;
    const ActiveRun* run = session_.activeRun();
    if (!run) return false;
    Result<std::shared_ptr<Database>> db = database();
    if (!db.ok()) return true;
    const Table2D& rows = session_.ArrayComa;
    for (int k = 0; k < rows.rowCount(); ++k) {
        const QString code = rows.text(k, coma::Code);
        if (code.isEmpty()) continue;
        auto stored = (*db)->scalar(QStringLiteral("SELECT COUNT(*) FROM General WHERE CodiPilot = ? AND Pasada = ?"),
                                    {code.toLongLong(), run->MangaEnCurso()});
        if (!stored.ok() || stored->toInt() == 0) return true;
    }
    return false;
}

}  // namespace vk
