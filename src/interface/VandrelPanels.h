#pragma once
// The 40-panel screen's panels from the control library Vandrel: each
// ZelqiInterface is reached late-bound, its properties read and written and
// Add called by dispatch identifier from the library's own member table.
#include "LanePanel.h"
#include "frmInter32.h"

#include <QHash>

namespace vk::panels {
class PanelClass;
class PanelLibraries;
}  // namespace vk::panels

namespace vk::iface {

// One ZelqiInterface as the screen uses it. A member call the panel refuses
// is reported once for the panel.
class LateBoundPanel : public InterfacePanel {
public:
    LateBoundPanel(Arvendo& app, const panels::PanelClass& cls, panels::LanePanel* panel);

    int32_t Carril() const override { return readInt(QStringLiteral("Carril")); }
    void setCarril(int32_t v) override { write(QStringLiteral("Carril"), v); }
    QString Nombre() const override;
    void setNombre(const QString& v) override { write(QStringLiteral("Nombre"), v); }
    void setPiloto(const QString& v) override { write(QStringLiteral("Piloto"), v); }
    int32_t Dorsal() const override { return readInt(QStringLiteral("Dorsal")); }
    void setDorsal(int32_t v) override { write(QStringLiteral("Dorsal"), v); }
    int32_t CodigoPiloto() const override { return readInt(QStringLiteral("CodigoPiloto")); }
    void setCodigoPiloto(int32_t v) override { write(QStringLiteral("CodigoPiloto"), v); }
    void setPosicion(int32_t v) override { write(QStringLiteral("Posicion"), v); }
    void Clear() override;
    int32_t Vueltas() const override { return readInt(QStringLiteral("Vueltas")); }
    void setVueltas(int32_t v) override { write(QStringLiteral("Vueltas"), v); }
    int32_t Tiempo() const override { return readInt(QStringLiteral("Tiempo")); }
    void setTiempo(int32_t v) override { write(QStringLiteral("Tiempo"), v); }
    void setVueltasPasada(int32_t v) override { write(QStringLiteral("VueltasPasada"), v); }
    void setFast(int32_t v) override { write(QStringLiteral("Fast"), v); }
    void Add(int32_t e) override;
    void setActivado(bool on) override { write(QStringLiteral("Activado"), on); }
    int32_t Posicion() const override { return readInt(QStringLiteral("Posicion")); }
    void setColorFondoPiloto(uint32_t c) override { write(QStringLiteral("ColorFondoPiloto"), static_cast<int32_t>(c)); }
    // The screen places and shows the panel's widget itself.
    void moveTo(int, int) override {}
    void setVisible(bool) override {}

    panels::LanePanel* widget() const { return panel_; }

private:
    uint32_t dispId(const QString& name) const;
    int32_t readInt(const QString& name) const;
    void write(const QString& name, const QVariant& value);
    void report(const Status& s) const;

    Arvendo& app_;
    const panels::PanelClass& cls_;
    panels::LanePanel* panel_;
    mutable bool reported_ = false;
};

// Panels of the class ZelqiInterface from the libraries' folder. A missing
// or broken library is reported once and yields no panels.
class VandrelPanels : public InterfacePanelSource {
public:
    VandrelPanels(Arvendo& app, panels::PanelLibraries& libraries) : app_(app), libraries_(libraries) {}
    CreatedPanel createPanel(QWidget* parent) override;

private:
    Arvendo& app_;
    panels::PanelLibraries& libraries_;
};

}  // namespace vk::iface
