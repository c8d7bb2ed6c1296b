// Pictures of the lap correction box and of the manual entry window, when
// VELKOR_SHOTS_DIR names a folder.
#include "TestKit.h"
#include "frmMasMenos.h"
#include "frmModMan.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace correction_pictures_test {

using namespace vk;

// Draws both windows on every run, so the checks on their texts and pictures hold even when no
// folder is named and nothing is written.
TEST(CorrectionPictures, BoxAndManualEntry)
{
    test::TestApp t;
    const QString out = qEnvironmentVariable("VELKOR_SHOTS_DIR");
    // grab() renders a widget without showing it, so neither window has to be opened.
    auto save = [&](QWidget* w, const QString& name) {
        const QPixmap pic = w->grab();
        EXPECT_FALSE(pic.isNull()) << name.toStdString();
        if (!out.isEmpty()) pic.save(QDir(out).filePath(name + QStringLiteral(".png")));
    };
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        // Set before the box is built: the test never writes Label1 itself, so its caption shows
        // that the box took the language from the application.
        t.app.Idioma = idioma;
        frmMasMenos box(t.app);
        box.setWindowTitle(QStringLiteral("++++++++++"));
        box.lblMasMenos->setText(idioma == Arvendo::English ? QStringLiteral("Enter lane to add lap.")
                                                            : QStringLiteral("Entre el carril en el que sumar una vuelta."));
        box.mskMasMenos->setText(QStringLiteral("3 "));
        save(&box, idioma == Arvendo::English ? QStringLiteral("masmenos-en") : QStringLiteral("masmenos-es"));
        EXPECT_EQ(box.Label1->text(), idioma == Arvendo::English ? QStringLiteral("Quantity") : QStringLiteral("Cantidad"));
    }
    frmModMan m(t.app, 8);
    // Fills one line of the grid as a user would, cell by cell.
    m.GModMan->item(2, 1)->setText(QStringLiteral("10"));
    m.GModMan->item(2, 2)->setText(QStringLiteral("1.23.4"));
    m.GModMan->item(2, 3)->setText(QStringLiteral("9"));
    // The grid completes the time entered: "1.23.4" reads back as "1.23.400", the last part filled
    // with zeros on the right.
    EXPECT_EQ(m.GModMan->item(2, 2)->text(), QStringLiteral("1.23.400"));
    save(&m, QStringLiteral("modman"));
}

}  // namespace correction_pictures_test
