// Every run window opens inside the available screen, with its clock, its
// lights and its tools in sight, in both languages: the race screen, the
// standings, the classification, the correction windows, the diagnostics,
// the 40-panel and the 8-lane screens, the timed heat and the practice
// screen, each opened as the operator opens it. ctest runs these tests on an offscreen screen
// of 1024x768 and again on one of 1280x800 (QT_QPA_PLATFORM names the
// screen's configuration file). With VELKOR_SHOTS_DIR set, each window is
// saved there as a picture.
#include "PracticeScreens.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "WindowFit.h"
#include "frmCarreraGen.h"
#include "frmCrono.h"
#include "frmEntrena.h"
#include "frmGeneral.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "frmCarreraVPT.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QFontMetrics>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace run_window_fit_test {

using namespace vk;
using vk::test::RaceRun;

namespace {

const uint8_t kLanguages[] = {Arvendo::Castellano, Arvendo::English};

QString lang(uint8_t idioma) { return idioma == Arvendo::English ? QStringLiteral("en") : QStringLiteral("es"); }

QString text(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString screenName()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// `child`'s place in `window`'s client area.
QRect placeIn(const QWidget* child, const QWidget* window) { return QRect(child->mapTo(window, QPoint()), child->size()); }

// The window is shown inside the screen's available area; each named child
// is shown whole inside the window (not scrolled or cut away); every tool of
// its toolbars is on the bar, none in an overflow menu.
void expectFits(QWidget* w, const QString& what, const QStringList& children = {})
{
    ASSERT_TRUE(w) << what.toStdString();
    QApplication::processEvents();
    ASSERT_TRUE(w->isVisible()) << what.toStdString();
    EXPECT_TRUE(room().contains(w->frameGeometry()))
        << what.toStdString() << ": " << text(w->frameGeometry()).toStdString() << " on " << text(room()).toStdString();
    for (const QString& name : children) {
        const QWidget* c = w->findChild<QWidget*>(name);
        ASSERT_TRUE(c) << what.toStdString() << ": no " << name.toStdString();
        EXPECT_TRUE(c->isVisibleTo(w)) << what.toStdString() << ": " << name.toStdString() << " hidden";
        EXPECT_TRUE(w->rect().contains(placeIn(c, w)))
            << what.toStdString() << ": " << name.toStdString() << " at " << text(placeIn(c, w)).toStdString()
            << " outside " << text(w->rect()).toStdString();
    }
    for (const QToolBar* bar : w->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(w)) continue;
        for (QAction* a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            const QWidget* tool = bar->widgetForAction(a);
            ASSERT_TRUE(tool) << what.toStdString() << ": " << a->objectName().toStdString();
            EXPECT_TRUE(tool->isVisibleTo(w) && w->rect().contains(placeIn(tool, w)))
                << what.toStdString() << ": tool " << a->objectName().toStdString() << " out of sight";
        }
    }
    const QString out = qEnvironmentVariable("VELKOR_SHOTS_DIR");
    if (!out.isEmpty()) w->grab().save(QDir(out).filePath(QStringLiteral("%1-%2.png").arg(what, screenName())));
}

// The whole screen as the windows stand on it, `front` (in that order) over
// the others, saved as a picture when VELKOR_SHOTS_DIR names a folder.
void screenShot(const QString& what, const QList<QWidget*>& front = {})
{
    const QString out = qEnvironmentVariable("VELKOR_SHOTS_DIR");
    if (out.isEmpty()) return;
    QApplication::processEvents();
    QImage shot(QGuiApplication::primaryScreen()->size(), QImage::Format_RGB32);
    shot.fill(QColor(0, 128, 128));
    QPainter p(&shot);
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!front.contains(w)) windows << w;
    windows << front;
    for (QWidget* w : windows)
        if (w && w->isVisible() && !w->isMinimized()) p.drawPixmap(w->geometry().topLeft(), w->grab());
    p.end();
    shot.save(QDir(out).filePath(QStringLiteral("%1-%2.png").arg(what, screenName())));
}

// The columns a grid shows side by side without scrolling.
void expectColumnsInSight(QTableView* grid, const QString& what)
{
    ASSERT_TRUE(grid);
    QApplication::processEvents();
    const int width = grid->viewport()->width();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), width)
            << what.toStdString() << ": column \"" << caption.toStdString() << "\" needs scrolling";
    }
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << what.toStdString();
}

// Each column of a grid is wide enough for its caption, or for the longest
// word of it where the header has two lines.
void expectCaptionsWhole(QTableView* grid, const QString& what, bool byWord = true)
{
    ASSERT_TRUE(grid);
    const QFontMetrics fm(grid->horizontalHeader()->font());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        int longest = 0;
        for (const QString& word : byWord ? caption.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{caption})
            longest = std::max(longest, fm.horizontalAdvance(word));
        EXPECT_GE(grid->columnWidth(c), longest + 4) << what.toStdString() << ": \"" << caption.toStdString() << "\" cut";
    }
}

QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    return nullptr;
}

const QStringList kRaceSights = {"lblTemps", "Sem(0)", "Sem(1)", "Sem(2)", "lblManga", "lblPan", "GEntre"};

}  // namespace

TEST(RunWindowsFit, TheScreenIsTheOneConfigured)
{
    // The size in the name of the screen's configuration file.
    const QRegularExpression size(QStringLiteral("(\\d+)x(\\d+)\\.json"));
    const auto m = size.match(qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (!m.hasMatch()) GTEST_SKIP() << "no screen configured";
    EXPECT_EQ(QGuiApplication::primaryScreen()->size(), QSize(m.captured(1).toInt(), m.captured(2).toInt()));
}

TEST(RunWindowsFit, RaceScreenStandingsClassificationAndCorrections)
{
    for (const uint8_t idioma : kLanguages) {
        SCOPED_TRACE(lang(idioma).toStdString());
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        {
            // The lane columns of the classification, as a saved race has them.
            auto db = Database::open(r.path);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE(RaceFiles::addLaneColumns(**db, 4, true).ok());
        }
        // A first heat classified, more competitors than the grid has rows.
        for (int code = 1; code <= 30; ++code) {
            if (code > 4)
                r.sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, 'Pilot%1', 'S%1', true)")
                          .arg(code));
            const int lane = 1 + code % 4;
            r.sql(QStringLiteral("INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada, TVueltas%1, Carril%1, Tiempo%1) "
                                 "VALUES (%2, %3, 50, 1, %3, %1, 12345)")
                      .arg(lane)
                      .arg(code)
                      .arg(40 - code));
        }
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        r.link().stopTimers();
        expectFits(r.screen(), QStringLiteral("race-") + lang(idioma), kRaceSights);

        vk::test::fireTool(*r.screen(), QStringLiteral("carreragen"));
        frmCarreraGen* standings = r.run->standings();
        expectFits(standings, QStringLiteral("standings-") + lang(idioma), {"SSPanel1", "SSPanel2", "Command1", "Command3",
                                                                            "Command5", "Command6", "TDBTotal", "TDBGen"});
        if (standings) {
            expectCaptionsWhole(standings->TDBTotal, QStringLiteral("standings total"));
            expectColumnsInSight(standings->TDBTotal, QStringLiteral("standings total"));
        }

        vk::test::fireTool(*r.screen(), QStringLiteral("general"));
        auto* general = static_cast<frmGeneral*>(topLevel("frmGeneral"));
        expectFits(general, QStringLiteral("classification-") + lang(idioma),
                   {"Command1", "Command2", "Command3", "Command4", "Command5", "Label1", "TDBEntreG"});
        if (general) expectColumnsInSight(general->TDBEntreG, QStringLiteral("classification"));

        // The correction windows, looked at while they are open.
        {
            const auto open = vk::test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
                expectFits(box, QStringLiteral("laps-") + lang(idioma));
                box->Command13->click();  // "Cancelar"
            });
            vk::test::fireTool(*r.screen(), QStringLiteral("mas"));
        }
        {
            const auto open = vk::test::whileModal<frmModMan>([&](frmModMan* box) {
                expectFits(box, QStringLiteral("manual-") + lang(idioma));
                box->Command18->click();  // "Cancelar"
            });
            vk::test::fireTool(*r.screen(), QStringLiteral("ModMan"));
        }
        {
            const auto open = vk::test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* box) {
                expectFits(box, QStringLiteral("roster-") + lang(idioma));
                box->CmdCancel->click();  // "Cerrar"
            });
            r.corrections->showPilotChange();
        }

        // The link's diagnostics (Ctrl+Alt+D on the race screen).
        r.run->showDiagnostics();
        expectFits(topLevel("frmDebug"), QStringLiteral("diagnostics-") + lang(idioma));
    }
}

// A race screen opened in one language and switched to the other during
// the run: the window follows the band's captions, so that every tool, the
// clock and the status stay in sight (Castilian's captions are longer).
TEST(RunWindowsFit, RaceScreenAfterTheLanguageSwitch)
{
    for (const uint8_t idioma : kLanguages) {
        SCOPED_TRACE(lang(idioma).toStdString());
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        r.link().stopTimers();
        const uint8_t other = idioma == Arvendo::English ? Arvendo::Castellano : Arvendo::English;
        r.w->tabGeneral->Combo1->setCurrentIndex(other == Arvendo::English ? 0 : 1);
        ASSERT_EQ(r.t.app.Idioma, other);
        QTest::qWait(50);  // the band lays its tools out again
        expectFits(r.screen(), QStringLiteral("race-switched-to-") + lang(other), kRaceSights);
    }
}

// The provisional standings open beside the race screen: they cover none of
// its title, tools, lights, heat, clock and status, nor its coma panel when
// that opens at the end of a heat, and they stay inside the screen with
// their own controls in sight.
TEST(RunWindowsFit, StandingsLeaveTheRaceScreensToolsClockAndComaInSight)
{
    for (const uint8_t idioma : kLanguages) {
        SCOPED_TRACE(lang(idioma).toStdString());
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        r.tab.btnGOC->click();
        frmCarreraVPT* race = r.screen();
        ASSERT_TRUE(race);
        r.link().stopTimers();
        QApplication::processEvents();
        // What the operator must reach on the race screen, on the screen.
        const auto sights = [race] {
            QList<QPair<QString, QRect>> out;
            out << qMakePair(QStringLiteral("title"), QRect(race->frameGeometry().topLeft(),
                                                            QPoint(race->frameGeometry().right(),
                                                                   race->mapToGlobal(QPoint(0, 0)).y())));
            for (const char* name : {"ActiveBar1", "ActiveBar1Row2", "Sem(0)", "Sem(1)", "Sem(2)", "lblManga", "lblTemps",
                                     "lblPan", "PanComa"}) {
                const QWidget* c = race->findChild<QWidget*>(QString::fromLatin1(name));
                if (c && c->isVisible())
                    out << qMakePair(QString::fromLatin1(name), QRect(c->mapToGlobal(QPoint(0, 0)), c->size()));
            }
            return out;
        };
        const auto expectClear = [&](const QString& when) {
            frmCarreraGen* s = r.run->standings();
            ASSERT_TRUE(s) << when.toStdString();
            QApplication::processEvents();
            for (const auto& [name, place] : sights())
                EXPECT_FALSE(s->frameGeometry().intersects(place))
                    << when.toStdString() << ": the standings " << text(s->frameGeometry()).toStdString() << " cover "
                    << name.toStdString() << " " << text(place).toStdString();
        };

        vk::test::fireTool(*race, QStringLiteral("carreragen"));
        expectFits(r.run->standings(), QStringLiteral("standings-beside-") + lang(idioma),
                   {"SSPanel1", "SSPanel2", "Command1", "Command3", "Command5", "Command6", "TDBTotal", "TDBGen"});
        expectClear(QStringLiteral("shown"));
        screenShot(QStringLiteral("screen-standings-") + lang(idioma), {race, r.run->standings()});

        // The heat ends: the coma panel opens and stays in sight.
        r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
        r.t.dialogs->clear();
        vk::test::fireTool(*race, QStringLiteral("finmanga"));
        ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        ASSERT_TRUE(race->PanComa()->isVisible());
        expectFits(r.run->standings(), QStringLiteral("standings-coma-") + lang(idioma),
                   {"SSPanel1", "TDBTotal", "TDBGen"});
        expectClear(QStringLiteral("coma open"));
        screenShot(QStringLiteral("screen-standings-coma-") + lang(idioma), {race, r.run->standings()});
        expectFits(race, QStringLiteral("race-coma-") + lang(idioma), {"TDBComa", "Command9"});
    }
}

TEST(RunWindowsFit, ClassificationOfEightLanes)
{
    for (const uint8_t idioma : kLanguages) {
        SCOPED_TRACE(lang(idioma).toStdString());
        RaceRun r(8, 1, QStringLiteral("1,2,3,4,5,6,7,8"), idioma);
        {
            auto db = Database::open(r.path);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE(RaceFiles::addLaneColumns(**db, 8, true).ok());
        }
        for (int code = 1; code <= 8; ++code)
            r.sql(QStringLiteral("INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada, TVueltas%1, Carril%1, Tiempo%1) "
                                 "VALUES (%1, %2, 50, 1, %2, %1, 12345)")
                      .arg(code)
                      .arg(40 - code));
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        r.link().stopTimers();
        vk::test::fireTool(*r.screen(), QStringLiteral("general"));
        auto* general = static_cast<frmGeneral*>(topLevel("frmGeneral"));
        expectFits(general, QStringLiteral("classification-8-") + lang(idioma), {"Command1", "Command5", "TDBEntreG"});
        ASSERT_TRUE(general);
        // Every lane in sight where the screen has the room for them; else
        // the window takes all the room there is.
        if (general->frameGeometry().width() < room().width() - kFrameAllowance.width())
            expectColumnsInSight(general->TDBEntreG, QStringLiteral("classification"));
        else
            EXPECT_GE(general->frameGeometry().width(), room().width() - kFrameAllowance.width());
    }
}

TEST(RunWindowsFit, RaceScreenInsideTheMainWindowsArea)
{
    // The main window's area, smaller than the screen (toolbar, logo bar).
    QMdiArea area;
    area.resize(room().size() - QSize(40, 120));
    area.show();
    for (const uint8_t idioma : kLanguages) {
        SCOPED_TRACE(lang(idioma).toStdString());
        RaceRun r(12, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"), idioma);
        r.run->setWindowParent([&area]() -> QWidget* { return area.viewport(); });
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        r.link().stopTimers();
        QApplication::processEvents();
        frmCarreraVPT* s = r.screen();
        ASSERT_TRUE(s->isVisible());
        EXPECT_TRUE(area.viewport()->rect().contains(s->geometry()))
            << text(s->geometry()).toStdString() << " in " << text(area.viewport()->rect()).toStdString();
        for (const QString& name : kRaceSights) {
            const QWidget* c = s->findChild<QWidget*>(name);
            ASSERT_TRUE(c);
            EXPECT_TRUE(s->rect().contains(placeIn(c, s))) << name.toStdString();
        }
    }
}

TEST(RunWindowsFit, FortyPanelAndEightLaneScreens)
{
    for (const uint8_t idioma : kLanguages) {
        SCOPED_TRACE(lang(idioma).toStdString());
        {
            // Twelve lanes of the interface model: the panels and the front panel.
            RaceRun r(12, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"), idioma);
            r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
            r.tab.btnGOC->click();
            ASSERT_TRUE(r.screen());
            r.link().stopTimers();
            expectFits(r.screen(), QStringLiteral("race-12-") + lang(idioma), kRaceSights);
            // Every lane of the grid in sight.
            QTableWidget* grid = r.screen()->GEntre();
            for (int c = 0; c < grid->columnCount(); ++c)
                EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width())
                    << grid->item(0, c)->text().toStdString();
            expectFits(r.run->inter32(), QStringLiteral("inter32-12-") + lang(idioma),
                       {"Label1(0)", "Label1(1)", "CmdGo", "CmdMode", "Cmd0000", "Cmd09", "CmdPause"});
        }
        {
            // Forty lanes: larger than the screen, clamped to it; the panels scroll.
            QStringList list;
            for (int k = 1; k <= 40; ++k) list << QString::number(k);
            RaceRun r(40, 1, list.join(QLatin1Char(',')), idioma);
            r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
            r.tab.btnGOC->click();
            ASSERT_TRUE(r.screen());
            r.link().stopTimers();
            expectFits(r.screen(), QStringLiteral("race-40-") + lang(idioma), kRaceSights);
            expectFits(r.run->inter32(), QStringLiteral("inter32-40-") + lang(idioma), {"Label1(1)", "CmdGo"});
        }
        {
            RaceRun r(6, 1, QStringLiteral("1,2,3,4,5,6"), idioma);
            r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
            r.tab.btnGOC->click();
            r.link().stopTimers();
            expectFits(r.run->interfaceScreens().loaded(0), QStringLiteral("interface-") + lang(idioma),
                       {"CmdGo", "CmdMode", "Cmd0000", "Cmd09", "CmdPause", "CmdLapsTime"});
        }
    }
}

TEST(RunWindowsFit, TimedHeat)
{
    for (const uint8_t idioma : kLanguages) {
        SCOPED_TRACE(lang(idioma).toStdString());
        RaceRun r(2, 2, QStringLiteral("1,2"), idioma);
        const QStringList names = {"Ana", "Luis", "Pau", "Eva", "Joan"};
        r.seedTimedList(names, 2);
        r.tab.cmdCursaTot->click();
        ASSERT_TRUE(r.tab.chkCrono->isChecked());
        r.t.dialogs->clear();
        r.tab.btnGOC->click();
        frmCrono* crono = r.run->cronoScreen();
        ASSERT_TRUE(crono);
        r.link().stopTimers();
        expectFits(crono, QStringLiteral("timed-") + lang(idioma),
                   {"Command1", "Command2", "lblPan", "Label1", "lblTemps", "TDBEntre", "TDBTotal"});
        // The status text keeps clear of the clock's caption, with every
        // status the screen shows.
        for (const QString& status : {crono->lblPan->text(), QStringLiteral("Start en 2"), QStringLiteral("CRONOMETRADA"),
                                      QStringLiteral("Final de cronometada"), QStringLiteral("End of chrono")}) {
            crono->lblPan->setText(status);
            crono->lblPan->adjustSize();
            QApplication::processEvents();
            EXPECT_LT(crono->lblPan->geometry().right() + 6, crono->Label1->x()) << status.toStdString();
            EXPECT_LT(crono->Label1->geometry().right(), crono->lblTemps->x() + crono->lblTemps->width() - 
                      crono->lblTemps->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")));
        }
        // The queue shows every column beside the ranking, its times among
        // them, without scrolling.
        expectColumnsInSight(crono->TDBEntre, QStringLiteral("timed queue"));
        expectColumnsInSight(crono->TDBTotal, QStringLiteral("timed ranking"));
        expectCaptionsWhole(crono->TDBEntre, QStringLiteral("timed queue"), false);
        screenShot(QStringLiteral("screen-timed-") + lang(idioma), {crono});
    }
}

// The practice screen's side column, narrowed to the room the screen has:
// every word of the status text, through every phase of the counter, and
// each of the best-lap table's headers are drawn whole (in a smaller size
// of their font where the design's does not fit); the positions' rows stay
// level with the table's.
void expectSideTextsWhole(frmEntrena& s)
{
    const auto statusFits = [&] {
        const QFontMetrics m(s.lblPan->font());
        for (const QString& word : s.lblPan->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_LE(m.horizontalAdvance(word), s.lblPan->contentsRect().width()) << word.toStdString();
    };
    statusFits();
    for (const link::Phase phase : {link::Phase::Fase1, link::Phase::Fase2, link::Phase::Fase3,
                                    link::Phase::FaseInicioPausa, link::Phase::FaseFinPausa,
                                    link::Phase::FaseFinCarrera, link::Phase::FaseAbortada}) {
        link::PhaseEvent e;
        e.phase = phase;
        s.practicePhase(e);
        statusFits();
    }
    const QHeaderView* header = s.TDBTotal->horizontalHeader();
    const QFontMetrics m(header->font());
    for (int c = 0; c < 2; ++c) {
        const QString text = s.TDBTotal->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(m.horizontalAdvance(text), header->sectionSize(c)) << text.toStdString();
    }
    EXPECT_EQ(s.TDBPos->horizontalHeader()->height(), header->height());
}

TEST(RunWindowsFit, PracticeScreen)
{
    for (const uint8_t idioma : kLanguages) {
        for (const char* lanes : {"8", "20"}) {
            SCOPED_TRACE(lang(idioma).toStdString() + " " + lanes);
            test::Workspace ws(test::WholeProgram{}, idioma);
            ASSERT_TRUE(ws.program->practice());
            PracticeScreens& screens = *ws.program->practice();
            auto made = RaceFiles(ws.t.app.DirInicial).createRaceDatabase(QStringLiteral("Tarde"), RaceTemplate::Entrena);
            ASSERT_TRUE(made.ok());
            {
                auto db = Database::open(made->path);
                ASSERT_TRUE(db.ok());
                for (int i = 0; i < 6; ++i)
                    ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, VecesEntre) "
                                                           "VALUES (%1, '%2', 'S%2', 0)")
                                                .arg(i + 1)
                                                .arg(QChar('A' + i)))
                                    .ok());
            }
            TabRaces& tab = *ws.w->tabCurses;
            tab.txtCursa[0]->setText(QStringLiteral("Tarde"));
            tab.txtCursa[1]->setText(QString::fromLatin1(lanes));
            tab.optCursa[6]->setChecked(true);
            tab.optEntre[0]->setChecked(true);
            ws.w->Link().setConfiguredModelIndex(1);
            ws.t.dialogs->clear();
            tab.cmdCursaTot->click();
            tab.optManga[0]->click();
            ws.t.dialogs->setDefaultAnswer(mb::OK);  // a screen too small for the panels says so
            tab.btnGO->click();
            ASSERT_TRUE(screens.screen());
            ws.w->Link().stopTimers();
            expectFits(screens.screen(), QStringLiteral("practice-%1-").arg(QString::fromLatin1(lanes)) + lang(idioma),
                       {"Command1", "lblPan", "Label1", "lblTemps"});
            expectSideTextsWhole(*screens.screen());
            ws.program->runWindows()->CerrarCarrera();
        }
    }
}

}  // namespace run_window_fit_test
