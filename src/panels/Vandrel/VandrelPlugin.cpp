// The Vandrel control library: makes ZelqiInterface panels.
#include "ZelqiInterface.h"

#include <QObject>

namespace vk::panels {

// Q_OBJECT in a source file needs the moc include at the end to link.
class VandrelFactory : public QObject, public LanePanelFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelkorLanePanelFactory_iid FILE "Vandrel.json")
    Q_INTERFACES(vk::panels::LanePanelFactory)
public:
    QString className() const override { return QStringLiteral("ZelqiInterface"); }
    // The parent deletes the panel; without one, that falls to the caller.
    LanePanel* create(QWidget* parent) override { return new ZelqiInterface(parent); }
};

}  // namespace vk::panels

#include "VandrelPlugin.moc"
