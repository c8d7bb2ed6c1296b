/*
 * Builds the pilots page, a grid over an area of ten text boxes and two combos, and gives the grid
 * a header sort and a type-ahead search. The sort and the search share the grid's Tag, which names
 * the field in use: a header click rewrites it and a key press searches in it. Both end by syncing
 * the grids and then calling loadRecord for the record that is now current.
 */
#include "TabPilots.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "SaveData.h"
#include "TDBGrid.h"
#include "TrataError.h"
#include "Zelq.h"
#include "frmConfig.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QTimer>

namespace vk {

// The numbers are positions in the constructor's setGridFields list, so 10 is Club; a field moved
// there needs its number changed here. The name goes into the SQL text as it is, so it must be a
// real column of the pilots table.
QString pilotSortField(int column)
{
    switch (column) {
    case 0: return QStringLiteral("Codi");
    case 1: return QStringLiteral("Nom");
    case 2: return QStringLiteral("Cognoms");
    case 10: return QStringLiteral("Club");
    default: return {};
    }
}

TabPilots::TabPilots(frmConfig& owner)
    : MasterTab(owner, frmConfig::TPilots, QStringLiteral("TDBPilots"), QStringLiteral("PPilots"))
{
    TDBPilots = grid;
    // Keys typed before the first header click search by code.
    TDBPilots->Tag = QStringLiteral("Codi");
    setGridFields({QStringLiteral("Codi"), QStringLiteral("Nom"), QStringLiteral("Cognoms"), QStringLiteral("Direccio"),
                   QStringLiteral("Poblacio"), QStringLiteral("CP"), QStringLiteral("Pais"), QStringLiteral("Telefon"),
                   QStringLiteral("Movil"), QStringLiteral("Email"), QStringLiteral("Club"), QStringLiteral("Cotxe")});
    auto* g = new QGridLayout(editArea);
    g->setContentsMargins(12, 10, 12, 10);
    g->setVerticalSpacing(6);
    auto box = [&](int i, int row, int col, int label, const char* field, int max, Typing t, bool rep, int span = 1) {
        txtPilot[i] = addBox(g, row, col, QStringLiteral("Label1(%1)").arg(label), QStringLiteral("txtPilot(%1)").arg(i),
                             QString::fromLatin1(field), max, t, rep, span);
    };
    box(0, 0, 0, 60, "Codi", 7, Typing::Digits, true);
    box(1, 0, 2, 61, "Nom", 100, Typing::Any, true);
    box(9, 0, 4, 62, "Cognoms", 255, Typing::Any, false);
    box(2, 1, 0, 59, "Direccio", 255, Typing::Any, false, 3);
    box(3, 1, 4, 58, "Poblacio", 255, Typing::Any, false);
    box(4, 2, 0, 57, "CP", 15, Typing::Any, false);
    box(8, 2, 2, 52, "Pais", 100, Typing::Any, false);
    box(5, 2, 4, 56, "Telefon", 50, Typing::Any, false);
    box(6, 3, 0, 55, "Movil", 50, Typing::Any, false);
    box(7, 3, 2, 54, "Email", 100, Typing::Any, false, 3);
    txtPilot[0]->setMaximumWidth(110);

    DBPilotClub = new DBCombo(QStringLiteral("DBPilotClub"), editArea);
    addField(g, 4, 0, QStringLiteral("Label1(53)"), DBPilotClub, 3);
    DBPilotCotxe = new DBCombo(QStringLiteral("DBPilotCotxe"), editArea);
    addField(g, 4, 4, QStringLiteral("Label1(66)"), DBPilotCotxe);
    // Order of loading: the ten boxes, then the club and the car.
    std::vector<Box> ordered;
    // Rebuilds boxes_ by txtPilot index. Cognoms has index 9 but is laid out third, so its place
    // on the screen is not its place in the loading order. An entry that matches none of the ten
    // boxes is dropped.
    for (int i = 0; i < 10; ++i)
        for (const Box& b : boxes_)
            if (b.control == txtPilot[i]) ordered.push_back(b);
    ordered.push_back({DBPilotClub, QStringLiteral("Club"), false, true});
    ordered.push_back({DBPilotCotxe, QStringLiteral("Cotxe"), false, false});
    boxes_ = ordered;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    DBPilotClub->listSource = [this] { return dc::fieldValues(f.Clubs, QStringLiteral("NomClub")); };
    DBPilotCotxe->listSource = [this] { return dc::fieldValues(f.Cotxes, QStringLiteral("Model")); };
    for (DBCombo* c : {DBPilotClub, DBPilotCotxe}) {
        // Emptied text does not count as a change here, so the Delete key below depends on its own
        // markChanged call to record the clearing.
        connect(c, &DBCombo::Change, this, [this, c] {
            if (!c->text().isEmpty()) markChanged();
        });
        c->KeyDown = [this, c](int& code) {
            if (code == kKeyCodeDelete) c->setText(QString());
            markChanged();
            // Tab in the last field goes round to the code box, and 0 replaces the key through the
            // reference.
            if (c == DBPilotCotxe && code == kKeyCodeTab) {
                txtPilot[0]->setFocus(Qt::TabFocusReason);
                code = 0;
            }
        };
    }

    codeBox_ = txtPilot[0];
    lastCode_ = &owner.UltimoCodiPilots;
    deleteMessage_ = 76;
    control_ = &owner.Pilots;
    connectGrid();
    connect(TDBPilots, &TDBGrid::HeadClick, this, &TabPilots::TDBPilots_HeadClick);
    TDBPilots->KeyPress = [this](int16_t& k) { TDBPilots_KeyPress(k); };
}

void TabPilots::refillLists()
{
    DBPilotClub->ReFill();
    DBPilotCotxe->ReFill();
}

Status TabPilots::deleteRecord()
{
    // A pilot leaves its teams when it goes: a later pilot given the same
    // code must not turn up in them.
    const Status s = deletePilot(f.Pilots);
    // Runs even if the deletion failed. Its own error is reported here, while the caller gets the
    // status of the deletion.
    TrataError(f.app(), dc::refresh(f.PilotsE));
    f.syncGrids(f.PilotsE);
    return s;
}

// A click on column 10 runs "Select * from pilots order by Club", and later typing searches Club.
// A click on column 5 finds no field and changes nothing.
void TabPilots::TDBPilots_HeadClick(int column)
{
    const QString fieldName = pilotSortField(column);
    if (fieldName.isEmpty()) return;
    TDBPilots->Tag = fieldName;
    TrataError(f.app(), dc::setRecordSource(f.Pilots, QStringLiteral("Select * from pilots order by ") + fieldName));
    f.syncGrids(f.Pilots);
    loadRecord();
}

void TabPilots::TDBPilots_KeyPress(int16_t& keyAscii)
{
    Arvendo& app = f.app();
    // Text typed after the pause starts a new search even before a timer ticks.
    app.busqueda.ageOut(app.clock().monotonicMs(), frmConfig::kTypeAheadPauseMs);
    // Starting a running timer restarts its wait, so it ticks only once typing has paused.
    f.Timer4->start();
    RecordSearch* records = f.pilotsSearch();
    if (!records) return;
    BuscaRegistro(app, app.busqueda, *records, TDBPilots->Tag, keyAscii);
    f.syncGrids(f.Pilots);
    loadRecord();
}

}  // namespace vk
