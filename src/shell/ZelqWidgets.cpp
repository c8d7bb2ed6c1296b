// The helpers of Zelq that work on controls: field checks and window
// placement (the rules without widgets are in Zelq.cpp).
#include "Zelq.h"

#include "Arvendo.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

namespace vk {

QString controlText(const QWidget* c)
{
    // On a masked edit, displayText() keeps the mask's separators and blanks, so an untouched
    // field does not come back as an empty string; CompruebaVacio allows for that.
    if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->inputMask().isEmpty() ? e->text() : e->displayText();
    if (auto* cb = qobject_cast<const QComboBox*>(c)) return cb->currentText();
    if (auto* l = qobject_cast<const QListWidget*>(c)) return l->currentItem() ? l->currentItem()->text() : QString();
    if (auto* sb = qobject_cast<const QAbstractSpinBox*>(c)) return sb->text();
    if (auto* te = qobject_cast<const QPlainTextEdit*>(c)) return te->toPlainText();
    if (auto* te = qobject_cast<const QTextEdit*>(c)) return te->toPlainText();
    // A control of another type reads as empty, so both checks below turn it down.
    return {};
}

static void focusAndSelect(QWidget* c, bool select)
{
    c->setFocus(Qt::OtherFocusReason);
    if (!select) return;
    if (auto* e = qobject_cast<QLineEdit*>(c)) e->selectAll();
}

bool CompruebaVacio(Arvendo& app, QWidget* control, const QString& displayName)
{
    const QString v = controlText(control).trimmed();
    // An untouched date mask shows "  /  /    ", which trims to "/  /".
    bool empty = v.isEmpty() || v == QLatin1String("/  /");
    if (auto* e = qobject_cast<QLineEdit*>(control); e && !e->inputMask().isEmpty()) {
        // An empty masked date shows only its separators and blanks.
        QString rest = e->displayText();
        // Covers masks of other lengths and those with "_" as their blank: "__/__/____" is reduced
        // to nothing and counts as empty.
        rest.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
        empty = empty || rest.isEmpty();
    }
    if (!empty) return true;
    // With an Idioma other than 1 or 2 no message appears, yet the control still takes the focus
    // and the check fails.
    if (app.Idioma == 1)
        app.dialogs().msgBox(QStringLiteral("Entre un valor para el campo ") + displayName.toUpper(), mb::Exclamation);
    else if (app.Idioma == 2)
        app.dialogs().msgBox(QStringLiteral("Enter a value in ") + displayName.toUpper(), mb::Exclamation);
    const auto* e = qobject_cast<QLineEdit*>(control);
    // A masked edit gets the focus without a selection; only a plain line edit has its text
    // selected.
    focusAndSelect(control, e && e->inputMask().isEmpty());
    return false;
}

bool CompruebaNumerico(Arvendo& app, QWidget* control, const QString& displayName)
{
    // Blank text is not a number, so an empty field fails here without a prior CompruebaVacio.
    if (isNumericText(controlText(control))) return true;
    if (app.Idioma == 1)
        app.dialogs().msgBox(QStringLiteral("Entre un valor numérico para el campo ") + displayName.toUpper(),
                             mb::Exclamation);
    else if (app.Idioma == 2)
        app.dialogs().msgBox(QStringLiteral("Enter a numeric value in ") + displayName.toUpper(), mb::Exclamation);
    focusAndSelect(control, true);
    return false;
}

void CentraForm(QWidget* form, int16_t flag)
{
    if (!form) return;
    QRect area;
    QPoint origin;
    // A child is moved in its parent's coordinates, so origin stays at 0,0 in this branch.
    if (form->parentWidget() && !form->isWindow()) {
        area = form->parentWidget()->contentsRect();
    } else {
        QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->geometry();
        // Screens share one desktop: on a second screen starting at x = 1920, a computed left of
        // 200 must become 2120, or the window would land on the first.
        origin = area.topLeft();
    }
    // The frame size counts the title bar and borders, where the window has them, so the whole
    // window is centred.
    const QSize size = form->frameGeometry().size();
    const Placement p = centredPlacement(area.width(), area.height(), size.width(), size.height(), flag);
    form->move(origin.x() + p.left, origin.y() + p.top);
}

}  // namespace vk
