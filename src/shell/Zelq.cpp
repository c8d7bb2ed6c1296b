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

bool TypeAhead::ageOut(int64_t nowMs, int64_t pauseMs)
{
    if (TextoBusqueda.isEmpty() || nowMs - lastKeyMs <= pauseMs) return false;
    TextoBusqueda.clear();
    return true;
}

void BuscaRegistro(Arvendo& app, TypeAhead& s, RecordSearch& records, const QString& field, int16_t keyCode)
{
    const QTime t = app.clock().now().time();
    s.HoraUltimaTecla = t.hour() * 10000 + t.minute() * 100 + t.second();
    s.lastKeyMs = app.clock().monotonicMs();
    s.MarcadorBusqueda = records.searchBookmark();
    if (keyCode == 8) {
        s.TextoBusqueda.chop(1);
        if (s.TextoBusqueda.isEmpty()) return;
    } else {
        s.TextoBusqueda.append(QChar(static_cast<char16_t>(keyCode)));
    }
    s.CriterioBusqueda = field + QStringLiteral(" like '") + s.TextoBusqueda + QStringLiteral("*'");
    if (field.isEmpty() || !records.findFirstStartingWith(field, s.TextoBusqueda))
        records.restoreBookmark(s.MarcadorBusqueda);
}

QString controlText(const QWidget* c)
{
    if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->inputMask().isEmpty() ? e->text() : e->displayText();
    if (auto* cb = qobject_cast<const QComboBox*>(c)) return cb->currentText();
    if (auto* l = qobject_cast<const QListWidget*>(c)) return l->currentItem() ? l->currentItem()->text() : QString();
    if (auto* sb = qobject_cast<const QAbstractSpinBox*>(c)) return sb->text();
    if (auto* te = qobject_cast<const QPlainTextEdit*>(c)) return te->toPlainText();
    if (auto* te = qobject_cast<const QTextEdit*>(c)) return te->toPlainText();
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
    bool empty = v.isEmpty() || v == QLatin1String("/  /");
    if (auto* e = qobject_cast<QLineEdit*>(control); e && !e->inputMask().isEmpty()) {
        // An empty masked date shows only its separators and blanks.
        QString rest = e->displayText();
        rest.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
        empty = empty || rest.isEmpty();
    }
    if (!empty) return true;
    if (app.Idioma == 1)
        app.dialogs().msgBox(QStringLiteral("Entre un valor para el campo ") + displayName.toUpper(), mb::Exclamation);
    else if (app.Idioma == 2)
        app.dialogs().msgBox(QStringLiteral("Enter a value in ") + displayName.toUpper(), mb::Exclamation);
    const auto* e = qobject_cast<QLineEdit*>(control);
    focusAndSelect(control, e && e->inputMask().isEmpty());
    return false;
}

bool isNumericText(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // Either separator reads as the decimal point; numbers never depend on
    // the machine's locale.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

bool CompruebaNumerico(Arvendo& app, QWidget* control, const QString& displayName)
{
    if (isNumericText(controlText(control))) return true;
    if (app.Idioma == 1)
        app.dialogs().msgBox(QStringLiteral("Entre un valor numérico para el campo ") + displayName.toUpper(),
                             mb::Exclamation);
    else if (app.Idioma == 2)
        app.dialogs().msgBox(QStringLiteral("Enter a numeric value in ") + displayName.toUpper(), mb::Exclamation);
    focusAndSelect(control, true);
    return false;
}

Placement centredPlacement(int areaWidth, int areaHeight, int formWidth, int formHeight, int16_t flag)
{
    Placement p{areaWidth / 2 - formWidth / 2, flag != 0 ? 0 : areaHeight / 2 - formHeight / 2};
    // A window larger than the screen keeps its title bar and left edge visible.
    p.left = std::max(0, p.left);
    p.top = std::max(0, p.top);
    return p;
}

void CentraForm(QWidget* form, int16_t flag)
{
    if (!form) return;
    QRect area;
    QPoint origin;
    if (form->parentWidget() && !form->isWindow()) {
        area = form->parentWidget()->contentsRect();
    } else {
        QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->geometry();
        origin = area.topLeft();
    }
    const QSize size = form->frameGeometry().size();
    const Placement p = centredPlacement(area.width(), area.height(), size.width(), size.height(), flag);
    form->move(origin.x() + p.left, origin.y() + p.top);
}

}  // namespace vk
