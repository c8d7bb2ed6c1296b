#pragma once
// "Resultados manga cronometrada": the ranked results of the timed heat of
// the open race, with printing and the spreadsheet export. The opener points
// MangaCrono at the race file and the ranking query, refreshes it and shows
// the window; every activation reads the rows again.
#include "ErrorInfo.h"
#include "SheetExport.h"
#include "Table2D.h"
#include "Texts.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class QTableView;

namespace vk {

class Arvendo;
class DataControl;
class RaceSession;
class Table2DModel;

class frmCronoR : public QWidget {
    Q_OBJECT
public:
    frmCronoR(Arvendo& app, RaceSession& session, QWidget* parent = nullptr);
    ~frmCronoR() override;

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();

    // The window's activation: the rows of the query, ranked.
    void Form_Activate();
    void Command1_Click();  // "Imprimir"
    void Command5_Click();  // "Exportar"

    DataControl* MangaCrono() const { return mangaCrono_.get(); }
    Table2D ArrayCronoR;
    QTableView* TDBEntre = nullptr;
    QLabel* caption = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command5 = nullptr;
    Table2DModel* model() const { return model_; }
    // Portrait, or the printer's default in a team endurance race.
    bool printPortrait() const { return !teamLayout_; }

    QString exportFolder;
    ExportOpener openExport;
    QString lastExport() const { return lastExport_; }
    using GridPrinter = std::function<Status(const QString& title, const Table2D& table, const QStringList& headers,
                                             bool portrait)>;
    // Prints the grid as shown (visible columns, time texts); by default
    // through the print dialog onto the chosen printer.
    GridPrinter printGrid;
    void shownGrid(Table2D& table, QStringList& heads) const;
    // The grid onto `printer`: portrait (or the printer's own orientation),
    // 600-twip margins.
    static Status printResults(QPrinter& printer, const QString& title, const Table2D& table,
                               const QStringList& headers, bool portrait);
    QStringList headers() const;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Arvendo& app_;
    RaceSession& session_;
    std::unique_ptr<DataControl> mangaCrono_;
    Table2DModel* model_ = nullptr;
    uint8_t idioma_ = 0;
    bool teamLayout_ = false;
    QString lastExport_;
};

}  // namespace vk
