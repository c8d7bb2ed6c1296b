#pragma once
// The rules of the 40-panel screen without its widgets: the 40 slots of the
// panel grid, the window's width by the seats of the heat, the placing of
// the panels by position (Ordena), a pass reaching its panel
// (TiempoInterface) and the end-of-race colour (CanviColorPilot). The panels
// are reached through InterfacePanel, what the screen uses of a lane panel.
#include "CounterModel.h"
#include "ErrorInfo.h"
#include "RaceKind.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace vk {
class Arvendo;
class ActiveRun;
}

namespace vk::iface {

constexpr int kPanelCount = 40;
constexpr int kPanelRows = 8;
constexpr int kPanelWidth = 3735;   // twips
constexpr int kPanelHeight = 1275;
constexpr int kPanelsTop = 540;
constexpr int kRowStep = 1260;
constexpr uint32_t kIdlePilotColour = 0x404040;

// What the program reads and writes of a lane panel of the 40-panel screen
// (the ZelqiInterface members it uses).
class InterfacePanel {
public:
    virtual ~InterfacePanel() = default;
    virtual int32_t Carril() const = 0;
    virtual void setCarril(int32_t v) = 0;
    virtual QString Nombre() const = 0;
    virtual void setNombre(const QString& v) = 0;
    virtual void setPiloto(const QString& v) = 0;
    virtual int32_t Dorsal() const = 0;
    virtual void setDorsal(int32_t v) = 0;
    // The driver code of the seat (the team race's driver at the wheel).
    virtual int32_t CodigoPiloto() const = 0;
    virtual void setCodigoPiloto(int32_t v) = 0;
    virtual void setPosicion(int32_t v) = 0;
    virtual void Clear() = 0;
    virtual int32_t Vueltas() const = 0;
    virtual void setVueltas(int32_t v) = 0;
    virtual int32_t Tiempo() const = 0;
    virtual void setTiempo(int32_t v) = 0;
    // The laps of the running lane segment.
    virtual int32_t VueltasPasada() const = 0;
    virtual void setVueltasPasada(int32_t v) = 0;
    virtual void setFast(int32_t v) = 0;
    virtual void Add(int32_t elemento) = 0;
    virtual void setActivado(bool on) = 0;
    virtual int32_t Posicion() const = 0;
    virtual void setColorFondoPiloto(uint32_t colour) = 0;
    // Place in the screen, twips from the top left of the panel area.
    virtual void moveTo(int left, int top) = 0;
    virtual void setVisible(bool on) = 0;
};

struct Slot {
    int left = 0;
    int top = 0;
};

// The design place of panel i: column i div 8, row i mod 8.
Slot designSlot(int i);

// Width of the window (twips) for `seats` seats with the interface model:
// one column per eight seats. Also for 33 to 40 seats, which need the fifth
// column. Other models, or no seats, keep `current`.
int inter32Width(int seats, bool interfaceModel, int current);
// Height (twips) that shows every row of panels the seats fill.
int inter32Height(int seats, int current);

// A pass as the 40-panel screen shows it: the lap's time and the seat's best
// lap as lap-time numbers (0 without a time: the panel lays the points by
// the count of digits), the pilot's laps and the laps of the running lane
// segment.
struct PanelPass {
    int32_t tiempo = 0;
    int32_t vueltas = 0;
    int32_t record = 0;
    int32_t vueltasActual = 0;
};

// Panels of the heat being run: its seats (ActiveRun::heatSeats), at most
// the screen's panels; none with no run.
int inter32Seats(const ActiveRun* run);
// "Cambio Piloto" shows only in a team race: race kind 2 or 8.
bool pilotChangeShown(RaceKind raceKind);
// The front panel (go!, the settings keys, Pause and the settings frame)
// shows only with the model "Korvat INTERFACE" (index 2) and more than 8 lanes.
bool frontPanelShown(CounterModel model, int numCarriles);

// What "+" and "-" open: the lap correction window with its prompt (entry 1
// or 2 of Mensajes), its caption and an empty lane box.
struct LapCorrection {
    QString prompt;
    QString caption;
    QString laneBox;
};
std::optional<LapCorrection> lapCorrectionFor(QChar key, const QStringList& Mensajes);

class Inter32Board {
public:
    Inter32Board(Arvendo& app, const std::array<InterfacePanel*, kPanelCount>& panels);

    // LeftDiseno / TopDiseno: the design place of every panel, the table of
    // the 40 slots.
    void storeDesignPlaces();
    const std::array<int, kPanelCount>& LeftDiseno() const { return left_; }
    const std::array<int, kPanelCount>& TopDiseno() const { return top_; }

    // Panels 0 to seats - 1 move to the slot of their position (1 to 40;
    // others stay where they are); panels seats to 39 are hidden.
    void Ordena(int seats);
    // Every panel's pilot line back to dark grey.
    void CanviColorPilot();
    // A pass of the seat `Activar`, as numbers as the race's tables hold
    // them: nothing to read back. A bad seat index is reported, once per
    // screen, and ends the pass.
    Status showPass(const PanelPass& pass, int Activar);

private:
    InterfacePanel* passPanel(int Activar);
    static void endPass(InterfacePanel& p, int32_t tiempo, int32_t vueltasActual, bool fast);
    void reportOnce(bool& reported, const Status& s);

    Arvendo& app_;
    std::array<InterfacePanel*, kPanelCount> panels_;
    std::array<int, kPanelCount> left_{};
    std::array<int, kPanelCount> top_{};
    bool activarReported_ = false;
};


}  // namespace vk::iface
