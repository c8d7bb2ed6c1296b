// The team roster window over a real team race file: when its lists are
// bound, the choice of team and driver, "Aplicar", and adding or correcting
// a team's pilot.
#include "Database.h"
#include "RaceFiles.h"
#include "TestKit.h"
#include "frmPilotsEquips.h"

#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include "DorsalKeys.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace frm_pilots_equips_test {

using namespace vk;

namespace {

class Roster : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::newRaceFile(t, QStringLiteral("24 Horas"), RaceTemplate::CarreraVET, &path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("INSERT INTO EquipsCursa (Codi, Nom) VALUES (20, 'Rojo'), (10, 'L''Equip'), (30, 'Azul')").ok());
        ASSERT_TRUE(db->exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip) VALUES "
                             "(1, 'Ana', 'Ruiz', 10, 'L''Equip'), (2, 'Luis', 'Gil', 10, 'L''Equip'), "
                             "(3, 'Eva', 'Sol', 20, 'Rojo')").ok());
    }
    QStringList column(QTableWidget* g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
        return out;
    }
    void chooseTeam(frmPilotsEquips& d, const QString& name)
    {
        for (int r = 0; r < d.TDBGrid1->rowCount(); ++r)
            if (d.TDBGrid1->item(r, 0)->text() == name) d.TDBGrid1->setCurrentCell(r, 0);
    }

    test::TestApp t;
    QString path;
    std::shared_ptr<Database> db;
};

}  // namespace

TEST_F(Roster, ListsBoundForTeamRacesOnly)
{
    struct Case {
        int kind;
        bool quickTab;
        int teams;
    } cases[] = {{2, false, 3}, {8, false, 3}, {0, false, 0}, {7, false, 0}, {2, true, 0}};
    for (const Case& c : cases) {
        frmPilotsEquips d(t.app, path, RaceKind::fromIndex(c.kind), c.quickTab);
        EXPECT_EQ(d.TDBGrid1->rowCount(), c.teams) << c.kind << " " << c.quickTab;
        EXPECT_EQ(d.TDBPilots->rowCount(), 0);
        EXPECT_FALSE(d.CmdOk->isEnabled());
    }
}

TEST_F(Roster, ChoosingTheDriverAndAplicar)
{
    frmPilotsEquips d(t.app, path, RaceKind::fromIndex(2), false);
    EXPECT_EQ(column(d.TDBGrid1, 0), (QStringList{"Azul", "L'Equip", "Rojo"}));
    std::vector<std::pair<int64_t, bool>> applied;
    d.gravaOK = [&](const std::optional<corrections::ChosenDriver>& driver, bool reattribute) {
        applied.push_back({driver ? driver->codi : 0, reattribute});
        return Status();
    };
    // A team without pilots: nobody to apply.
    chooseTeam(d, QStringLiteral("Azul"));
    EXPECT_EQ(d.TDBPilots->rowCount(), 0);
    EXPECT_FALSE(d.CmdOk->isEnabled());
    d.CmdOk_Click();
    EXPECT_TRUE(applied.empty());
    // A team name with an apostrophe lists its pilots.
    chooseTeam(d, QStringLiteral("L'Equip"));
    EXPECT_EQ(column(d.TDBPilots, 1), (QStringList{"Ana", "Luis"}));
    d.TDBPilots->setCurrentCell(1, 0);
    ASSERT_TRUE(d.chosenDriver());
    EXPECT_EQ(d.chosenDriver()->codiEquip, 10);
    EXPECT_EQ(d.chosenDriver()->cognoms, QStringLiteral("Gil"));
    d.chkCambios->setChecked(false);
    d.CmdOk_Click();
    EXPECT_TRUE(d.chkCambios->isChecked());  // ticked again after every change
    d.CmdOk_Click();
    EXPECT_EQ(applied, (std::vector<std::pair<int64_t, bool>>{{2, false}, {2, true}}));
    // Another team replaces the list; Cerrar ticks the box and hides.
    chooseTeam(d, QStringLiteral("Rojo"));
    EXPECT_EQ(column(d.TDBPilots, 1), QStringList{"Eva"});
    d.show();
    d.chkCambios->setChecked(false);
    d.CmdCancel_Click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.chkCambios->isChecked());
    EXPECT_EQ(d.TDBGrid1->currentRow(), 2);  // the lists stay as they were
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(Roster, AddingAndCorrectingATeamsPilot)
{
    frmPilotsEquips d(t.app, path, RaceKind::fromIndex(2), false);
    chooseTeam(d, QStringLiteral("L'Equip"));
    d.Command1_Click();
    EXPECT_TRUE(d.frmAddPilot->isVisibleTo(&d));
    EXPECT_FALSE(d.cmdSave->isEnabled());
    d.Command4_Click();  // empty
    EXPECT_EQ(d.Label4->text(), QStringLiteral("Introduzca el nº de dorsal"));
    QTest::keyClicks(d.txtPilot[0], QStringLiteral("3"));  // Eva's dorsal, of another team
    d.Command4_Click();
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Ya existe!!!"));
    EXPECT_FALSE(d.cmdSave->isEnabled());
    QTest::keyClicks(d.txtPilot[0], QStringLiteral("a5"));
    EXPECT_EQ(d.txtPilot[0]->text(), QStringLiteral("35"));
    d.Command4_Click();
    EXPECT_EQ(d.Command4->text(), QStringLiteral("OK!!!"));
    EXPECT_TRUE(d.cmdSave->isEnabled());
    d.cmdSave_Click();  // no name yet
    EXPECT_EQ(d.Label4->text(), QStringLiteral("Introduzca el nombre"));
    d.txtPilot[1]->setText(QStringLiteral("Pau"));
    d.txtPilot[2]->setText(QStringLiteral("Mas"));
    d.cmdSave_Click();
    EXPECT_FALSE(d.frmAddPilot->isVisibleTo(&d));
    EXPECT_TRUE(d.txtPilot[0]->text().isEmpty());
    EXPECT_EQ(column(d.TDBPilots, 0), (QStringList{"1", "2", "35"}));
    EXPECT_EQ(db->scalar("SELECT CodiEquip || '|' || NomEquip FROM PilotsCursa WHERE Codi = 35")->toString(),
              QStringLiteral("10|L'Equip"));

    // Modify: only the name and surname change.
    d.TDBPilots->setCurrentCell(0, 0);
    d.Command2_Click();
    EXPECT_EQ(d.txtPilot[0]->text(), QStringLiteral("1"));
    EXPECT_FALSE(d.txtPilot[0]->isEnabled());
    EXPECT_TRUE(d.cmdSave->isEnabled());
    d.txtPilot[1]->setText(QStringLiteral("Anna"));
    d.cmdSave_Click();
    EXPECT_EQ(db->scalar("SELECT Nom || '|' || Cognoms || '|' || CodiEquip FROM PilotsCursa WHERE Codi = 1")->toString(),
              QStringLiteral("Anna|Ruiz|10"));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PilotsCursa")->toInt(), 4);

    // Nine seconds after a check: the caption and the line clear, Guardar keeps its state.
    d.Command1_Click();
    QTest::keyClicks(d.txtPilot[0], QStringLiteral("40"));
    d.Command4_Click();
    EXPECT_EQ(d.Timer1->interval(), 9000);
    EXPECT_TRUE(test::runToTimeout(t, *d.Timer1));
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Verificar dorsal"));
    EXPECT_TRUE(d.Label4->text().isEmpty());
    EXPECT_TRUE(d.cmdSave->isEnabled());
    d.Command3_Click();
    EXPECT_FALSE(d.frmAddPilot->isVisibleTo(&d));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

// Every key typed into the dorsal withdraws the last check's "Guardar",
// a refused one and one that changes nothing included.
TEST_F(Roster, EveryKeyInTheDorsalWithdrawsTheCheck)
{
    frmPilotsEquips d(t.app, path, RaceKind::fromIndex(2), false);
    chooseTeam(d, QStringLiteral("L'Equip"));
    d.Command1_Click();
    test::expectEveryDorsalKeyWithdrawsTheCheck(d.txtPilot[0], [&] { d.Command4_Click(); }, d.cmdSave);
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

// The pilots list never keeps the focus: it goes on to "Aplicar".
TEST_F(Roster, ThePilotsListHandsTheFocusToAplicar)
{
    frmPilotsEquips d(t.app, path, RaceKind::fromIndex(2), false);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 60000));
    chooseTeam(d, QStringLiteral("L'Equip"));
    ASSERT_TRUE(d.CmdOk->isEnabled());
    d.TDBGrid1->setFocus();
    d.TDBPilots->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), d.CmdOk);
    // A click on another pilot chooses him and leaves the focus on "Aplicar".
    d.TDBGrid1->setFocus();
    const QRect cell = d.TDBPilots->visualItemRect(d.TDBPilots->item(1, 0));
    QTest::mouseClick(d.TDBPilots->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(QApplication::focusWidget(), d.CmdOk);
    ASSERT_TRUE(d.chosenDriver());
    EXPECT_EQ(d.chosenDriver()->codi, 2);
}

TEST_F(Roster, EnglishTexts)
{
    t.app.Idioma = Arvendo::English;
    frmPilotsEquips d(t.app, path, RaceKind::fromIndex(2), false);
    EXPECT_EQ(d.CmdOk->text(), QStringLiteral("Add driver"));
    EXPECT_EQ(d.chkCambios->text(), QStringLiteral("Apply changes from start changing lanes"));
    EXPECT_EQ(d.Label3->text(), QStringLiteral("Team Drivers"));
    EXPECT_EQ(d.Command4->text(), QStringLiteral("Check number"));
    EXPECT_EQ(d.TDBPilots->horizontalHeaderItem(0)->text(), QStringLiteral("Number"));
    EXPECT_EQ(d.TDBGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
}

// Pictures of the window with a team chosen and with the frame open, in both
// languages, when VELKOR_SHOTS_DIR names a folder.
TEST_F(Roster, Pictures)
{
    const QString out = qEnvironmentVariable("VELKOR_SHOTS_DIR");
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        t.app.Idioma = idioma;
        frmPilotsEquips d(t.app, path, RaceKind::fromIndex(2), false);
        chooseTeam(d, QStringLiteral("L'Equip"));
        const QString lang = idioma == Arvendo::English ? QStringLiteral("en") : QStringLiteral("es");
        QPixmap pic = d.grab();
        EXPECT_FALSE(pic.isNull());
        if (!out.isEmpty()) pic.save(QDir(out).filePath(QStringLiteral("roster-") + lang + QStringLiteral(".png")));
        d.Command1_Click();
        QTest::keyClicks(d.txtPilot[0], QStringLiteral("3"));
        d.Command4_Click();
        pic = d.grab();
        if (!out.isEmpty()) pic.save(QDir(out).filePath(QStringLiteral("roster-add-") + lang + QStringLiteral(".png")));
    }
}

// Dorsal 0 is the heat plan's empty seat: the team roster's check refuses
// it with the reason, and "Guardar" adds no such pilot to the team.
TEST_F(Roster, DorsalZeroIsRefusedSayingWhy)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        t.app.Idioma = idioma;
        frmPilotsEquips d(t.app, path, RaceKind::fromIndex(2), false);
        chooseTeam(d, QStringLiteral("L'Equip"));
        d.Command1_Click();
        QTest::keyClicks(d.txtPilot[0], QStringLiteral("0"));
        t.dialogs->clear();
        t.dialogs->answer(mb::OK);
        d.Command4_Click();
        EXPECT_EQ(d.Command4->text(), idioma == Arvendo::English ? QStringLiteral("Not valid!!!")
                                                                  : QStringLiteral("No válido!!!"));
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        EXPECT_TRUE(t.dialogs->shown().at(0).text.contains(idioma == Arvendo::English
                                                               ? QStringLiteral("empty seat in the heat plan")
                                                               : QStringLiteral("plaza vacía en el plan de mangas")))
            << t.dialogs->shown().at(0).text.toStdString();
        EXPECT_FALSE(d.cmdSave->isEnabled());
        d.txtPilot[1]->setText(QStringLiteral("Cero"));
        d.txtPilot[2]->setText(QStringLiteral("Nadie"));
        t.dialogs->answer(mb::OK);
        d.cmdSave_Click();
        EXPECT_TRUE(d.frmAddPilot->isVisibleTo(&d));
        EXPECT_EQ(db->scalar("SELECT count(*) FROM PilotsCursa WHERE Codi = 0")->toInt(), 0);
        EXPECT_EQ(t.dialogs->shown().size(), 2);
    }
}

}  // namespace frm_pilots_equips_test
