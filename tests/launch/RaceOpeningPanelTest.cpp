#include "RaceFiles.h"
#include "RaceOpening.h"
#include "TDBGrid.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"

#include "DataControl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace vk;

namespace {
struct Opening : test::Workspace {
    TabRaces& tab = *w->tabCurses;
    QString path;
    explicit Opening(const QString& name = QStringLiteral("Open"), RaceTemplate kind = RaceTemplate::CarreraVPT)
    {
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(name, kind);
        EXPECT_TRUE(made.ok());
        path = made.ok() ? made->path : QString();
        tab.txtCursa[0]->setText(name);
        tab.txtCursa[1]->setText(QStringLiteral("4"));
        t.dialogs->clear();
    }
    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->Execute(s).ok()) << s.toStdString();
    }
};
}  // namespace

TEST(PantallaCarrera, OpensTheRaceIntoThePanel)
{
    Opening o;
    for (int i = 0; i < 10; ++i)
        o.sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, 1, %2, 'N', 'S')").arg(i).arg(i + 1));
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '1,2,0,3,4', Repeticion = 2"));
    o.tab.optCursa[0]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_FALSE(o.tab.PanCarrera->isHidden());
    EXPECT_EQ(o.tab.txtCambioCarril->text(), "1,2,0,3,4,");
    EXPECT_EQ(o.session.definition.additionalSeats, 1);
    EXPECT_EQ(o.session.ArrayMangas.rowCount(), 10);
    EXPECT_EQ(o.session.ArrayMangas.number(5, 0), 2);
    EXPECT_TRUE(o.tab.ChkRepeticion->isChecked());
    EXPECT_EQ(o.tab.txtRep->text(), "2");
    EXPECT_EQ(o.t.app.run.NumRepeticiones, 2);
    EXPECT_TRUE(o.tab.optMangaC[0]->isChecked());
    EXPECT_FALSE(o.tab.frmMangas->isEnabled());
    EXPECT_TRUE(o.tab.chkCrono->isEnabled());
    EXPECT_FALSE(o.tab.cmdSaveCarrera->isEnabled());
    EXPECT_FALSE(o.tab.cmdSaveMangas->isEnabled());
    EXPECT_EQ(o.t.app.run.PantallaActiva, "frmCarreraVPT");
    EXPECT_EQ(o.session.Config->RecordSource(), "Select * from config");
}

TEST(PantallaCarrera, KindSevenFillsAnEmptyList)
{
    Opening o;
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = false"));
    o.tab.optCursa[7]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_EQ(o.tab.txtCambioCarril->text(), "1,2,3,4,");
    EXPECT_EQ(o.session.definition.additionalSeats, 0);
    EXPECT_FALSE(o.tab.optMangaC[0]->isChecked());
    EXPECT_FALSE(o.tab.optMangaC[1]->isChecked());
}

TEST(PantallaCarrera, ATeamRaceHidesTheSurnames)
{
    Opening o(QStringLiteral("Equipos"), RaceTemplate::CarreraVET);
    o.tab.optCursa[2]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_EQ(o.session.PilotsCursa1->RecordSource(), "Select * from equipscursa where Enmanga = false");
    EXPECT_TRUE(o.tab.TDBCursaP->isColumnHidden(2));
    EXPECT_TRUE(o.tab.Command28->isHidden());
    EXPECT_TRUE(o.session.definition.byTeams);
}

TEST(PantallaCarrera, AnOlderFileShowsItsMessageOnceAndOpensNothing)
{
    Opening o;
    o.sql(QStringLiteral("DROP TABLE MangaCrono"));
    o.tab.optCursa[0]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_EQ(o.shown(), QStringList{kOlderRaceFileText});
    EXPECT_TRUE(o.tab.PanCarrera->isHidden());
}
