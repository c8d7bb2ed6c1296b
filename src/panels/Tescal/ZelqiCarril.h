#pragma once
// The lane panel with size presets: a dark tile with the lane button, name,
// lap count, last and best lap, plus and minus counters, position and a
// hidden value, laid out small, medium or large by Tamaño.
#include "CorePanel.h"

namespace vk::panels {

class ZelqiCarril : public CorePanel {
    Q_OBJECT
public:
    explicit ZelqiCarril(QWidget* parent = nullptr);

protected:
    bool tracksBestLap() const override { return false; }

private:
    void addMembers();
    void applyPreset(uint8_t preset);

    QPushButton* carrilButton = nullptr;
    PanelLabel* lblMenos = nullptr;
    PanelLabel* lblMas = nullptr;
    PanelLabel* lblOculto = nullptr;
    uint8_t Tamano = 1;
    QVariant Oculto;
};

}  // namespace vk::panels
