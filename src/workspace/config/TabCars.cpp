/*
 * Builds the car tab: a grid and seventeen boxes fed from one list of field names, laid out in six
 * rows. The base class does the rest of the work with the code box, last-code counter, delete
 * message and data control set at the end of the constructor.
 */
#include "TabCars.h"

#include "TDBGrid.h"
#include "frmConfig.h"

#include <QGridLayout>
#include <QLineEdit>

namespace vk {

TabCars::TabCars(frmConfig& owner)
    : MasterTab(owner, frmConfig::TCotxes, QStringLiteral("TDBCotxes"), QStringLiteral("PCotxes"))
{
    TDBCotxes = grid;
    // The position in this list ties box i to its field and also orders the grid's columns, so
    // moving a name moves both; the box limits below go by position too.
    static const char* const fields[17] = {"Codi",  "Model",  "Carroceria", "Chasis",    "Motor",
                                           "Induit", "RodesDavant", "RodesPosteriors", "Corona", "Pinyo",
                                           "Guia",  "Trenetes", "Relacio",  "Pes",       "Especial1",
                                           "Especial2", "Especial3"};
    QStringList names;
    for (const char* n : fields) names << QString::fromLatin1(n);
    setGridFields(names);
    auto* g = new QGridLayout(editArea);
    g->setContentsMargins(12, 10, 12, 10);
    g->setVerticalSpacing(6);
    // Code and model first, then the parts three to a row, then the remarks.
    txtCotxe[0] = addBox(g, 0, 0, QStringLiteral("Label1(35)"), QStringLiteral("txtCotxe(0)"), names[0], 7,
                         Typing::Digits, true);
    txtCotxe[1] = addBox(g, 0, 2, QStringLiteral("Label1(36)"), QStringLiteral("txtCotxe(1)"), names[1], 150,
                         Typing::Any, true, 3);
    // Twelve parts fill rows 1 to 4, each taking two layout columns. For i = 7 the row is 1 + 5 /
    // 3 = 2 and the column (5 % 3) * 2 = 4.
    for (int i = 2; i <= 13; ++i) {
        const int row = 1 + (i - 2) / 3, col = ((i - 2) % 3) * 2;
        txtCotxe[i] = addBox(g, row, col, QStringLiteral("Label1(%1)").arg(35 + i), QStringLiteral("txtCotxe(%1)").arg(i),
                             names[i], 100, Typing::Any, false);
    }
    for (int i = 14; i <= 16; ++i) {
        txtCotxe[i] = addBox(g, 5, (i - 14) * 2, QStringLiteral("Label1(%1)").arg(35 + i),
                             QStringLiteral("txtCotxe(%1)").arg(i), names[i], 0, Typing::Any, false);
    }
    txtCotxe[0]->setMaximumWidth(110);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    codeBox_ = txtCotxe[0];
    lastCode_ = &owner.UltimoCodiCotxes;
    deleteMessage_ = 77;
    control_ = &owner.Cotxes;
    // Called last, once the grid, the boxes and the base class's pointers are all set.
    connectGrid();
}

}  // namespace vk
