/*
 * Takes hand-typed results for each lane in a table and passes the whole table to the `apply`
 * callback. The constructor makes one row per lane; from then on a changed cell goes through
 * GModMan_AfterColUpdate, which copies it to ArrayModMan, tidies the time and blanks a number that
 * contradicts its neighbour. Command17_Click asks for confirmation, gathers the rows with
 * entries() and acts on the result. The dialog deletes itself once closed, but stays open when a
 * lane is invalid or an error comes back, so that the typed values are kept.
 */
#include "frmModMan.h"
#include "RaceServices.h"

#include "Arvendo.h"
#include "OpenWindows.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vk {

namespace {

// Only digits and "." reach a cell.
class DigitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The pattern limits characters, not form: "1.2.3" passes here, and its content is looked at
    // only after the edit. The parent owns the editor and the editor owns its validator.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
        return e;
    }
};

// A cell without an item counts as empty text.
QString cellText(const QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* it = g->item(r, c);
    return it ? it->text() : QString();
}

// Gives a number only when the whole trimmed text is an integer: " 12 " gives 12, while "", "12.5"
// and a value too large for qlonglong give none.
std::optional<qlonglong> whole(const QString& t)
{
    bool ok = false;
    const qlonglong n = t.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

}  // namespace

frmModMan::frmModMan(Arvendo& app, int lanes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      app_(app)
{
    setObjectName(QStringLiteral("frmModMan"));
    registerWindow(app_.windows(), this);
    // Closing ends the object's life, so a pointer to the dialog must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Entrada de datos manual"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));  // &H00C0FFFF&
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Solo se modificaran los valores del carril actual, que tengan un valor en la columna "
                                       "'Total Vueltas'."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    GModMan = new QTableWidget(0, 4, this);
    GModMan->setObjectName(QStringLiteral("GModMan"));
    GModMan->setAccessibleName(windowTitle());
    GModMan->setHorizontalHeaderLabels({QStringLiteral("Carril"), QStringLiteral("Total Vueltas"),
                                        QStringLiteral("Tiempo vuelta rápida"), QStringLiteral("Num. de vuelta rap.")});
    GModMan->verticalHeader()->hide();
    GModMan->setItemDelegate(new DigitsDelegate(GModMan));
    GModMan->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Command17 = new QPushButton(QStringLiteral("Aceptar"), this);
    Command17->setObjectName(QStringLiteral("Command17"));
    Command18 = new QPushButton(QStringLiteral("Cancelar"), this);
    Command18->setObjectName(QStringLiteral("Command18"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command17);
    buttons->addWidget(Command18);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(GModMan, 1);
    lay->addLayout(buttons);
    resize(480, 360);

    // Load: one row per lane, its number in column 0.
    CentraForm(this, 0);
    // A negative lane count is treated as 0, which leaves an empty table.
    const int n = std::max(lanes, 0);
    ArrayModMan.resize(n, 4);
    GModMan->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        ArrayModMan.set(r, 0, r + 1);
        auto* lane = new QTableWidgetItem(QString::number(r + 1));
        lane->setFlags(lane->flags() & ~Qt::ItemIsEditable);
        GModMan->setItem(r, 0, lane);
        // Each cell needs an item from the start, because GModMan_AfterColUpdate writes through
        // item() without a null check.
        for (int c = 1; c < 4; ++c) GModMan->setItem(r, c, new QTableWidgetItem);
    }
    // Connected after the rows are filled, so building the table does not run the checks. The flag
    // stops the handler's own setText calls from entering it again.
    connect(GModMan, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!updating_ && it) GModMan_AfterColUpdate(it->row(), it->column());
    });
    connect(Command17, &QPushButton::clicked, this, &frmModMan::Command17_Click);
    connect(Command18, &QPushButton::clicked, this, &frmModMan::Command18_Click);
}

// Stores the edited cell, then checks it against its neighbour. The cell just edited is the one
// blanked, so the earlier value survives. With fastest lap number 45 present, typing a total of 40
// shows the message and blanks the total; a total of 45 is accepted, since equal values are
// allowed.
void frmModMan::GModMan_AfterColUpdate(int row, int column)
{
    if (row < 0 || row >= GModMan->rowCount()) return;
    updating_ = true;
    // Keeps the visible cell and ArrayModMan equal whenever the code, not the user, changes a
    // value.
    auto set = [&](int c, const QString& t) {
        GModMan->item(row, c)->setText(t);
        ArrayModMan.set(row, c, t);
    };
    ArrayModMan.set(row, column, cellText(GModMan, row, column));
    const QString total = cellText(GModMan, row, 1).trimmed();
    const QString fast = cellText(GModMan, row, 3).trimmed();
    // The comparison needs two whole numbers. If either cell is empty or holds something like
    // "12.5", no message appears here and the text stays as typed.
    const std::optional<qlonglong> N = whole(total), F = whole(fast);
    if (column == 1 && !total.isEmpty() && !fast.isEmpty() && N && F && *N < *F) {
        app_.dialogs().msgBox(QStringLiteral("El valor de total de vueltas no puede ser inferior al de número de vuelta rápida"),
                              mb::OKOnly);
        set(1, QStringLiteral(" "));
    } else if (column == 3 && !total.isEmpty() && !fast.isEmpty() && N && F && *F > *N) {
        app_.dialogs().msgBox(QStringLiteral("El valor de número de vuelta rápida no puede ser superior al total de vueltas"),
                              mb::OKOnly);
        set(3, QStringLiteral(" "));
    } else if (column == 2) {
        set(2, corrections::normaliseManualTime(cellText(GModMan, row, 2)));
    }
    updating_ = false;
}

// Reads the visible cells, not ArrayModMan, and returns every row in lane order, including those
// with nothing typed.
std::vector<corrections::ManualLane> frmModMan::entries() const
{
    std::vector<corrections::ManualLane> out;
    for (int r = 0; r < GModMan->rowCount(); ++r)
        out.push_back({cellText(GModMan, r, 0), cellText(GModMan, r, 1), cellText(GModMan, r, 2), cellText(GModMan, r, 3)});
    return out;
}

void frmModMan::Command17_Click()
{
    // A value still being edited reaches the table first.
    if (QWidget* editor = GModMan->focusWidget(); editor && editor != GModMan) GModMan->setFocus();
    // The answer is also left in the application's shared Respuesta; anything but Yes returns to
    // the table with nothing applied.
    app_.Respuesta = int16_t(app_.dialogs().msgBox(QStringLiteral("Seguro que quiere continuar?"),
                                                   mb::YesNo | mb::Information, QStringLiteral("Atención")));
    if (app_.Respuesta != mb::Yes) return;
    if (!apply) return (void)TrataError(app_, unwiredService(QStringLiteral("frmModMan::apply")));
    // The wait cursor covers only the call to apply and is restored before any message box can
    // open.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const corrections::ManualEntryResult r = apply(entries());
    QApplication::restoreOverrideCursor();
    // The lap counter moved the heat past the lanes typed: nothing was
    // written, and the entries apply nowhere any more.
    if (r.refused) {
        close();
        return;
    }
    // Zero means no lane was rejected. A positive value is named in the message, a negative one
    // leaves the number out; either way the dialog stays open with its entries.
    if (r.invalidLane != 0) {
        app_.dialogs().msgBox(QStringLiteral("Los datos del carril %1 no son válidos; no se ha modificado nada.")
                                  .arg(r.invalidLane > 0 ? QString::number(r.invalidLane) : QString()),
                              mb::OKOnly | mb::Exclamation);
        return;
    }
    if (!r.status.ok()) {
        TrataError(app_, r.status);
        return;
    }
    close();
}

void frmModMan::Command18_Click() { close(); }

}  // namespace vk
