#pragma once
// "Estadísticas": the practice statistics. One row per pilot with, for each
// lane of the practice, the laps the pilot drove there and his best lap,
// from the practice file's saved query Agrupar_Tiempos; the grid prints.
// The opener points Carrera at the practice file, calls PreparaTrue and
// shows the window.
#include "ErrorInfo.h"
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

class frmEntrenaGen : public QWidget {
    Q_OBJECT
public:
    frmEntrenaGen(Arvendo& app, RaceSession& session, QWidget* parent = nullptr);
    ~frmEntrenaGen() override;

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();

    // Builds the lane columns and ArrayEntreG from the query and binds them.
    // A query without rows leaves the grid with its three pilot columns.
    // Running it again rebuilds the lane columns, never adds a second set.
    void PreparaTrue();
    void Command1_Click();  // "Imprimir"

    // Prints the grid onto `printer`: landscape, 200-twip margins.
    Status printGrid(QPrinter& printer) const;
    // The printer of a print (a dialog by default); false when cancelled.
    std::function<bool(QPrinter& printer)> choosePrinter;
    // The grid as the page shows it (tests).
    QString printHtml() const;

    DataControl* Carrera() const { return carrera_.get(); }
    QTableView* TDBEntreG = nullptr;
    QLabel* caption = nullptr;
    QPushButton* Command1 = nullptr;
    QStringList Mensajes;  // entries 1 and 2
    int lanes() const { return lanes_; }
    QStringList headers() const;

private:
    Arvendo& app_;
    RaceSession& session_;
    std::unique_ptr<DataControl> carrera_;
    Table2DModel* model_ = nullptr;
    Table2D none_;  // what the grid shows until the first build
    QStringList pilotHeads_;
    QString raceName_;
    uint8_t idioma_ = 0;
    int lanes_ = 0;
};

}  // namespace vk
