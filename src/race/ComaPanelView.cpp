/*
 * Lays a panel over the race screen in which the comas of a heat are typed, and keeps its grid in
 * step with the coma table. fill copies the table into the grid, and each edit goes back through
 * the itemChanged handler to the table and ComaEntry::afterEdit. Key presses in the grid and its
 * cell editors pass through eventFilter to ComaEntry::keyPress, which may discard them. fill
 * should run before placeOver, which measures the rows and columns it finds, and commitEdit before
 * the table is read while a cell may still be open.
 */
#include "ComaPanelView.h"

#include "ComaEntry.h"
#include "Table2D.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vk {

namespace {

// The coma grid's editors pass their keys through the screen's rule.
class ComaDelegate : public QStyledItemDelegate {
public:
    ComaDelegate(QObject* keyFilter, QObject* parent) : QStyledItemDelegate(parent), filter_(keyFilter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // While a cell is edited its keys go to the editor, not the grid, so a filter on the grid
        // alone would miss them.
        if (editor) editor->installEventFilter(filter_);
        return editor;
    }

private:
    QObject* filter_;
};

}  // namespace

// Both this object and the frame are children of the screen and are deleted with it. arrayComa
// must be the session's ArrayComa, because that is the table afterEdit corrects.
ComaPanelView::ComaPanelView(QWidget& screen, ComaEntry& entry, Table2D& arrayComa)
    : QObject(&screen), screen_(screen), entry_(entry), arrayComa_(arrayComa)
{
    frame_ = new QFrame(&screen);
    frame_->setObjectName(QStringLiteral("PanComa"));
    auto* pv = new QVBoxLayout(frame_);
    auto* caption = new QLabel(QStringLiteral("Coma"), frame_);
    caption->setObjectName(QStringLiteral("Label2(4)"));
    pv->addWidget(caption);
    grid_ = new QTableWidget(0, coma::Columns, frame_);
    grid_->setObjectName(QStringLiteral("TDBComa"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Dorsal"), QStringLiteral("Piloto"), QStringLiteral("Total Vueltas"),
                                      QStringLiteral("Carril"), QStringLiteral("Coma")});
    pv->addWidget(grid_);
    close_ = new QPushButton(QStringLiteral("X"), frame_);
    close_->setObjectName(QStringLiteral("Command14"));
    pv->addWidget(close_);
    // The tick that accepts the comas: an icon, named for screen readers.
    accept_ = new QPushButton(frame_);
    accept_->setObjectName(QStringLiteral("Command9"));
    accept_->setIcon(frame_->style()->standardIcon(QStyle::SP_DialogApplyButton));
    accept_->setToolTip(QStringLiteral("OK"));
    pv->addWidget(accept_);
    frame_->hide();
    close_->hide();
    bindGrid();
}

void ComaPanelView::bindGrid()
{
    // This includes the trigger for a changed current cell, so moving to an editable coma is
    // enough to open its editor.
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* delegate = new ComaDelegate(this, grid_);
    grid_->setItemDelegate(delegate);
    grid_->installEventFilter(this);
    // Enter commits the coma and goes on to the next pilot's, so the comas
    // are typed one after another down the list.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
        // Qt's delegate gives this hint for Enter; Tab, Escape and a loss of focus carry other
        // hints and do not advance.
        if (hint != QAbstractItemDelegate::SubmitModelCache) return;
        // Deferred to the event loop so that the view finishes closing this editor before the
        // current cell moves.
        QTimer::singleShot(0, this, [this] { nextComaCell(); });
    });
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != coma::Coma) return;
        arrayComa_.set(item->row(), coma::Coma, item->text());
        entry_.afterEdit(item->row());
        // Clearing a cell stores an empty text, which afterEdit turns into "0"; the cell is then
        // rewritten to match. filling_ keeps that rewrite from entering this handler again.
        const QString shown = arrayComa_.text(item->row(), coma::Coma);
        if (item->text() != shown) {
            filling_ = true;
            item->setText(shown);
            filling_ = false;
        }
    });
}

void ComaPanelView::placeOver(const QRect& area)
{
    frame_->setFrameShape(QFrame::Panel);
    frame_->setFrameShadow(QFrame::Raised);
    frame_->setAutoFillBackground(true);
    int width = grid_->verticalHeader()->width() + 2 * grid_->frameWidth() + 4;
    for (int c = 0; c < grid_->columnCount(); ++c) width += grid_->columnWidth(c);
    int height = grid_->horizontalHeader()->height() + 2 * grid_->frameWidth() + 4;
    for (int r = 0; r < grid_->rowCount(); ++r) height += grid_->rowHeight(r);
    // A long list is capped at half the screen's height and scrolls beyond that.
    grid_->setMinimumSize(width, std::min(height, screen_.height() / 2));
    frame_->adjustSize();
    const int pw = std::min(frame_->sizeHint().width(), screen_.width() - 20);
    const int ph = std::min(frame_->sizeHint().height(), screen_.height() - area.top() - 10);
    // Centred in the area, or flush with its left edge when wider: for a 600-pixel area, a
    // 400-pixel panel starts 100 in and a 700-pixel one at 0. With the limit on ph, the panel ends
    // no lower than the screen.
    frame_->setGeometry(area.left() + std::max(0, (area.width() - pw) / 2), area.top() + 10, pw, ph);
    frame_->raise();
    grid_->setCurrentCell(0, coma::Coma);
    grid_->setFocus();
}

void ComaPanelView::commitEdit()
{
    // Losing the focus makes the delegate commit the editor's text, which reaches the table
    // through itemChanged.
    if (QWidget* editor = grid_->focusWidget(); editor && editor != grid_) editor->clearFocus();
    grid_->setFocus();
}

void ComaPanelView::nextComaCell()
{
    // Runs from a timer, so the panel may have been hidden or the cell changed since Enter was
    // pressed.
    if (!frame_->isVisible() || grid_->currentColumn() != coma::Coma) return;
    for (int r = grid_->currentRow() + 1; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* item = grid_->item(r, coma::Coma);
        // Passes over rows without a pilot, which fill leaves read-only: if row 1 is an empty
        // seat, Enter in row 0 leads to row 2. After the last editable row the current cell stays.
        if (item && (item->flags() & Qt::ItemIsEditable)) {
            grid_->setCurrentCell(r, coma::Coma);
            return;
        }
    }
}

void ComaPanelView::fill()
{
    const Table2D& t = arrayComa_;
    filling_ = true;
    grid_->setRowCount(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < coma::Columns; ++c) {
            auto* item = new QTableWidgetItem(t.text(r, c));
            Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            if (c == coma::Coma && !t.text(r, coma::Code).isEmpty()) f |= Qt::ItemIsEditable;
            item->setFlags(f);
            if (c == coma::TotalLaps || c == coma::Lane || c == coma::Coma)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces.
            grid_->setItem(r, c, item);
        }
    grid_->resizeColumnsToContents();
    filling_ = false;
}

bool ComaPanelView::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // Every key marks the panel; only typed characters are judged.
        const auto* k = static_cast<QKeyEvent*>(e);
        // Tab and Delete can carry a control character as text, which the key rule would reject;
        // as a null QChar they pass. A "7" is judged and passes, a letter is swallowed, though it
        // still marks the panel modified.
        const bool moves = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Delete;
        const QString text = k->text();
        if (!entry_.keyPress(moves || text.isEmpty() ? QChar() : text.at(0))) return true;  // discarded
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace vk
