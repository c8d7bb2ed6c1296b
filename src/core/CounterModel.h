#pragma once
// The lap counter's model, in the two vocabularies the program meets, mapped
// here and nowhere else:
// - the model the operator configured: the index of the general parameters'
//   model list (cmbContaV(0)): 0 "Korvat 200", 1 "Korvat 300",
//   2 "Korvat INTERFACE", -1 when none is selected;
// - the code every frame carries (ModeloContador): 2, 3, 4, 5, 8 and 64 name
//   a unit, 6, 7 and 16 are known and leave the model as it was, any other
//   code is unknown.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk {

// How a lap frame names its lane.
enum class LaneRule { None, LaneNumber, LaneBitAndPort };

// The configured model.
class CounterModel {
public:
    enum Index : int { NoModel = -1, Korvat200 = 0, Korvat300 = 1, Interface = 2 };

    constexpr CounterModel() = default;
    constexpr CounterModel(Index index) : index_(index) {}
    // The model of list index `index`; NoModel for any index outside the list.
    static constexpr CounterModel fromIndex(int index)
    {
        return index >= Korvat200 && index <= Interface ? CounterModel(static_cast<Index>(index)) : CounterModel();
    }
    // The list's items, by index.
    static QStringList items();

    constexpr int index() const { return index_; }
    // The item's text; empty for NoModel.
    QString text() const;
    // The interface unit: a run opens the 8-lane or 40-panel interface
    // screen for it, the race screen's clock stays still while the interface
    // screen's runs, and the 40-panel screen shows its front panel.
    constexpr bool interfaceUnit() const { return index_ == Interface; }

    friend constexpr bool operator==(CounterModel a, CounterModel b) { return a.index_ == b.index_; }
    friend constexpr bool operator!=(CounterModel a, CounterModel b) { return a.index_ != b.index_; }

private:
    Index index_ = NoModel;
};

// What a frame's model code says.
namespace counter_code {
// The code identifies the model for the run (known codes: 2, 3, 4, 5, 6, 7,
// 8, 16, 64).
bool known(uint8_t code);
// The identified model (ModeloContaVoltes) takes the code: 2, 3, 4, 5, 8, 64.
bool setsModel(uint8_t code);
// The configured texts the code matches; empty: the code never calls for
// the mismatch message. "Korvat 4 PORTS" and "Korvat INTERFACE PRO" are no
// items of the list, so codes 5 and 64 always call for it.
QStringList expectedModels(uint8_t code);
// True when the configured model text calls for the mismatch message with a
// frame of `code` (exact comparison, case and blanks count).
bool mismatch(uint8_t code, const QString& configuredModel);
// The lane rule of an identified code: the lane number for 2, a lane bit and
// a port for 3, 4 and 64 and also for 5 ("Korvat 4 PORTS") and 8
// ("Korvat INTERFACE"), which report their lanes like the rest of the
// family; none for any other code (0: nothing identified yet).
LaneRule laneRule(uint8_t code);
// The rule while no code has been identified since the workspace loaded
// (code 0): the configured model's ("Korvat 200" the lane number,
// "Korvat 300" and "Korvat INTERFACE" a lane bit and a port); with an
// identified code, that code's rule.
LaneRule laneRule(uint8_t code, const QString& configuredModel);
// The four-port units, codes 4 and 64: the 8-lane interface screen of each
// port (element P of PantallasInterface) shows that port's laps and its
// lamps follow the phases. No other code feeds or lights those screens.
constexpr bool fourPort(uint8_t code) { return code == 4 || code == 64; }
}  // namespace counter_code

}  // namespace vk
