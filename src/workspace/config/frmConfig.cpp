#include "frmConfig.h"

#include "Arvendo.h"
#include "ConfigTexts.h"
#include "DataAccess.h"
#include "RacePanel.h"
#include "RaceSession.h"
#include "TDBGrid.h"
#include "TabChampionships.h"
#include "TabCars.h"
#include "TabClubs.h"
#include "TabGeneral.h"
#include "TabPilots.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "TrataError.h"
#include "FollowsLanguage.h"
#include "LapCounterLink.h"
#include "LinkTimers.h"
#include "MSComm.h"
#include "OpenWindows.h"
#include "WorkFolder.h"
#include "WorkspaceLaunch.h"
#include "Zelq.h"
#include "frmPrincipal.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace vk {

namespace {
// Tools of the toolbar, in the order of the state strings.
struct ToolDef {
    const char* name;
    const char* caption;
    QStyle::StandardPixmap icon;
};
const ToolDef kTools[] = {
    {"nuevo", "Nuevo", QStyle::SP_FileIcon},
    {"abrir", "Abrir", QStyle::SP_DirOpenIcon},
    {"guardar", "Guardar", QStyle::SP_DialogSaveButton},
    {"borrar", "Borrar", QStyle::SP_TrashIcon},
    {"cancelar", "Cancelar", QStyle::SP_DialogCancelButton},
    {"imprimir", "Imprimir", QStyle::SP_FileDialogDetailedView},
};
}  // namespace

frmConfig::frmConfig(Arvendo& app, RaceSession& session, frmPrincipal* principal, QWidget* parent)
    : QWidget(parent), app_(app), session_(session), principal_(principal)
{
    setObjectName(QStringLiteral("frmConfig"));
    registerWindow(app_.windows(), this);
    // Nothing of the window runs before its load has bound the data: a
    // window shown before the load (the main window shows it, then loads
    // it) takes no click, key or focus until then.
    setEnabled(false);
    for (int i = 0; i < kMensajes; ++i) Mensajes << QString();
    createDataControls();
    launchSide_ = std::make_unique<WorkspaceLaunch>(*this);
    port_ = std::make_unique<link::MSComm>();
    port_->setWorkingFolder(app_.DirInicial);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    buildToolbar();
    lay->addWidget(ActiveBar1);
    buildTabs();
    tabCurses->racePanel->wireOtherTabs();
    lay->addWidget(SSTab1, 1);

    mnuEsta = new QMenu(this);
    mnuEsta->setObjectName(QStringLiteral("mnuEstaMenu"));
    mnuEsta->menuAction()->setObjectName(QStringLiteral("mnuEsta"));
    mnuEsta->menuAction()->setVisible(false);
    for (const char* item : {"mnuCrono", "mnuGeneral", "mnuPiloto"}) {
        QAction* a = mnuEsta->addAction(QString());
        a->setObjectName(QString::fromLatin1(item));
    }

    Timer1 = new ClockTimer(app_.clock(), this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(20);
    Timer2 = new ClockTimer(app_.clock(), this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(50);
    Timer3 = new ClockTimer(app_.clock(), this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1000);
    connect(Timer3, &ClockTimer::timeout, this, &frmConfig::Timer3_Timer);
    Timer4 = new ClockTimer(app_.clock(), this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(1000);
    connect(Timer4, &ClockTimer::timeout, this, &frmConfig::Timer4_Timer);
    createLink();

    // The captions the window carries before a language is applied.
    texts().apply(this, Arvendo::Castellano);
    designTexts().apply(this, Arvendo::Castellano);
    for (int i = 0; i < kMensajes; ++i) Mensajes[i].clear();
    setMinimumSize(760, 520);
}

void frmConfig::buildToolbar()
{
    ActiveBar1 = new QToolBar(this);
    ActiveBar1->setObjectName(QStringLiteral("ActiveBar1"));
    ActiveBar1->setAccessibleName(QStringLiteral("Parámetres"));
    ActiveBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ActiveBar1->setIconSize(QSize(24, 24));
    ActiveBar1->setMovable(false);
    for (const ToolDef& t : kTools) {
        QAction* a = ActiveBar1->addAction(style()->standardIcon(t.icon), QString::fromUtf8(t.caption));
        a->setObjectName(QString::fromLatin1(t.name));
        a->setToolTip(QString::fromUtf8(t.caption));
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, name] { ActiveBar1_ToolClick(name); });
    }
    auto* a = tool(QStringLiteral("guardar"));
    a->setShortcut(QKeySequence::Save);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
}

void frmConfig::buildTabs()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setDocumentMode(false);
    tabCampeonats = new TabChampionships(*this);
    tabCurses = new TabRaces(*this);
    tabPistes = new TabTracks(*this);
    tabClubs = new TabClubs(*this);
    tabEquips = new TabTeams(*this);
    tabPilots = new TabPilots(*this);
    tabCotxes = new TabCars(*this);
    tabGeneral = new TabGeneral(*this);
    // The race session keeps the lane-change time as typed: the race screen
    // reads it from there when it is activated.
    auto laneChangeTime = [this] {
        const QString text = tabGeneral->Text2->text().trimmed();
        bool ok = false;
        const int seconds = text.toInt(&ok);
        session_.definition.laneChangeSeconds = text.isEmpty() ? 0 : ok ? seconds : -1;
    };
    connect(tabGeneral->Text2, &QLineEdit::textChanged, this, laneChangeTime);
    laneChangeTime();
    tabRapida = new TabQuickRace(*this);
    for (int t = 0; t < NumTabs; ++t) SSTab1->addTab(tabAt(t), QString());
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    // Buttons whose procedures belong to the race definition and the launch.
    connect(tabCurses->btnGOC, &QPushButton::clicked, this, &frmConfig::btnGOC_Click);
    connect(tabRapida->Command17, &QPushButton::clicked, this, &frmConfig::Command17_Click);
    connect(tabRapida->DBList1, &QListWidget::itemClicked, this, &frmConfig::DBList1_Click);

    // Grids over the master data controls.
    bindGrid(tabCampeonats->TDBCampeon, Campeon);
    bindGrid(tabCampeonats->TDBClasIni, PilotsCampeon);
    bindGrid(tabCurses->TDBCursa, Curses);
    bindGrid(tabPistes->TDBPistes, Pistes);
    bindGrid(tabClubs->TDBClubs, Clubs);
    bindGrid(tabEquips->TDBEquips, Equips);
    bindGrid(tabEquips->TDBPilotE, Pilots);
    bindGrid(tabEquips->TDBPilotsEquip, PilotsE);
    bindGrid(tabPilots->TDBPilots, Pilots);
    bindGrid(tabCotxes->TDBCotxes, Cotxes);
    bindGrid(tabCurses->TDBCursaPilots, Pilots);
    bindGrid(tabCurses->TDBGrid2, Equips);
    // Grids over the race database, empty until a race file is bound.
    bindGrid(tabCurses->TDBCursaP, PilotsCursa1);
    bindGrid(tabCurses->TDBGrid4, Estado);
    bindGrid(tabCurses->TDBGrid1, PilotsCursa);
    bindGrid(tabCurses->TDBGrid7, PilotsCursa);
    bindGrid(tabCurses->TDBGrid3, EquipsCursa);
    bindGrid(tabCurses->TDBEntreP, PilotsCursa);
}

WorkspaceTab* frmConfig::tabAt(int t) const
{
    switch (t) {
    case TCampeonats: return tabCampeonats;
    case TCurses: return tabCurses;
    case TPistes: return tabPistes;
    case TClubs: return tabClubs;
    case TEquips: return tabEquips;
    case TPilots: return tabPilots;
    case TCotxes: return tabCotxes;
    case TGeneral: return tabGeneral;
    case TRapida: return tabRapida;
    default: return nullptr;
    }
}

QString frmConfig::masterPath() const { return app_.path(QStringLiteral("slot.mdb")); }

void frmConfig::reportMasterProblem()
{
    // A save after a load that found the file sound (its controls then are
    // bound) is told by what the file answers; this box is for the load's
    // problem, looked at again in case it has changed since.
    MasterProblem problem = masterProblem_;
    if (problem == MasterProblem::None) problem = WorkFolder::openMaster(app_.DirInicial).problem;
    if (problem == MasterProblem::None) {
        TrataError(app_, ErrorInfo{err::DatabaseNotFound, QStringLiteral("Couldn't find database '%1'.").arg(masterPath())});
        return;
    }
    app_.dialogs().msgBox(WorkFolder::masterProblemText(app_.Idioma, app_.DirInicial, problem), mb::Critical);
}

// ---------------------------------------------------------------------------
// Grids and data controls

void frmConfig::bindGrid(TDBGrid* grid, DataControl* control)
{
    bindings_.push_back({grid, control});
    grid->setDataSource(dc::model(control));
}

void frmConfig::gridMoved(TDBGrid* grid)
{
    for (const auto& b : bindings_) {
        if (b.grid != grid) continue;
        const int row = grid->currentRow();
        if (row >= 0 && row != dc::currentRow(b.control)) {
            TrataError(app_, dc::moveTo(b.control, row));
            syncGrids(b.control, grid);
        }
        return;
    }
}

void frmConfig::syncGrids(DataControl* control, TDBGrid* origin)
{
    const int row = dc::currentRow(control);
    for (const auto& b : bindings_) {
        if (b.control != control || b.grid == origin) continue;
        if (b.grid->model()->rowCount() == 0 && dc::rowCount(control) > 0) b.grid->setDataSource(dc::model(control));
        const int before = b.grid->currentRow();
        b.grid->setCurrentRowSilently(row);
        // A grid that another grid moved shows the move as its own.
        if (origin && before != row && row >= 0) Q_EMIT b.grid->RowColChange();
    }
}

// ---------------------------------------------------------------------------
// Load

void frmConfig::Form_Load()
{
    setEnabled(true);
    loading_ = true;
    applyStoredLanguage();

    // A master database that is missing, damaged, unreadable or cannot be
    // written is told once, with its path and the remedy, instead of once
    // per data control; the workspace then opens without it.
    const WorkFolder::MasterOpen master = WorkFolder::openMaster(app_.DirInicial);
    masterProblem_ = master.problem;
    const bool haveMaster = master.problem == MasterProblem::None;
    if (!haveMaster) reportMasterProblem();
    else bindMasterData();

    // 4. Top edge at 0, centred.
    CentraForm(this, 1);

    // 7. General parameters; 8. serial port; 9. lane-change time.
    if (haveMaster) readGeneralParameters();

    // 10. The receive buffer of the link is empty at load.
    lapLink_->reset();

    // 11. and 12. Every tab clean; the toolbar off on the general tab.
    RegistroNuevo.fill(false);
    Modificado.fill(false);
    Estados.fill(estado::Browsing);
    Estados[TGeneral] = estado::Off;
    BarChk(Estados[TGeneral]);

    // 13. The workspace opens on the general parameters.
    SSTab1->setCurrentIndex(TGeneral);
    loading_ = false;
    SSTab1_Click();

    showCoversOfEmptyTables();

    // 15. Row styles of the practice lane grid.
    tabCurses->TDBCursaA->FetchRowStyle = true;

    readLastCodes();

    // The boxes show the first record of each table.
    if (haveMaster) showFirstRecords();
    RegistroNuevo.fill(false);
    Modificado.fill(false);
    for (int k = TCampeonats; k <= TCotxes; ++k) Estados[k] = estado::Browsing;
    Estados[TGeneral] = estado::Off;
    BarChk(Estados[TGeneral]);

    // 17. Settings of the interface screens shown before their file is read.
    app_.run.TiempoCarrera = QStringLiteral("0.03.0");
    app_.run.VueltasCarrera = QStringLiteral("00.030");
    app_.run.TiempoMinimo = QStringLiteral("01.00");
    app_.run.VueltasF1 = QStringLiteral("00.050");

    Timer4->start();
}

void frmConfig::applyStoredLanguage()
{
    // 1. Language: selecting the entry runs the list's click, which writes
    // the language file; the window then applies its captions once more.
    if (app_.Idioma == Arvendo::Castellano) {
        tabGeneral->Combo1->setCurrentIndex(1);
        IdiomaCast();
    } else if (app_.Idioma == Arvendo::English) {
        tabGeneral->Combo1->setCurrentIndex(0);
        IdiomaEng();
    }
}

void frmConfig::bindMasterData()
{
    // 2. Upgrade step, before any data control is bound.
    upgradeMasterDatabase();
    // 3. to 6. Bind the master data controls.
    const QString db = masterPath();
    struct Bind {
        DataControl* c;
        QString source;
    };
    const Bind binds[] = {
        {CursesRapid, QStringLiteral("Select * from curses where tipuscursa = 'rapida'")},
        {PilotsCampeon, QStringLiteral("PilotsCampeonat")},
        {CursesCampeon, QStringLiteral("select * from curses where nomcampeonat = ''")},
        {PilotsE, QStringLiteral("PilotsEquip")},
        {Cotxes, QStringLiteral("Cotxes")},
        {Curses, QStringLiteral("Select * from curses where tipuscursa <> 'rapida'")},
        {Campeon, QStringLiteral("Campeonats")},
        {Pistes, QStringLiteral("Pistes")},
        {Clubs, QStringLiteral("Clubs")},
        {Pilots, QStringLiteral("Pilots")},
        {Equips, QStringLiteral("Equips")},
        {Data1, QStringLiteral("Configuracio")},
    };
    for (const Bind& b : binds) TrataError(app_, dc::bind(b.c, db, b.source));
    // A missing row of general parameters would fail every read: the
    // default row is created.
    if (dc::isEmpty(Data1)) TrataError(app_, ensureConfigRow());
    for (const auto& b : bindings_) b.grid->setDataSource(dc::model(b.control));
    for (const Bind& b : binds) syncGrids(b.c);
}

void frmConfig::readGeneralParameters()
{
    tabGeneral->readParameters();
    // Only a port the parameters name is opened; without one (told by
    // readParameters) no device of the machine is tried.
    if (const int port = tabGeneral->storedPort(); port >= 1)
        openPort(port, tabGeneral->cmbContaV[2]->currentText() + QStringLiteral(",N,8,1"));
    tabGeneral->readLaneChangeTime();
}

void frmConfig::showCoversOfEmptyTables()
{
    // 14. Cover panels of the empty tables.
    for (int t : {TCurses, TCampeonats, TPistes, TClubs, TEquips, TPilots, TCotxes})
        if (tabAt(t)->cover() && dc::isEmpty(tabAt(t)->dataControl())) tabAt(t)->cover()->show();
    if (dc::isEmpty(CursesRapid)) tabRapida->PRapida->show();
    else tabRapida->PRapida1->setEnabled(false);
    tabRapida->DBList1->ReFill();
}

void frmConfig::readLastCodes()
{
    // 16. Last codes.
    struct Last {
        DataControl* c;
        int32_t* code;
    };
    for (const Last& l : {Last{Cotxes, &UltimoCodiCotxes}, Last{Pistes, &UltimoCodiPistes},
                          Last{Pilots, &UltimoCodiPilots}, Last{Clubs, &UltimoCodiClubs},
                          Last{Equips, &UltimoCodiEquips}}) {
        if (dc::isEmpty(l.c)) continue;
        TrataError(app_, dc::moveLast(l.c));
        auto v = dc::field(l.c, QStringLiteral("Codi"));
        if (v.ok()) *l.code = static_cast<int32_t>(v->toLongLong());
        else TrataError(app_, v.status());
        TrataError(app_, dc::moveFirst(l.c));
        syncGrids(l.c);
    }
}

void frmConfig::showFirstRecords()
{
    for (int t : {TPistes, TClubs, TEquips, TPilots, TCotxes}) {
        auto* m = static_cast<MasterTab*>(tabAt(t));
        m->refillLists();
        m->loadRecord();
    }
    tabCampeonats->onShown();
    tabCampeonats->loadChampionship();
    tabCurses->showRace();
}

// ---------------------------------------------------------------------------
// Close guard and unload

bool frmConfig::Form_QueryUnload()
{
    // The run screens, wherever they sit (top-level or inside the main
    // window), are found on the registry of open windows. A visible one
    // keeps the workspace; hidden ones close with it.
    WindowRegistry& open = app_.windows();
    QList<QPointer<QObject>> hidden;
    for (QObject* w : open.windows()) {
        if (!WindowRegistry::runScreens().contains(w->objectName())) continue;
        if (open.isVisible(w)) return false;
        hidden << w;
    }
    // Laps the race file has not taken yet would go with the workspace: the
    // operator may stay. Asked once, before any screen closes.
    // Without a run joined to the workspace no laps are held.
    WorkspaceCloseGuard* guard = runServices_.closeGuard;
    if (guard && !guard->mayCloseWorkspace()) return false;
    if (guard) guard->setClosingWithWorkspace(true);
    for (const QPointer<QObject>& w : hidden)
        if (w && open.contains(w)) open.close(w);
    if (guard) guard->setClosingWithWorkspace(false);
    return true;
}

bool frmConfig::Form_Unload()
{
    for (int t = 0; t <= TGeneral; ++t) {
        if (!RegistroNuevo[t] && !Modificado[t]) continue;
        const int answer = app_.ask(mensaje(82 + t), mb::YesNoCancel | mb::Information);
        if (answer == mb::Cancel) return false;
        if (answer != mb::Yes) continue;
        if (!GuardaDatos(static_cast<int16_t>(t))) {
            // The save did not happen (its own message has been shown): the
            // window stays, on the tab whose edits would otherwise be lost.
            showTab(t);
            return false;
        }
    }
    closePort();
    return true;
}

void frmConfig::closeEvent(QCloseEvent* e)
{
    if (!Form_QueryUnload() || !Form_Unload()) {
        e->ignore();
        return;
    }
    lapLink_->stopTimers();
    Timer3->stop();
    Timer4->stop();
    e->accept();
}

// ---------------------------------------------------------------------------
// Languages

void frmConfig::applyLanguage(uint8_t idioma)
{
    texts().apply(this, idioma);
    Mensajes = texts().mensajes(idioma, kMensajes);
    // Grids are named for screen readers by the caption of their tab.
    for (int t = 0; t < NumTabs; ++t) {
        if (auto* m = dynamic_cast<MasterTab*>(tabAt(t))) m->grid->setAccessibleName(SSTab1->tabText(t));
    }
    tabCampeonats->TDBCampeon->setAccessibleName(SSTab1->tabText(TCampeonats));
    tabCurses->TDBCursa->setAccessibleName(SSTab1->tabText(TCurses));
    Q_EMIT languageApplied();
}

void frmConfig::IdiomaCast() { applyLanguage(Arvendo::Castellano); }

void frmConfig::IdiomaEng() { applyLanguage(Arvendo::English); }

void frmConfig::Combo1_Click()
{
    if (!app_.selectLanguageIndex(tabGeneral->Combo1->currentIndex())) return;
    if (app_.Idioma == Arvendo::English) {
        if (principal_) principal_->IdiomaEng();
        IdiomaEng();
    } else {
        if (principal_) principal_->IdiomaCast();
        IdiomaCast();
    }
    if (principal_ && principal_->activeBar()) principal_->activeBar()->update();
    // The windows open meanwhile (the run's standings, classification,
    // panels and roster) follow.
    followLanguage(app_.windows(), app_.Idioma);
    // The program goes on in the chosen language when the file cannot be written.
    TrataError(app_, app_.writeLanguageFile());
}

// ---------------------------------------------------------------------------
// Toolbar and tab state

QAction* frmConfig::tool(const QString& name) const { return ActiveBar1->findChild<QAction*>(name); }

void frmConfig::BarChk(const QString& Valor)
{
    const auto actions = ActiveBar1->actions();
    for (int i = 0; i < Valor.size() && i < actions.size(); ++i) {
        QAction* a = actions[i];
        switch (Valor.at(i).unicode()) {
        case '0': a->setVisible(false); break;
        case '1': a->setVisible(true); break;
        case '2': a->setEnabled(true); break;
        case '3': a->setEnabled(false); break;
        default: break;
        }
    }
}

void frmConfig::setRegistroNuevo(int t, bool on)
{
    if (validTab(t)) RegistroNuevo[t] = on;
}

void frmConfig::setModificado(int t, bool on)
{
    if (validTab(t)) Modificado[t] = on;
}

void frmConfig::setEstado(int t, const QString& Valor)
{
    if (validTab(t)) Estados[t] = Valor;
}

void frmConfig::applyEstado(int t, const QString& Valor)
{
    if (!validTab(t)) return;
    Estados[t] = Valor;
    BarChk(Valor);
}

void frmConfig::clearFlags(int t)
{
    setRegistroNuevo(t, false);
    setModificado(t, false);
}

void frmConfig::markModified(int t)
{
    if (!validTab(t)) return;
    if (t == TGeneral) {
        Estados[TGeneral] = estado::GeneralChanged;
        BarChk(Estados[TGeneral]);
        Modificado[t] = true;
        return;
    }
    Modificado[t] = true;
    Estados[t] = estado::Editing;
    if (currentTab() == t) BarChk(Estados[t]);
}

void frmConfig::markBrowsing(int t)
{
    if (!validTab(t)) return;
    RegistroNuevo[t] = false;
    Modificado[t] = false;
    Estados[t] = estado::Browsing;
    if (currentTab() == t) BarChk(Estados[t]);
}

int frmConfig::currentTab() const { return SSTab1 ? SSTab1->currentIndex() : -1; }

void frmConfig::showTab(int t)
{
    if (t < 0 || t >= NumTabs) return;
    if (SSTab1->currentIndex() == t) SSTab1_Click();
    else SSTab1->setCurrentIndex(t);
    tabAt(t)->setFocus();
}

void frmConfig::SSTab1_Click()
{
    if (loading_) return;
    const int t = currentTab();
    if (t < 0 || t >= NumTabs) return;
    BarChk(Estados[t]);
    tabAt(t)->onShown();
}

void frmConfig::ActiveBar1_ToolClick(const QString& toolName)
{
    const bool nuevo = toolName == QLatin1String("nuevo");
    const bool guardar = toolName == QLatin1String("guardar");
    const bool borrar = toolName == QLatin1String("borrar");
    const bool cancelar = toolName == QLatin1String("cancelar");
    if (!nuevo && !guardar && !borrar && !cancelar) return;  // "abrir", "imprimir"
    const int t = currentTab();
    if (t < 0 || t >= NumTabs) return;
    if (guardar) {
        GuardaDatos(static_cast<int16_t>(t));
        return;
    }
    WorkspaceTab* tab = tabAt(t);
    if (nuevo) tab->nuevo();
    else if (borrar) tab->borrar();
    else tab->cancelar();
}

// ---------------------------------------------------------------------------
// Saving: the cases live in the Save*.cpp files.

bool frmConfig::GuardaDatos(int16_t Valor)
{
    switch (Valor) {
    case TCampeonats: return GuardaCampeonato();
    case TCurses: return GuardaCarrera();
    case TPistes:
    case TClubs:
    case TEquips:
    case TPilots:
    case TCotxes: return GuardaMaestro(Valor);
    case TGeneral: return GuardaGeneral();
    case TRapida: return GuardaRapida();
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Serial port, link timers, type-ahead

Status frmConfig::openPort(int commPort, const QString& settings)
{
    closePort();
    // A step that fails is reported and the port stays closed: opening it
    // with the settings of before would read at the wrong speed.
    for (const auto& step : std::initializer_list<std::function<Status()>>{
             [&] { return port_->setCommPort(commPort); },
             [&] {
                 port_->setInBufferSize(2048);
                 return port_->setSettings(settings);
             },
             [&] { return port_->setPortOpen(true); }}) {
        Status s = step();
        if (!s.ok()) return reportPortFailure(s, commPort);
    }
    port_->setInputMode(link::MSComm::comInputModeBinary);
    return {};
}

Status frmConfig::reportPortFailure(const Status& s, int commPort)
{
    const Status told = explainPortFailure(s, commPort);
    if (told.ok() || told.error().description == s.error().description) {
        app_.GravedadError = TrataError(app_, told);
        return told;
    }
    // No fault of the program: what the operator can do about it.
    app_.dialogs().msgBox(told.error().description, mb::OKOnly | mb::Exclamation);
    app_.GravedadError = 5;
    return told;
}

Status frmConfig::explainPortFailure(const Status& s, int commPort) const
{
    if (commPort < 0) commPort = port_->CommPort();
    // A port another program holds is told so, with its device, in the
    // running language.
    if (!s.ok() && s.error().number == err::PortOpen && port_->deviceInUse())
        return Status::fail(err::PortOpen, TabGeneral::portInUseText(app_.Idioma, commPort, port_->deviceName()));
    if (s.ok() || s.error().number != err::PortNotFound) return s;
    // A port that does not exist is told by the device tried for it, one
    // that leads to no serial device by what it leads to, in the running
    // language.
    if (port_->notSerialDevice())
        return Status::fail(err::PortNotFound,
                            TabGeneral::notSerialPortText(app_.Idioma, commPort,
                                                          link::MSComm::entryPath(port_->workingFolder(), commPort),
                                                          port_->deviceName()));
    return Status::fail(err::PortNotFound, TabGeneral::missingPortText(app_.Idioma, commPort, port_->deviceName()));
}

void frmConfig::closePort()
{
    if (port_->PortOpen()) port_->setPortOpen(false);
}

void frmConfig::testPort() { lapLink_->testPort(); }

void frmConfig::createLink()
{
    lapLink_ = std::make_unique<link::LapCounterLink>(app_, port_.get());
    lapLink_->setSession(&session_);
    linkTimers_ = new link::LinkTimers(*lapLink_, Timer1, Timer2, this);
    // The link reads the model, the race name and the lane counts from the
    // workspace's boxes as the operator leaves them.
    auto* model = tabGeneral->cmbContaV[0];
    connect(model, &QComboBox::currentIndexChanged, this, [this](int i) { lapLink_->setConfiguredModelIndex(i); });
    lapLink_->setConfiguredModelIndex(model->currentIndex());
    connect(tabCurses->txtCursa[0], &QLineEdit::textChanged, this,
            [this](const QString& t) { lapLink_->setRaceName(t); });
    connect(tabCurses->txtCursa[1], &QLineEdit::textChanged, this,
            [this](const QString& t) { lapLink_->setRaceLaneCountText(t); });
    connect(tabRapida->txtCarrilesR, &QLineEdit::textChanged, this,
            [this](const QString& t) { lapLink_->setQuickRaceLaneCountText(t); });
}

void frmConfig::btnGOC_Click()
{
    if (runServices_.raceStart)
        runServices_.raceStart->btnGOC_Click();
    else
        TrataError(app_, unwiredService(QStringLiteral("btnGOC_Click")));
}

void frmConfig::Command17_Click()
{
    if (!runServices_.quickStart) {
        TrataError(app_, unwiredService(QStringLiteral("Command17_Click")));
        return;
    }
    // A run already on keeps its files: it is closed first.
    if (refuseWhileRunning(tabRapida->raceName())) return;
    runServices_.quickStart->Command17_Click();
}

void frmConfig::DBList1_Click() { tabRapida->DBList1_Click(); }

bool frmConfig::CargaManga(const QString& Formulario, int Manga)
{
    const Status s = runServices_.heatLoad ? runServices_.heatLoad->loadHeat(Formulario, Manga)
                                           : Status(unwiredService(QStringLiteral("CargaManga")));
    if (!s.ok()) TrataError(app_, s);
    return s.ok();
}

void frmConfig::CerrarCarrera()
{
    if (runServices_.runWindows) {
        // Together or not at all: a window of the run that stays keeps them all.
        if (runServices_.runWindows->askBeforeClosing(nullptr)) runServices_.runWindows->CerrarCarrera();
    } else
        TrataError(app_, unwiredService(QStringLiteral("CerrarCarrera")));
}

void frmConfig::setTabEnabled(int t, bool on) { SSTab1->setTabEnabled(t, on); }

int frmConfig::modelIndex() const { return tabGeneral->cmbContaV[0]->currentIndex(); }

QString frmConfig::laneChangeTimeText() const { return tabGeneral->Text2->text(); }

const LanguageTable& frmConfig::texts() { return workspaceTexts(); }

const LanguageTable& frmConfig::notices() { return workspaceNotices(); }

QString frmConfig::aviso(const QString& key) const
{
    return notices().text(key, app_.Idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano);
}

bool frmConfig::refuseWhileRunning(const QString& race)
{
    const ActiveRun* run = session().activeRun();
    if (!run || race == run->definition().raceName) return false;
    app_.dialogs().msgBox(aviso(QStringLiteral("Aviso:CarreraEnCurso")).arg(run->definition().raceName),
                          mb::OKOnly | mb::Exclamation);
    return true;
}

const LanguageTable& frmConfig::designTexts() { return workspaceDesignTexts(); }

void frmConfig::Timer3_Timer()
{
    const int64_t now = app_.clock().monotonicMs();
    app_.busqueda.ageOut(now, kTypeAheadPauseMs);
    if (now - app_.busqueda.lastKeyMs > kTypeAheadPauseMs) Timer3->stop();
}

void frmConfig::Timer4_Timer()
{
    const int64_t now = app_.clock().monotonicMs();
    app_.busqueda.ageOut(now, kTypeAheadPauseMs);
    if (now - app_.busqueda.lastKeyMs > kTypeAheadPauseMs) Timer4->stop();
}

}  // namespace vk
