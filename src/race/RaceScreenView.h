#pragma once
// The race screen's widgets, built and drawn without rules: the band "Basic"
// in two rows, the start lights on their backing, the heat caption, the
// clock, the status line with the held laps beside it, the loading caption,
// the lane grid, the hidden printable table, the hidden lane-change boxes,
// the hidden heat buttons and the options menu. The window binds them to
// its commands and draws its model into them.
#include "HeatCommands.h"
#include "LaneGrid.h"
#include "RaceScreenRules.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QVector>
#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolBar;
class QWidget;

namespace vk {

class Table2DModel;

// One start light: a circle with a white border, filled when lit.
class StartLightView;

struct RaceScreenWidgets {
    QToolBar* ActiveBar1 = nullptr;
    QToolBar* ActiveBar1Row2 = nullptr;  // the band's tools from kFirstToolOfRow2 on
    static constexpr int kFirstToolOfRow2 = 9;
    QHash<QString, QAction*> tools;
    QList<QAction*> bandTools;  // every tool of the band in order, the separator and text tool included
    QLineEdit* txtcambio = nullptr;
    std::array<StartLightView*, 3> Sem{};
    QLabel* lblManga = nullptr;
    QLabel* lblTemps = nullptr;
    QLabel* lblPan = nullptr;
    QLabel* lblPendientes = nullptr;
    QLabel* Label3 = nullptr;
    QTableWidget* GEntre = nullptr;
    QTableView* TDBEntre = nullptr;
    QLineEdit* txtCambioCarril = nullptr;
    QLineEdit* txtCambioCarrilOculto = nullptr;
    QHash<QString, QPushButton*> buttons;  // the hidden heat buttons by name
    QMenu* mnuOpciones = nullptr;
    QAction* mnuAbort = nullptr;
    QAction* mnuReset = nullptr;
    QAction* mnuSalir = nullptr;
};

// Builds the screen's widgets into `screen` (which gets the layout), in the
// order the operator's Tab goes through them. `entre` is the printable
// table's model.
RaceScreenWidgets buildRaceScreenWidgets(QWidget& screen, Table2DModel* entre);

// The tools and the hidden heat buttons as the heat's phase has them.
void showHeatPhase(const RaceScreenWidgets& w, const HeatStage& stage);
// The provisional standings' tool keeps its design caption "btnGen": screen
// readers say its tip.
void nameStandingsTool(const RaceScreenWidgets& w);
// The screen's least width: every tool of the band's two rows in sight.
void fitToolBand(QWidget& screen, const RaceScreenWidgets& w);
// Widens the screen, within its room, to show every lane of the grid.
void widenForLaneGrid(QWidget& screen, const RaceScreenWidgets& w);
// What another window must leave in sight, in global coordinates: the
// screen's top down to the status line and the coma panel `coma` (none:
// closed).
QVector<QRect> sightsOnScreen(const QWidget& screen, const RaceScreenWidgets& w, const QWidget* coma);

// Draws the lights as the model has them.
void showLights(const RaceScreenWidgets& w, const StartLights& lights);

// Draws `g` into the lane grid: its shape, the column widths (in twips,
// never narrower than a visible column's heading; the name column holds the
// seat's total line with the largest total of a 24-hour race, `totalWord`
// being its word) and every cell.
void drawLaneGrid(QTableWidget& grid, const LaneGrid& g, const QString& totalWord);
// Redraws the three grid rows of seat `seat`; false (nothing drawn) when the
// grid's shape is no longer the model's.
bool drawSeatRows(QTableWidget& grid, const LaneGrid& g, int seat);

}  // namespace vk
