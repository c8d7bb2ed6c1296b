#pragma once
// The part every lane panel shares: its members by name with the dispatch
// layer's conversions, the lane, name, lap count, last and best lap and
// position elements, the time texts, best-lap tracking and the flash.
// Each control builds its own elements and then registers its members.
#include "LanePanel.h"
#include "PanelElements.h"
#include "PanelRules.h"

#include <QHash>
#include <QTimer>
#include <functional>

namespace vk::panels {

class CorePanel : public LanePanel {
    Q_OBJECT
public:
    explicit CorePanel(QWidget* parent);

    Result<QVariant> read(const QString& name) const override;
    Status write(const QString& name, const QVariant& value) override;
    Status Add(int32_t& Elemento) override;
    Status Clear() override;

public Q_SLOTS:
    // The flash timer: the panel goes back to idle.
    void Timer1_Timer();

protected:
    enum class Type { Long, Byte, Boolean, String, Variant };
    using Getter = std::function<Result<QVariant>()>;
    // Receives the value converted to the member's type. A Boolean member
    // receives an invalid QVariant for a value that is neither True nor False.
    using Setter = std::function<Status(const QVariant&)>;
    void addMember(const QString& name, Type type, Getter get, Setter set);

    // Registers Activado, TiempoActivado, ColorActivado, ColorDesActivado,
    // Nombre, Vueltas, Tiempo, Fast and Posicion over the elements below.
    void addCoreMembers();
    // Registers Mas and Menos (laps added and removed by hand, shown as
    // "+n" / "-n", kept as numbers in the tags) and Oculto (any value with a
    // text form; null reads as an empty text) over the given elements.
    void addHandCountMembers(QLabel* mas, QLabel* menos, QLabel* oculto, QVariant& Oculto);

    // The tag of `element` read as a number.
    static Result<QVariant> tagNumber(const QObject* element);
    // Text of a count: the number, or empty for 0.
    static QString countText(int32_t v) { return v == 0 ? QString() : QString::number(v); }

    // Writes of the core members, for the controls' own steps.
    void setVueltas(int32_t v);
    void setTiempo(int32_t v);
    virtual void setFast(int32_t v);
    void setPosicion(int32_t v);
    void setActivado(bool on);
    void setTiempoActivado(int64_t ms);
    int32_t fast() const;

    // Sets the panel's own background (the flash colour).
    void paintPanel(uint32_t bgr) { setBackColor(this, bgr); }

    // The hooks where the controls differ.
    virtual LongTimePattern longTimePattern() const { return LongTimePattern::TwoLeading; }
    virtual bool tracksBestLap() const { return true; }
    // Highlight and normal background of best-lap tracking.
    virtual uint32_t highlightColor() const { return highlight_; }
    virtual uint32_t normalBackground() const { return backColor(lblVueltas); }
    virtual void flashEnded() {}

    QWidget* cmdCarril = nullptr;
    QLabel* lblNombre = nullptr;
    QLabel* lblVueltas = nullptr;
    QLabel* lblTiempo = nullptr;
    QLabel* lblFast = nullptr;
    QWidget* lblPosicion = nullptr;  // a label or a button
    QTimer* Timer1 = nullptr;

    uint32_t ColorActivado = Bgr::Red;
    uint32_t ColorDesActivado = Bgr::DarkGrey;
    uint32_t highlight_ = Bgr::Yellow;

private:
    struct Member {
        Type type;
        Getter get;
        Setter set;
    };
    Result<QVariant> convert(Type type, const QVariant& v) const;
    void applyTimer();

    QHash<QString, Member> members_;
    bool lit_ = false;     // the flash timer is enabled
    int32_t interval_ = 2000;
};

// Text of an element that is a label or a button.
QString elementText(const QWidget* w);
void setElementText(QWidget* w, const QString& text);

}  // namespace vk::panels
