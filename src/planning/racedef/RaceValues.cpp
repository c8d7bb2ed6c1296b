/*
 * Turns the race panel's texts into numbers and stores them in the race's Config row. The texts
 * are checked before the transaction opens, so a bad one stops the save with nothing written.
 * Inside it, an empty EstadoCarrera marks the first save, which adds the lane columns and the
 * first state row; later saves only update Config. The timed-heat values are read back at the end
 * and returned as stored.
 */
#include "RaceValues.h"

#include "Database.h"
#include "LaneList.h"

namespace vk {

namespace {

// Stricter than laneEntryValue, which reads the start of a text and gives 0 for none: here "3
// laps" and "abc" are refused. A decimal such as "2.5" passes and is rounded later.
bool isWholeText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

}  // namespace

bool timedLaneFits(const QString& text, int lanes)
{
    // A blank box reads 0 and so fits no race.
    const int lane = wholeNumber(text);
    return lane >= 1 && lane <= lanes;
}

Result<int> passesOf(const RaceValuesInput& in)
{
    if (!in.repeat) return 1;
    if (!isWholeText(in.passes))
        return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: passes '%1'.").arg(in.passes)};
    const double v = laneEntryValue(in.passes);
    // The range is tested after rounding half to even: "1.5" is stored as 2, "0.5" becomes 0 and
    // is refused, and "255.5" becomes 256 and is refused.
    if (v < 1 || v > 255) return ErrorInfo{err::Overflow, QStringLiteral("Overflow: passes '%1'.").arg(in.passes)};
    return int(v);
}

Result<int> groupsOf(const RaceValuesInput& in)
{
    if (!in.groupings) return 0;
    // Unlike the passes, a blank or non-numeric text is no error here: it reads 0 and is stored as
    // 0, which makeGroupings takes as 2.
    const double v = laneEntryValue(in.groups);
    if (v < 0 || v > 255) return ErrorInfo{err::Overflow, QStringLiteral("Overflow: groupings '%1'.").arg(in.groups)};
    return int(v);
}

Result<SavedRaceValues> saveRaceValues(Database& db, const RaceValuesInput& in)
{
    auto passes = passesOf(in);
    if (!passes.ok()) return passes.error();
    auto groups = groupsOf(in);
    if (!groups.ok()) return groups.error();
    const QString laneText = in.timedLane.trimmed();
    if (!laneText.isEmpty() && !isWholeText(laneText))
        return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: timed-heat lane '%1'.").arg(in.timedLane)};

    SavedRaceValues out;
    out.passes = *passes;
    out.groups = *groups;
    const Status st = db.transaction([&]() -> Status {
        auto configRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Config"));
        if (!configRows.ok()) return configRows.status();
        // An UPDATE on an empty Config would succeed without storing anything, so the missing row
        // is reported as an error instead.
        if (configRows->toInt() == 0)
            return Status::fail(err::NoCurrentRecord, QStringLiteral("The race file has no Config row."));
        auto states = db.scalar(QStringLiteral("SELECT COUNT(*) FROM EstadoCarrera"));
        if (!states.ok()) return states.status();
        // The row inserted into EstadoCarrera below is what makes the next save a later one.
        out.firstSave = states->toInt() == 0;
        // The order must match the last four placeholders of both UPDATE statements; the
        // first-save one puts the timed flag and its lane in front.
        const QVariantList common{in.list, out.passes, in.groupings, out.groups};
        if (out.firstSave) {
            // With 2 lanes this adds TVueltas1, Carril1, Tiempo1, TVueltas2, Carril2 and Tiempo2.
            for (int k = 1; k <= in.lanes; ++k) {
                const std::pair<QString, FieldType> fields[] = {
                    {QStringLiteral("TVueltas%1").arg(k), FieldType::Long},
                    {QStringLiteral("Carril%1").arg(k), FieldType::Byte},
                    {QStringLiteral("Tiempo%1").arg(k), FieldType::Long},
                };
                for (const auto& [name, type] : fields) {
                    auto there = db.fieldExists(QStringLiteral("General"), name);
                    if (!there.ok()) return there.status();
                    if (*there) continue;  // a column the file already has
                    if (Status s = db.addField(QStringLiteral("General"), name, type); !s.ok()) return s;
                }
            }
            auto there = db.fieldExists(QStringLiteral("General"), QStringLiteral("Pasada"));
            if (!there.ok()) return there.status();
            if (!*there)
                if (Status s = db.addField(QStringLiteral("General"), QStringLiteral("Pasada"), FieldType::Integer); !s.ok())
                    return s;
            const QString state = in.timed ? QStringLiteral("Pendiente") : QStringLiteral("NO");
            if (Status s = db.exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, ?)"), {state});
                !s.ok())
                return s;
            // Without a timed heat lane 1 is stored, whatever the box holds.
            const QVariant lane = in.timed ? QVariant(wholeNumber(laneText)) : QVariant(1);
            if (Status s = db.exec(QStringLiteral("UPDATE Config SET crono = ?, CarrilCrono = ?, CambioCarril = ?, "
                                                  "Repeticion = ?, agrupacions = ?, NumAgrupacions = ?, "
                                                  "CambioCarrilActual = 0"),
                                   QVariantList{in.timed, lane} + common);
                !s.ok())
                return s;
        } else {
            // On a later save a blank box keeps the stored lane, and crono is not written at all.
            if (!laneText.isEmpty()) {
                if (Status s = db.exec(QStringLiteral("UPDATE Config SET CarrilCrono = ?"), {wholeNumber(laneText)});
                    !s.ok())
                    return s;
            }
            if (Status s = db.exec(QStringLiteral("UPDATE Config SET CambioCarril = ?, Repeticion = ?, agrupacions = ?, "
                                                  "NumAgrupacions = ?, CambioCarrilActual = 0"),
                                   common);
                !s.ok())
                return s;
        }
        // Read after the updates and within the same transaction, so on a later save the caller
        // gets the stored crono even where it differs from `in.timed`.
        auto q = db.query(QStringLiteral("SELECT crono, CarrilCrono FROM Config"));
        if (!q.ok()) return q.status();
        if (q->next()) {
            out.crono = q->value(0).toInt() != 0;
            out.carrilCrono = q->value(1);
        }
        return Status{};
    });
    if (!st.ok()) return st.error();
    return out;
}

}  // namespace vk
