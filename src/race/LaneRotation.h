#pragma once
// Lane rotation of a heat: the next-lane and previous-lane tables built from
// the heat's lane-change list (`PreparaCambioCarril`), and the starting lanes
// and colours of the seats on the lane grid (`AsignaCarriles`).
#include "ErrorInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vk {

class RaceTables;

struct LaneRotation {
    // Entry x: the next (previous) lane of lane x; 0 when lane x is in no
    // rotation. Indexes 0 to lanes + additional.
    std::vector<uint8_t> CarrilSiguiente;
    std::vector<uint8_t> CarrilAnterior;
    // With groupings: one item per group, its entries each followed by a comma.
    QStringList cmbAgrup;
};

struct RotationInput {
    QString txtCambioCarril;    // the heat's list, additional seats numbered as lanes (read by readLaneOrder)
    QString OrdenCambioCarril;  // the race's list: "" means the race has no lane change
    int lanes = 0;              // NumCarriles
    int additional = 0;         // AdicionalsPantalla
    bool groupings = false;     // chkAgrup
    QString txtAgrup;           // number of groupings as typed
};

// Builds the rotation tables. With groupings, a count of groupings that is
// 0 or no number is refused (err::InvalidProcedure) and no table is built.
// Entries beyond lanes + additional take no part in the rotation.
Result<LaneRotation> PreparaCambioCarril(const RotationInput& in);

// Gives seat k its starting lane k + 1 (ArrayClas column 1 and
// ArrayEntre(3k + 2, 2)) and paints the lane grid: racing seats with a
// yellow name row and their lane's cells in bold, blue and green; waiting
// seats grey. Without a lane-change list the seats still get their lanes:
// only the rotation is off. Ends with ArrayClas sorted by lane.
void AsignaCarriles(RaceTables& t, int lanes, int adicionalsManga, int adicionalsPantalla);

}  // namespace vk
