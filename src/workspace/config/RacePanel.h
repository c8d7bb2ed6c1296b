#pragma once
// The race definition on the races tab: the race panel's values (lane-change
// list, groupings, timed heat, passes) and their save, the race kind and the
// participants choice, the pilots and teams panels, the choice of the heat to
// run and the list of participants not yet placed. The rules live in the
// race definition library; this class binds them to the tab's controls.
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <functional>

class QColor;
class QMimeData;

namespace vk {

class Arvendo;
class RaceSession;
class TabRaces;
class Table2DModel;
class frmConfig;

class RacePanel : public QObject {
    Q_OBJECT
public:
    RacePanel(frmConfig& f, TabRaces& t);
    // What the panel binds on the tabs built after the races tab.
    void wireOtherTabs();

    // ---- lane-change list and groupings --------------------------------
    // Normalises the list in its box and checks it against txtCursa(1);
    // records the additional seats. Shows at most one message.
    bool ValidaCambioCarril();
    // "Generar Agrupaciones".
    void Command26_Click();
    // The groupings cut from the checked list (PosicionesGrupo, txtAgrup's
    // list); the launch runs it as the button does.
    void generateGroupings();

    // ---- race kind and options ------------------------------------------
    void optCursa_Click(int index);
    void optEntre_Click(int index);
    void chkAgrup_Click();
    void chkCrono_Click();
    void ChkRepeticion_Click();
    // What a move to another race in the list clears.
    void raceRowChanged();

    // ---- race values ----------------------------------------------------
    // "Guardar valores".
    void cmdSaveCarrera_Click();

    // ---- participants ---------------------------------------------------
    void TDBCursaPilots_DblClick();
    void TDBCursaPilots_HeadClick(int column);
    void TDBCursaPilots_KeyPress(int16_t& keyAscii);
    void TDBGrid1_DblClick();
    void TDBGrid1_HeadClick(int column);
    void TDBGrid1_KeyPress(int16_t& keyAscii);
    void TDBGrid2_DblClick();
    void TDBGrid3_DblClick();
    void Command9_Click();    // "Copiar todos"
    void Command12_Click();   // pilots by team shown or hidden
    void Command27_Click();   // "Añadir piloto manual" of the pilots panel
    void Command28_Click();   // the same on the race panel
    void Command10_Click();   // statistics menu
    void btnPilotsPrint_Click();
    void btnEquipsPrint_Click();
    void Command11_Click();   // closes the race panel
    void Command4_Click();    // closes the practice panel
    // Background of a row of TDBGrid7: one colour per run of one team.
    static QColor teamBand(int band);

    // ---- current heat ----------------------------------------------------
    void TDBGrid4_DblClick();

    // ---- participants still to place --------------------------------------
    void TDBCursaP_HeadClick(int column);
    void TDBCursaP_KeyPress(int16_t& keyAscii);
    // A drag of the cell (row, column) of TDBCursaP: true when it began.
    bool TDBCursaP_StartDrag(int row, int column);

    // ---- what other windows plug in ----------------------------------------
    // The add-pilot window, shown modally.
    std::function<void()> showAddPilot;
    // The click handling of optMangaC(index), the heat generation mode.
    std::function<void(int index)> applyGenerationMode;
    // Prints a grid as an HTML table in portrait with 200-twip margins.
    std::function<void(const QString& title, const QString& html)> printGrid;
    // Begins the drag of a participant of TDBCursaP (the data carries his code).
    std::function<void(QMimeData* data)> startDrag;

    // The texts of this panel that the workspace's message table lacks.
    QString copyAllQuestion() const;

private:
    QPointer<QWidget> pilotsViewport_;
    bool eventFilter(QObject* o, QEvent* e) override;
    void wire();
    void syncDefinition();
    void sortParticipantsList(int column);
    Table2DModel* planModel();
    QString gridHtml(class TDBGrid* grid) const;
    void reportMissing(const QString& what);
    bool useTeams() const;

    frmConfig& f;
    TabRaces& t;
    Arvendo& app;
    RaceSession& session;
    int dragRow_ = -1;
    int dragColumn_ = -1;
    QPoint pressAt_;
    bool pressed_ = false;
};

}  // namespace vk
