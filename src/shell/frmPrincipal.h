#pragma once
// The main window: a multiple-document window whose only child is the
// workspace; its load runs the splash and then loads the workspace.
#include "Texts.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace vk {

class Arvendo;
class frmSplash;

class frmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // Makes the workspace window; called by the load and by the "config" tool
    // when the workspace is not loaded.
    using WorkspaceFactory = std::function<QWidget*(frmPrincipal&)>;

    frmPrincipal(Arvendo& app, WorkspaceFactory factory, QWidget* parent = nullptr);
    ~frmPrincipal() override;

    static const LanguageTable& texts();
    void IdiomaCast();
    void IdiomaEng();
    void applyLanguage();

    // The visible start sequence: show, splash for `splashMs`, then the workspace.
    void Form_Load(int splashMs = 3000);

    // Dispatch of a toolbar tool by name ("salir", "config", "help").
    void ActiveBar1_ToolClick(const QString& toolName);

    // The workspace child, when loaded.
    QWidget* workspace() const;
    QMdiArea* mdiArea() const { return mdi_; }
    QAction* tool(const QString& name) const;
    QToolBar* activeBar() const { return bar_; }
    QStringList Mensajes;

    // Called when the program releases its shared tables at close.
    void onReleaseSharedTables(std::function<void()> f) { releasers_.push_back(std::move(f)); }

Q_SIGNALS:
    void workspaceShown();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void afterSplash();
    bool workspaceLoaded() const;
    void showWorkspace();
    // The window in front, and active: a run screen the exit waits for.
    static void bringInFront(QWidget* w);

    Arvendo& app_;
    WorkspaceFactory factory_;
    QMdiArea* mdi_ = nullptr;
    QToolBar* bar_ = nullptr;
    QLabel* picture1_ = nullptr;
    QPointer<QMdiSubWindow> workspaceSub_;
    QPointer<frmSplash> splash_;
    std::vector<std::function<void()>> releasers_;
};

// The splash: a borderless black window with the title, the logo strip and
// the version; it closes itself after its timer's interval.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    frmSplash(Arvendo& app, int intervalMs = 3000, QWidget* parent = nullptr);
    static QString versionText();  // "Versión Beta 1.9.26"
    QLabel* lblVersion = nullptr;
    QLabel* lblPlatform = nullptr;

Q_SIGNALS:
    void finished();

private:
    void Timer1_Timer();
    Arvendo& app_;
};

// The wait box. Nothing shows it; kept for the windows that may.
class frmEspera : public QWidget {
    Q_OBJECT
public:
    explicit frmEspera(QWidget* parent = nullptr);
};

}  // namespace vk
