#pragma once
// The race screen: the lane grid of the heat on it, the heat caption, the
// toolbar and the hidden heat buttons, in Castilian or English. It draws
// its RaceScreenModel and redraws whenever the model changes; the rules
// (preparation, lane rotation, heat loading) live in the model and the
// launch library.
#include "RaceScreenModel.h"

#include <QHash>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolBar;

namespace vk {

class Arvendo;
class RaceSession;
class Table2DModel;

class frmCarreraVPT : public QWidget {
    Q_OBJECT
public:
    frmCarreraVPT(Arvendo& app, RaceSession& session, QWidget* parent = nullptr);
    ~frmCarreraVPT() override;

    RaceScreenModel& model() { return model_; }

    // Captions and message table in each language.
    void IdiomaCast();
    void IdiomaEng();

    // The toolbar tool with identifier `id` (nullptr when unknown).
    QAction* tool(const QString& id) const { return tools_.value(id); }
    QTableWidget* GEntre() const { return GEntre_; }
    QLabel* lblManga() const { return lblManga_; }

    // Redraws the grid, the heat caption and the lists from the model.
    void refresh();

private:
    void applyLanguage(uint8_t idioma);
    void buildToolbar();

    Arvendo& app_;
    RaceSession& session_;
    RaceScreenModel model_;
    QToolBar* ActiveBar1_ = nullptr;
    QHash<QString, QAction*> tools_;
    QLineEdit* txtcambio_ = nullptr;
    QLabel* lblManga_ = nullptr;
    QLabel* lblTemps_ = nullptr;
    QLabel* lblPan_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLineEdit* txtCambioCarril_ = nullptr;
    QLineEdit* txtCambioCarrilOculto_ = nullptr;
    QTableWidget* GEntre_ = nullptr;
    QTableView* TDBEntre_ = nullptr;
    Table2DModel* entreModel_ = nullptr;
    QFrame* PanComa_ = nullptr;
};

}  // namespace vk
