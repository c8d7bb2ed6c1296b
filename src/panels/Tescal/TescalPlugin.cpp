// The Tescal control library: makes ZelqiCarril panels.
#include "ZelqiCarril.h"

#include <QObject>

namespace vk::panels {

// Because the class sits in a source file, its moc output has to be included at the end.
class TescalFactory : public QObject, public LanePanelFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelkorLanePanelFactory_iid FILE "Tescal.json")
    Q_INTERFACES(vk::panels::LanePanelFactory)
public:
    QString className() const override { return QStringLiteral("ZelqiCarril"); }
    // Owned by the parent; with none, the caller deletes it.
    LanePanel* create(QWidget* parent) override { return new ZelqiCarril(parent); }
};

}  // namespace vk::panels

#include "TescalPlugin.moc"
