#pragma once
// The per-team summary of a race (table Resum of the race file, one row per
// team, or per pilot in a race of pilots): lap counts, lane and driver, last
// lap, records, bonus and penalty totals, positions.
//
// The rows are read once from the file and kept here; every change is
// written back at once with bound values (inside a Batch, once at its end,
// in one transaction), and only the fields that changed. Stored empty values count as 0. A code that has no
// row gets one (with its name from the heat plan) instead of stopping the
// lap that named it.
#include "ErrorInfo.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace vk {

class Database;
class RaceSession;

// The arguments of ResumAfegirDades: -1 and "" leave the field unchanged.
struct ResumArgs {
    int32_t Codi = -1;
    int32_t VoltesParcials = -1;
    int32_t VoltesTotals = -1;
    int64_t TempsVolta = -1;
    int32_t CarrilActual = -1;
    int64_t TotalBonifi = -1;
    int64_t TotalPenalit = -1;
    int64_t TempsRecordCursa = -1;
    int32_t CarrilRecordCursa = -1;
    QString PilotRecordCursa;
    int32_t CarrilMaxVoltes = -1;
    int32_t NumMaxVoltes = -1;
    QString PilotMaxVoltes;
    int64_t ParcialsBonifi = -1;
    int64_t ParcialsPenalit = -1;
    int32_t ClasTotal = -1;
    int32_t ClasParcial = -1;
    int32_t ClasManiga = -1;
    int32_t EnManiga = -1;  // 0 False, any other value True
};

// One row of Resum as kept in memory.
struct ResumRow {
    int64_t CodiEquip = 0;
    QString nomequip;
    bool EnManiga = false;
    QString PilotActual;
    int64_t CarrilActual = 0;
    int64_t ClasManiga = 0;
    int64_t VoltesTotals = 0;
    int64_t VoltesParcials = 0;
    int64_t NumMaxVoltes = 0;
    int64_t CarrilMaxVoltes = 0;
    QString PilotMaxVoltes;
    int64_t TempsUltimaVolta = 0;
    int64_t TempsRecordCarril = 0;
    int64_t TempsRecordCursa = 0;
    QString PilotRecordCursa;
    int64_t CarrilRecordCursa = 0;
    int64_t TotalBonifi = 0;
    int64_t TotalPenalit = 0;
    int64_t ParcialsBonifi = 0;
    int64_t ParcialsPenalit = 0;
    int64_t ClasTotal = 0;
    int64_t ClasParcial = 0;
    bool operator==(const ResumRow&) const = default;
};

class TeamSummary {
public:
    explicit TeamSummary(RaceSession& session);
    ~TeamSummary();

    // Rebuilds the table for a race start: one row per code of the heat plan
    // (a code on several seats gets one row), the teams of the current heat
    // marked, and Config.CambioCarrilActual = -1.
    Status ResumInicia();
    // Marks the teams of the current heat (EnManiga) and unmarks the others.
    Status ResumEnManiga();
    // The current driver of team `Codi` (first name, a blank, surname).
    Status ResumAfegirPilot(int32_t Codi, const QString& Nom);
    // Updates one team's row by the summary rules; -1 / "" leave a field.
    Status ResumAfegirDades(const ResumArgs& a);
    Status ResumAfegirDades(int32_t Codi, int32_t VoltesParcials, int32_t VoltesTotals, int64_t TempsVolta,
                            int32_t CarrilActual, int64_t TotalBonifi, int64_t TotalPenalit, int64_t TempsRecordCursa,
                            int32_t CarrilRecordCursa, const QString& PilotRecordCursa, int32_t CarrilMaxVoltes,
                            int32_t NumMaxVoltes, const QString& PilotMaxVoltes, int64_t ParcialsBonifi,
                            int64_t ParcialsPenalit, int32_t ClasTotal, int32_t ClasParcial, int32_t ClasManiga,
                            int32_t EnManiga);

    // Defers the writes of the rows changed while it lives to its end, where
    // they are stored in one transaction (the classification's refresh).
    class Batch {
    public:
        explicit Batch(TeamSummary& s) : s_(s) { ++s_.batchDepth_; }
        ~Batch() { (void)finish(); }
        // Stores the deferred rows now; the first failure is returned.
        Status finish();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TeamSummary& s_;
        bool done_ = false;
    };

    // The row of `code` as kept (null when there is none); for the windows
    // and tests. Reads the file first when it changed.
    const ResumRow* row(int64_t code);
    // Forgets the rows read, so the next use reads the file again.
    void reload() { loadedPath_.clear(); }

    // The current heat within the pass: `mangaactual` reduced by the heats
    // per pass (the plan's rows / seats per heat, rounded half to even);
    // with less than one heat per pass it is not reduced.
    static int heatInPass(int mangaActual, int planRows, int seatsPerHeat);

private:
    Result<std::shared_ptr<Database>> database();
    Status ensureLoaded();
    Result<ResumRow*> rowFor(int64_t code);
    // One statement of a write to Resum.
    struct Write {
        QString sql;
        QVariantList values;
    };
    // The statement that brings the team's row in the file to `r` (only the
    // fields that differ from the row as last read or written); none when
    // nothing differs.
    std::optional<Write> updateOf(const ResumRow& r) const;
    // `writes` in one transaction: a step of the race file's journal, after
    // the laps, when the summary lives in the file the laps go to (held with
    // them while the disk refuses); else, or inside a transaction already
    // open on the file, at once. Whether they were kept (written or held).
    Status writeAll(std::vector<Write> writes, bool& kept);
    Status store(const ResumRow& r);
    Status changed(ResumRow& r);
    Status flushDirty();
    QString planName(int64_t code) const;
    Result<int> currentHeatInPass();

    RaceSession& session_;
    QString loadedPath_;
    QHash<int64_t, ResumRow> rows_;
    QHash<int64_t, ResumRow> saved_;  // each row as last read from or written to the file (or held for it)
    QSet<int64_t> dirty_;
    int batchDepth_ = 0;
};

}  // namespace vk
