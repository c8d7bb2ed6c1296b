// Applying a language table to the controls of a window (the table itself,
// as data, is in Texts.cpp).
#include "Texts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>

namespace vk {

// The root is tested first because findChild searches only below it; null means that no object
// bears the name.
static QObject* findNamed(QObject* root, const QString& name)
{
    if (root->objectName() == name) return root;
    return root->findChild<QObject*>(name);
}

// A root or top-level widget takes the text as its window title whatever its class, so this test
// comes before the one for labels and buttons.
static bool setCaption(QObject* o, const QString& t, bool isRoot)
{
    if (auto* w = qobject_cast<QWidget*>(o); w && (isRoot || w->isWindow())) {
        w->setWindowTitle(t);
        return true;
    }
    // Plain QWidget is tested last: labels, buttons, group boxes and line edits derive from it and
    // would otherwise get a window title.
    if (auto* l = qobject_cast<QLabel*>(o)) l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(t);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(o)) e->setText(t);
    else if (auto* w2 = qobject_cast<QWidget*>(o)) w2->setWindowTitle(t);
    else return false;
    return true;
}

// Returns false for an unknown kind or an object of the wrong class, which makes apply() report
// the key as missing.
static bool setPart(QObject* o, const QString& part, const QString& t)
{
    const int colon = part.indexOf(QLatin1Char(':'));
    const QString kind = colon < 0 ? part : part.left(colon);
    // "col:3" splits into kind "col" and n 3; a part with no colon, such as "tip", leaves n at -1.
    const int n = colon < 0 ? -1 : part.mid(colon + 1).toInt();
    if (kind == QLatin1String("tip")) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(t);
        else if (auto* a = qobject_cast<QAction*>(o)) a->setToolTip(t);
        else return false;
        return true;
    }
    if (kind == QLatin1String("name")) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        w->setAccessibleName(t);
        return true;
    }
    if (kind == QLatin1String("tab")) {
        auto* tw = qobject_cast<QTabWidget*>(o);
        if (!tw || n < 0 || n >= tw->count()) return false;
        tw->setTabText(n, t);
        return true;
    }
    if (kind == QLatin1String("col")) {
        if (auto* tw = qobject_cast<QTableWidget*>(o)) {
            if (n >= tw->columnCount()) return false;
            auto* item = tw->horizontalHeaderItem(n);
            // A column has no header item until one is set; the table owns the new one.
            if (!item) tw->setHorizontalHeaderItem(n, item = new QTableWidgetItem);
            item->setText(t);
            return true;
        }
        // QTableWidget is itself an item view, so it is handled above; other views are changed
        // through their model, whose own answer decides whether the key counts as applied.
        if (auto* v = qobject_cast<QAbstractItemView*>(o)) {
            if (!v->model() || n >= v->model()->columnCount()) return false;
            return v->model()->setHeaderData(n, Qt::Horizontal, t);
        }
        if (auto* m = qobject_cast<QAbstractItemModel*>(o)) return m->setHeaderData(n, Qt::Horizontal, t);
        return false;
    }
    if (kind == QLatin1String("item")) {
        if (auto* c = qobject_cast<QComboBox*>(o)) {
            if (n >= c->count()) return false;
            c->setItemText(n, t);
            return true;
        }
        if (auto* l = qobject_cast<QListWidget*>(o)) {
            if (n >= l->count()) return false;
            l->item(n)->setText(t);
            return true;
        }
        return false;
    }
    return false;
}

QStringList LanguageTable::apply(QObject* root, uint8_t idioma) const
{
    QStringList missing;
    if (idioma != 1 && idioma != 2) return missing;
    for (const auto& e : entries_) {
        if (e.key.startsWith(QLatin1String("Mensajes:"))) continue;
        const QString& t = idioma == 2 ? e.eng : e.cast;
        const int hash = e.key.indexOf(QLatin1Char('#'));
        const QString name = hash < 0 ? e.key : e.key.left(hash);
        QObject* o = findNamed(root, name);
        bool done = false;
        // "cmdPuntos" goes to setCaption whole, while "cmdPuntos#tip" passes only "tip" to
        // setPart.
        if (o) done = hash < 0 ? setCaption(o, t, o == root) : setPart(o, e.key.mid(hash + 1), t);
        if (!done) missing << e.key;
    }
    // A grid reads no label of its own to a screen reader: it is named by
    // the label that captions it.
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* l = qobject_cast<QLabel*>(root)) labels << l;
    // Runs after the captions are set, so the names come out in the new language. It also replaces
    // a name that a "#name" entry gave the same grid. The mnemonic mark is dropped: "&Laps" is
    // read as "Laps".
    for (QLabel* l : labels)
        if (auto* grid = qobject_cast<QAbstractItemView*>(l->buddy()))
            grid->setAccessibleName(QString(l->text()).remove(QLatin1Char('&')).simplified());
    return missing;
}

}  // namespace vk
