#pragma once
// The heat as the race screen `frmCarreraVPT` draws it, without widgets:
// the run's race heat (its working tables and lane grid, its lane-change
// lists and lane rotation: RaceHeat), the message table, the heat caption
// and the printable grid's column captions. `PreparaTrue` lays it out for a
// heat. The run's life makes it with the heat's flow at the heat's start;
// a race screen draws it while it shows the heat and redraws it on
// changed(). The lights, the status and the clock are the screen's own.
#include "ErrorInfo.h"
#include "LaneRotation.h"
#include "RaceHeat.h"
#include "RaceScreenRules.h"
#include "RaceTables.h"

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk {

class Arvendo;
class RaceSession;

// The seat's name text: "surname, name (code)"; without a surname (teams)
// "name (code)". `separator` is ", " on the race screen, "," in the general
// classification.
QString seatNameText(const QString& code, const QString& name, const QString& surname, const QString& separator);

// A lane panel of the 40-panel interface screen as a seat shows it.
struct LanePanelSeat {
    int Carril = 0;
    int Posicion = 0;
    QString Nombre;
    qint64 Dorsal = 0;
};

// The lane panels of the 40-panel interface screen, filled by the window
// that owns them.
class LanePanels {
public:
    virtual ~LanePanels() = default;
    // Panel `panel` shows the seat, with laps, times and pilot emptied, and
    // becomes visible.
    virtual void showSeat(int panel, const LanePanelSeat& seat) = 0;
    // Panel `panel` is emptied and hidden.
    virtual void hidePanel(int panel) = 0;
};

class RaceScreenModel : public QObject {
    Q_OBJECT
public:
    RaceScreenModel(Arvendo& app, RaceSession& session, QObject* parent = nullptr);

    // Fills the message table in language `idioma` (1 or 2; any other leaves
    // it empty).
    void setLanguage(uint8_t idioma);
    QStringList Mensajes;  // 0 to 25
    QString mensaje(int i) const { return Mensajes.value(i); }

    // The lane panels; must be set before the first preparation.
    void setLanePanels(LanePanels* panels) { panels_ = panels; }

    // Lays the screen out for heat `Manga` with `Numcarrils` lanes and
    // `Adicionals` additional seats: empty ArrayClas, ArrayEntre and
    // ArrayGeneral (one row per competitor of the whole plan), the lane grid
    // and printable grid, the seats' names, the lane panels, the rotation
    // tables and the starting lanes. Returns the first failure; the steps
    // after a failure still run.
    Status PreparaTrue(int Numcarrils, int Adicionals, int Manga);

private:
    // The race heat shown: the run's, taken when the screen is made (one of
    // the screen's own when no run is on), and handed back to the run at
    // each preparation of a heat. Declared before the names that refer to it.
    std::shared_ptr<RaceHeat> heat_;

public:
    RaceTables& tables;
    // The race's counts the tables show (the run's tally).
    HeatTally& tally;
    // The heat's lane-change lists (the hidden one too) and the toolbar's
    // text tool.
    QString& txtCambioCarril;
    QString& txtCambioCarrilOculto;
    QString txtcambio;
    void setCambioCarrilOculto(const QString& text)
    {
        txtCambioCarrilOculto = text;
        txtcambio = text;
    }
    // The heat's caption: the race, the word for heat, the heat.
    QString lblManga = QStringLiteral("Carrera");
    // Captions of the printable grid's columns (3 design columns, then one
    // per lane once the lanes are laid out).
    QStringList TDBEntreColumns = {QString(), QString(), QString()};

    int AdicionalsPantalla = 0;
    LaneRotation& rotation;
    const std::vector<uint8_t>& CarrilSiguiente() const { return rotation.CarrilSiguiente; }
    const std::vector<uint8_t>& CarrilAnterior() const { return rotation.CarrilAnterior; }

    // Tells the window to redraw.
    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    void layoutGrid(int lanes, int seats);
    void rebuildGeneral();

    Arvendo& app_;
    RaceSession& session_;
    LanePanels* panels_ = nullptr;
};

}  // namespace vk
