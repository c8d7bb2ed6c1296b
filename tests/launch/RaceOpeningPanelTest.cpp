#include "RaceFiles.h"
#include "RaceOpening.h"
#include "TDBGrid.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"

#include "DataControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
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

TEST(PantallaCarrera, StartsTheQuickRaceTabOverForEveryKind)
{
    // A hidden kind opens no panel, but the quick-race tab is reset all the same.
    Opening o;
    TabQuickRace& q = *o.w->tabRapida;
    q.txtNomCarreraR->setText(QStringLiteral("Rapida"));
    q.txtNomCarreraR->setReadOnly(true);
    q.txtCarrilesR->setText(QStringLiteral("4"));
    q.txtMangasR->setText(QStringLiteral("3"));
    q.txtCambioCarrilR->setText(QStringLiteral("1,2,3,4,"));
    q.lblMangaAct->setText(QStringLiteral("2"));
    q.PRapida1->setEnabled(true);
    q.Command17->setEnabled(true);
    o.w->RegistroNuevo[frmConfig::TRapida] = true;
    o.w->Modificado[frmConfig::TRapida] = true;
    o.session.ArrayMangas.resize(3, 5);
    o.tab.optCursa[1]->setChecked(true);
    o.tab.cmdCursaTot->click();

    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_FALSE(o.w->SSTab1->isTabEnabled(frmConfig::TRapida));
    EXPECT_TRUE(o.tab.PanCarrera->isHidden());
    for (QLineEdit* e : {q.txtNomCarreraR, q.txtCarrilesR, q.txtMangasR, q.txtCambioCarrilR})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(q.lblMangaAct->text(), "0");
    EXPECT_FALSE(q.txtNomCarreraR->isReadOnly());
    EXPECT_FALSE(q.PRapida1->isEnabled());
    EXPECT_FALSE(q.Command17->isEnabled());
    EXPECT_FALSE(q.PRapida->isHidden()) << "no quick race saved: the cover shows";
    EXPECT_FALSE(o.w->RegistroNuevo[frmConfig::TRapida]);
    EXPECT_FALSE(o.w->Modificado[frmConfig::TRapida]);
    EXPECT_EQ(o.session.ArrayMangas.rowCount(), 0);
}

TEST(PantallaCarrera, StoredGroupingsAreRebuiltAndTheRaceCountsAsSaved)
{
    Opening o;
    o.sql(QStringLiteral("UPDATE Config SET MangaAuto = false, CambioCarril = '1,3,2,4,', agrupacions = true, "
                         "NumAgrupacions = 2"));
    o.tab.TDBCursaP->Tag = QStringLiteral("Nom");
    o.tab.optCursa[0]->setChecked(true);
    o.tab.cmdCursaTot->click();
    EXPECT_TRUE(o.shown().isEmpty()) << o.shown().join('|').toStdString();
    EXPECT_TRUE(o.tab.chkAgrup->isChecked());
    EXPECT_EQ(o.tab.txtAgrup->text(), "2");
    ASSERT_EQ(o.tab.cmbAgrup->count(), 2);
    EXPECT_EQ(o.tab.cmbAgrup->itemText(0), "1,3,");
    EXPECT_EQ(o.tab.cmbAgrup->itemText(1), "2,4,");
    EXPECT_EQ(o.t.app.run.PosicionesGrupo, 2);
    EXPECT_EQ(o.tab.TDBCursaP->Tag, "Codi");
    EXPECT_FALSE(o.tab.cmdSaveCarrera->isEnabled());
    EXPECT_FALSE(o.tab.cmdSaveMangas->isEnabled());

    // Opened again without groupings: the box is cleared and the count reads 0.
    o.sql(QStringLiteral("UPDATE Config SET agrupacions = false"));
    o.tab.cmdCursaTot->click();
    EXPECT_FALSE(o.tab.chkAgrup->isChecked());
    EXPECT_EQ(o.tab.txtAgrup->text(), "0");
    EXPECT_EQ(o.t.app.run.PosicionesGrupo, 0);
    EXPECT_FALSE(o.tab.cmdSaveCarrera->isEnabled());
}
