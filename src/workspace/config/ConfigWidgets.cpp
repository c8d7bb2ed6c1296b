/*
 * Supplies the small controls the workspace's tabs are built from. The combo and the list pull
 * their items through listSource when ReFill is called, with signals blocked so that a refill does
 * not look like an operator's choice. The two panel classes are children of the widget they lie
 * over and watch its resize events through an event filter. The builder functions at the end give
 * new widgets to a Qt parent, which owns them.
 */
#include "ConfigWidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <utility>

namespace vk {

DBCombo::DBCombo(const QString& name, QWidget* parent) : QComboBox(parent)
{
    // Keys may arrive at the combo or at its inner line edit, so the filter installed below goes
    // on both and eventFilter accepts either.
    setObjectName(name);
    setEditable(true);
    // Enter on a text outside the list must not add it as an item, since the items belong to
    // listSource.
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(12);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, [this] { Q_EMIT Change(); });
}

void DBCombo::ReFill()
{
    // clear() empties the edit text, and filling an empty combo selects its first item, so the
    // text is kept here and put back last. Without a listSource the list ends empty and the text
    // stays.
    const QString keep = currentText();
    const bool blocked = blockSignals(true);
    clear();
    if (listSource) addItems(listSource());
    setEditText(keep);
    // Puts back the earlier state instead of false, so a caller that had already blocked the
    // signals still has them blocked.
    blockSignals(blocked);
}

void DBCombo::setText(const QString& t)
{
    // Setting the same text again would move the cursor to the end while the operator types.
    if (currentText() == t) return;
    setEditText(t);
}

bool DBCombo::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (o == lineEdit() || o == this)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (KeyDown) {
            // The handler gets the code by reference. A key that has no code starts at 0, so the
            // test below looks at the original code too and does not take such a key for a
            // consumed one.
            int code = keyCodeOf(k);
            KeyDown(code);
            if (code == 0 && keyCodeOf(k) != 0) return true;
        }
        if (KeyPress) {
            // Keys without a character are not offered to KeyPress. Zero swallows the key; another
            // value is not written back to the event, which goes on as typed.
            int16_t a = keyAsciiOf(k);
            if (a != 0) {
                KeyPress(a);
                if (a == 0) return true;
            }
        }
    }
    return QComboBox::eventFilter(o, e);
}

DBList::DBList(const QString& name, QWidget* parent) : QListWidget(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DBList::ReFill()
{
    // Clearing loses the selection, so it is found again by its text. With duplicates the first
    // match is selected; when the item is gone nothing is, and text() gives an empty string.
    const QString keep = text();
    const bool blocked = blockSignals(true);
    clear();
    if (listSource) addItems(listSource());
    blockSignals(blocked);
    if (!keep.isEmpty()) {
        const auto found = findItems(keep, Qt::MatchExactly);
        if (!found.isEmpty()) {
            const bool b = blockSignals(true);
            setCurrentItem(found.first());
            blockSignals(b);
        }
    }
}

QString DBList::text() const
{
    const auto sel = selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

bool DBList::selectText(const QString& t)
{
    // Unlike the restore in ReFill, this lets the selection signals out. When no item matches, the
    // old selection stays.
    const auto found = findItems(t, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    setCurrentItem(found.first());
    return true;
}

CoverPanel::CoverPanel(const QString& name, QWidget* covered) : QLabel(covered)
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setWordWrap(true);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    setFont(f);
    // The selector names this one label, so the style does not spread to other labels.
    setStyleSheet(QStringLiteral("QLabel#%1 { background: #eef2f7; color: #3b5877; border: 1px solid #b8c4d2; "
                                 "border-radius: 4px; }")
                      .arg(name));
    covered->installEventFilter(this);
    setGeometry(covered->rect());
    hide();
}

bool CoverPanel::eventFilter(QObject* o, QEvent* e)
{
    if (o == parent() && e->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(o)->rect());
    return QLabel::eventFilter(o, e);
}

void CoverPanel::showEvent(QShowEvent* e)
{
    // The size is taken again on showing, and raise() puts the panel above siblings that were
    // created after it.
    if (auto* p = parentWidget()) setGeometry(p->rect());
    raise();
    QLabel::showEvent(e);
}

OverlayPanel::OverlayPanel(const QString& name, QWidget* page) : QFrame(page)
{
    setObjectName(name);
    stylePanel(this);
    page->installEventFilter(this);
    hide();
}

bool OverlayPanel::eventFilter(QObject* o, QEvent* e)
{
    if (o == parent() && e->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(o)->rect());
    return QFrame::eventFilter(o, e);
}

void OverlayPanel::setVisible(bool visible)
{
    // covered_ holds what this panel itself hid. Say panel A opens over box E and hides it, then B
    // opens: E is already hidden, so B notes nothing. Closing A hands E to B, and closing B shows
    // E. A widget deleted meanwhile leaves a null QPointer and is skipped.
    QWidget* page = parentWidget();
    if (!visible) {
        // What this panel covered passes to another open panel of the page,
        // or comes back before this one goes, so that the focus it leaves
        // finds the page's own controls.
        const QList<QPointer<QWidget>> covered = std::exchange(covered_, {});
        // isHidden tells whether a panel was itself closed, so the search also works while the
        // page is not on screen.
        OverlayPanel* still = nullptr;
        if (page)
            for (OverlayPanel* p : page->findChildren<OverlayPanel*>(Qt::FindDirectChildrenOnly))
                if (p != this && !p->isHidden()) still = p;
        if (still)
            still->covered_ += covered;
        else
            for (const QPointer<QWidget>& w : covered)
                if (w) w->show();
        QFrame::setVisible(false);
        return;
    }
    QFrame::setVisible(true);
    if (!page) return;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Widgets the page had hidden itself are not noted, or closing the panel would reveal
        // them. This also keeps a second setVisible(true) from noting a widget twice.
        if (qobject_cast<OverlayPanel*>(w) || w->isWindow() || w->isHidden()) continue;
        w->hide();
        covered_ << w;
    }
}

void OverlayPanel::showEvent(QShowEvent* e)
{
    if (auto* p = parentWidget()) setGeometry(p->rect());
    raise();
    QFrame::showEvent(e);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, int maxLength, Typing typing)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Zero or less leaves Qt's own limit in place.
    if (maxLength > 0) e->setMaxLength(maxLength);
    // Typing is filtered key by key; the validator keeps pasted text in line too.
    if (typing == Typing::Digits)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    else if (typing == Typing::DigitsComma)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), e));
    return e;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog, Enter in an edit box would otherwise press an auto-default button.
    b->setAutoDefault(false);
    return b;
}

QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    return b;
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(name);
    return b;
}

QComboBox* makeList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    // Adding items to an empty combo selects the first; -1 makes it start with no choice.
    c->setCurrentIndex(-1);
    return c;
}

QLabel* addField(QGridLayout* grid, int row, int col, const QString& labelName, QWidget* box, int span)
{
    // The grid should already be installed on its widget, which becomes the label's parent. The
    // box starts at col + 1, so with col 0 and span 2 it fills columns 1 and 2 and a next field
    // can start at 3.
    auto* l = new QLabel(grid->parentWidget());
    l->setObjectName(labelName);
    l->setBuddy(box);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, col);
    grid->addWidget(box, row, col + 1, 1, span);
    return l;
}

void clearOptions(QButtonGroup* group)
{
    // An exclusive group does not let its checked button be unchecked, hence the switch around the
    // loop. setChecked emits toggled but not clicked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

void stylePanel(QFrame* f)
{
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
}

QLabel* makeTitle(QWidget* parent, const QString& name)
{
    auto* l = makeLabel(parent, name);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #2c4a6b;"));
    return l;
}

}  // namespace vk
