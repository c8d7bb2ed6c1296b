#pragma once
// Small widgets and builders shared by the workspace's tabs: data-bound
// lists, cover panels, overlay panels and labelled boxes.
#include "KeyRules.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

namespace vk {

// A combo whose list comes from a data control's field (a data-bound combo);
// its text is free and may hold a value that is not in the list.
class DBCombo : public QComboBox {
    Q_OBJECT
public:
    DBCombo(const QString& name, QWidget* parent = nullptr);
    // Where the list comes from; ReFill reads it again.
    std::function<QStringList()> listSource;
    void ReFill();
    QString text() const { return currentText(); }
    void setText(const QString& t);

    // KeyDown with the classic key code; set it to 0 to consume the key.
    std::function<void(int& keyCode)> KeyDown;
    // KeyPress with the character code; set it to 0 to swallow it.
    std::function<void(int16_t& keyAscii)> KeyPress;

Q_SIGNALS:
    void Change();  // the text changed, by the operator or by code

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// A data-bound list: items from a data control's field; its text is the
// selected item.
class DBList : public QListWidget {
    Q_OBJECT
public:
    DBList(const QString& name, QWidget* parent = nullptr);
    std::function<QStringList()> listSource;
    void ReFill();  // keeps the selection when the item is still there
    QString text() const;
    bool selectText(const QString& t);
};

// The panel that lies over a tab's edit boxes while its table is empty.
// It follows the size of the widget it covers.
class CoverPanel : public QLabel {
    Q_OBJECT
public:
    CoverPanel(const QString& name, QWidget* covered);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

// A panel that opens over a whole tab page and follows its size. While it
// is open, what it covers of the page is hidden: the accessibility tree does
// not offer it as showing and the keyboard focus does not reach it. Closing
// the panel shows it again, unless another panel of the page is still open.
class OverlayPanel : public QFrame {
    Q_OBJECT
public:
    OverlayPanel(const QString& name, QWidget* page);
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QList<QPointer<QWidget>> covered_;
};

// Builders. Each gives the control its object name.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {});
QLineEdit* makeEdit(QWidget* parent, const QString& name, int maxLength = 0, Typing typing = Typing::Any);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text = {});
QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& text = {});
QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text = {});
QComboBox* makeList(QWidget* parent, const QString& name, const QStringList& items);
// A caption label with `box` as its buddy, placed at (row, col) and the box
// at (row, col + 1) spanning `span` columns.
QLabel* addField(QGridLayout* grid, int row, int col, const QString& labelName, QWidget* box, int span = 1);

// Unchecks every button of an exclusive group.
void clearOptions(QButtonGroup* group);

// Panel look shared by the workspace (raised frame with a light title).
void stylePanel(QFrame* f);
QLabel* makeTitle(QWidget* parent, const QString& name);

}  // namespace vk
