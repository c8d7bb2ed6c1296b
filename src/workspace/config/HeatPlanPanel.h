#pragma once
// The heat plan on the race panel: the heat grid TDBCursaM bound to the
// session's ArrayMangas through a table model, the generation options, "Todos
// los Pilotos", "Añadir manga", "Borrar Manga", "Guardar mangas", the print
// button, the heat colours, the Delete key, drag and drop into and within the
// grid, and the scroll buttons that move a grid while a drag is over them.
// The rules live in the heat plan library; this class binds them to the
// controls. The unplaced list TDBCursaP hides the participants the plan in
// memory places; the placed flags in the file follow the plan when it is
// saved.
#include "ClockTimer.h"
#include "HeatColours.h"
#include "HeatPlan.h"

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QMimeData;
class QPrinter;

namespace vk {

class Arvendo;
class RaceSession;
class TDBGrid;
class TabRaces;
class Table2DModel;
class frmConfig;

class HeatPlanPanel : public QObject {
    Q_OBJECT
public:
    HeatPlanPanel(frmConfig& f, TabRaces& t);

    // ---- generation and the heat buttons ----------------------------------
    void optMangaC_Click(int index);
    // "Automático" selected afresh and its click run, so the grid shows the
    // heats just stored in Manga; nothing is left unsaved.
    void showStoredAutomaticPlan();
    void cmdTodosPilotos_Click();
    void Command15_Click();  // "Añadir manga"
    void Command20_Click();  // "Borrar Manga"

    // ---- save and print ------------------------------------------------------
    void cmdSaveMangas_Click();
    void cmdPrintMangasC_Click(int index);
    // Prints the plan as shown onto `printer`: portrait, 600-twip margins.
    void printPlan(QPrinter& printer);
    // The printer of a print (a dialog by default); false when cancelled.
    std::function<bool(QPrinter& printer)> choosePrinter;

    // ---- keys, styles and drag and drop ------------------------------------
    void TDBCursaM_KeyDown(int keyCode);
    // Background of a cell of the heat grid (table row and column), as the
    // row-style and cell-style rules give it; invalid for the default.
    QVariant planBackground(int row, int column);
    // A drag of the cell (row, column) of the heat grid: true when it began.
    bool TDBCursaM_StartDrag(int row, int column);
    // Whether a drop from `source` ("TDBCursaM" or "TDBCursaP") over record
    // `row` (-1: none) would be taken.
    bool TDBCursaM_DragOver(const QString& source, int row) const;
    // The drop from `source` on record `row` of the heat grid (-1: none).
    void TDBCursaM_DragDrop(const QString& source, int row);
    // Begins the drag of a seat of the heat grid.
    std::function<void(QMimeData* data)> startDrag;

    // A drag over scroll button `index`: state 0 enters, 1 leaves, 2 moves.
    void SSCommand2_DragOver(int index, int state);
    // One step of the scroll under way (the scroll timer's tick).
    void scrollStep();
    ClockTimer* scrollTimer() const { return scrollTimer_; }

    // ---- state -------------------------------------------------------------------
    heatplan::HeatColours colours;
    int FilaOrigen = -1;
    bool Desplazando = false;

    // The seats of a heat as the race panel defines them now.
    heatplan::PlanShape shape() const;
    // The grid holds the timed-heat list.
    bool timedListShown() const;
    // The plan changed: done marks, rebind, the unplaced list.
    void Rebind();

    static const char* const kSourceFormat;  // MIME format naming the drag's source grid

private:
    QPointer<QWidget> viewport_;
    QPointer<QWidget> header_;
    bool eventFilter(QObject* o, QEvent* e) override;
    Table2DModel* model();
    QString firstEstado() const;
    std::vector<heatplan::Participant> participants(class DataControl* c) const;
    void refreshUnplaced();
    // Clears the file's placed flag of those the plan no longer places.
    void releaseUnplaced();
    void reportError(const QString& what);
    bool teamRace() const;
    void deselect(int index);

    frmConfig& f;
    TabRaces& t;
    Arvendo& app;
    RaceSession& session;
    Table2DModel* model_ = nullptr;
    ClockTimer* scrollTimer_ = nullptr;
    int scrollButton_ = -1;
    QPoint pressAt_;
    bool pressed_ = false;
    bool reloading_ = false;
};

}  // namespace vk
