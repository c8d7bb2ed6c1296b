/*
 * Adapts a panel made by the Vandrel library to the InterfacePanel interface the screen works
 * with. createPanel gets the class, lets it make the widget and wraps both. The wrapper looks up
 * its member entries at construction, then passes every read, write and call through the class
 * with them. Each result ends in report, which passes on only the panel's first failure.
 */
#include "VandrelPanels.h"

#include "PanelLibraries.h"
#include "TrataError.h"

namespace vk::iface {

// resolve reads cls_, so cls_ must stay declared ahead of the Member fields: fields are
// initialised in declaration order.
LateBoundPanel::LateBoundPanel(Arvendo& app, const panels::PanelClass& cls, panels::LanePanel* panel)
    : app_(app), cls_(cls), panel_(panel), Carril_(resolve(QStringLiteral("Carril"))),
      Nombre_(resolve(QStringLiteral("Nombre"))), Piloto_(resolve(QStringLiteral("Piloto"))),
      Dorsal_(resolve(QStringLiteral("Dorsal"))), CodigoPiloto_(resolve(QStringLiteral("CodigoPiloto"))),
      Posicion_(resolve(QStringLiteral("Posicion"))), Vueltas_(resolve(QStringLiteral("Vueltas"))),
      Tiempo_(resolve(QStringLiteral("Tiempo"))), VueltasPasada_(resolve(QStringLiteral("VueltasPasada"))),
      Fast_(resolve(QStringLiteral("Fast"))), Activado_(resolve(QStringLiteral("Activado"))),
      ColorFondoPiloto_(resolve(QStringLiteral("ColorFondoPiloto"))), Clear_(resolve(QStringLiteral("Clear"))),
      Add_(resolve(QStringLiteral("Add")))
{
}

LateBoundPanel::Member LateBoundPanel::resolve(const QString& name) const
{
    // A name the class lacks asks for dispatch identifier 0, as a late-bound
    // call by that name would.
    const panels::PanelMember* m = cls_.member(name);
    return cls_.member(m ? m->dispId : 0);
}

void LateBoundPanel::report(const Status& s) const
{
    // The flag is set before TrataError runs, so a failure raised while reporting is not reported
    // again. It is mutable because const getters report too.
    if (s.ok() || reported_) return;
    reported_ = true;
    TrataError(app_, s);
}

int32_t LateBoundPanel::readInt(Member m) const
{
    const Result<QVariant> v = cls_.read(*panel_, m);
    if (!v.ok()) {
        report(v.status());
        // A failed read looks like a real 0 to the caller.
        return 0;
    }
    return v.value().toInt();
}

QString LateBoundPanel::Nombre() const
{
    const Result<QVariant> v = cls_.read(*panel_, Nombre_);
    if (!v.ok()) {
        report(v.status());
        return {};
    }
    return v.value().toString();
}

void LateBoundPanel::write(Member m, const QVariant& value) { report(cls_.write(*panel_, m, value)); }

void LateBoundPanel::Clear() { report(cls_.call(*panel_, Clear_)); }

void LateBoundPanel::Add(int32_t e) { report(cls_.call(*panel_, Add_, &e)); }

CreatedPanel VandrelPanels::createPanel(QWidget* parent)
{
    const panels::PanelClass* cls = libraries_.require(app_, panels::vandrelControl());
    // An empty result is valid here: the screen wraps it in a Host that does nothing.
    if (!cls) return {};
    panels::LanePanel* panel = cls->create(parent);
    if (!panel) return {};
    return CreatedPanel{panel, std::make_unique<LateBoundPanel>(app_, *cls, panel)};
}

}  // namespace vk::iface
