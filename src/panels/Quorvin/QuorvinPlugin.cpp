// The Quorvin control library: makes ZelqiEntrenos panels.
#include "ZelqiEntrenos.h"

#include <QObject>

namespace vk::panels {

// Because this Q_OBJECT class sits in a .cpp file, its moc output has to be included at the end of
// the file for the plugin to build.
class QuorvinFactory : public QObject, public LanePanelFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelkorLanePanelFactory_iid FILE "Quorvin.json")
    Q_INTERFACES(vk::panels::LanePanelFactory)
public:
    QString className() const override { return QStringLiteral("ZelqiEntrenos"); }
    LanePanel* create(QWidget* parent) override { return new ZelqiEntrenos(parent); }
};

}  // namespace vk::panels

#include "QuorvinPlugin.moc"
