#pragma once
// The race screen's phase writes through the workspace's data controls over
// the open race database: Estado (EstadoCarrera, "Select * from
// estadocarrera order by manga") and Config (the one row of table Config).
#include "RaceStore.h"

#include <QPointer>

namespace vk {
class DataControl;
}

namespace vk::link {

class DbRaceStore : public RaceStore {
public:
    DbRaceStore(DataControl* estado, DataControl* config);

    Result<bool> heatRowExists(int16_t manga) override;
    Status setMangaActual(int16_t manga) override;
    Status addHeatRow(int16_t manga, const QString& estado) override;
    Status setCambioCarrilActual(int16_t value) override;

private:
    Status editConfig(const QString& field, int16_t value);

    QPointer<DataControl> estado_;
    QPointer<DataControl> config_;
};

}  // namespace vk::link
