#pragma once
// The race screen's coma panel: the grid of the finished heat's comas
// (ArrayComa; only the coma column of a seat with a pilot can be edited),
// the tick that accepts them and a hidden close button. Every key typed in
// the grid passes the coma entry's key rule, a blank coma becomes 0, and
// Enter goes on to the next pilot's coma.
#include <QObject>

class QFrame;
class QPushButton;
class QRect;
class QTableWidget;
class QWidget;

namespace vk {

class ComaEntry;
class Table2D;

class ComaPanelView : public QObject {
public:
    ComaPanelView(QWidget& screen, ComaEntry& entry, Table2D& arrayComa);

    QFrame* frame() const { return frame_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* accept() const { return accept_; }
    QPushButton* close() const { return close_; }

    // ArrayComa into the grid.
    void fill();
    // The panel over the lane grid at `area`, as wide as its columns and as
    // high as its rows, within the screen, in front, the first coma current.
    void placeOver(const QRect& area);
    // The edit in progress goes into the table.
    void commitEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void bindGrid();
    void nextComaCell();

    QWidget& screen_;
    ComaEntry& entry_;
    Table2D& arrayComa_;
    QFrame* frame_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* close_ = nullptr;
    bool filling_ = false;
};

}  // namespace vk
