/*
 * Builds the teams tab and keeps each team's pilots. The left side edits the team record of
 * f.Equips; on the right, one grid offers pilots and the other shows the members of the current
 * team, held in f.PilotsE. Loading a team record points f.PilotsE at that team's rows, so the add
 * and remove handlers work on the list just shown. Both handlers act on the current records of the
 * shared data controls, not on grid selections passed to them, and resynchronise the grids
 * afterwards. Deleting a team takes its member rows with it.
 */
#include "TabTeams.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "TDBGrid.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vk {

TabTeams::TabTeams(frmConfig& owner)
    : MasterTab(owner, frmConfig::TEquips, QStringLiteral("TDBEquips"), QStringLiteral("PEquips"))
{
    TDBEquips = grid;
    setGridFields({QStringLiteral("Codi"), QStringLiteral("NomEquip")});

    // The team grid and its boxes on the left, the member lists on the right.
    auto* lay = static_cast<QVBoxLayout*>(layout());
    // Taking a widget out of a layout does not delete it. The grid and the edit area are only
    // freed here so that they can be placed again in the left column.
    lay->removeWidget(grid);
    lay->removeWidget(editArea);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(grid, 1);
    left->addWidget(editArea, 0);
    row->addLayout(left, 2);

    auto* g = new QGridLayout(editArea);
    g->setContentsMargins(12, 10, 12, 10);
    txtCodiEquip = addBox(g, 0, 0, QStringLiteral("Label1(3)"), QStringLiteral("txtCodiEquip"), QStringLiteral("Codi"),
                          7, Typing::Digits, true);
    txtCodiEquip->setMaximumWidth(110);
    txtNomEquip = addBox(g, 1, 0, QStringLiteral("Label1(2)"), QStringLiteral("txtNomEquip"),
                         QStringLiteral("NomEquip"), 255, Typing::Any, true);
    DBEquipCotxe = new DBCombo(QStringLiteral("DBEquipCotxe"), editArea);
    addField(g, 2, 0, QStringLiteral("Label1(65)"), DBEquipCotxe);
    g->setColumnStretch(1, 1);
    // Loading order: name, code, car.
    boxes_ = {{txtNomEquip, QStringLiteral("NomEquip"), true},
              {txtCodiEquip, QStringLiteral("Codi"), true},
              {DBEquipCotxe, QStringLiteral("Cotxe"), false}};

    // Builds one member list: a button and label above a grid. The button comes in by reference,
    // so the call itself fills Command2 or Command3, which must happen before their tooltips and
    // connections below.
    auto memberList = [this](const QString& labelName, const QString& gridName, QPushButton*& button,
                             const QString& buttonName, QStyle::StandardPixmap icon) {
        auto* box = new QVBoxLayout;
        auto* head = new QHBoxLayout;
        button = makeButton(this, buttonName);
        button->setIcon(style()->standardIcon(icon));
        button->setFixedSize(28, 24);
        auto* label = makeLabel(this, labelName);
        head->addWidget(button);
        head->addWidget(label, 1);
        box->addLayout(head);
        auto* gridW = new TDBGrid(gridName, this);
        label->setBuddy(gridW);
        box->addWidget(gridW, 1);
        return std::make_pair(box, gridW);
    };
    auto [pilotsBox, pilotsGrid] = memberList(QStringLiteral("Label1(63)"), QStringLiteral("TDBPilotE"), Command2,
                                              QStringLiteral("Command2"), QStyle::SP_ArrowRight);
    auto [membersBox, membersGrid] = memberList(QStringLiteral("Label1(64)"), QStringLiteral("TDBPilotsEquip"),
                                                Command3, QStringLiteral("Command3"), QStyle::SP_TrashIcon);
    TDBPilotE = pilotsGrid;
    TDBPilotsEquip = membersGrid;
    // The two grids name their fields differently: the available pilots use the pilot's own
    // fields, the members the copies that Command2_Click writes into the member row.
    TDBPilotE->setColumns({{QStringLiteral("Codi")}, {QStringLiteral("Nom")}, {QStringLiteral("Cognoms")}});
    TDBPilotsEquip->setColumns(
        {{QStringLiteral("CodiPilot")}, {QStringLiteral("NomPilot")}, {QStringLiteral("CognomsPilot")}});
    TDBPilotE->setToolTip(QStringLiteral("haga doble click para añadir el piloto al equipo actual"));
    Command2->setToolTip(QStringLiteral("haga click para AÑADIR el piloto al equipo actual"));
    Command3->setToolTip(QStringLiteral("haga click para ELIMINAR el piloto del equipo actual"));
    row->addLayout(pilotsBox, 2);
    row->addLayout(membersBox, 2);
    lay->addLayout(row, 1);

    DBEquipCotxe->listSource = [this] { return dc::fieldValues(f.Cotxes, QStringLiteral("Model")); };
    // An emptied combo does not count as an edit here; clearing it with Delete is marked by the
    // key handler below.
    connect(DBEquipCotxe, &DBCombo::Change, this, [this] {
        if (!DBEquipCotxe->text().isEmpty()) markChanged();
    });
    // The key code is passed by reference. Tab moves the focus back to the code box by hand,
    // closing the loop of the three boxes, and then zeroes the code.
    DBEquipCotxe->KeyDown = [this](int& code) {
        if (code == kKeyCodeDelete) DBEquipCotxe->setText(QString());
        markChanged();
        if (code == kKeyCodeTab) {
            txtCodiEquip->setFocus(Qt::TabFocusReason);
            code = 0;
        }
    };

    codeBox_ = txtCodiEquip;
    // lastCode_ and control_ point into the owner form, so they are valid only as long as it
    // lives.
    lastCode_ = &owner.UltimoCodiEquips;
    deleteMessage_ = 75;
    control_ = &owner.Equips;
    connectGrid();
    connect(Command2, &QPushButton::clicked, this, &TabTeams::Command2_Click);
    connect(TDBPilotE, &TDBGrid::DblClick, this, &TabTeams::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &TabTeams::Command3_Click);
    connect(TDBPilotsEquip, &TDBGrid::DblClick, this, &TabTeams::Command3_Click);
    connect(TDBPilotE, &TDBGrid::RowColChange, this, [this] { f.gridMoved(TDBPilotE); });
    connect(TDBPilotsEquip, &TDBGrid::RowColChange, this, [this] { f.gridMoved(TDBPilotsEquip); });
}

void TabTeams::refillLists() { DBEquipCotxe->ReFill(); }

void TabTeams::emptyBoxes(bool forNew)
{
    MasterTab::emptyBoxes(forNew);
}

// Rebinds f.PilotsE to one team's rows. A blank code becomes -1, because the query would otherwise
// end after the equals sign; code 12 gives "... where codiequip = 12".
void TabTeams::showMembers(const QString& code)
{
    const QString c = code.trimmed().isEmpty() ? QStringLiteral("-1") : code.trimmed();
    TrataError(f.app(), dc::setRecordSource(f.PilotsE, QStringLiteral("Select * from pilotsequip where codiequip = ") + c));
    f.syncGrids(f.PilotsE);
}

// With no teams left the code box is not consulted, so a leftover code cannot bring up members.
void TabTeams::afterLoadRecord()
{
    if (dc::isEmpty(f.Equips)) showMembers(QStringLiteral("-1"));
    else showMembers(txtCodiEquip->text());
}

// Command2_Click takes the team from the current record of f.Equips, not from the boxes, so the
// member lists are blocked while a new team is only being typed.
void TabTeams::enableMembers(bool on)
{
    Command2->setEnabled(on);
    Command3->setEnabled(on);
    TDBPilotE->setEnabled(on);
    TDBPilotsEquip->setEnabled(on);
}

void TabTeams::afterNew() { enableMembers(false); }

void TabTeams::afterCancel() { enableMembers(true); }

// The code is read before the transaction; if that fails, nothing is deleted and the status goes
// back to the caller.
Status TabTeams::deleteRecord()
{
    // The members go by the code of the team record itself, together with
    // the team in one transaction: both or neither.
    auto code = dc::field(f.Equips, QStringLiteral("Codi"));
    if (!code.ok()) return code.status();
    const QString codi = QString::number(code->toLongLong());
    const Status s = dc::inTransaction(f.Equips, [&]() -> Status {
        Status d = dc::execute(f.Equips, QStringLiteral("Delete * from pilotsequip where codiequip =") + codi);
        if (!d.ok()) return d;
        return dc::deleteCurrent(f.Equips);
    });
    // Runs whether or not the transaction succeeded, so the member grid shows what the table
    // really holds. The status returned is still that of the deletion.
    TrataError(f.app(), dc::refresh(f.PilotsE));
    f.syncGrids(f.PilotsE);
    return s;
}

// Adds the current pilot to the current team, from the button or a double click. Without a team
// code, a pilot or a team it does nothing.
void TabTeams::Command2_Click()
{
    if (txtCodiEquip->text().isEmpty() || dc::isEmpty(f.Pilots) || dc::isEmpty(f.Equips)) return;
    Arvendo& app = f.app();
    auto team = dc::field(f.Equips, QStringLiteral("Codi"));
    auto codi = dc::field(f.Pilots, QStringLiteral("Codi"));
    if (!team.ok() || !codi.ok()) {
        TrataError(app, team.ok() ? codi.status() : team.status());
        return;
    }
    // Unlike the two codes, a name that cannot be read does not stop the addition; it is stored as
    // null.
    auto nom = dc::field(f.Pilots, QStringLiteral("Nom"));
    auto cognoms = dc::field(f.Pilots, QStringLiteral("Cognoms"));
    // A pilot belongs to a team once.
    auto already = dc::exists(f.PilotsE, QStringLiteral("codiequip =") + QString::number(team->toLongLong()) +
                                             QStringLiteral(" and codipilot =") + QString::number(codi->toLongLong()));
    if (!already.ok()) {
        TrataError(app, already.status());
        return;
    }
    if (*already) {
        app.dialogs().msgBox(f.mensaje(21), mb::Information);
        return;
    }
    TrataError(app, dc::addRecord(f.PilotsE, {{QStringLiteral("CodiEquip"), team->toLongLong()},
                                              {QStringLiteral("CodiPilot"), codi->toLongLong()},
                                              {QStringLiteral("NomPilot"), nom.ok() ? *nom : QVariant()},
                                              {QStringLiteral("CognomsPilot"), cognoms.ok() ? *cognoms : QVariant()}}));
    f.syncGrids(f.PilotsE);
}

// Removes the current member row after a confirmation. Only the link to the team goes; the pilot's
// own record stays.
void TabTeams::Command3_Click()
{
    if (dc::isEmpty(f.PilotsE)) return;
    Arvendo& app = f.app();
    if (app.ask(f.mensaje(81), mb::YesNo | mb::Exclamation) != mb::Yes) return;
    TrataError(app, dc::deleteCurrent(f.PilotsE));
    TrataError(app, dc::refresh(f.PilotsE));
    f.syncGrids(f.PilotsE);
}

}  // namespace vk
