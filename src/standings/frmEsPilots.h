#pragma once
// "Estadísticas Pilotos": the stints of every driver of a team race, with
// printing and the spreadsheet export. Castilian only.
#include "ErrorInfo.h"
#include "SheetExport.h"
#include "Table2D.h"

#include <QWidget>
#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace vk {

class Arvendo;
class DataControl;
class Table2DModel;

class frmEsPilots : public QWidget {
    Q_OBJECT
public:
    // `raceFile`: the race file open in the race panel.
    frmEsPilots(Arvendo& app, const QString& raceFile, QWidget* parent = nullptr);
    ~frmEsPilots() override;

    void Command1_Click();  // "Imprimir"
    void Command2_Click();  // "Exportar"

    // The race file whose stints the window shows.
    QString raceFile() const;
    // Shows the stints of another race file: the query runs again and the
    // table is sized afresh, as at the load.
    void showRace(const QString& raceFile);

    Table2D ArrayEsPilots;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTableView* TDBGEsPilots = nullptr;
    DataControl* Data1() const { return data1_.get(); }
    Table2DModel* model() const { return model_; }
    static QStringList headers();

    QString exportFolder;
    ExportOpener openExport;
    QString lastExport() const { return lastExport_; }
    using GridPrinter = std::function<Status(const QString& title, const Table2D& table, const QStringList& headers,
                                             bool portrait)>;
    GridPrinter printGrid;

private:
    void Form_Load(const QString& raceFile);

    Arvendo& app_;
    std::unique_ptr<DataControl> data1_;
    Table2DModel* model_ = nullptr;
    QString lastExport_;
};

}  // namespace vk
