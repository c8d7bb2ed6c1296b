#pragma once
// "Clasificación General": the classification of one heat or of the whole
// race from table General, with the heat buttons, printing and the export.
// A top-level window; the opener calls PreparaTrue and shows it.
#include "ErrorInfo.h"
#include "FollowsLanguage.h"
#include "SheetExport.h"
#include "Table2D.h"
#include "Texts.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QPushButton;
class QTableView;

namespace vk {

class Arvendo;
class DataControl;
class RaceSession;
class Table2DModel;

class frmGeneral : public QWidget, public FollowsLanguage {
    Q_OBJECT
public:
    frmGeneral(Arvendo& app, RaceSession& session, QWidget* parent = nullptr);
    ~frmGeneral() override;

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();
    // The language switched while the window is open: the texts of a window
    // opened in it, over the same classification.
    void followLanguage(uint8_t idioma) override;

    // The lane count as the caller gave it: read again at every use (the
    // quick race's lanes box).
    using LaneCount = std::function<QString()>;
    // The classification of heat `Pasada` (an empty text: every heat).
    void PreparaTrue(const QString& Mirec, const QString& Miorder, const QString& Mibase, LaneCount Numcarrils,
                     const QVariant& Pasada);
    void PreparaTrue(const QString& Mirec, const QString& Miorder, const QString& Mibase, const QString& Numcarrils,
                     const QVariant& Pasada);
    // The overall classification: every heat added up.
    void PreparaTrueGen(const QString& Mibase, LaneCount Numcarrils, const QVariant& Pasada);

    void Command1_Click();  // "Imprimir"
    void Command2_Click();  // previous heat
    void Command3_Click();  // next heat
    void Command4_Click();  // "General"
    void Command5_Click();  // "Exportar"

    // The title of the print and the export, and the export's file name: a
    // heat's names the heat, the overall classification is the caption.
    QString documentTitle() const;

    // The quick race the caption (and so the print and the export) names,
    // when it is not the workspace's race; unset: that race.
    std::optional<QString> quickRaceName;

    int16_t PasadaActual = 0;
    Table2D ArrayPasada;
    QStringList Mensajes;  // 1: lane caption prefix, 2: heat label prefix, 3: overall label, 4: a heat's title

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* caption = nullptr;  // the grid's caption bar
    QTableView* TDBEntreG = nullptr;
    Table2DModel* model() const { return model_; }
    DataControl* General() const { return general_.get(); }

    // Where the export is written and who opens it (tests replace both).
    QString exportFolder;
    ExportOpener openExport;
    QString lastExport() const { return lastExport_; }
    // Chooses the printer of "Imprimir" (the print dialog; tests replace it).
    std::function<bool(QPrinter& printer)> choosePrinter;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int lanes() const;
    // The classification is a quick race's: the run's while one is on,
    // else the race the workspace last took up.
    bool quickRace() const;
    void applyLanguage(uint8_t idioma);
    void layoutButtons();
    void setLaneColumns(int lanes);
    void fitColumns();
    void showLabel1();
    void showEmpty();
    // The caption names the race after the window's caption.
    void showRaceInCaption();
    // Whether General has `columns`: a race file without them has no result
    // yet, and its classification is empty rather than a refused query.
    bool resultColumnsStored(const QStringList& columns);
    void fillFrom(int lanes);
    QString windowCaption() const;
    QStringList headers() const;

    Arvendo& app_;
    RaceSession& session_;
    std::unique_ptr<DataControl> general_;
    Table2DModel* model_ = nullptr;
    QString mirec_, miorder_, mibase_;
    LaneCount numcarrils_;
    QString lastExport_;
    uint8_t idioma_ = 0;
    // What the caption names after the window's caption (the race), and
    // what Label1 names: nothing yet, a heat (its number) or the overall
    // classification.
    QString captionTail_;
    enum class Shows { Nothing, Heat, Overall } shows_ = Shows::Nothing;
    QString heatShown_;
};

}  // namespace vk
