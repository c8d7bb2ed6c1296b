#pragma once
// The interface lane panel: one competitor of the 40-panel interface screen,
// with the pilot line, the second lap count, the plus and minus counters, the
// lap number of the best lap and the list of the last 25 laps.
#include "CorePanel.h"

namespace vk::panels {

class ZelqiInterface : public CorePanel {
    Q_OBJECT
public:
    explicit ZelqiInterface(QWidget* parent = nullptr);

    Status Add(int32_t& Elemento) override;
    Status Clear() override;

protected:
    void setFast(int32_t v) override;
    void flashEnded() override;

private:
    void addMembers();
    void setPiloto(const QString& s);
    void elementClicked();

    PanelList* lstVueltas = nullptr;
    QPushButton* posButton = nullptr;
    PanelLabel* lblPiloto = nullptr;
    PanelLabel* lblLapFast = nullptr;
    PanelLabel* lblCodigoPiloto = nullptr;
    PanelLabel* lblVueltasPasada = nullptr;
    PanelLabel* lblOculto = nullptr;
    PanelLabel* lblDorsal = nullptr;
    PanelLabel* lblMenos = nullptr;
    PanelLabel* lblMas = nullptr;

    uint8_t Tamano = 1;
    QVariant Oculto;
};

}  // namespace vk::panels
