// "Añadir Pilot" over a real race file: when it serves, the dorsal check,
// the rules of "Aplicar" and the row it writes.
#include "Database.h"
#include "RaceFiles.h"
#include "TestKit.h"
#include "RosterPilots.h"
#include "frmPilots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include "DorsalKeys.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace frm_pilots_test {

using namespace vk;

namespace {

class AddPilot : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::newRaceFile(t, QStringLiteral("Open"), RaceTemplate::CarreraVPT, &path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (7, 'Ana', 'Ruiz')").ok());
    }
    QStringList pilots()
    {
        QStringList out;
        auto q = db->query("SELECT Codi, Nom, Cognoms, CodiEquip FROM PilotsCursa ORDER BY Codi");
        while (q.ok() && q->next())
            out << QStringLiteral("%1|%2|%3|%4").arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                                                     q->value(3).toString());
        return out;
    }

    test::TestApp t;
    QString path;
    std::shared_ptr<Database> db;
};

}  // namespace

TEST_F(AddPilot, ServesRacesOfPilotsOutsideTheQuickRaceTab)
{
    struct Case {
        int kind;
        bool quickTab;
        bool usable;
    } cases[] = {{0, false, true}, {7, false, true}, {2, false, false}, {8, false, false}, {6, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        frmPilots d(t.app, path, RaceKind::fromIndex(c.kind), c.quickTab);
        EXPECT_EQ(d.usable(), c.usable) << c.kind << " " << c.quickTab;
    }
}

TEST_F(AddPilot, DorsalCheckAndItsNineSeconds)
{
    frmPilots d(t.app, path, RaceKind::fromIndex(0), false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Añadir Pilot"));
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Verificar dorsal"));
    EXPECT_FALSE(d.CmdOk->isEnabled());

    d.Command4_Click();  // empty box
    EXPECT_EQ(d.Label4->text(), QStringLiteral("Introduzca el nº de dorsal"));
    EXPECT_FALSE(d.CmdOk->isEnabled());
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_EQ(d.Timer1->interval(), 9000);

    QTest::keyClicks(d.txtPilot[0], QStringLiteral("7"));
    d.Command4_Click();
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Ya existe!!!"));
    EXPECT_FALSE(d.CmdOk->isEnabled());

    QTest::keyClicks(d.txtPilot[0], QStringLiteral("x1"));  // letters never reach the box
    EXPECT_EQ(d.txtPilot[0]->text(), QStringLiteral("71"));
    d.Command4_Click();
    EXPECT_EQ(d.Command4->text(), QStringLiteral("OK!!!"));
    EXPECT_TRUE(d.CmdOk->isEnabled());
    QTest::keyClick(d.txtPilot[0], Qt::Key_Backspace);  // any change asks for a new check
    EXPECT_FALSE(d.CmdOk->isEnabled());
    QTest::keyClicks(d.txtPilot[0], QStringLiteral("2"));
    d.Command4_Click();
    EXPECT_TRUE(d.CmdOk->isEnabled());

    // 9 s later: the caption and the line clear, "Aplicar" stays.
    test::runFor(t, 8999);
    EXPECT_EQ(d.Command4->text(), QStringLiteral("OK!!!"));
    test::runFor(t, 1);
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Verificar dorsal"));
    EXPECT_TRUE(d.Label4->text().isEmpty());
    EXPECT_TRUE(d.CmdOk->isEnabled());

    // A dorsal that is not a whole number (pasted) is refused like an empty one.
    d.txtPilot[0]->setText(QStringLiteral("1.5"));
    d.Command4_Click();
    EXPECT_EQ(d.Label4->text(), QStringLiteral("Introduzca el nº de dorsal"));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(AddPilot, AplicarWritesOneRowOnlyWithEveryBoxAndAFreeDorsal)
{
    frmPilots d(t.app, path, RaceKind::fromIndex(7), false);
    int added = 0;
    d.pilotAdded = [&] { ++added; };
    QTest::keyClicks(d.txtPilot[0], QStringLiteral("12"));
    d.Command4_Click();
    ASSERT_TRUE(d.CmdOk->isEnabled());

    struct Case {
        const char* nom;
        const char* cognoms;
        const char* message;
    } cases[] = {{"", "Gil", "Introduzca el nombre"}, {"Luis", "", "Introduzca los apellidos"}};
    for (const Case& c : cases) {
        d.txtPilot[1]->setText(QString::fromUtf8(c.nom));
        d.txtPilot[2]->setText(QString::fromUtf8(c.cognoms));
        d.CmdOk_Click();
        EXPECT_EQ(d.Label4->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(d.result(), 0);
    }
    EXPECT_EQ(pilots(), QStringList{"7|Ana|Ruiz|"});

    // Another writer takes the dorsal between the check and "Aplicar".
    ASSERT_TRUE(db->exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (12, 'Eva', 'Sol')").ok());
    d.txtPilot[1]->setText(QStringLiteral("Luis"));
    d.txtPilot[2]->setText(QStringLiteral("Gil"));
    d.CmdOk_Click();
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Ya existe!!!"));
    EXPECT_FALSE(d.CmdOk->isEnabled());
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(pilots(), (QStringList{"7|Ana|Ruiz|", "12|Eva|Sol|"}));
    EXPECT_EQ(added, 0);

    QTest::keyClick(d.txtPilot[0], Qt::Key_Backspace);
    QTest::keyClicks(d.txtPilot[0], QStringLiteral("3"));
    d.Command4_Click();
    d.CmdOk_Click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(added, 1);
    // No team, no ranking.
    EXPECT_EQ(pilots(), (QStringList{"7|Ana|Ruiz|", "12|Eva|Sol|", "13|Luis|Gil|"}));
    // Not yet placed in a heat: among the pilots the heat planning offers.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PilotsCursa WHERE Codi = 13 AND Enmanga = 0 AND Ranking = 0")->toInt(), 1);
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(AddPilot, EnglishTexts)
{
    t.app.Idioma = Arvendo::English;
    frmPilots d(t.app, path, RaceKind::fromIndex(0), false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Driver"));
    EXPECT_EQ(d.CmdOk->text(), QStringLiteral("Add driver"));
    EXPECT_EQ(d.CmdCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Check number"));
    EXPECT_EQ(d.Label1[0]->text(), QStringLiteral("Number"));
    d.CmdOk_Click();
    EXPECT_EQ(d.Label4->text(), QStringLiteral("Enter the number of Driver"));
}

// Pictures of the dialog after a check, in both languages, when
// VELKOR_SHOTS_DIR names a folder.
TEST_F(AddPilot, Pictures)
{
    const QString out = qEnvironmentVariable("VELKOR_SHOTS_DIR");
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        t.app.Idioma = idioma;
        frmPilots d(t.app, path, RaceKind::fromIndex(0), false);
        QTest::keyClicks(d.txtPilot[0], QStringLiteral("7"));
        d.txtPilot[1]->setText(QStringLiteral("Luis"));
        d.txtPilot[2]->setText(QStringLiteral("Gil Ferrer"));
        d.Command4_Click();
        d.CmdOk_Click();
        const QPixmap pic = d.grab();
        EXPECT_FALSE(pic.isNull());
        if (!out.isEmpty())
            pic.save(QDir(out).filePath(idioma == Arvendo::English ? QStringLiteral("add-pilot-en.png")
                                                                    : QStringLiteral("add-pilot-es.png")));
    }
}

// Every key typed into the dorsal withdraws the last check's "Aplicar",
// a refused one and one that changes nothing included.
TEST_F(AddPilot, EveryKeyInTheDorsalWithdrawsTheCheck)
{
    frmPilots d(t.app, path, RaceKind::fromIndex(0), false);
    test::expectEveryDorsalKeyWithdrawsTheCheck(d.txtPilot[0], [&] { d.Command4_Click(); }, d.CmdOk);
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

// Tab walks the dialog as it reads: the dorsal and its check, the name, the
// surname, "Aplicar" (once a check has found the dorsal free) and "Cerrar".
TEST_F(AddPilot, TabGoesFromTheDorsalToItsCheckAndReachesAplicar)
{
    frmPilots d(t.app, path, RaceKind::fromIndex(0), false);
    d.show();
    QApplication::setActiveWindow(&d);
    d.txtPilot[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(d.txtPilot[0], QStringLiteral("12"));
    d.Command4_Click();
    ASSERT_TRUE(d.CmdOk->isEnabled());
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order.join(' ').toStdString(), "txtPilot(0) Command4 txtPilot(1) txtPilot(2) CmdOk CmdCancel txtPilot(0)");
}

// Dorsal 0 is the heat plan's empty seat: "Verificar dorsal" refuses it,
// and any dorsal out of 1 to 9999999, saying why, in both languages;
// "Aplicar" writes nothing for it.
TEST_F(AddPilot, DorsalZeroIsRefusedSayingWhy)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        t.app.Idioma = idioma;
        frmPilots d(t.app, path, RaceKind::fromIndex(0), false);
        const QString why =
            idioma == Arvendo::English
                ? QStringLiteral("Number not valid: 0 marks an empty seat in the heat plan. Use a number from 1 to 9999999.")
                : QStringLiteral("Dorsal no válido: el 0 marca una plaza vacía en el plan de mangas. Use un dorsal de 1 a 9999999.");
        t.dialogs->clear();
        for (const char* typed : {"0", "0000000"}) {
            d.txtPilot[0]->setText(QString::fromLatin1(typed));
            t.dialogs->answer(mb::OK);
            d.Command4_Click();
            EXPECT_EQ(d.Command4->text(), idioma == Arvendo::English ? QStringLiteral("Not valid!!!")
                                                                      : QStringLiteral("No válido!!!"));
            EXPECT_FALSE(d.CmdOk->isEnabled());
        }
        EXPECT_EQ(t.dialogs->texts(), (QStringList{why, why}));
        EXPECT_EQ(t.dialogs->shown().at(0).icon(), mb::Exclamation);
        d.txtPilot[1]->setText(QStringLiteral("Cero"));
        d.txtPilot[2]->setText(QStringLiteral("Nadie"));
        t.dialogs->answer(mb::OK);
        d.CmdOk_Click();
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(pilots(), QStringList{"7|Ana|Ruiz|"});
        EXPECT_EQ(t.dialogs->shown().size(), 3);
    }
    // Where the row is written, too.
    EXPECT_FALSE(corrections::addPilot(*db, corrections::NewPilot{0, "Cero", "Nadie", {}, {}}).ok());
    EXPECT_FALSE(corrections::addPilot(*db, corrections::NewPilot{10000000, "Mucho", "Grande", {}, {}}).ok());
    EXPECT_EQ(pilots(), QStringList{"7|Ana|Ruiz|"});
    EXPECT_TRUE(corrections::dorsalUsable(1) && corrections::dorsalUsable(9999999));
}

}  // namespace frm_pilots_test
