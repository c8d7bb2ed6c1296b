#pragma once
// The practice panel PanEntre over the races tab: its opening CargaEntrenos,
// the pilot list TDBEntreP (team bands, header sorts, type-ahead) and the
// lane grid TDBCursaA over the session's ArrayMangas in its practice layout
// (row colours, drag and drop, Delete), the assignment modes "Automático"
// and "Personalizado" and the rotation "Siguiente turno" (SSCommand1). The
// rules are the practice library's; this binds them to the controls.
#include "ErrorInfo.h"
#include "PracticeLanes.h"

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <functional>

class QMimeData;

namespace vk {

class Arvendo;
class RaceSession;
class TDBGrid;
class TabRaces;
class Table2DModel;
class frmConfig;

class PracticePanel : public QObject {
    Q_OBJECT
public:
    PracticePanel(frmConfig& f, TabRaces& t);

    // Opens the practice of the race panel's boxes into the panel. The
    // receiver of the lap counter, the toolbar and the panel change only
    // once the practice's pilots are open; a failure is returned and
    // changes none of them.
    Status CargaEntrenos();

    void optManga_Click(int index);
    // "Siguiente turno" of the panel: the lanes and the pilots or teams as
    // the panel's boxes show them.
    void SSCommand1_Click();
    // The next turn of a practice of `lanes` lanes (of teams with `teams`):
    // the pilots move one lane on. False, the operator told, when the lane
    // table is empty.
    bool rotateTurn(int lanes, bool teams);
    // Drags: true when one began.
    bool TDBEntreP_StartDrag(int row, int column);
    bool TDBCursaA_StartDrag(int row, int column);
    // A drop from `source` ("TDBEntreP" or "TDBCursaA") on lane-grid row
    // `row` (-1: none).
    void TDBCursaA_DragDrop(const QString& source, int row);
    void TDBCursaA_KeyDown(int keyCode);
    void TDBEntreP_HeadClick(int column);
    void TDBEntreP_KeyPress(int16_t& keyAscii);

    // The lane count of the practice; 0 when txtCursa(1) holds no count
    // from 1 to 32.
    int lanes() const;
    bool teams() const;
    // Background of a lane-grid row and of a team cell (the grid's styles).
    QVariant laneRowBackground(int row) const;
    QVariant teamBackground(int row) const;

    // Begins a drag of `data` from `grid` (a real drag by default).
    std::function<void(TDBGrid* grid, QMimeData* data)> startDrag;

    int FilaOrigen = -1;
    int FilaDestino = -1;
    static const char* const kSourceFormat;

private:
    bool eventFilter(QObject* o, QEvent* e) override;
    void Rebind();
    void recomputeBands();

    frmConfig& f;
    TabRaces& t;
    Arvendo& app;
    RaceSession& session;
    Table2DModel* model_ = nullptr;
    std::vector<std::optional<uint32_t>> bands_;
    QPoint pressAt_;
    QObject* pressedOn_ = nullptr;
    QPointer<QWidget> listViewport_;
    QPointer<QWidget> lanesViewport_;
};

}  // namespace vk
