#pragma once
// "Entrada de datos manual": the result of the current lane segment typed
// by hand for any lane (total laps, fastest lap time and its number). Modal,
// Castilian only; made at each opening and unloaded by either button.
#include "ManualEntry.h"
#include "Table2D.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace vk {

class Arvendo;

class frmModMan : public QDialog {
    Q_OBJECT
public:
    // `lanes`: the running race's lanes (0 when none runs).
    frmModMan(Arvendo& app, int lanes, QWidget* parent = nullptr);

    // Applies the entries: the file's rows, the heat reloaded at the same
    // segment, the classification.
    std::function<corrections::ManualEntryResult(const std::vector<corrections::ManualLane>& lanes)> apply;

    // AfterColUpdate of GModMan for the cell (row, column).
    void GModMan_AfterColUpdate(int row, int column);
    void Command17_Click();  // "Aceptar"
    void Command18_Click();  // "Cancelar"

    std::vector<corrections::ManualLane> entries() const;

    Table2D ArrayModMan;
    QLabel* Label1 = nullptr;
    QTableWidget* GModMan = nullptr;
    QPushButton* Command17 = nullptr;
    QPushButton* Command18 = nullptr;

private:
    Arvendo& app_;
    bool updating_ = false;
};

}  // namespace vk
