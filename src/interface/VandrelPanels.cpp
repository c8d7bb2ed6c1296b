#include "VandrelPanels.h"

#include "PanelLibraries.h"
#include "TrataError.h"

namespace vk::iface {

LateBoundPanel::LateBoundPanel(Arvendo& app, const panels::PanelClass& cls, panels::LanePanel* panel)
    : app_(app), cls_(cls), panel_(panel)
{
}

uint32_t LateBoundPanel::dispId(const QString& name) const
{
    const panels::PanelMember* m = cls_.member(name);
    return m ? m->dispId : 0;
}

void LateBoundPanel::report(const Status& s) const
{
    if (s.ok() || reported_) return;
    reported_ = true;
    TrataError(app_, s);
}

int32_t LateBoundPanel::readInt(const QString& name) const
{
    const Result<QVariant> v = cls_.read(*panel_, dispId(name));
    if (!v.ok()) {
        report(v.status());
        return 0;
    }
    return v.value().toInt();
}

QString LateBoundPanel::Nombre() const
{
    const Result<QVariant> v = cls_.read(*panel_, dispId(QStringLiteral("Nombre")));
    if (!v.ok()) {
        report(v.status());
        return {};
    }
    return v.value().toString();
}

void LateBoundPanel::write(const QString& name, const QVariant& value)
{
    report(cls_.write(*panel_, dispId(name), value));
}

void LateBoundPanel::Clear() { report(cls_.call(*panel_, dispId(QStringLiteral("Clear")))); }

void LateBoundPanel::Add(int32_t e) { report(cls_.call(*panel_, dispId(QStringLiteral("Add")), &e)); }

CreatedPanel VandrelPanels::createPanel(QWidget* parent)
{
    const panels::PanelClass* cls = libraries_.require(app_, panels::vandrelControl());
    if (!cls) return {};
    panels::LanePanel* panel = cls->create(parent);
    if (!panel) return {};
    return CreatedPanel{panel, std::make_unique<LateBoundPanel>(app_, *cls, panel)};
}

}  // namespace vk::iface
