// The libraries under the windows, linked and run without QtWidgets: the
// shell's core (context, registry of open windows, typed services, error
// reporter, language tables), the shared tables, the data layer, the race
// session, the lane panels' rules and the practice run object. The
// executable links no widget library; the first test fails if QtWidgets is
// loaded into it all the same.
#include "Arvendo.h"
#include "ConfigTexts.h"
#include "Database.h"
#include "HistorialWriter.h"
#include "PanelRules.h"
#include "PracticeRun.h"
#include "RaceServices.h"
#include "RaceSession.h"
#include "RunWindowsCloser.h"
#include "Table2D.h"
#include "Texts.h"
#include "TrataError.h"
#include "WindowRegistry.h"
#include "WorkFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// Records every box; answers OK.
class RecordingDialogs : public Dialogs {
public:
    using Dialogs::msgBox;
    int msgBox(const MessageBoxRequest& r) override
    {
        texts << r.text;
        return mb::OK;
    }
    QString openFileName(const FileRequest&) override { return {}; }
    bool choosePrinter(QPrinter&, const QString&) override { return false; }
    void notice(const QString& text, const QString&) override { texts << text; }
    QStringList texts;
};

class SteadyClock : public Clock {
public:
    uint32_t tickCount() const override { return 1000; }
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 1), QTime(10, 0)); }
    int64_t monotonicMs() const override { return 1000; }
};

struct Context {
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    Arvendo app{dialogs, std::make_shared<SteadyClock>()};
};

// A window as the registry sees it: a named object that can refuse to close.
struct Window {
    Window(WindowRegistry& registry, const QString& name, bool visible = true) : visible(visible)
    {
        object.setObjectName(name);
        registry.add(&object, {[this] { return this->visible; },
                               [this, &registry] {
                                   if (refuse) return false;
                                   ++closes;
                                   this->visible = false;
                                   registry.remove(&object);
                                   if (onClose) onClose();
                                   return true;
                               }});
    }
    QObject object;
    bool visible;
    bool refuse = false;
    int closes = 0;
    std::function<void()> onClose;
};

}  // namespace

TEST(WidgetFree, QtWidgetsIsNotLoaded)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libQt6Widgets")) << "a widget-free library pulled in QtWidgets";
    EXPECT_STREQ(QCoreApplication::instance()->metaObject()->className(), "QCoreApplication");
}

TEST(WindowRegistry, FindsByNameAndForgetsDestroyedWindows)
{
    WindowRegistry registry;
    Window workspace(registry, "frmConfig");
    auto race = std::make_unique<Window>(registry, "frmCarreraVPT", false);
    EXPECT_EQ(registry.find("frmCarreraVPT"), &race->object);
    EXPECT_FALSE(registry.isVisible(&race->object));
    EXPECT_TRUE(registry.isVisible(&workspace.object));
    EXPECT_EQ(registry.find("frmCrono"), nullptr);
    race.reset();
    EXPECT_EQ(registry.find("frmCarreraVPT"), nullptr);
    EXPECT_EQ(registry.windows(), QList<QObject*>{&workspace.object});
    EXPECT_FALSE(registry.close(nullptr));
}

TEST(WindowRegistry, CloseAllButTheKeptNamesSurvivesClosesThatCloseAgain)
{
    WindowRegistry registry;
    Window workspace(registry, "frmConfig");
    Window race(registry, "frmCarreraVPT");
    Window inter32(registry, "frmInter32", false);
    Window crono(registry, "frmCrono");
    crono.refuse = true;
    // The race screen's unload runs CerrarCarrera again, as the run screens do.
    race.onClose = [&] { registry.closeAllExcept({"frmConfig"}); };

    EXPECT_FALSE(registry.closeAllExcept({"frmConfig"}));
    EXPECT_EQ(race.closes, 1);
    EXPECT_EQ(inter32.closes, 1);  // hidden windows are unloaded too
    EXPECT_EQ(crono.closes, 0);
    EXPECT_EQ(workspace.closes, 0);
    EXPECT_EQ(registry.windows(), (QList<QObject*>{&workspace.object, &crono.object}));
}

TEST(RaceServices, AnUnwiredServiceIsReportedByNameAndTheCloserKeepsTheWorkspace)
{
    Context c;
    c.app.Idioma = Arvendo::English;
    TrataError(c.app, unwiredService("Command17_Click"));
    const ErrorInfo heat = unwiredService("CargaManga");
    EXPECT_EQ(heat.number, err::InvalidProcedure);
    EXPECT_EQ(heat.description, "CargaManga: not available (service not wired)");
    EXPECT_EQ(c.dialogs->texts, (QStringList{"Command17_Click: not available (service not wired)"}));

    c.app.Idioma = Arvendo::Castellano;
    c.dialogs->texts.clear();
    TrataError(c.app, unwiredService("btnGOC_Click"));
    ASSERT_EQ(c.dialogs->texts.size(), 1);
    EXPECT_TRUE(c.dialogs->texts[0].startsWith("Se ha llamado a un procedimiento no válido"));

    // CerrarCarrera over the registry keeps the workspace and the main window.
    RunWindowsCloser closer(c.app.windows());
    RunWindows& s = closer;
    Window principal(c.app.windows(), "frmPrincipal");
    Window workspace(c.app.windows(), "frmConfig");
    Window practice(c.app.windows(), "frmEntrena");
    c.dialogs->texts.clear();
    s.CerrarCarrera();
    EXPECT_EQ(practice.closes, 1);
    EXPECT_EQ(workspace.closes + principal.closes, 0);
    EXPECT_TRUE(c.dialogs->texts.isEmpty());
}

TEST(WidgetFree, TablesDataAndSessionWorkWithoutWidgets)
{
    Table2D t(3, 2);
    t.set(0, 0, 3);
    t.set(1, 0, 1);
    t.set(2, 0, 2);
    t.sort({{0, Table2D::Order::Ascending, Table2D::Compare::Long}});
    EXPECT_EQ(t.integer(0, 0), 1);

    EXPECT_EQ(panels::timeText(123456), "01.23.456");

    LanguageTable texts{{"Mensajes:1", "Uno", "One"}};
    EXPECT_EQ(texts.mensajes(2, 2), (QStringList{QString(), "One"}));
    EXPECT_EQ(workspaceTexts().mensajes(2, 101).size(), 101);
    EXPECT_EQ(buildErrorReport(2, ErrorInfo{err::InvalidProcedure, "x"}).text, "x");

    QTemporaryDir dir;
    ASSERT_TRUE(WorkFolder::setup(dir.path()).ok());
    auto db = Database::open(WorkFolder::masterPath(dir.path()));
    ASSERT_TRUE(db.ok());
    auto n = (*db)->scalar("SELECT COUNT(*) FROM Configuracio");
    ASSERT_TRUE(n.ok());
    EXPECT_GE(n->toInt(), 0);

    RaceSession session;
    EXPECT_TRUE(session.ArrayMangas.isEmpty());

    // The practice run object: a turn of four lanes over an empty lane table.
    Context c;
    HistorialWriter writer(session.Carrera);
    practice::PracticeRun practice(c.app, session, writer);
    practice.prepare(4);
    EXPECT_EQ(practice.lanes(), 4);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
