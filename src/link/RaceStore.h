#pragma once
// The race database rows that the link writes at the phases of the race
// screen: the heat's EstadoCarrera row and the Config row's mangaactual and
// CambioCarrilActual.
#include "ErrorInfo.h"

#include <QString>
#include <cstdint>

namespace vk::link {

class RaceStore {
public:
    virtual ~RaceStore() = default;
    // Whether EstadoCarrera holds a row for heat `manga` (criterion "manga =N").
    virtual Result<bool> heatRowExists(int16_t manga) = 0;
    // Config.mangaactual = manga.
    virtual Status setMangaActual(int16_t manga) = 0;
    // A new EstadoCarrera row.
    virtual Status addHeatRow(int16_t manga, const QString& estado) = 0;
    // Config.CambioCarrilActual = value.
    virtual Status setCambioCarrilActual(int16_t value) = 0;
};

}  // namespace vk::link
