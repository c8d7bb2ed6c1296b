#pragma once
// A workspace with a saved race of 4 lanes and a saved plan of two heats,
// opened into the race panel through "PANTALLA CARRERA", and the run
// windows joined to it, as the program wires them.
#include "DataControl.h"
#include "Database.h"
#include "LapCounterLink.h"
#include "PanelLibraries.h"
#include "RaceFiles.h"
#include "RaceRunWindows.h"
#include "TDBGrid.h"
#include "TabRaces.h"
#include <QGroupBox>
#include "VandrelPanels.h"
#include "WorkspaceFixture.h"
#include "frmCarreraVPT.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vk::test {

struct RaceRun : Workspace {
    panels::PanelLibraries libraries{QStringLiteral(VELKOR_TEST_PLUGIN_DIR)};
    iface::VandrelPanels vandrel{t.app, libraries};
    RaceRunWindows* run = new RaceRunWindows(*w, vandrel);
    TabRaces& tab = *w->tabCurses;
    QString path;

    // `lanes` lanes, `heats` heats of `lanes` seats each (codes 1, 2, ...),
    // the lane-change list `list`.
    explicit RaceRun(int lanes = 4, int heats = 2, const QString& list = QStringLiteral("1,2,3,4"),
                     uint8_t idioma = Arvendo::Castellano)
        : Workspace(idioma)
    {
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Open"), RaceTemplate::CarreraVPT);
        EXPECT_TRUE(made.ok());
        path = made.ok() ? made->path : QString();
        int ordre = 0;
        for (int h = 1; h <= heats; ++h)
            for (int k = 0; k < lanes; ++k, ++ordre) {
                const int code = ordre + 1;
                sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, %2, %3, 'Pilot%3', 'S%3')")
                        .arg(ordre)
                        .arg(h)
                        .arg(code));
                if (h == 1)
                    sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, 'Pilot%1', 'S%1', true)")
                            .arg(code));
            }
        sql(QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '%1', Repeticion = 1, mangaactual = 1").arg(list));
        sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')"));
        tab.txtCursa[0]->setText(QStringLiteral("Open"));
        tab.txtCursa[1]->setText(QString::number(lanes));
        tab.optCursa[0]->setChecked(true);
        t.dialogs->clear();
        tab.cmdCursaTot->click();
        EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
        t.dialogs->clear();
    }
    ~RaceRun()
    {
        // The run windows close before the workspace and its link.
        t.app.run.CerrandoCarrera = true;
        delete run;
    }

    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->Execute(s).ok()) << s.toStdString();
    }
    QVariant value(const QString& s)
    {
        auto db = Database::open(path);
        if (!db.ok()) return {};
        auto v = (*db)->scalar(s);
        return v.ok() ? *v : QVariant();
    }
    link::LapCounterLink& link() { return w->Link(); }
    frmCarreraVPT* screen() const { return run->raceScreen(); }
};

}  // namespace vk::test
