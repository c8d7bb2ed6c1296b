#include "HistorialWriter.h"

#include "DataControl.h"
#include "Database.h"

namespace vk {

HistorialWriter::HistorialWriter(DataControl* carrera) : carrera_(carrera) {}

const QString& HistorialWriter::insertSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, CambioCarril, Pilot) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    return sql;
}

const QString& HistorialWriter::insertPracticeSql()
{
    static const QString sql =
        QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo) VALUES (?, ?, ?, ?)");
    return sql;
}

Status HistorialWriter::insert(Database& db, const HistorialRow& row)
{
    if (row.practice)
        return db.exec(insertPracticeSql(),
                       {qlonglong(row.CodiPilot), qlonglong(row.Vuelta), row.Carril, qlonglong(row.Tiempo)});
    return db.exec(insertSql(),
                   {qlonglong(row.CodiPilot), qlonglong(row.Vuelta), row.Carril, qlonglong(row.Tiempo),
                    qlonglong(row.tiempototal), row.Manga, row.CambioCarril,
                    row.Pilot ? QVariant(qlonglong(*row.Pilot)) : QVariant()});
}

void HistorialWriter::hold(const HistorialRow& row)
{
    if (held_.size() >= kMaxHeld) {
        held_.pop_front();
        ++lost_;
    }
    held_.push_back(row);
}

Status HistorialWriter::flush()
{
    if (held_.empty()) return {};
    if (!carrera_) return Status::fail(err::InvalidProcedure, QStringLiteral("The lap table has no data control"));
    auto db = carrera_->openDatabase();
    if (!db.ok()) return db.status();
    while (!held_.empty()) {
        if (Status st = insert(**db, held_.front()); !st.ok()) return st;
        held_.pop_front();
        ++written_;
    }
    return {};
}

Status HistorialWriter::write(const HistorialRow& row)
{
    if (Status st = flush(); !st.ok()) {
        hold(row);
        return st;
    }
    if (!carrera_) {
        hold(row);
        return Status::fail(err::InvalidProcedure, QStringLiteral("The lap table has no data control"));
    }
    auto db = carrera_->openDatabase();
    Status st = db.ok() ? insert(**db, row) : db.status();
    if (!st.ok()) {
        hold(row);
        return st;
    }
    ++written_;
    return {};
}

}  // namespace vk
