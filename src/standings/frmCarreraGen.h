#pragma once
// "General de Carrera": the provisional standings beside the race screen.
// On the left TDBTotal (position, name, race laps), on the right TDBGen in
// three column groups (the classification up to the lane change with its
// gaps, the current lane, the last and fastest laps). The window computes
// nothing: it shows the live classification's models, whose highlights it
// paints as they are, offers the two size presets, the hidden toggle between
// the current and the previous lane change, printing of each grid and the
// "+" / "-" keys of the lap correction box.
#include "ErrorInfo.h"
#include "FollowsLanguage.h"
#include "Table2D.h"
#include "Texts.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QKeyEvent;
class QPrinter;
class QLabel;
class QPushButton;
class QTableView;

namespace vk {

class Arvendo;
class LiveClassification;

class frmCarreraGen : public QWidget, public FollowsLanguage {
    Q_OBJECT
public:
    frmCarreraGen(Arvendo& app, LiveClassification& classification, QWidget* parent = nullptr);
    ~frmCarreraGen() override;

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();
    // The language switched while the window is loaded: the texts of a
    // window opened in it; the heading of the previous lane change and the
    // size preset stay.
    void followLanguage(uint8_t idioma) override;

    // The toggle between the standings up to the current lane change and up
    // to the previous one. Acts only between lane segments (the race
    // screen's "Repetir manga" enabled) and after the first lane change.
    void Command2_Click();
    // The view the toggle switches to next: "Anterior" or "Actual".
    QString toggleTag() const { return tag_; }

    void Command1_Click();  // prints TDBGen
    void Command3_Click();  // prints TDBTotal
    void Command5_Click();  // small preset "1"
    void Command6_Click();  // large preset "2"

    // ---- what the race screen provides ------------------------------------
    // Whether the race screen's "Repetir manga" is enabled (between segments).
    std::function<bool()> repeatHeatEnabled;
    // Opens the lap correction box modally: its prompt and caption.
    std::function<void(const QString& prompt, const QString& caption)> openLapCorrection;
    // Prints a grid: landscape, all four margins 600 twips. By default the
    // operator picks the printer and the grid goes to it (printTable).
    using GridPrinter = std::function<Status(const QString& title, const Table2D& table, const QStringList& headers)>;
    GridPrinter printGrid;
    // Prints `table` under its headers on `printer`, landscape with all four
    // margins 600 twips, as a text table.
    static Status printTable(QPrinter& printer, const QString& title, const Table2D& table, const QStringList& headers);

    // Controls, by their names.
    QLabel* SSPanel1 = nullptr;
    QLabel* SSPanel2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QTableView* TDBTotal = nullptr;
    QWidget* TDBGen = nullptr;                  // the three column groups
    std::array<QTableView*, 3> TDBGenSplits{};  // each shows its own columns
    std::array<QLabel*, 3> TDBGenCaptions{};
    QLabel* TDBTotalCaption = nullptr;

    // Column width of TDBGen column `column` in pixels (for tests).
    int generalColumnWidth(int column) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyLanguage(uint8_t idioma);
    void handleKey(QKeyEvent* e);
    void applyPreset(bool large);
    void setHeading(const QString& text, const QColor& background);
    void layoutGrids();
    Status print(QTableView* const* views, int count, const QString& title);

    Arvendo& app_;
    LiveClassification& classification_;
    QString tag_ = QStringLiteral("Anterior");
    bool large_ = false;  // the size preset "2"
    int genLeft_ = 0;
    int panel1Left_ = 0;
};

}  // namespace vk
