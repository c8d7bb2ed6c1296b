#pragma once
// What a host sees of a lane panel, whichever library made it: properties
// read and written by name, the methods Add and Clear, the Click event and
// the property-change notification. The libraries hand out panels through
// LanePanelFactory; the host finds a library by the class identifier in its
// plugin metadata (see PanelLibraries).
#include "ErrorInfo.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <QtPlugin>
#include <cstdint>

namespace vk::panels {

// Error numbers of the panels' dispatch layer.
namespace perr {
constexpr int Overflow = 6;             // a value outside the member's type
constexpr int TypeMismatch = 13;        // a value that is not of the member's type
constexpr int InvalidUseOfNull = 94;    // a null where a text is needed
constexpr int NotSupported = 438;       // no such property or method
constexpr int ComponentMissing = 339;   // a control library missing or broken
}  // namespace perr

class LanePanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Reads the property `name` ("Vueltas", "Tamaño", ...). The value has the
    // member's type: Long and Byte as int, Boolean as bool, String as QString.
    virtual Result<QVariant> read(const QString& name) const = 0;
    // Writes the property `name`. The value is converted to the member's type
    // first; a value that does not fit is refused before the panel changes.
    virtual Status write(const QString& name, const QVariant& value) = 0;

    // Adds one lap time to the lap list; Elemento is left unchanged.
    virtual Status Add(int32_t& Elemento) = 0;
    // Empties the lap list.
    virtual Status Clear() = 0;

Q_SIGNALS:
    // The user clicked one of the panel's main elements.
    void Click();
    // Sent once at the end of every property write that stored its value.
    void PropertyChanged(const QString& name);
};

// One per library: makes the library's one control class.
class LanePanelFactory {
public:
    virtual ~LanePanelFactory() = default;
    // The control class this library makes ("ZelqiInterface", ...).
    virtual QString className() const = 0;
    // A new panel in its creation state, child of `parent`.
    virtual LanePanel* create(QWidget* parent) = 0;
};

}  // namespace vk::panels

#define VelkorLanePanelFactory_iid "org.velkor2002.LanePanelFactory/1.0"
Q_DECLARE_INTERFACE(vk::panels::LanePanelFactory, VelkorLanePanelFactory_iid)
