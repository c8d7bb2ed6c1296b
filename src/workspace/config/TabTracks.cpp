/*
 * Builds the tracks page on MasterTab: a grid over Pistes, eight edit boxes for its fields, and
 * the pointers through which the base class loads, creates, deletes and cancels records.
 */
#include "TabTracks.h"

#include "TDBGrid.h"
#include "frmConfig.h"

#include <QGridLayout>
#include <QLineEdit>

namespace vk {

TabTracks::TabTracks(frmConfig& owner)
    : MasterTab(owner, frmConfig::TPistes, QStringLiteral("TDBPistes"), QStringLiteral("PPistes"))
{
    TDBPistes = grid;
    setGridFields({QStringLiteral("Codi"), QStringLiteral("NomPista"), QStringLiteral("Recorregut"),
                   QStringLiteral("Amplada"), QStringLiteral("Llargada"), QStringLiteral("NumCarrils"),
                   QStringLiteral("Material"), QStringLiteral("Especial")});
    auto* g = new QGridLayout(editArea);
    g->setContentsMargins(12, 10, 12, 10);
    // Index i picks both the slot in txtPistes and the box's name, while the label number is
    // separate: box(5, 2, 0, 18, ...) makes txtPistes(5) captioned by Label1(18).
    auto box = [&](int i, int row, int col, int label, const char* field, int max, Typing t, bool rep, int span = 1) {
        txtPistes[i] = addBox(g, row, col, QStringLiteral("Label1(%1)").arg(label), QStringLiteral("txtPistes(%1)").arg(i),
                              QString::fromLatin1(field), max, t, rep, span);
    };
    box(0, 0, 0, 22, "Codi", 7, Typing::Digits, true);
    box(1, 0, 2, 23, "NomPista", 255, Typing::Any, true, 3);
    box(2, 1, 0, 21, "Recorregut", 7, Typing::DigitsComma, false);
    box(3, 1, 2, 20, "Amplada", 6, Typing::Digits, false);
    box(4, 1, 4, 19, "Llargada", 6, Typing::Digits, false);
    box(5, 2, 0, 18, "NumCarrils", 2, Typing::Digits, true);
    box(6, 2, 2, 17, "Material", 50, Typing::Any, false, 3);
    box(7, 3, 0, 16, "Especial", 255, Typing::Any, false, 5);
    for (int i : {0, 2, 3, 4, 5}) txtPistes[i]->setMaximumWidth(110);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 2);
    // nuevo uses codeBox_ and lastCode_ without a null test, so both must be set here. The code is
    // shared with the workspace: readLastCodes fills it at load.
    codeBox_ = txtPistes[0];
    lastCode_ = &owner.UltimoCodiPistes;
    deleteMessage_ = 73;
    control_ = &owner.Pistes;
    connectGrid();
}

}  // namespace vk
