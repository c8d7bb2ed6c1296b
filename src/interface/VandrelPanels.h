#pragma once
// The 40-panel screen's panels from the control library Vandrel: each
// ZelqiInterface is reached late-bound, its properties read and written and
// Add called by dispatch identifier from the library's own member table.
#include "LanePanel.h"
#include "frmInter32.h"

#include <QHash>

namespace vk::panels {
class PanelClass;
struct PanelMember;
class PanelLibraries;
}  // namespace vk::panels

namespace vk::iface {

// One ZelqiInterface as the screen uses it. A member call the panel refuses
// is reported once for the panel.
class LateBoundPanel : public InterfacePanel {
public:
    LateBoundPanel(Arvendo& app, const panels::PanelClass& cls, panels::LanePanel* panel);

    int32_t Carril() const override { return readInt(Carril_); }
    void setCarril(int32_t v) override { write(Carril_, v); }
    QString Nombre() const override;
    void setNombre(const QString& v) override { write(Nombre_, v); }
    void setPiloto(const QString& v) override { write(Piloto_, v); }
    int32_t Dorsal() const override { return readInt(Dorsal_); }
    void setDorsal(int32_t v) override { write(Dorsal_, v); }
    int32_t CodigoPiloto() const override { return readInt(CodigoPiloto_); }
    void setCodigoPiloto(int32_t v) override { write(CodigoPiloto_, v); }
    void setPosicion(int32_t v) override { write(Posicion_, v); }
    void Clear() override;
    int32_t Vueltas() const override { return readInt(Vueltas_); }
    void setVueltas(int32_t v) override { write(Vueltas_, v); }
    int32_t Tiempo() const override { return readInt(Tiempo_); }
    void setTiempo(int32_t v) override { write(Tiempo_, v); }
    int32_t VueltasPasada() const override { return readInt(VueltasPasada_); }
    void setVueltasPasada(int32_t v) override { write(VueltasPasada_, v); }
    void setFast(int32_t v) override { write(Fast_, v); }
    void Add(int32_t e) override;
    void setActivado(bool on) override { write(Activado_, on); }
    int32_t Posicion() const override { return readInt(Posicion_); }
    void setColorFondoPiloto(uint32_t c) override { write(ColorFondoPiloto_, static_cast<int32_t>(c)); }
    // The screen places and shows the panel's widget itself.
    void moveTo(int, int) override {}
    void setVisible(bool) override {}

    panels::LanePanel* widget() const { return panel_; }

private:
    using Member = const panels::PanelMember*;
    // The class's member of `name` by its dispatch identifier, resolved once
    // for the panel's life.
    Member resolve(const QString& name) const;
    int32_t readInt(Member m) const;
    void write(Member m, const QVariant& value);
    void report(const Status& s) const;

    Arvendo& app_;
    const panels::PanelClass& cls_;
    panels::LanePanel* panel_;
    mutable bool reported_ = false;
    const Member Carril_, Nombre_, Piloto_, Dorsal_, CodigoPiloto_, Posicion_, Vueltas_, Tiempo_, VueltasPasada_,
        Fast_, Activado_, ColorFondoPiloto_, Clear_, Add_;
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
