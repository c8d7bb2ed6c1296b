/*
 * Records race progress in two recordsets: heat rows through one data control, single fields of
 * the configuration row through the other. Each write opens an edit, sets its fields and ends in
 * finish(), and errors come back as the returned status.
 */
#include "DbRaceStore.h"

#include "DataControl.h"
#include "Recordset.h"

namespace vk::link {

namespace {

ErrorInfo noRecordset() { return ErrorInfo{err::NoCurrentRecord, QStringLiteral("The race database is not open")}; }

// Writes the edit buffer, or leaves the recordset as it was.
Status finish(Recordset* rs, Status st)
{
    // A failed field write arrives as a failed `st`, so Update is skipped and the edit cancelled.
    if (st.ok()) st = rs->Update();
    if (!st.ok()) rs->CancelUpdate();
    return st;
}

}  // namespace

DbRaceStore::DbRaceStore(DataControl* estado, DataControl* config) : estado_(estado), config_(config) {}

Result<bool> DbRaceStore::heatRowExists(int16_t manga)
{
    // The QPointer reads null once the control is destroyed, so it is tested before the recordset
    // is reached.
    if (!estado_ || !estado_->recordset()->isOpen()) return noRecordset();
    return estado_->recordset()->FindFirst(QStringLiteral("manga =%1").arg(manga));
}

Status DbRaceStore::setMangaActual(int16_t manga) { return editConfig(QStringLiteral("mangaactual"), manga); }

Status DbRaceStore::setCambioCarrilActual(int16_t value) { return editConfig(QStringLiteral("CambioCarrilActual"), value); }

Status DbRaceStore::addHeatRow(int16_t manga, const QString& estado)
{
    if (!estado_ || !estado_->recordset()->isOpen()) return Status(noRecordset());
    Recordset* rs = estado_->recordset();
    Status st = rs->AddNew();
    if (!st.ok()) return st;
    st = rs->setField(QStringLiteral("Manga"), manga);
    if (st.ok()) st = rs->setField(QStringLiteral("Estado"), estado);
    return finish(rs, st);
}

Status DbRaceStore::editConfig(const QString& field, int16_t value)
{
    if (!config_ || !config_->recordset()->isOpen()) return Status(noRecordset());
    Recordset* rs = config_->recordset();
    // A current row is kept as it is; otherwise a failed move returns before any edit begins.
    if (!rs->hasCurrent()) {
        const Status moved = rs->MoveFirst();
        if (!moved.ok()) return moved;
    }
    Status st = rs->Edit();
    if (!st.ok()) return st;
    return finish(rs, rs->setField(field, value));
}

}  // namespace vk::link
