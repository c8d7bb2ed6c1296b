/*
 * Styles, places and draws the elements of the lane panels. Colours go through the widget's
 * palette, where foreRole and backRole pick the role for a list, a button or anything else, so
 * setters and getters address the same slot. PanelLabel turns a left press and release into
 * clicked(). PanelList holds a row height that its FixedRowDelegate reads back when the view
 * measures rows. Text too wide for its list row, or for a label with shrink-to-fit on, is reduced
 * just for painting; the widget's own font stays.
 */
#include "PanelElements.h"

#include "PanelRules.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>

namespace vk::panels {

namespace {

const char* const kTag = "Tag";

class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(PanelList* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A row height of 0, the initial value, leaves the delegate's natural height.
        if (list_->rowPixels() > 0) s.setHeight(list_->rowPixels());
        return s;
    }

protected:
    // A line wider than the list is drawn in a smaller size of its font,
    // whole, rather than cut: a lap of a minute or more fills every place
    // of its line ("  3 1.02.034"), and a cut one reads "  3 1.02.0...".
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QWidget* view = list_->viewport();
        // The style insets item text by this margin on both sides, so the room is the viewport's
        // width less two of them.
        const int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, option, list_) + 1;
        const int room = view->width() - 2 * margin;
        if (room <= 0 || option->text.isEmpty() || option->fontMetrics.horizontalAdvance(option->text) <= room)
            return;
        QFont f = option->font;
        // QFontInfo gives a pixel size even for a font set in points, where pixelSize() would
        // return -1.
        int size = QFontInfo(f).pixelSize();
        while (size > 1) {
            f.setPixelSize(--size);
            if (QFontMetrics(f).horizontalAdvance(option->text) <= room) break;
        }
        // Font and metrics change together, so that measuring and drawing agree on the reduced
        // size.
        option->font = f;
        option->fontMetrics = QFontMetrics(f);
    }

private:
    PanelList* list_;
};

}  // namespace

QString fontFamilyFor(const QString& designFace)
{
    if (designFace.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Sans");
    if (designFace.compare(QLatin1String("Arial Narrow"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans Narrow");
    if (designFace.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0 ||
        designFace.compare(QLatin1String("Courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (designFace.compare(QLatin1String("Quartz"), Qt::CaseInsensitive) == 0) return QStringLiteral("DSEG7 Classic");
    return designFace;
}

// 12 points give 16 pixels, 10 points give 13 (13.33 rounded). The floor of 1 is there because Qt
// refuses a pixel size of 0.
void setFontPoints(QFont& f, double points)
{
    // Twips are laid out at 96 dots per inch: the fonts follow, whatever the
    // screen's own resolution.
    f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
}

QFont panelFont(const QString& designFace, double points, bool bold)
{
    QFont f(fontFamilyFor(designFace));
    // The hint guides Qt's choice of a fallback when the family is not installed.
    f.setStyleHint(designFace.startsWith(QLatin1String("Courier"), Qt::CaseInsensitive) ? QFont::Monospace
                                                                                          : QFont::SansSerif);
    setFontPoints(f, points);
    f.setBold(bold);
    return f;
}

// 0x00FFFF becomes red 255, green 255, blue 0. The top byte is ignored.
QColor colorFromBgr(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

uint32_t bgrFromColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

namespace {
bool isList(const QWidget* w) { return qobject_cast<const QAbstractItemView*>(w) != nullptr; }
bool isButton(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) != nullptr; }

QPalette::ColorRole foreRole(const QWidget* w)
{
    if (isList(w)) return QPalette::Text;
    if (isButton(w)) return QPalette::ButtonText;
    return QPalette::WindowText;
}
QPalette::ColorRole backRole(const QWidget* w)
{
    if (isList(w)) return QPalette::Base;
    if (isButton(w)) return QPalette::Button;
    return QPalette::Window;
}
}  // namespace

void setForeColor(QWidget* w, uint32_t bgr)
{
    const QColor c = colorFromBgr(bgr);
    QPalette p = w->palette();
    // An equal colour is skipped only if the widget has a palette of its own; an inherited one
    // could still change with the parent.
    if (p.color(foreRole(w)) == c && w->testAttribute(Qt::WA_SetPalette)) return;
    p.setColor(foreRole(w), c);
    w->setPalette(p);
}

void setBackColor(QWidget* w, uint32_t bgr)
{
    const QColor c = colorFromBgr(bgr);
    QPalette p = w->palette();
    if (p.color(backRole(w)) == c && w->autoFillBackground() && w->testAttribute(Qt::WA_SetPalette)) return;
    p.setColor(backRole(w), c);
    w->setPalette(p);
    // A list's viewport fills itself with Base, while a label shows its background colour only
    // with auto-fill on.
    if (!isList(w)) w->setAutoFillBackground(true);
}

uint32_t foreColor(const QWidget* w) { return bgrFromColor(w->palette().color(foreRole(w))); }
uint32_t backColor(const QWidget* w) { return bgrFromColor(w->palette().color(backRole(w))); }

// The palette keeps its colour, so backColor still returns the last one set.
void setTransparent(QWidget* w) { w->setAutoFillBackground(false); }

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// An element without a tag reads as an empty text.
QString tagOf(const QObject* element) { return element->property(kTag).toString(); }
void setTag(QObject* element, const QString& tag) { element->setProperty(kTag, tag); }

PanelLabel::PanelLabel(const QString& name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    setTag(this, QString());
}

void PanelLabel::mousePressEvent(QMouseEvent* e)
{
    // A press of another button while the left one is held clears the flag and so cancels the
    // click.
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void PanelLabel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click) Q_EMIT clicked();
}

void PanelLabel::paintEvent(QPaintEvent* e)
{
    const QRect area = contentsRect();
    if (!shrinkToFit_ || text().isEmpty()) return QLabel::paintEvent(e);
    const int needed = fontMetrics().horizontalAdvance(text());
    if (needed <= area.width()) return QLabel::paintEvent(e);
    QFont f = font();
    // pixelSize() is -1 for a font set in points; the line height then stands in for it.
    const int size = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height();
    // Scales in proportion: size 40, width 90 and a need of 120 give 30.
    f.setPixelSize(std::max(1, size * area.width() / needed));
    QPainter painter(this);
    painter.setFont(f);
    painter.setPen(palette().color(QPalette::WindowText));
    // Same baseline area as the full-size text: centred in the label's height.
    painter.drawText(area, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

PanelList::PanelList(const QString& name, QWidget* parent) : QListWidget(parent)
{
    setObjectName(name);
    setTag(this, QString());
    // The view does not own its delegate; the list is passed as its parent and deletes it.
    setItemDelegate(new FixedRowDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PanelList::setRowPixels(int px)
{
    if (px == rowPixels_) return;
    rowPixels_ = px;
    // Uniform item sizes let the view reuse one measured row, so a new height needs a fresh
    // layout.
    doItemsLayout();
}

}  // namespace vk::panels
