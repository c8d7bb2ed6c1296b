/*
 * Builds, reloads and stores the seat grid of a quick race, and words the refusal of zero heats.
 * The generator fills the grid from the heat and lane counts, while the reader fills one of the
 * same size from table Manga. Saving checks all the numbers first, then fills blank names, then
 * rewrites PilotsCursa and Manga together. The three share one column order, which the SELECT has
 * to follow.
 */
#include "QuickPlan.h"

#include "Database.h"

#include <QSqlQuery>

namespace vk::heatplan {

QString zeroHeatsText(uint8_t idioma, const QString& field)
{
    if (idioma == 2)
        return QStringLiteral("The field %1 can't be 0: the quick race needs at least one heat, or no lap is "
                              "counted.\r\nEnter a number of heats from 1 to %2.")
            .arg(field)
            .arg(kMaxQuickHeats);
    return QStringLiteral("El campo %1 no puede ser 0: la carrera rápida ha de tener al menos una manga, o no se "
                          "cuenta ninguna vuelta.\r\nEntre un número de mangas de 1 a %2.")
        .arg(field)
        .arg(kMaxQuickHeats);
}

int firstZeroDorsal(const Table2D& plan)
{
    for (int r = 0; r < plan.rowCount(); ++r) {
        bool ok = false;
        // Blank or non-numeric text does not count as zero, because ok stays false; "0" and "0.0"
        // do. Such text is left for saveQuickPlan to reject.
        const double v = plan.text(r, mangas::quick::Dorsal).trimmed().toDouble(&ok);
        if (ok && v == 0) return r;
    }
    return -1;
}

Table2D generateQuickPlan(int heats, int lanes, const QString& heatsText, const QString& driverName)
{
    // This also keeps a zero or negative product from being used as the row count.
    if (heats < 1 || lanes < 1) return Table2D(0, mangas::quick::Columns);
    Table2D plan(heats * lanes, mangas::quick::Columns);
    int r = -1;
    for (int m = 1; m <= heats; ++m) {
        for (int i = 1; i <= lanes; ++i) {
            ++r;
            plan.set(r, mangas::quick::Heat, heats == 1 ? QVariant(heatsText) : QVariant(m));
            plan.set(r, mangas::quick::Order, i);
            // Dorsals run on through the heats and do not restart. With 2 heats of 4 lanes, heat 2
            // order 1 is row 4 and gets dorsal 5, so each seat has a pilot of its own.
            plan.set(r, mangas::quick::Dorsal, r + 1);
            plan.set(r, mangas::quick::Nom, driverName);
            plan.set(r, mangas::quick::Cognoms, r + 1);
        }
    }
    return plan;
}

Result<Table2D> readQuickPlan(Database& race, int heats, int lanes)
{
    // The size comes from the arguments, not from the file: 3 heats of 4 lanes give 12 rows even
    // if Manga holds 5 or 20.
    const int rows = heats > 0 && lanes > 0 ? heats * lanes : 0;
    Table2D plan(rows, mangas::quick::Columns);
    auto q = race.query(QStringLiteral("SELECT Manga, Ordre, Codi, Nom, cognoms FROM Manga ORDER BY rowid"));
    if (!q.ok()) return q.error();
    QSqlQuery& query = q.value();
    // The index c serves both as the position in the SELECT and as the grid column, so the
    // selected fields must stay in the order heat, position, dorsal, first name, surname. Testing
    // k first stops the reading once the grid is full.
    for (int k = 0; k < rows && query.next(); ++k)
        for (int c = 0; c < mangas::quick::Columns; ++c)
            plan.set(k, c, query.value(c).isNull() ? QString() : query.value(c).toString());
    return plan;
}

namespace {

// Stricter than the reading in PlanSave.cpp: blank text and fractions are errors here. "3.0"
// passes as 3, while "2.5" fails because casting it to a whole number changes it. The message
// counts rows from 1.
Result<qint64> wholeNumber(const Table2D& plan, int row, int column, const QString& what)
{
    const QString text = plan.text(row, column).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v != double(qint64(v)))
        return ErrorInfo{err::TypeMismatch,
                         QStringLiteral("Type mismatch: %1 '%2' on row %3.").arg(what, plan.text(row, column)).arg(row + 1)};
    return qint64(v);
}

}  // namespace

Status saveQuickPlan(Database& race, Table2D& plan)
{
    struct Row {
        qint64 heat, order, dorsal;
    };
    // All numbers are converted before the grid or the file is touched, so a bad cell leaves both
    // as they were. Entry r belongs to plan row r, which the insert loop relies on.
    std::vector<Row> rows;
    rows.reserve(size_t(plan.rowCount()));
    for (int r = 0; r < plan.rowCount(); ++r) {
        auto heat = wholeNumber(plan, r, mangas::quick::Heat, QStringLiteral("heat"));
        if (!heat.ok()) return heat.error();
        auto order = wholeNumber(plan, r, mangas::quick::Order, QStringLiteral("order"));
        if (!order.ok()) return order.error();
        auto dorsal = wholeNumber(plan, r, mangas::quick::Dorsal, QStringLiteral("number"));
        if (!dorsal.ok()) return dorsal.error();
        rows.push_back({*heat, *order, *dorsal});
    }
    // This changes the caller's grid before the transaction starts, so the dashes stay in it even
    // when the write fails.
    for (int r = 0; r < plan.rowCount(); ++r)
        for (int c : {mangas::quick::Nom, mangas::quick::Cognoms})
            if (plan.text(r, c).isEmpty()) plan.set(r, c, QStringLiteral("-"));

    // Both tables are emptied and refilled together, because each Manga row refers to a pilot by
    // the same dorsal and names that are written to PilotsCursa.
    return race.transaction([&]() -> Status {
        if (Status s = race.exec(QStringLiteral("DELETE FROM PilotsCursa")); !s.ok()) return s;
        if (Status s = race.exec(QStringLiteral("DELETE FROM Manga")); !s.ok()) return s;
        for (int r = 0; r < plan.rowCount(); ++r) {
            const Row& v = rows[size_t(r)];
            const QString nom = plan.text(r, mangas::quick::Nom), cognoms = plan.text(r, mangas::quick::Cognoms);
            if (Status s = race.exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking, Enmanga) "
                                                    "VALUES (?, ?, ?, ?, ?)"),
                                     {v.dorsal, nom, cognoms, 0, true});
                !s.ok())
                return s;
            if (Status s = race.exec(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (?, ?, ?, ?, ?)"),
                                     {v.order, v.heat, v.dorsal, nom, cognoms});
                !s.ok())
                return s;
        }
        return Status();
    });
}

}  // namespace vk::heatplan
