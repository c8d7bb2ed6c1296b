/*
 * Lays out the 40-panel screen and brings passes to its panels, working through InterfacePanel
 * pointers that may be null. The slot table is filled at construction. Ordena looks up each
 * panel's slot by the position the panel itself reports, so positions must be set before it runs.
 * showPass picks the panel by seat index instead, so moving panels does not change where a pass
 * arrives.
 */
#include "Inter32Board.h"

#include "Arvendo.h"
#include "InterfaceTexts.h"
#include "RaceSession.h"
#include "TrataError.h"

#include <algorithm>

namespace vk::iface {

namespace {
constexpr int kColumnLeft[] = {60, 3900, 7740, 11580, 15420};
constexpr int kWidthByColumns[] = {3940, 7680, 11520, 15435, 19275};
}  // namespace

// Example: i = 10 is column 1, row 2, so left 3900 and top 540 + 2 * 1260 = 3060. The % 5 keeps
// the column inside the table.
Slot designSlot(int i) { return Slot{kColumnLeft[(i / kPanelRows) % 5], kPanelsTop + kRowStep * (i % kPanelRows)}; }

int inter32Width(int seats, bool interfaceModel, int current)
{
    if (!interfaceModel || seats < 1) return current;
    // Rounds up to whole columns: 9 seats give (9 + 7) / 8 = 2 columns, width 7680.
    const int columns = std::min((seats + kPanelRows - 1) / kPanelRows, 5);
    return kWidthByColumns[columns - 1];
}

int inter32Height(int seats, int current)
{
    if (seats < 1) return current;
    const int rows = std::min(seats, kPanelRows);
    // The window only grows, never below current. Three seats need 540 + 2 * 1260 + 1275 + 105 =
    // 4440.
    return std::max(current, kPanelsTop + kRowStep * (rows - 1) + kPanelHeight + 105);
}

int inter32Seats(const ActiveRun* run) { return run ? std::clamp(run->heatSeats(), 0, kPanelCount) : 0; }

bool pilotChangeShown(RaceKind raceKind) { return raceKind.teamRace(); }

bool frontPanelShown(CounterModel model, int numCarriles) { return model.interfaceUnit() && numCarriles > 8; }

std::optional<LapCorrection> lapCorrectionFor(QChar key, const QStringList& Mensajes)
{
    // value() gives an empty prompt when Mensajes is too short, where an index would be out of
    // range.
    if (key == QLatin1Char('+')) return LapCorrection{Mensajes.value(1), kAddLapCaption, kEmptyLaneBox};
    if (key == QLatin1Char('-')) return LapCorrection{Mensajes.value(2), kRemoveLapCaption, kEmptyLaneBox};
    return std::nullopt;
}

Inter32Board::Inter32Board(Arvendo& app, const std::array<InterfacePanel*, kPanelCount>& panels)
    : app_(app), panels_(panels)
{
    storeDesignPlaces();
}

void Inter32Board::storeDesignPlaces()
{
    for (int i = 0; i < kPanelCount; ++i) {
        const Slot s = designSlot(i);
        left_[static_cast<size_t>(i)] = s.left;
        top_[static_cast<size_t>(i)] = s.top;
    }
}

void Inter32Board::Ordena(int seats)
{
    seats = std::clamp(seats, 0, kPanelCount);
    for (int i = 0; i < seats; ++i) {
        InterfacePanel* p = panels_[static_cast<size_t>(i)];
        if (!p) continue;
        const int32_t pos = p->Posicion();
        // Positions count from 1, the table from 0. Two panels with the same position land on the
        // same slot.
        if (pos >= 1 && pos <= kPanelCount) p->moveTo(left_[static_cast<size_t>(pos - 1)], top_[static_cast<size_t>(pos - 1)]);
    }
    for (int i = seats; i < kPanelCount; ++i)
        if (InterfacePanel* p = panels_[static_cast<size_t>(i)]) p->setVisible(false);
}

void Inter32Board::CanviColorPilot()
{
    for (InterfacePanel* p : panels_)
        if (p) p->setColorFondoPiloto(kIdlePilotColour);
}

void Inter32Board::reportOnce(bool& reported, const Status& s)
{
    // The flag is set before reporting, so a bad index that comes with every pass raises one
    // message.
    if (reported) return;
    reported = true;
    TrataError(app_, s);
}

InterfacePanel* Inter32Board::passPanel(int Activar)
{
    if (Activar < 0 || Activar >= kPanelCount || !panels_[static_cast<size_t>(Activar)]) {
        reportOnce(activarReported_, Status::fail(9, QStringLiteral("Subscript out of range")));
        return nullptr;
    }
    return panels_[static_cast<size_t>(Activar)];
}

void Inter32Board::endPass(InterfacePanel& p, int32_t tiempo, int32_t vueltasActual, bool fast)
{
    p.setVueltasPasada(vueltasActual);
    if (fast) p.setFast(tiempo);
    // Reads back the time showPass has just set, so setTiempo must come before endPass.
    p.Add(p.Tiempo());
    p.setActivado(true);
}

Status Inter32Board::showPass(const PanelPass& pass, int Activar)
{
    InterfacePanel* panel = passPanel(Activar);
    if (!panel) return Status::fail(9, QStringLiteral("Subscript out of range"));
    InterfacePanel& p = *panel;
    p.setVueltas(pass.vueltas);
    p.setTiempo(pass.tiempo);
    p.setVueltas(pass.vueltas);
    // The lap is fast when it equals the seat's best, so record must already include this pass.
    endPass(p, pass.tiempo, pass.vueltasActual, pass.record == pass.tiempo);
    return {};
}

}  // namespace vk::iface
