/*
 * Builds the clubs tab: the constructor names the grid's columns, lays out one edit box per column
 * and then hands the code box, the owner's last code and the owner's data control to the base
 * class MasterTab. The tab adds no other behaviour of its own.
 */
#include "TabClubs.h"

#include "TDBGrid.h"
#include "frmConfig.h"

#include <QGridLayout>
#include <QLineEdit>

namespace vk {

TabClubs::TabClubs(frmConfig& owner)
    : MasterTab(owner, frmConfig::TClubs, QStringLiteral("TDBClubs"), QStringLiteral("PClubs"))
{
    TDBClubs = grid;
    setGridFields({QStringLiteral("Codi"), QStringLiteral("NomClub"), QStringLiteral("Direccio"),
                   QStringLiteral("Poblacio"), QStringLiteral("CP"), QStringLiteral("Pais"), QStringLiteral("Telefon"),
                   QStringLiteral("Movil"), QStringLiteral("Email"), QStringLiteral("Web")});
    auto* g = new QGridLayout(editArea);
    g->setContentsMargins(12, 10, 12, 10);
    // Stores the box under index i while row and col place it, so the index says nothing about the
    // position: Telefon is txtClub[5] but the seventh grid field, and Pais is txtClub[9].
    auto box = [&](int i, int row, int col, int label, const char* field, int max, Typing t, bool rep, int span = 1) {
        txtClub[i] = addBox(g, row, col, QStringLiteral("Label1(%1)").arg(label), QStringLiteral("txtClub(%1)").arg(i),
                            QString::fromLatin1(field), max, t, rep, span);
    };
    box(0, 0, 0, 5, "Codi", 7, Typing::Digits, true);
    box(1, 0, 2, 4, "NomClub", 255, Typing::Any, true, 3);
    box(2, 1, 0, 6, "Direccio", 0, Typing::Any, false, 3);
    box(3, 1, 4, 7, "Poblacio", 0, Typing::Any, false);
    box(4, 2, 0, 8, "CP", 25, Typing::Any, false);
    box(9, 2, 2, 15, "Pais", 100, Typing::Any, false);
    box(5, 2, 4, 9, "Telefon", 50, Typing::Any, false);
    box(6, 3, 0, 10, "Movil", 50, Typing::Any, false);
    box(7, 3, 2, 11, "Email", 100, Typing::Any, false);
    box(8, 3, 4, 14, "Web", 100, Typing::Any, false);
    txtClub[0]->setMaximumWidth(110);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    codeBox_ = txtClub[0];
    // This and control_ point into the owner, which must outlive the tab.
    lastCode_ = &owner.UltimoCodiClubs;
    deleteMessage_ = 74;
    control_ = &owner.Clubs;
    connectGrid();
}

}  // namespace vk
