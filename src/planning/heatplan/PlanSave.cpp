/*
 * Takes the heat plan held in a grid to the race file, and renders the same grid as HTML. Saving
 * runs in two phases: the cells are first converted into rows of bound values, where a bad cell
 * ends the save, and then one transaction clears the old plan, updates Config, inserts the rows
 * and rebuilds the Enmanga flags. A separate pass clears flags that a plan in memory no longer
 * backs. Saving and releasing pick the participant table through the same helper, so both must be
 * given the same kind of participants.
 */
#include "PlanSave.h"

#include "Database.h"
#include "HeatPlan.h"
#include "LapTime.h"

namespace vk::heatplan {

namespace {

// An SQL statement cannot bind a table name, so the name is put into the text with arg(). It comes
// from these two literals and not from user input.
QString tableName(ParticipantTable t)
{
    return t == ParticipantTable::Teams ? QStringLiteral("EquipsCursa") : QStringLiteral("PilotsCursa");
}

// A blank or null cell counts as 0 and is no error. Other text is parsed as a double and cut
// towards zero, so "3.7" gives 3, while "abc" gives the TypeMismatch error that ends the save.
Result<qint64> wholeCell(const Table2D& plan, int row, int column, const QString& what)
{
    const QVariant v = plan.value(row, column);
    if (!v.isValid() || v.isNull() || Table2D::toText(v).trimmed().isEmpty()) return qint64(0);
    bool ok = false;
    const double d = Table2D::toText(v).trimmed().toDouble(&ok);
    if (!ok)
        return ErrorInfo{err::TypeMismatch,
                         QStringLiteral("Type mismatch: %1 '%2' on row %3.").arg(what, Table2D::toText(v)).arg(row)};
    return qint64(d);
}

}  // namespace

Result<qint64> storedTime(const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull()) return qint64(0);
    const QString text = Table2D::toText(cell).trimmed();
    if (text.isEmpty()) return qint64(0);
    // Only a string cell is parsed as a shown time. A numeric cell already holds the stored
    // number, and reading it as a shown time would change its meaning.
    if (cell.typeId() != QMetaType::QString) return Table2D::toNumber(cell);
    if (const auto v = laptime::value(text)) return qint64(*v);
    return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: time '%1'.").arg(text)};
}

Result<PlanSaveVerdict> savePlan(Database& race, const Table2D& plan, const PlanSaveInput& in)
{
    // This must come before the transaction: an empty grid would otherwise delete the stored plan
    // and put nothing in its place.
    if (plan.rowCount() == 0) return PlanSaveVerdict::Empty;

    // Every value is read before anything is written.
    struct Row {
        // The values stand in the order of the placeholders of the INSERT chosen below: seven for
        // the timed list, five for the race plan. A change to either side needs the same change in
        // the other.
        QVariantList values;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(plan.rowCount()));
    for (int r = 0; r < plan.rowCount(); ++r) {
        // The code is read before the layouts part, so a code that is not a number fails the save
        // in both of them.
        auto codi = wholeCell(plan, r, mangas::seat::Codi, QStringLiteral("code"));
        if (!codi.ok()) return codi.error();
        if (in.timedList) {
            auto t1 = storedTime(plan.value(r, mangas::timed::Time1));
            if (!t1.ok()) return t1.error();
            auto t2 = storedTime(plan.value(r, mangas::timed::Time2));
            if (!t2.ok()) return t2.error();
            auto laps = wholeCell(plan, r, mangas::timed::Laps, QStringLiteral("laps"));
            if (!laps.ok()) return laps.error();
            // Ordre is the grid row counted from 0. buildTimedLayout uses it as the row index when
            // it rebuilds the list, so numbering from 1 would shift every pilot and drop the last
            // one.
            rows.push_back(
                {{r, *codi, plan.text(r, mangas::timed::Nom), plan.text(r, mangas::timed::Cognoms), *t1, *t2, *laps}});
        } else {
            auto heat = wholeCell(plan, r, mangas::race::Heat, QStringLiteral("heat"));
            if (!heat.ok()) return heat.error();
            // Code 0 is what buildPlanLayout recognises as an empty seat; it then blanks the name
            // columns, so the "0" texts are not shown again.
            if (emptySeat(plan, r)) rows.push_back({{r, *heat, 0, QStringLiteral("0"), QStringLiteral("0")}});
            else rows.push_back({{r, *heat, *codi, plan.text(r, mangas::race::Nom), plan.text(r, mangas::race::Cognoms)}});
        }
    }
    // Parsed ahead of the transaction so that a bad number stops the save with the old plan
    // intact. Blank text leaves the variant invalid instead of 0, and "12.9" is stored as 12.
    QVariant numMangas;
    if (!in.timedList && in.mode == PlanMode::Hand) {
        const QString text = in.numMangas.trimmed();
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok && !text.isEmpty())
            return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: number of heats '%1'.").arg(in.numMangas)};
        numMangas = text.isEmpty() ? QVariant() : QVariant(qint64(v));
    }

    // Each failing statement returns its Status at once, so no later statement runs, and the
    // transaction's result reaches the caller as the error.
    const Status st = race.transaction([&]() -> Status {
        if (in.timedList) {
            if (Status s = race.exec(QStringLiteral("DELETE FROM MangaCrono")); !s.ok()) return s;
        } else {
            if (Status s = race.exec(QStringLiteral("DELETE FROM Manga")); !s.ok()) return s;
        }
        // With PlanMode::None neither branch applies and Config keeps what it had.
        if (in.mode == PlanMode::Automatic) {
            if (Status s = race.exec(QStringLiteral("UPDATE Config SET MangaAuto = ?, mangaman = ?"), {true, false}); !s.ok())
                return s;
        } else if (in.mode == PlanMode::Hand) {
            // A timed list composed by hand leaves nummangas alone, so the number stored for the
            // race plan survives.
            if (in.timedList) {
                if (Status s = race.exec(QStringLiteral("UPDATE Config SET MangaAuto = ?, mangaman = ?"), {false, true});
                    !s.ok())
                    return s;
            } else if (Status s = race.exec(QStringLiteral("UPDATE Config SET MangaAuto = ?, mangaman = ?, nummangas = ?"),
                                            {false, true, numMangas});
                       !s.ok()) {
                return s;
            }
        }
        const QString insert =
            in.timedList
                ? QStringLiteral("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2, NVoltes) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
                : QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (?, ?, ?, ?, ?)");
        for (const Row& row : rows)
            if (Status s = race.exec(insert, row.values); !s.ok()) return s;

        // The placed flags follow the plan just saved.
        const QString table = tableName(in.participants);
        // Clearing all flags first is what frees entrants dropped from the plan. If 4 and 7 were
        // flagged and the new plan holds only 7, both are cleared here and then 7 is set again.
        if (Status s = race.exec(QStringLiteral("UPDATE %1 SET Enmanga = ?").arg(table), {false}); !s.ok()) return s;
        const QString mark = QStringLiteral("UPDATE %1 SET Enmanga = ? WHERE Codi = ?").arg(table);
        for (const QString& code : placedCodes(plan)) {
            // The placed codes arrive as text. One that parses as an integer is bound as a number
            // and any other as the text itself, since c is 0 after a failed conversion.
            bool numeric = false;
            const qint64 c = code.toLongLong(&numeric);
            if (Status s = race.exec(mark, {true, numeric ? QVariant(c) : QVariant(code)}); !s.ok()) return s;
        }
        return Status{};
    });
    if (!st.ok()) return st.error();
    return PlanSaveVerdict::Saved;
}

// Works in two steps: the flagged codes missing from the set are collected, then cleared in one
// transaction. The set must spell codes the way Table2D::toText does, or a placed entrant would
// count as stale.
Result<int> releaseUnplaced(Database& race, ParticipantTable table, const QSet<QString>& placedInMemory)
{
    const QString name = tableName(table);
    auto q = race.query(QStringLiteral("SELECT Codi FROM %1 WHERE Enmanga <> 0").arg(name));
    if (!q.ok()) return q.error();
    QVariantList stale;
    // The value is kept as it was read, not as text, so the WHERE clause below compares Codi with
    // its own stored form.
    while (q->next())
        if (!placedInMemory.contains(Table2D::toText(q->value(0)))) stale << q->value(0);
    if (stale.isEmpty()) return 0;
    const Status st = race.transaction([&]() -> Status {
        const QString release = QStringLiteral("UPDATE %1 SET Enmanga = ? WHERE Codi = ?").arg(name);
        for (const QVariant& code : stale)
            if (Status s = race.exec(release, {false, code}); !s.ok()) return s;
        return Status{};
    });
    if (!st.ok()) return st.error();
    // Counts the flagged rows found, so two entrants sharing one stale code count as two.
    return int(stale.size());
}

// Captions and columns pair up by position. Title, captions and cells are escaped, so a name such
// as "A<B" shows as typed and does not break the markup.
QString planHtml(const Table2D& plan, const QString& title, const QStringList& captions, const std::vector<int>& columns)
{
    QString html = QStringLiteral("<html><body>");
    if (!title.isEmpty()) html += QStringLiteral("<h3>") + title.toHtmlEscaped() + QStringLiteral("</h3>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><thead><tr>");
    // The columns decide the number of headings. QStringList::value returns an empty string past
    // the end, so a short caption list gives blank headings, not an out-of-range access.
    for (int i = 0; i < int(columns.size()); ++i)
        html += QStringLiteral("<th>") + captions.value(i).toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>");
    for (int r = 0; r < plan.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c : columns) html += QStringLiteral("<td>") + plan.text(r, c).toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

}  // namespace vk::heatplan
