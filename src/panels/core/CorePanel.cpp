/*
 * Holds the behaviour that the lane panels share: a table of named members, the setters for counts
 * and times, and the flash that lights a panel for a while. A write looks up the name, converts
 * the value to the member's type, runs the setter and then announces the change. Numbers are kept
 * in element tags and the formatted text is only for show, so getters read the tags. Derived
 * panels create the elements, call addCoreMembers and add their own members before any write.
 */
#include "CorePanel.h"

#include <limits>

namespace vk::panels {

namespace {

Status notSupported() { return Status::fail(perr::NotSupported, QStringLiteral("Object doesn't support this property or method")); }
ErrorInfo typeMismatch() { return ErrorInfo{perr::TypeMismatch, QStringLiteral("Type mismatch")}; }
ErrorInfo overflow() { return ErrorInfo{perr::Overflow, QStringLiteral("Overflow")}; }

// A whole number from a value of any type, as the automation layer coerces it.
Result<int64_t> toWhole(const QVariant& v)
{
    // A string is let through even when null: it goes to the string case, where an empty text
    // gives a type mismatch instead of the Null error.
    if (v.isNull() && v.metaType().id() != QMetaType::QString) return ErrorInfo{perr::InvalidUseOfNull, QStringLiteral("Invalid use of Null")};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // True counts as -1, as in Automation. Written to a Long it stores -1; written to a Byte
        // it overflows.
        return int64_t(v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return int64_t(v.toLongLong());
    case QMetaType::ULongLong: {
        const auto u = v.toULongLong();
        // Larger values would turn negative in the cast.
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) return overflow();
        return int64_t(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Phrased as a negated range test so that NaN, for which each comparison is false, is
        // refused as well.
        if (!(d > -9.3e18 && d < 9.3e18)) return overflow();
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return int64_t(std::llround(d));
    }
    case QMetaType::QString: {
        bool ok = false;
        const QString s = v.toString().trimmed();
        // Whole numbers are tried first because a double can't hold every 64-bit integer exactly.
        // Other numeric text then goes through double, so "12.6" gives 13 and "1e3" gives 1000.
        const auto n = s.toLongLong(&ok);
        if (ok) return int64_t(n);
        const double d = s.toDouble(&ok);
        if (ok && d > -9.3e18 && d < 9.3e18) return int64_t(std::llround(d));
        return typeMismatch();
    }
    default:
        return typeMismatch();
    }
}

}  // namespace

// Lets the same member code serve labels and buttons, as the lane and position elements differ in
// kind between panels. Null or another kind of widget gives an empty string.
QString elementText(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

// Sets the text only when it differs, which spares needless updates; other widget kinds are left
// alone.
void setElementText(QWidget* w, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text() != text) l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text() != text) b->setText(text);
    }
}

// The element pointers are filled in later by the derived constructor, so nothing here may touch
// them.
CorePanel::CorePanel(QWidget* parent) : LanePanel(parent)
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &CorePanel::Timer1_Timer);
}

void CorePanel::addMember(const QString& name, Type type, Getter get, Setter set)
{
    members_.insert(name, Member{type, std::move(get), std::move(set)});
}

// Fixes what a setter may rely on: a QString for String, an int within range for Long and Byte,
// and for Boolean either a bool or an invalid value. A Byte of 256 or -1 stops here as an
// overflow.
Result<QVariant> CorePanel::convert(Type type, const QVariant& v) const
{
    switch (type) {
    case Type::Variant:
        return v;
    case Type::String:
        if (!v.isValid() || (v.isNull() && v.metaType().id() != QMetaType::QString))
            return ErrorInfo{perr::InvalidUseOfNull, QStringLiteral("Invalid use of Null")};
        if (!v.canConvert<QString>()) return typeMismatch();
        return QVariant(v.toString());
    case Type::Boolean: {
        if (v.metaType().id() == QMetaType::Bool) return v;
        auto n = toWhole(v);
        if (!n.ok()) return n.error();
        if (*n == 0) return QVariant(false);
        if (*n == -1 || *n == 1) return QVariant(true);
        // A number such as 2 ends up here. The Activado setter ignores the invalid value, yet
        // write still succeeds and emits PropertyChanged.
        return QVariant();  // neither True nor False
    }
    case Type::Long:
    case Type::Byte: {
        auto n = toWhole(v);
        if (!n.ok()) return n.error();
        const int64_t lo = type == Type::Byte ? 0 : std::numeric_limits<int32_t>::min();
        const int64_t hi = type == Type::Byte ? 255 : std::numeric_limits<int32_t>::max();
        if (*n < lo || *n > hi) return overflow();
        return QVariant(int(*n));
    }
    }
    return typeMismatch();
}

Result<QVariant> CorePanel::read(const QString& name) const
{
    auto it = members_.constFind(name);
    if (it == members_.constEnd()) return notSupported().error();
    return it->get();
}

// A failed lookup, conversion or setter returns early, so no PropertyChanged goes out for a
// refused value. The name in the signal is the one the caller passed.
Status CorePanel::write(const QString& name, const QVariant& value)
{
    auto it = members_.constFind(name);
    if (it == members_.constEnd()) return notSupported();
    auto v = convert(it->type, value);
    if (!v.ok()) return v.status();
    Status s = it->set(*v);
    if (!s.ok()) return s;
    Q_EMIT PropertyChanged(name);
    return {};
}

// Defaults for panels without a lap list; those that keep one override both.
Status CorePanel::Add(int32_t&) { return notSupported(); }
Status CorePanel::Clear() { return notSupported(); }

// An empty tag doesn't parse and gives a type mismatch, so getters that should read 0 before the
// first write test for it beforehand.
Result<QVariant> CorePanel::tagNumber(const QObject* element)
{
    bool ok = false;
    const auto n = tagOf(element).trimmed().toLongLong(&ok);
    if (!ok) return typeMismatch();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return overflow();
    return QVariant(int(n));
}

// The setters keep the label pointers and the reference to Oculto, so the labels must exist before
// this call and everything must outlive the members.
void CorePanel::addHandCountMembers(QLabel* mas, QLabel* menos, QLabel* oculto, QVariant& Oculto)
{
    // Zero shows as nothing, while the tag still holds it: a Mas of 3 shows "+3" and 0 shows an
    // empty label, but both read back as numbers.
    const auto signedCount = [](const char* sign, int32_t v) {
        return v == 0 ? QString() : QLatin1String(sign) + QString::number(v);
    };
    addMember(QStringLiteral("Mas"), Type::Long, [mas]() { return tagNumber(mas); },
              [mas, signedCount](const QVariant& v) -> Status {
                  setTag(mas, QString::number(v.toInt()));
                  mas->setText(signedCount("+", v.toInt()));
                  return {};
              });
    addMember(QStringLiteral("Menos"), Type::Long, [menos]() { return tagNumber(menos); },
              [menos, signedCount](const QVariant& v) -> Status {
                  setTag(menos, QString::number(v.toInt()));
                  menos->setText(signedCount("-", v.toInt()));
                  return {};
              });
    // A read returns the label's text, so a number 5 written here comes back as the string "5".
    addMember(QStringLiteral("Oculto"), Type::Variant, [oculto]() -> Result<QVariant> { return QVariant(oculto->text()); },
              [oculto, &Oculto](const QVariant& v) -> Status {
                  // A null reads as an empty text; a value with no text form
                  // is refused before anything changes.
                  if (v.isValid() && !v.isNull() && !v.canConvert<QString>())
                      return Status::fail(perr::TypeMismatch, QStringLiteral("Type mismatch"));
                  Oculto = v;
                  oculto->setText(v.isNull() ? QString() : v.toString());
                  return {};
              });
}

// These lambdas reach the labels through this at call time, so the labels need to be set before
// the first access, not before this call.
void CorePanel::addCoreMembers()
{
    addMember(QStringLiteral("Activado"), Type::Boolean, [this]() -> Result<QVariant> { return QVariant(lit_); },
              [this](const QVariant& v) -> Status {
                  if (v.isValid()) setActivado(v.toBool());
                  return {};
              });
    addMember(QStringLiteral("TiempoActivado"), Type::Long,
              [this]() -> Result<QVariant> { return QVariant(int(interval_)); },
              [this](const QVariant& v) -> Status {
                  // The setter clamps the interval, so a read may differ from what was written.
                  setTiempoActivado(v.toInt());
                  return {};
              });
    addMember(QStringLiteral("ColorActivado"), Type::Long,
              [this]() -> Result<QVariant> { return QVariant(int(ColorActivado)); },
              [this](const QVariant& v) -> Status {
                  // Only stored; the panel takes the new colour the next time Activado is set.
                  ColorActivado = uint32_t(v.toInt());
                  return {};
              });
    addMember(QStringLiteral("ColorDesActivado"), Type::Long,
              [this]() -> Result<QVariant> { return QVariant(int(ColorDesActivado)); },
              [this](const QVariant& v) -> Status {
                  ColorDesActivado = uint32_t(v.toInt());
                  return {};
              });
    addMember(QStringLiteral("Nombre"), Type::String, [this]() -> Result<QVariant> { return QVariant(lblNombre->text()); },
              [this](const QVariant& v) -> Status {
                  lblNombre->setText(cutName(v.toString()));
                  return {};
              });
    addMember(QStringLiteral("Vueltas"), Type::Long,
              [this]() -> Result<QVariant> {
                  if (tagOf(lblVueltas).isEmpty()) return QVariant(0);
                  return tagNumber(lblVueltas);
              },
              [this](const QVariant& v) -> Status {
                  setVueltas(v.toInt());
                  return {};
              });
    // Unlike Vueltas, an empty tag isn't turned into 0 here, so the read gives a type mismatch.
    addMember(QStringLiteral("Tiempo"), Type::Long, [this]() { return tagNumber(lblTiempo); },
              [this](const QVariant& v) -> Status {
                  setTiempo(v.toInt());
                  return {};
              });
    addMember(QStringLiteral("Fast"), Type::Long, [this]() { return tagNumber(lblFast); },
              [this](const QVariant& v) -> Status {
                  setFast(v.toInt());
                  return {};
              });
    addMember(QStringLiteral("Posicion"), Type::Long, [this]() { return tagNumber(lblPosicion); },
              [this](const QVariant& v) -> Status {
                  setPosicion(v.toInt());
                  return {};
              });
}

void CorePanel::setVueltas(int32_t v)
{
    setTag(lblVueltas, QString::number(v));
    setElementText(lblVueltas, countText(v));
}

void CorePanel::setPosicion(int32_t v)
{
    setTag(lblPosicion, QString::number(v));
    setElementText(lblPosicion, countText(v));
}

// A tag that can't be read counts as 0, so bestLapStep gets a number in any case.
int32_t CorePanel::fast() const
{
    auto f = tagNumber(lblFast);
    return f.ok() ? f->toInt() : 0;
}

void CorePanel::setFast(int32_t v)
{
    setTag(lblFast, QString::number(v));
    setElementText(lblFast, timeText(v, longTimePattern()));
}

// Panels that don't track the best lap stop after the text. Otherwise the new time is compared
// with the best one so far, which must be read before Fast is overwritten. Normal shows the
// highlight colour on the usual background, Inverse swaps the two.
void CorePanel::setTiempo(int32_t v)
{
    setTag(lblTiempo, QString::number(v));
    setElementText(lblTiempo, timeText(v, longTimePattern()));
    if (!tracksBestLap()) return;
    const BestLapStep step = bestLapStep(v, fast());
    const uint32_t h = highlightColor();
    const uint32_t normal = normalBackground();
    switch (step.colours) {
    case LapColours::Normal:
        setForeColor(lblTiempo, h);
        setBackColor(lblTiempo, normal);
        break;
    case LapColours::Inverse:
        setBackColor(lblTiempo, h);
        setForeColor(lblTiempo, normal);
        break;
    case LapColours::Unchanged:
        break;
    }
    // Goes through write rather than setFast so that listeners hear of the new best lap. This call
    // is nested in the write of Tiempo, so the signal for Fast comes before the one for Tiempo.
    if (step.newFast) write(QStringLiteral("Fast"), QVariant(int(*step.newFast)));
}

// Setting true on a lit panel isn't skipped: it repaints and starts the interval afresh.
void CorePanel::setActivado(bool on)
{
    lit_ = on;
    paintPanel(on ? ColorActivado : ColorDesActivado);
    applyTimer();
}

// On a lit panel a new interval counts from now, not from when the panel was lit.
void CorePanel::setTiempoActivado(int64_t ms)
{
    interval_ = clampFlashInterval(ms);
    applyTimer();
}

void CorePanel::applyTimer()
{
    // An interval of 0 never fires: the panel stays lit until the host ends it.
    // A lap that arrives while the panel is lit starts the interval again.
    if (lit_ && interval_ > 0)
        Timer1->start(interval_);
    else
        Timer1->stop();
    // start has already set the interval in the lit case; this keeps a stopped timer in step with
    // interval_ and doesn't start it.
    if (Timer1->interval() != interval_) Timer1->setInterval(interval_);
}

// Ends the flash. Writing Activado, instead of just clearing lit_, tells listeners that the panel
// went dark. The timer would repeat if left running, so it has to be stopped. flashEnded comes
// last, when derived panels find the panel already unlit.
void CorePanel::Timer1_Timer()
{
    paintPanel(ColorDesActivado);
    write(QStringLiteral("Activado"), QVariant(false));
    Timer1->stop();
    flashEnded();
}

}  // namespace vk::panels
