#include "frmPrincipal.h"

#include "Arvendo.h"
#include "ClockTimer.h"
#include "OpenWindows.h"
#include "TrataError.h"
#include "WindowRegistry.h"
#include "Zelq.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace vk {

namespace {

// The background picture of the main window: a quiet track-like pattern.
QBrush backgroundBrush()
{
    QPixmap pm(400, 400);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 400, 400);
    g.setColorAt(0, QColor(0x2b, 0x3a, 0x4a));
    g.setColorAt(1, QColor(0x1d, 0x27, 0x33));
    p.fillRect(pm.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 18), 14));
    p.drawEllipse(QRect(40, 80, 320, 240));
    p.setPen(QPen(QColor(255, 255, 255, 10), 4));
    p.drawEllipse(QRect(70, 110, 260, 180));
    return QBrush(pm);
}

QPixmap logoStrip(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int squares = w / (h / 2);
    for (int i = 0; i < squares; ++i)
        for (int r = 0; r < 2; ++r)
            if ((i + r) % 2 == 0) p.fillRect(i * h / 2, r * h / 2, h / 2, h / 2, Qt::black);
    return pm;
}

}  // namespace

const LanguageTable& frmPrincipal::texts()
{
    static const LanguageTable t{
        {QStringLiteral("salir"), QStringLiteral("Salir"), QStringLiteral("Exit")},
        {QStringLiteral("config"), QStringLiteral("General"), QStringLiteral("Main menu")},
        {QStringLiteral("help"), QStringLiteral("Ayuda"), QStringLiteral("Help")},
        {QStringLiteral("Mensajes:0"), QStringLiteral("Seguro que quiere salir del programa?"),
         QStringLiteral("Are you sure exit program?")},
        {QStringLiteral("Mensajes:1"), QStringLiteral("Atención"), QStringLiteral("Velkor 2002")},
        // Said instead of the exit question while a run screen is in sight:
        // the workspace would refuse the close after a "Yes".
        {QStringLiteral("salirAntes:frmCarreraVPT"),
         QStringLiteral("Hay una carrera en pantalla: salga antes de ella (\"Opciones\", \"Salir carrera\") y vuelva "
                        "a salir del programa."),
         QStringLiteral("A race is on screen: leave it first (\"Options\", \"Salir carrera\"), then exit the program again.")},
        {QStringLiteral("salirAntes:frmCrono"),
         QStringLiteral("La manga cronometrada está abierta: ciérrela antes de salir del programa."),
         QStringLiteral("The timed heat is open: close it before you exit the program.")},
        {QStringLiteral("salirAntes:frmEntrena"),
         QStringLiteral("Los entrenamientos están abiertos: cierre su pantalla antes de salir del programa."),
         QStringLiteral("The practice is open: close its screen before you exit the program.")},
    };
    return t;
}

frmPrincipal::frmPrincipal(Arvendo& app, WorkspaceFactory factory, QWidget* parent)
    : QMainWindow(parent), app_(app), factory_(std::move(factory))
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Velkor 2002"));
    setWindowIcon(QIcon(logoStrip(32, 32)));
    resize(1024, 740);

    bar_ = addToolBar(QStringLiteral("MnuPrincipal"));
    bar_->setObjectName(QStringLiteral("MnuPrincipal"));
    bar_->setMovable(false);
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar_->setAccessibleName(QStringLiteral("ActiveBar1"));
    struct Tool { const char* name; const char* caption; QStyle::StandardPixmap icon; };
    const Tool tools[] = {{"salir", "Salir", QStyle::SP_DialogCloseButton},
                          {"config", "Parámetros", QStyle::SP_FileDialogDetailedView},
                          {"help", "Ayuda", QStyle::SP_DialogHelpButton}};
    for (const auto& t : tools) {
        auto* a = bar_->addAction(style()->standardIcon(t.icon), QString::fromUtf8(t.caption));
        a->setObjectName(QString::fromLatin1(t.name));
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, name] { ActiveBar1_ToolClick(name); });
    }

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIArea"));
    mdi_->setBackground(backgroundBrush());
    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(mdi_, 1);
    // Bottom bar with the logo (555 twips, about 37 pixels), disabled.
    picture1_ = new QLabel(central);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFixedHeight(37);
    picture1_->setEnabled(false);
    picture1_->setAutoFillBackground(true);
    QPalette pal = picture1_->palette();
    pal.setColor(QPalette::Window, QColor(0xf2, 0xf2, 0xf2));
    picture1_->setPalette(pal);
    picture1_->setPixmap(logoStrip(120, 28));
    picture1_->setContentsMargins(8, 4, 8, 4);
    lay->addWidget(picture1_);
    setCentralWidget(central);
    Mensajes = texts().mensajes(0, 2);
}

frmPrincipal::~frmPrincipal() = default;

QAction* frmPrincipal::tool(const QString& name) const { return bar_->findChild<QAction*>(name); }

void frmPrincipal::IdiomaCast()
{
    texts().apply(this, Arvendo::Castellano);
    Mensajes = texts().mensajes(Arvendo::Castellano, 2);
}

void frmPrincipal::IdiomaEng()
{
    texts().apply(this, Arvendo::English);
    Mensajes = texts().mensajes(Arvendo::English, 2);
}

void frmPrincipal::applyLanguage()
{
    if (app_.Idioma == Arvendo::Castellano) IdiomaCast();
    else if (app_.Idioma == Arvendo::English) IdiomaEng();
    bar_->update();
}

void frmPrincipal::Form_Load(int splashMs)
{
    applyLanguage();
    CentraForm(this, 0);
    // Once, before any other window: it lets the window show centred. No
    // operator input runs in it, and nothing here can be closed or deleted.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Fill the screen even where no window manager honours "maximized".
    if (QScreen* sc = screen()) setGeometry(sc->availableGeometry());
    showMaximized();
    app_.SplashActivo = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    splash_ = new frmSplash(app_, splashMs);
    // Queued: the workspace loads once the splash's own tick has returned.
    connect(splash_, &frmSplash::finished, this, &frmPrincipal::afterSplash, Qt::QueuedConnection);
    splash_->show();
}

void frmPrincipal::afterSplash()
{
    if (splash_) splash_->close();
    showWorkspace();
    // The workspace loads (its queued load) before the hourglass goes. Reached
    // from a queued call, not from a window's handler; no operator input runs
    // in it, and the main window is never deleted on close.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    Q_EMIT workspaceShown();
}

bool frmPrincipal::workspaceLoaded() const
{
    // A closed child leaves the area at once but is deleted later.
    return workspaceSub_ && mdi_->subWindowList().contains(workspaceSub_.data());
}

QWidget* frmPrincipal::workspace() const { return workspaceLoaded() ? workspaceSub_->widget() : nullptr; }

void frmPrincipal::showWorkspace()
{
    if (workspaceLoaded()) {
        workspaceSub_->showMaximized();
        mdi_->setActiveSubWindow(workspaceSub_);
        workspaceSub_->raise();
    } else {
        QWidget* w = factory_ ? factory_(*this) : nullptr;
        if (!w) return;
        w->setAttribute(Qt::WA_DeleteOnClose);
        workspaceSub_ = mdi_->addSubWindow(w);
        workspaceSub_->setWindowIcon(windowIcon());
        workspaceSub_->showMaximized();
    }
    // The run screens (the race screen, the 40 panels, the classification)
    // are windows of their own over this one: the workspace lies inside this
    // window, which comes in front of them, whether or not the desktop
    // raises a window that is clicked.
    bringInFront(this);
}

void frmPrincipal::ActiveBar1_ToolClick(const QString& toolName)
{
    if (toolName == QLatin1String("salir")) close();
    else if (toolName == QLatin1String("config")) showWorkspace();
    // "help" and unknown tools do nothing.
}

void frmPrincipal::closeEvent(QCloseEvent* e)
{
    // A run screen in sight keeps the workspace, and the program, open
    // (hidden ones close with it): the operator is told so and shown the
    // screen, rather than asked a question whose "Yes" would do nothing.
    if (QObject* screen = app_.windows().visibleRunScreen()) {
        const uint8_t idioma = app_.Idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
        app_.dialogs().msgBox(texts().text(QStringLiteral("salirAntes:") + screen->objectName(), idioma),
                              mb::OKOnly | mb::Exclamation, Mensajes.value(1));
        bringInFront(qobject_cast<QWidget*>(screen));
        e->ignore();
        return;
    }
    // The question is asked at every close request: one operator, one PC,
    // and a race may be running behind the workspace.
    app_.Respuesta = static_cast<int16_t>(
        app_.dialogs().msgBox(Mensajes.value(0), mb::YesNo | mb::Question, Mensajes.value(1)));
    if (app_.Respuesta != mb::Yes) {
        e->ignore();
        return;
    }
    // The workspace's own close query and unload may still refuse.
    if (workspaceLoaded() && !workspaceSub_->close()) {
        e->ignore();
        return;
    }
    // Every other window is unloaded, wherever it sits.
    app_.windows().closeAllExcept({objectName()});
    for (auto& f : releasers_) f();
    e->accept();
}

void frmPrincipal::bringInFront(QWidget* w)
{
    if (!w || !w->isVisible()) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub && sub->mdiArea()) {
        if (sub->isMinimized()) sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    QWidget* top = w->window();
    if (top->isMinimized()) top->showNormal();
    top->raise();
    top->activateWindow();
}

frmSplash::frmSplash(Arvendo& app, int intervalMs, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), app_(app)
{
    setObjectName(QStringLiteral("frmSplash"));
    registerWindow(app_.windows(), this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFixedSize(560, 320);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(3);
    panel->setAutoFillBackground(true);
    QPalette wp = panel->palette();
    wp.setColor(QPalette::Window, Qt::white);
    wp.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(wp);
    outer->addWidget(panel);

    auto* lay = new QVBoxLayout(panel);
    lay->setSpacing(10);
    auto* title = new QPushButton(QStringLiteral("VELKOR 2002"), panel);
    title->setObjectName(QStringLiteral("SSCommand1"));
    title->setFocusPolicy(Qt::NoFocus);
    title->setFont(QFont(QStringLiteral("Arial"), 28, QFont::Bold));
    title->setMinimumHeight(70);
    lay->addWidget(title);
    auto* logo = new QLabel(panel);
    logo->setPixmap(logoStrip(500, 36));
    logo->setAlignment(Qt::AlignCenter);
    lay->addWidget(logo);
    lblVersion = new QLabel(panel);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    lblVersion->setAlignment(Qt::AlignCenter);
    lay->addWidget(lblVersion);
    lblPlatform = new QLabel(QStringLiteral("Windows  2000 / XP"), panel);
    lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    lblPlatform->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    lblPlatform->setStyleSheet(QStringLiteral("color: #ff8000"));
    lblPlatform->setAlignment(Qt::AlignCenter);
    lay->addWidget(lblPlatform);

    CentraForm(this, 0);
    lblVersion->setText(versionText());

    auto* timer = new ClockTimer(app_.clock(), this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(intervalMs);
    timer->setSingleShot(true);
    connect(timer, &ClockTimer::timeout, this, &frmSplash::Timer1_Timer);
    timer->start();
}

QString frmSplash::versionText()
{
    return QStringLiteral("Versión Beta %1.%2.%3")
        .arg(VELKOR_VERSION_MAJOR)
        .arg(VELKOR_VERSION_MINOR)
        .arg(VELKOR_VERSION_PATCH);
}

void frmSplash::Timer1_Timer()
{
    app_.SplashActivo = false;
    close();
    Q_EMIT finished();
}

frmEspera::frmEspera(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmEspera"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Cargando datos, espere...."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFont(QFont(QStringLiteral("Sans Serif"), 18));
    lay->addWidget(label);
    auto* pan = new QFrame(this);
    pan->setObjectName(QStringLiteral("Pan"));
    pan->setFrameShape(QFrame::HLine);
    lay->addWidget(pan);
    adjustSize();
    CentraForm(this, 0);
}

}  // namespace vk
