#include "WorkspaceTab.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "SaveData.h"
#include "SaveRules.h"
#include "TDBGrid.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace vk {

WorkspaceTab::WorkspaceTab(frmConfig& owner, int idx) : QWidget(nullptr), index(idx), f(owner) {}

void WorkspaceTab::watchBox(QLineEdit* box, Typing typing)
{
    watched_.push_back({box, typing});
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, [this] { markChanged(); });
}

void WorkspaceTab::markChanged() { f.markModified(index); }

bool WorkspaceTab::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        for (const Watched& w : watched_) {
            if (w.box != o) continue;
            auto* k = static_cast<QKeyEvent*>(e);
            if (keyCodeOf(k) == kKeyCodeDelete) {
                markChanged();
                break;
            }
            // The filter judges typed characters only: editing and moving
            // keys and shortcuts (Ctrl+A, Ctrl+C, Ctrl+V, ...) always pass.
            if (const int16_t typed = typedCharOf(k); typed != 0 && !acceptsKey(w.typing, typed)) return true;
            const int16_t a = keyAsciiOf(k);
            if (a == 0 || a == kKeyTab || isShortcut(k)) break;  // moves and shortcuts change nothing by themselves
            if (w.box->isReadOnly()) break;
            markChanged();
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}

MasterTab::MasterTab(frmConfig& owner, int idx, const QString& gridName, const QString& coverName)
    : WorkspaceTab(owner, idx)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(8);
    grid = new TDBGrid(gridName, this);
    lay->addWidget(grid, 1);
    editArea = new QFrame(this);
    editArea->setObjectName(gridName + QStringLiteral("Fields"));
    stylePanel(static_cast<QFrame*>(editArea));
    lay->addWidget(editArea, 0);
    coverPanel = new CoverPanel(coverName, editArea);
}

DataControl* MasterTab::dataControl() const { return control_ ? *control_ : nullptr; }

void MasterTab::connectGrid()
{
    connect(grid, &TDBGrid::GotFocus, this, [this] { loadRecord(); });
    connect(grid, &TDBGrid::RowColChange, this, [this] {
        f.gridMoved(grid);
        loadRecord();
    });
}

void MasterTab::emptyBoxes(bool forNew)
{
    for (const Box& b : boxes_) {
        if (forNew && b.keepOnNew) continue;
        if (auto* e = qobject_cast<QLineEdit*>(b.control)) e->setText(QString());
        else if (auto* c = qobject_cast<DBCombo*>(b.control)) c->setText(QString());
    }
}

static QString displayText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return saverules::decimalText(v.toDouble());
    return v.toString();
}

void MasterTab::loadRecord()
{
    DataControl* c = dataControl();
    auto b = dc::bof(c);
    if (!b.ok()) TrataError(f.app(), b.status());
    if (!b.ok() || *b) {
        emptyBoxes();
        lockCode();
        afterLoadRecord();
        return;
    }
    for (const Box& box : boxes_) {
        auto v = dc::field(c, box.field);
        if (!v.ok()) {
            TrataError(f.app(), v.status());
            continue;
        }
        // A Null shows as an empty box: keeping the previous record's text
        // would let a later save copy it into this record.
        const QString t = displayText(*v);
        if (auto* e = qobject_cast<QLineEdit*>(box.control)) e->setText(t);
        else if (auto* cb = qobject_cast<DBCombo*>(box.control)) cb->setText(t);
    }
    f.clearFlags(index);
    f.setEstado(index, estado::Browsing);
    if (f.currentTab() == index) f.BarChk(f.estado(index));
    lockCode();
    afterLoadRecord();
}

void MasterTab::lockCode()
{
    if (!codeBox_) return;
    // A locked code looks like a caption, not like a box to type in.
    if (codeBox_->styleSheet().isEmpty())
        codeBox_->setStyleSheet(QStringLiteral("QLineEdit:read-only { background: palette(window); }"));
    codeBox_->setReadOnly(!f.registroNuevo(index));
}

void MasterTab::nuevo()
{
    // The proposal is never a code that a record has or that another table
    // still names (a deleted pilot's standings, rows left by an older
    // version): a new record never inherits another's rows, in this run or
    // after a restart. It follows the largest code of the table when that is
    // above the last code, and it always fits the code box.
    if (auto top = largestCode(dataControl()); top.ok())
        *lastCode_ = std::max(*lastCode_,
                              static_cast<int32_t>(std::min<int64_t>(*top, std::numeric_limits<int32_t>::max())));
    std::vector<int64_t> inUse;
    if (auto codes = codesInUse(dataControl()); codes.ok()) inUse = std::move(*codes);
    else if (f.masterProblem() == MasterProblem::None) TrataError(f.app(), codes.status());
    // (without the master database, told at the load, the save tells it again)
    const auto code = saverules::proposedCode(*lastCode_, std::move(inUse));
    if (!code) {
        // Every code the box can hold is taken: there is nothing to offer.
        f.app().dialogs().msgBox(f.aviso(QStringLiteral("Aviso:SinCodigoLibre")).arg(saverules::kMaxCode),
                                 mb::Information);
        return;
    }
    coverPanel->hide();
    f.setRegistroNuevo(index, true);
    lockCode();
    emptyBoxes(true);
    codeBox_->setText(QString::number(*code));
    codeBox_->setFocus();
    afterNew();
    f.applyEstado(index, estado::Editing);
}

QLineEdit* MasterTab::addBox(QGridLayout* g, int row, int col, const QString& labelName, const QString& boxName,
                             const QString& field, int maxLength, Typing typing, bool nullReported, int span)
{
    QLineEdit* e = makeEdit(editArea, boxName, maxLength, typing);
    addField(g, row, col, labelName, e, span);
    boxes_.push_back({e, field, nullReported});
    watchBox(e, typing);
    return e;
}

void MasterTab::setGridFields(const QStringList& fields)
{
    QList<GridColumn> cols;
    for (const QString& fl : fields) cols << GridColumn{fl};
    grid->setColumns(cols);
}

Status MasterTab::deleteRecord() { return dc::deleteCurrent(dataControl()); }

void MasterTab::borrar()
{
    DataControl* c = dataControl();
    if (dc::isEmpty(c)) return;
    if (f.app().ask(f.mensaje(deleteMessage_), mb::YesNo | mb::Exclamation) != mb::Yes) return;
    const int row = dc::currentRow(c);
    const Status s = deleteRecord();
    if (!s.ok()) {
        if (s.error().number == err::DuplicateKey) {
            f.app().dialogs().msgBox(f.mensaje(80), mb::Information);
            return;
        }
        TrataError(f.app(), s);
    }
    TrataError(f.app(), dc::refresh(c));
    if (!dc::isEmpty(c)) TrataError(f.app(), dc::moveTo(c, std::max(0, std::min(row, dc::rowCount(c) - 1))));
    f.clearFlags(index);
    f.syncGrids(c);
    if (dc::isEmpty(c)) coverPanel->show();
    reloadShown();
}

void MasterTab::cancelar()
{
    DataControl* c = dataControl();
    const int row = dc::currentRow(c);
    TrataError(f.app(), dc::refresh(c));
    if (!dc::isEmpty(c) && row >= 0)
        TrataError(f.app(), dc::moveTo(c, std::min(row, dc::rowCount(c) - 1)));
    f.syncGrids(c);
    f.applyEstado(index, estado::Browsing);
    f.clearFlags(index);
    afterCancel();
    if (dc::isEmpty(c)) coverPanel->show();
    // The typed texts go: the boxes show the stored record again.
    reloadShown();
}

void MasterTab::reloadShown()
{
    const QString keep = f.estado(index);
    const bool nuevoFlag = f.registroNuevo(index), mod = f.modificado(index);
    loadRecord();
    f.setEstado(index, keep);
    f.setRegistroNuevo(index, nuevoFlag);
    f.setModificado(index, mod);
    lockCode();
    if (f.currentTab() == index) f.BarChk(keep);
}

}  // namespace vk
