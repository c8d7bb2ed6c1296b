// The race screen's heat operations: the lane change and its undo, the
// repeat of a lane, next and previous heat, finishing a heat and the coma
// panel. The rules are the plain flows (LaneChangeFlow, HeatMoves,
// ComaEntry); this file binds them to the screen's controls and to the
// services of the link, the heat loader and the 40-panel screen.
#include "frmCarreraVPT.h"

#include "Arvendo.h"
#include "ComaEntry.h"
#include "HeatMoves.h"
#include "LaneChange.h"
#include "LiveClassification.h"
#include "RaceHeatServices.h"
#include "RaceSession.h"
#include "TrataError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

namespace vk {

namespace {

// The coma grid's editors pass their keys through the screen's rule.
class ComaDelegate : public QStyledItemDelegate {
public:
    ComaDelegate(QObject* keyFilter, QObject* parent) : QStyledItemDelegate(parent), filter_(keyFilter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) editor->installEventFilter(filter_);
        return editor;
    }

private:
    QObject* filter_;
};

}  // namespace

class frmCarreraVPT::HeatOps : public QObject {
public:
    explicit HeatOps(frmCarreraVPT& w)
        : QObject(&w), w_(w), lane(w.app_, w.session_, w.model_), moves(w.app_, w.session_), coma(w.app_, w.session_)
    {
        auto report = [this](const ErrorInfo& e) { w_.app_.GravedadError = TrataError(w_.app_, e); };
        auto busy = [](bool on) {
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        };
        auto classification = [this](int c) {
            if (w_.classification_) w_.classification_->CarregaGen(c);
        };
        auto mensaje = [this](int i) { return w_.model_.mensaje(i); };

        lane.hooks.drainReceiveBuffer = [this](bool empty) {
            if (RaceHeatServices* s = heatServices()) s->drainLink(empty);
        };
        lane.hooks.closeTeamStints = [this] {
            if (RaceHeatServices* s = heatServices()) s->closeTeamStints();
        };
        lane.hooks.movePanels = [this](int seats, const std::vector<uint8_t>& table) {
            if (RaceHeatServices* s = heatServices()) s->moveLanePanels(seats, table);
        };
        lane.hooks.classification = classification;
        // No pending events are processed inside the heat operations: a timer
        // tick or a click run from there would re-enter them halfway (laps
        // received meanwhile are decoded by the drain instead).
        lane.hooks.busy = busy;
        lane.report = report;

        moves.mensaje = mensaje;
        moves.hooks.mayLeaveHeat = [this, busy] {
            // A question about laps still held is asked without the hourglass.
            busy(false);
            const bool leave = w_.mayLeaveHeat(0);
            busy(true);
            return leave;
        };
        moves.hooks.loadHeat = [this](int manga) -> Status {
            if (RaceHeatServices* s = heatServices()) return s->loadHeat(manga);
            return Status::fail(err::InvalidProcedure, QStringLiteral("The heat loader is not connected."));
        };
        moves.hooks.ordena = [this] {
            if (RaceHeatServices* s = heatServices()) s->ordena();
        };
        moves.hooks.classification = classification;
        moves.hooks.processEvents = [this] { w_.GEntre_->repaint(); };
        moves.hooks.busy = busy;
        moves.hooks.showGrid = [this] { w_.GEntre_->setVisible(true); };
        moves.hooks.report = report;

        coma.mensaje = mensaje;
        coma.hooks.drainLink = [this] {
            if (RaceHeatServices* s = heatServices()) s->drainLink(false);
        };
        coma.hooks.stopLink = [this] {
            if (RaceHeatServices* s = heatServices()) s->stopLink();
        };
        coma.hooks.resumeLink = [this] {
            if (RaceHeatServices* s = heatServices()) s->resumeLink();
        };
        // The coma closed: the heat is over, the next may be loaded.
        coma.hooks.activa = [this] { w_.setHeatPhase(HeatPhase::Finished); };
        coma.hooks.showPanel = [this](bool on) { showComaPanel(on); };
        coma.hooks.busy = busy;
        coma.hooks.report = report;

        bindComaPanel();
    }

    RaceHeatServices* heatServices()
    {
        if (w_.heatServices_) return w_.heatServices_;
        if (!missingShown_) {
            missingShown_ = true;
            w_.app_.GravedadError = TrataError(
                w_.app_, Status::fail(err::InvalidProcedure, QStringLiteral("The race screen's link and heat loader are not connected.")));
        }
        return nullptr;
    }

    QTableWidget* grid() const { return w_.PanComa_->findChild<QTableWidget*>(QStringLiteral("TDBComa")); }

    // The accept button, the hidden close button, the grid's edit rules.
    void bindComaPanel()
    {
        QFrame* panel = w_.PanComa_;
        if (auto* accept = panel->findChild<QPushButton*>(QStringLiteral("Command9")))
            connect(accept, &QPushButton::clicked, &w_, &frmCarreraVPT::Command9_Click);
        if (auto* close = panel->findChild<QPushButton*>(QStringLiteral("Command14"))) {
            close->hide();
            connect(close, &QPushButton::clicked, &w_, &frmCarreraVPT::Command14_Click);
        }
        QTableWidget* g = grid();
        if (!g) return;
        g->setEditTriggers(QAbstractItemView::AllEditTriggers);
        auto* delegate = new ComaDelegate(this, g);
        g->setItemDelegate(delegate);
        g->installEventFilter(this);
        // Enter commits the coma and goes on to the next pilot's, so the
        // comas are typed one after another down the list.
        connect(delegate, &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                    if (hint != QAbstractItemDelegate::SubmitModelCache) return;
                    QTimer::singleShot(0, this, [this] { nextComaCell(); });
                });
        connect(g, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            if (filling_ || item->column() != coma::Coma) return;
            Table2D& t = w_.session_.ArrayComa;
            t.set(item->row(), coma::Coma, item->text());
            coma.afterEdit(item->row());
            const QString shown = t.text(item->row(), coma::Coma);
            if (item->text() != shown) {
                filling_ = true;
                item->setText(shown);
                filling_ = false;
            }
        });
    }

    void showComaPanel(bool on)
    {
        if (on) {
            fillComaGrid();
            // Nothing moves the heat, its lanes or its laps over the coma panel.
            w_.setHeatPhase(HeatPhase::ComaOpen);
        }
        w_.PanComa_->setVisible(on);
        if (on) {
            placeComaPanel();
            w_.PanComa_->raise();
            if (QTableWidget* g = grid()) {
                g->setCurrentCell(0, coma::Coma);
                g->setFocus();
            }
        }
        Q_EMIT w_.comaPanelShown(on);
    }

    // The panel over the lane grid, as wide as its columns and as high as
    // its rows, within the window.
    void placeComaPanel()
    {
        QFrame* panel = w_.PanComa_;
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
        QTableWidget* g = grid();
        int width = 360, height = 200;
        if (g) {
            width = g->verticalHeader()->width() + 2 * g->frameWidth() + 4;
            for (int c = 0; c < g->columnCount(); ++c) width += g->columnWidth(c);
            height = g->horizontalHeader()->height() + 2 * g->frameWidth() + 4;
            for (int r = 0; r < g->rowCount(); ++r) height += g->rowHeight(r);
            g->setMinimumSize(width, std::min(height, w_.height() / 2));
        }
        panel->adjustSize();
        const QRect area = w_.GEntre_->geometry();
        const int pw = std::min(panel->sizeHint().width(), w_.width() - 20);
        const int ph = std::min(panel->sizeHint().height(), w_.height() - area.top() - 10);
        panel->setGeometry(area.left() + std::max(0, (area.width() - pw) / 2), area.top() + 10, pw, ph);
    }

    // The coma cell of the next seat with a pilot below the current one.
    void nextComaCell()
    {
        QTableWidget* g = grid();
        if (!g || !w_.PanComa_->isVisible() || g->currentColumn() != coma::Coma) return;
        for (int r = g->currentRow() + 1; r < g->rowCount(); ++r) {
            const QTableWidgetItem* item = g->item(r, coma::Coma);
            if (item && (item->flags() & Qt::ItemIsEditable)) {
                g->setCurrentCell(r, coma::Coma);
                return;
            }
        }
    }

    // ArrayComa into the grid; only the coma column can be edited.
    void fillComaGrid()
    {
        QTableWidget* g = grid();
        if (!g) return;
        const Table2D& t = w_.session_.ArrayComa;
        filling_ = true;
        g->setRowCount(t.rowCount());
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < coma::Columns; ++c) {
                auto* item = new QTableWidgetItem(t.text(r, c));
                Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
                if (c == coma::Coma && !t.text(r, coma::Code).isEmpty()) f |= Qt::ItemIsEditable;
                item->setFlags(f);
                if (c == coma::TotalLaps || c == coma::Lane || c == coma::Coma)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                g->setItem(r, c, item);
            }
        g->resizeColumnsToContents();
        filling_ = false;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            // Every key marks the panel; only typed characters are judged.
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool moves = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Delete;
            const QString text = k->text();
            if (!coma.keyPress(moves || text.isEmpty() ? QChar() : text.at(0))) return true;  // discarded
        }
        return QObject::eventFilter(watched, e);
    }

    frmCarreraVPT& w_;
    LaneChangeFlow lane;
    HeatMoves moves;
    ComaEntry coma;
    bool missingShown_ = false;
    bool filling_ = false;
};

frmCarreraVPT::HeatOps& frmCarreraVPT::heat()
{
    if (!heat_) heat_ = new HeatOps(*this);
    return *heat_;
}

QTableWidget* frmCarreraVPT::TDBComa() const { return PanComa_->findChild<QTableWidget*>(QStringLiteral("TDBComa")); }

ComaEntry& frmCarreraVPT::comaEntry() { return heat().coma; }

void frmCarreraVPT::heatCommand(HeatCommand command)
{
    if (!stage().allows(command)) return;
    switch (command) {
    case HeatCommand::NextHeat: Command2_Click(); break;
    case HeatCommand::LaneChange: Command3_Click(); break;
    case HeatCommand::RepeatLane: Command4_Click(); break;
    case HeatCommand::PreviousHeat: Command5_Click(); break;
    case HeatCommand::FinishHeat: Command6_Click(); break;
    case HeatCommand::PreviousLaneChange: Command17_Click(); break;
    case HeatCommand::RepeatHeat: break;  // runs on the screen itself
    }
}

void frmCarreraVPT::Command2_Click()
{
    // Another heat on the screen waits for its start.
    if (heat().moves.Command2_Click()) setHeatPhase(HeatPhase::Waiting);
}

void frmCarreraVPT::Command5_Click()
{
    if (heat().moves.Command5_Click()) setHeatPhase(HeatPhase::Waiting);
}

void frmCarreraVPT::Command3_Click()
{
    // The automatic lane change is armed for this segment only.
    Timer2->stop();
    heat().lane.Command3_Click();
    refresh();
}

void frmCarreraVPT::changeLanesAtStart() { heat().lane.changeAtStart(); }

void frmCarreraVPT::repeatLaneAtStart(int voidRun) { heat().lane.repeatAtStart(voidRun); }

bool frmCarreraVPT::eraseAbortedRun(int voidRun)
{
    const bool erased = heat().lane.repeatAtStart(voidRun);
    refresh();
    return erased;
}

void frmCarreraVPT::Command17_Click()
{
    heat().lane.Command17_Click();
    refresh();
}

void frmCarreraVPT::Command4_Click()
{
    if (heat().lane.Command4_Click()) stage().laneRepeated();
    refresh();
}

void frmCarreraVPT::Command6_Click() { heat().coma.Command6_Click(); }

void frmCarreraVPT::Command9_Click()
{
    // The edit in progress goes into the table first.
    if (QTableWidget* g = TDBComa()) {
        if (QWidget* editor = g->focusWidget(); editor && editor != g) editor->clearFocus();
        g->setFocus();
    }
    heat().coma.Command9_Click();
}

void frmCarreraVPT::Command14_Click() { heat().coma.Command14_Click(); }

}  // namespace vk
