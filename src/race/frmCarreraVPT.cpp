#include "frmCarreraVPT.h"

#include "AskingWindow.h"
#include "OpenWindows.h"
#include "Arvendo.h"
#include "DataControl.h"
#include "HeatRunStore.h"
#include "GridPrint.h"
#include "Database.h"
#include "RaceFiles.h"
#include "LiveClassification.h"
#include "RaceScreenHost.h"
#include "RaceScreenTexts.h"
#include "Frame.h"
#include "RaceSession.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "WindowFit.h"
#include "Zelq.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace vk {

namespace {
constexpr int kTwipsPerPixel = 15;
constexpr int kDesignWidthTwips = 13050;
constexpr int kDesignHeightTwips = 9570;
QColor colourOf(uint32_t rgbValue) { return QColor::fromRgb((rgbValue >> 16) & 0xFF, (rgbValue >> 8) & 0xFF, rgbValue & 0xFF); }

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// One start light: a circle with a white border, filled when lit.
class StartLightWidget : public QWidget {
public:
    StartLightWidget(const QString& name, QWidget* parent) : QWidget(parent)
    {
        setObjectName(name);
        setFixedSize(20, 20);
    }
    void setLight(const StartLight& l)
    {
        light_ = l;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(light_.lit ? QBrush(colourOf(light_.colour)) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRectF(1.5, 1.5, width() - 3, height() - 3));
    }

private:
    StartLight light_;
};

// The race screen's heat buttons, laid out hidden; the toolbar reaches them.
const char* const kButtons[][2] = {
    {"Command1", "Repetir manga"},  {"Command2", "Siguiente manga"}, {"Command3", "Cambio de carril"},
    {"Command4", "Repetir carril"}, {"Command5", "Manga anterior"},  {"Command6", "Terminar manga"},
    {"Command7", ""},               {"Command10", "Imp General"},    {"Command16", "Modificar manga manual"},
    {"Command17", "Cambio de carril anterior"},
};

// A host that is not wired: every call is reported, none is silent.
ErrorInfo unwired(const QString& what)
{
    return ErrorInfo{err::InvalidProcedure, QStringLiteral("The race screen is not connected to the workspace: ") + what};
}
}  // namespace

frmCarreraVPT::frmCarreraVPT(Arvendo& app, RaceSession& session, QWidget* parent)
    : QWidget(parent), app_(app), session_(session), model_(app, session, this)
{
    setObjectName(QStringLiteral("frmCarreraVPT"));
    registerWindow(app_.windows(), this);
    setWindowTitle(QStringLiteral("Carrera"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    buildToolbar();
    v->addWidget(ActiveBar1_);
    v->addWidget(ActiveBar1Row2_);

    // The lights on their backing, the heat caption and the clock.
    auto* head = new QHBoxLayout;
    auto* shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setStyleSheet(QStringLiteral("#Shape1 { background: #404040; border-radius: 8px; }"));
    auto* lights = new QHBoxLayout(shape1);
    lights->setContentsMargins(6, 3, 6, 3);
    for (int i = 0; i < 3; ++i) {
        auto* sem = new StartLightWidget(QStringLiteral("Sem(%1)").arg(i), shape1);
        semWidgets_[size_t(i)] = sem;
        lights->addWidget(sem);
    }
    head->addWidget(shape1);
    lblManga_ = makeLabel(this, QStringLiteral("lblManga"), QStringLiteral("Carrera"));
    QFont big = lblManga_->font();
    big.setPointSizeF(9.75 + 4);
    big.setBold(true);
    lblManga_->setFont(big);
    auto* label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Tiempo:"));
    label1->hide();
    lblTemps_ = makeLabel(this, QStringLiteral("lblTemps"), QStringLiteral("00:00"));
    QFont clock = lblTemps_->font();
    clock.setPointSize(12);
    clock.setBold(true);
    lblTemps_->setFont(clock);
    lblTemps_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTemps_->setStyleSheet(QStringLiteral("color: #ff0000;"));
    lblTemps_->setMinimumWidth(90);
    label1->setBuddy(lblTemps_);
    head->addWidget(lblManga_, 1);
    head->addWidget(label1);
    head->addWidget(lblTemps_);
    v->addLayout(head);
    lblPan_ = makeLabel(this, QStringLiteral("lblPan"), QStringLiteral("Esperando principio de carrera"));
    QFont pan = lblPan_->font();
    pan.setPointSizeF(9.75);
    pan.setBold(true);
    lblPan_->setFont(pan);
    lblPan_->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Beside the status: the laps the race file has not taken yet.
    lblPendientes_ = makeLabel(this, QStringLiteral("lblPendientes"), QString());
    lblPendientes_->setFont(pan);
    lblPendientes_->setStyleSheet(QStringLiteral("color: #c00000; background: #ffff00; padding: 0px 4px;"));
    lblPendientes_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPendientes_->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(lblPan_, 1);
    status->addWidget(lblPendientes_);
    v->addLayout(status);
    Label3_ = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("CARGANDO DATOS DE LA MANGA"));
    QFont loading = Label3_->font();
    loading.setPointSize(24);
    loading.setBold(true);
    Label3_->setFont(loading);
    Label3_->hide();
    v->addWidget(Label3_);

    GEntre_ = new QTableWidget(this);
    GEntre_->setObjectName(QStringLiteral("GEntre"));
    GEntre_->horizontalHeader()->hide();
    GEntre_->verticalHeader()->hide();
    GEntre_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GEntre_->setSelectionMode(QAbstractItemView::NoSelection);
    GEntre_->setFocusPolicy(Qt::NoFocus);
    GEntre_->setWordWrap(true);
    // Rows one line high, so that a heat of many seats fits on the screen.
    GEntre_->verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 4);
    GEntre_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    v->addWidget(GEntre_, 1);

    // The printable race table, hidden.
    entreModel_ = new Table2DModel(&session_.ArrayEntre, this);
    TDBEntre_ = new QTableView(this);
    TDBEntre_->setObjectName(QStringLiteral("TDBEntre"));
    TDBEntre_->setModel(entreModel_);
    TDBEntre_->hide();

    txtCambioCarril_ = new QLineEdit(this);
    txtCambioCarril_->setObjectName(QStringLiteral("txtCambioCarril"));
    txtCambioCarril_->setReadOnly(true);
    txtCambioCarril_->hide();
    txtCambioCarrilOculto_ = new QLineEdit(this);
    txtCambioCarrilOculto_->setObjectName(QStringLiteral("txtCambioCarrilOculto"));
    txtCambioCarrilOculto_->hide();
    // The toolbar's text tool shows the heat's list whatever is typed there.
    connect(txtCambioCarrilOculto_, &QLineEdit::textChanged, txtcambio_, &QLineEdit::setText);
    connect(txtcambio_, &QLineEdit::editingFinished, this,
            [this] { txtcambio_->setText(txtCambioCarrilOculto_->text()); });

    // The heat buttons stay hidden: the toolbar reaches them.
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b[1]), this);
        button->setObjectName(QString::fromLatin1(b[0]));
        button->hide();
        buttons_.insert(button->objectName(), button);
    }
    connect(buttons_.value(QStringLiteral("Command7")), &QPushButton::clicked, this, &frmCarreraVPT::Command7_Click);
    connect(buttons_.value(QStringLiteral("Command10")), &QPushButton::clicked, this, &frmCarreraVPT::Command10_Click);
    connect(buttons_.value(QStringLiteral("Command16")), &QPushButton::clicked, this, &frmCarreraVPT::Command16_Click);
    for (const HeatCommandControls& c : kHeatCommands) {
        const HeatCommand command = c.command;
        connect(buttons_.value(QString::fromLatin1(c.button)), &QPushButton::clicked, this,
                [this, command] { runHeatCommand(command); });
    }

    // The options menu, shown by the tool "exit"; its captions stay Castilian.
    mnuOpciones_ = new QMenu(QStringLiteral("Opciones"), this);
    mnuOpciones_->setObjectName(QStringLiteral("mnuOpciones"));
    mnuAbort = mnuOpciones_->addAction(QStringLiteral("Abortar carrera"), this, &frmCarreraVPT::mnuAbort_Click);
    mnuAbort->setObjectName(QStringLiteral("mnuAbort"));
    mnuReset = mnuOpciones_->addAction(QStringLiteral("Resetear puerto"), this, &frmCarreraVPT::mnuReset_Click);
    mnuReset->setObjectName(QStringLiteral("mnuReset"));
    mnuSalir = mnuOpciones_->addAction(QStringLiteral("Salir carrera"), this, &frmCarreraVPT::mnuSalir_Click);
    mnuSalir->setObjectName(QStringLiteral("mnuSalir"));

    // The coma panel, shown at the end of a heat.
    PanComa_ = new QFrame(this);
    PanComa_->setObjectName(QStringLiteral("PanComa"));
    auto* pv = new QVBoxLayout(PanComa_);
    pv->addWidget(makeLabel(PanComa_, QStringLiteral("Label2(4)"), QStringLiteral("Coma")));
    auto* comaGrid = new QTableWidget(0, coma::Columns, PanComa_);
    comaGrid->setObjectName(QStringLiteral("TDBComa"));
    comaGrid->setHorizontalHeaderLabels({QStringLiteral("Dorsal"), QStringLiteral("Piloto"),
                                         QStringLiteral("Total Vueltas"), QStringLiteral("Carril"),
                                         QStringLiteral("Coma")});
    pv->addWidget(comaGrid);
    auto* close = new QPushButton(QStringLiteral("X"), PanComa_);
    close->setObjectName(QStringLiteral("Command14"));
    pv->addWidget(close);
    // The tick that accepts the comas: an icon, named for screen readers.
    auto* accept = new QPushButton(PanComa_);
    accept->setObjectName(QStringLiteral("Command9"));
    accept->setIcon(PanComa_->style()->standardIcon(QStyle::SP_DialogApplyButton));
    accept->setToolTip(QStringLiteral("OK"));
    pv->addWidget(accept);
    PanComa_->hide();

    Timer1 = new ClockTimer(app_.clock(), this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &ClockTimer::timeout, this, &frmCarreraVPT::Timer1_Timer);
    Timer2 = new ClockTimer(app_.clock(), this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(6000);
    Timer2->setSingleShot(true);
    connect(Timer2, &ClockTimer::timeout, this, &frmCarreraVPT::Timer2_Timer);
    Timer3 = new ClockTimer(app_.clock(), this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(6000);
    Timer3->setSingleShot(true);
    connect(Timer3, &ClockTimer::timeout, this, &frmCarreraVPT::Timer3_Timer);

    choosePrinter = gridprint::printDialog(app_.dialogs(), QString());

    // Load: the language, the clock, the place, the run flags, ArrayComa.
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    model_.lblTemps = QStringLiteral("00");
    connect(&model_, &RaceScreenModel::changed, this, &frmCarreraVPT::refresh);
    // The design size, widened for every tool of the band's two rows, within
    // the screen, centred.
    fitToolBand();
    fitWindow(this, kDesignWidthTwips, kDesignHeightTwips);
    if (ActiveRun* run = session_.activeRun()) {
        run->CambioCarrilEnCurso = 0;
        run->stage.setCarreraAbortada(false);
        quickRace_ = run->quick();
    }
    session_.ArrayComa.clear();
    // The tools as designed until a heat runs.
    setHeatPhase(HeatPhase::Loaded);

    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);

    Timer4 = new ClockTimer(app_.clock(), this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(1500);
    connect(Timer4, &ClockTimer::timeout, this, &frmCarreraVPT::Timer4_Timer);
    Timer4->start();
    refresh();
}

frmCarreraVPT::~frmCarreraVPT() { qApp->removeEventFilter(this); }

RaceScreenHost* frmCarreraVPT::host()
{
    if (!host_ && !hostMissingShown_) {
        hostMissingShown_ = true;
        app_.GravedadError = TrataError(app_, unwired(QStringLiteral("workspace")));
    }
    return host_;
}

void frmCarreraVPT::setClassification(LiveClassification* classification)
{
    if (classification_) disconnect(classification_, nullptr, this, nullptr);
    classification_ = classification;
    if (classification_)
        connect(classification_, &LiveClassification::heatPositionsChanged, this, &frmCarreraVPT::showHeatPositions);
}

void frmCarreraVPT::Timer4_Timer()
{
    if (classification_) {
        classification_->Timer4_Timer();
        return;
    }
    // Laps are waiting for a classification that is not there: said once.
    const ActiveRun* run = session_.activeRun();
    if (!app_.run.ClasificacionCambiada || (run && run->definition.practice()) || classificationMissingShown_) return;
    classificationMissingShown_ = true;
    TrataError(app_, Status::fail(91, QStringLiteral("The race screen has no live classification.")));
}

void frmCarreraVPT::showHeatPositions()
{
    // The leader of the heat white on black, the others black on yellow.
    RaceTables& t = model_.tables;
    for (int k = 0; k < t.seats(); ++k) {
        const int row = RaceTables::gridRow(RaceTables::seatRow(k));
        if (row >= t.GEntre.rows() || t.GEntre.columns() == 0) break;
        GridCell& c = t.GEntre.cell(row, entre::race::Position);
        c.text = t.ArrayEntre().text(RaceTables::seatRow(k) + entre::race::LapsRow, entre::race::Position);
        const bool leader = c.text == QLatin1String("1");
        c.back = leader ? rgb::Black : rgb::Yellow;
        c.fore = leader ? rgb::White : rgb::Black;
    }
    refresh();
}

void frmCarreraVPT::buildToolbar()
{
    ActiveBar1_ = new QToolBar(this);
    ActiveBar1_->setObjectName(QStringLiteral("ActiveBar1"));
    ActiveBar1_->setWindowTitle(QStringLiteral("Basic"));
    ActiveBar1_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The band is laid out in two rows, so that every tool and the
    // lane-change list stay in sight at 1024 pixels wide.
    ActiveBar1Row2_ = new QToolBar(this);
    ActiveBar1Row2_->setObjectName(QStringLiteral("ActiveBar1Row2"));
    ActiveBar1Row2_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    int position = 0;
    for (const RaceTool& t : kRaceTools) {
        QToolBar* bar = position++ < kFirstToolOfRow2 ? ActiveBar1_ : ActiveBar1Row2_;
        const QString id = QString::fromLatin1(t.id);
        if (id == QLatin1String("txtcambio")) {
            txtcambio_ = new QLineEdit(bar);
            txtcambio_->setObjectName(QStringLiteral("txtcambio"));
            txtcambio_->setMinimumWidth(180);
            bandTools_ << bar->addWidget(txtcambio_);
            continue;
        }
        if (id.isEmpty()) {
            bandTools_ << bar->addSeparator();
            continue;
        }
        auto* a = new QAction(QString::fromUtf8(t.caption), this);
        a->setObjectName(id);
        a->setToolTip(QString::fromUtf8(t.tip));
        bar->addAction(a);
        // The hidden tool stays in the band's collection.
        if (id == QLatin1String("contcarrera")) a->setVisible(false);
        tools_.insert(id, a);
        bandTools_ << a;
        // A click on a tool runs the command of its name; a disabled tool
        // cannot be clicked.
        connect(a, &QAction::triggered, this, [this, id] { ActiveBar1_ToolClick(id); });
    }
}

void frmCarreraVPT::applyLanguage(uint8_t idioma)
{
    raceScreenTexts().apply(this, idioma);
    // The provisional standings' tool keeps its design caption "btnGen":
    // screen readers say its tip.
    if (QAction* a = tool(QStringLiteral("carreragen")))
        for (QToolBar* bar : {ActiveBar1_, ActiveBar1Row2_})
            if (QWidget* b = bar->widgetForAction(a)) b->setAccessibleName(a->toolTip());
    model_.setLanguage(idioma);
    model_.lblPan = raceScreenTexts().text(QStringLiteral("lblPan"), idioma);
}

void frmCarreraVPT::followLanguage(uint8_t idioma)
{
    const QString status = model_.lblPan;
    const QString waiting = raceScreenTexts().text(QStringLiteral("lblPan"), idioma);
    const bool wasWaiting = status == raceScreenTexts().text(QStringLiteral("lblPan"), Arvendo::Castellano) ||
                            status == raceScreenTexts().text(QStringLiteral("lblPan"), Arvendo::English);
    const QString totalWordLeft = model_.mensaje(16);
    applyLanguage(idioma);
    // The status the lap counter's last phase set is that phase's text in
    // the new language; the waiting text too.
    const QStringList mensajes = host_ ? host_->workspaceMensajes() : QStringList();
    model_.lblPan = status;
    if (wasWaiting) {
        model_.lblPan = waiting;
    } else if (statusPhase_ != 0) {
        StartLights lights = model_.Sem;
        const RacePhaseEffect e = racePhase(statusPhase_, lights, mensajes);
        if (e.setStatus && !e.status.isEmpty()) model_.lblPan = e.status;
    }
    // The heat's caption: the race, the word for heat, the heat.
    const ActiveRun* run = session_.activeRun();
    const QString race = run ? run->definition.raceName : QString();
    const QString heat = run ? QString::number(run->MangaEnCurso) : QString();
    if (run && !mensajes.value(1).isEmpty() && model_.lblManga.startsWith(race) && model_.lblManga.endsWith(heat))
        model_.lblManga = race + mensajes.value(1) + heat;
    // The grid's headings and the seats' total-laps lines.
    LaneGrid& g = model_.tables.GEntre;
    if (g.rows() > 0)
        for (int c = 0; c < entre::race::FirstLane && c < g.columns(); ++c) g.setText(0, c, model_.mensaje(c + 1));
    for (int c = 1; c < entre::race::FirstLane && c < model_.TDBEntreColumns.size(); ++c)
        model_.TDBEntreColumns[c] = model_.mensaje(c + 1);
    for (int n = 1; run && n <= run->NumCarriles; ++n)
        if (RaceTables::laneColumn(n) < g.columns()) g.setText(0, RaceTables::laneColumn(n), model_.mensaje(4) + QString::number(n));
    Table2D& entre = model_.tables.ArrayEntre();
    const QString totalWord = model_.mensaje(16);
    if (!totalWordLeft.isEmpty() && totalWordLeft != totalWord)
        for (int r = entre::race::BestRow; r < entre.rowCount(); r += entre::race::RowsPerSeat) {
            const QString line = entre.text(r, entre::race::TotalText);
            if (line.startsWith(totalWordLeft)) {
                model_.tables.setEntre(r, entre::race::TotalText, totalWord + line.mid(totalWordLeft.size()));
            }
        }
    refresh();
    // Longer captions widen the band: the window follows, within the
    // screen, so that no tool goes out of sight.
    const int before = width();
    fitToolBand();
    if (width() != before) clampToRoom(this);
}

void frmCarreraVPT::fitToolBand()
{
    const QMargins m = layout()->contentsMargins();
    setMinimumWidth(std::max(ActiveBar1_->sizeHint().width(), ActiveBar1Row2_->sizeHint().width()) + m.left() + m.right());
}

void frmCarreraVPT::IdiomaCast() { applyLanguage(Arvendo::Castellano); }
void frmCarreraVPT::IdiomaEng() { applyLanguage(Arvendo::English); }

void frmCarreraVPT::refresh()
{
    const LaneGrid& g = model_.tables.GEntre;
    GEntre_->setRowCount(g.rows());
    GEntre_->setColumnCount(g.columns());
    // Widths in twips, but never narrower than a visible column's header.
    const QFontMetrics bold(QFont(GEntre_->font().family(), GEntre_->font().pointSize(), QFont::Bold));
    for (int c = 0; c < g.columns(); ++c) {
        int px = std::max(0, g.columnWidths[size_t(c)] / kTwipsPerPixel);
        if (px > 1 && g.rows() > 0)
            for (const QString& line : g.text(0, c).split(QStringLiteral("\r\n")))
                px = std::max(px, bold.horizontalAdvance(line) + 8);
        if (c == entre::race::Name && px > 1) {
            // The seat's total line, the word and its 18 blanks, holds the
            // largest total of a 24-hour race (five digits) whole.
            QFont cellFont = GEntre_->font();
            cellFont.setBold(true);
            const QString word = model_.mensaje(16).isEmpty() ? QStringLiteral("Total vueltas:") : model_.mensaje(16);
            const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, GEntre_) + 1) + 2;
            px = std::max(px, QFontMetrics(cellFont).horizontalAdvance(word + QString(18, QLatin1Char(' ')) +
                                                                         QStringLiteral("99999")) + margins);
        }
        GEntre_->setColumnWidth(c, px);
    }
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            drawCell(r, c);
    if (g.rows() > 0)
        GEntre_->setRowHeight(0, std::max(g.headerHeight / kTwipsPerPixel, 3 * fontMetrics().height() + 4));
    lblManga_->setText(model_.lblManga);
    lblPan_->setText(model_.lblPan);
    lblTemps_->setText(model_.lblTemps);
    for (int i = 0; i < 3; ++i)
        static_cast<StartLightWidget*>(semWidgets_[size_t(i)])->setLight(model_.Sem[size_t(i)]);
    txtCambioCarril_->setText(model_.txtCambioCarril);
    txtCambioCarrilOculto_->setText(model_.txtCambioCarrilOculto);
    txtcambio_->setText(model_.txtCambioCarrilOculto);
    entreModel_->setHeaders(model_.TDBEntreColumns);
    entreModel_->Rebind();
}

void frmCarreraVPT::drawCell(int r, int c)
{
    const LaneGrid& g = model_.tables.GEntre;
    const GridCell& cell = g.cell(r, c);
    auto* item = GEntre_->item(r, c);
    if (!item) {
        item = new QTableWidgetItem;
        GEntre_->setItem(r, c, item);
    }
    item->setText(cell.text);
    if (r == 0) {
        item->setBackground(colourOf(rgb::LightGrey));
        item->setForeground(colourOf(rgb::Black));
    } else {
        item->setBackground(colourOf(cell.back));
        item->setForeground(colourOf(cell.fore));
    }
    QFont f = GEntre_->font();
    f.setBold(cell.bold || r == 0);
    item->setFont(f);
    Qt::Alignment al = cell.hAlign == GridCell::HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    al |= cell.vAlign == GridCell::VAlign::Center ? Qt::AlignVCenter : Qt::AlignTop;
    item->setTextAlignment(al);
}

void frmCarreraVPT::setHeldLaps(size_t held)
{
    heldLaps_ = held;
    lblPendientes_->setText(heldLapsCaption(model_.mensaje(20), held));
    lblPendientes_->setVisible(held > 0);
}

bool frmCarreraVPT::mayLeaveHeat(int erasedHeat)
{
    RaceScreenHost* h = host();
    if (!h) return true;
    return goOnWithHeldLaps(app_, h->writeHeldLaps(erasedHeat), model_.mensaje(21));
}

void frmCarreraVPT::showSeat(int seat)
{
    const LaneGrid& g = model_.tables.GEntre;
    if (GEntre_->rowCount() != g.rows() || GEntre_->columnCount() != g.columns()) {
        refresh();
        return;
    }
    const int first = RaceTables::gridRow(RaceTables::seatRow(seat));
    for (int r = first; r < first + entre::race::RowsPerSeat && r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            drawCell(r, c);
}

// ---------------------------------------------------------------------------
// Modes and toolbar

QVector<QRect> frmCarreraVPT::sightsOnScreen() const
{
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // A window's frame (its title bar) counts with it.
    const QRect outer = isWindow() ? frameGeometry() : QRect(origin, size());
    const int statusBottom = lblPan_->mapToGlobal(QPoint(0, lblPan_->height() - 1)).y();
    QVector<QRect> sights{QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), statusBottom))};
    if (comaVisible()) sights << QRect(PanComa_->mapToGlobal(QPoint(0, 0)), PanComa_->size());
    return sights;
}

void frmCarreraVPT::lapCame()
{
    if (stage().phase() != HeatPhase::Loaded) return;
    phase(uint8_t(link::Phase::Fase3));  // the lights and the status of a race under way
    setHeatPhase(HeatPhase::Running);
}

HeatStage& frmCarreraVPT::stage()
{
    ActiveRun* run = session_.activeRun();
    return run ? run->stage : noRunStage_;
}

const HeatStage& frmCarreraVPT::stage() const
{
    const ActiveRun* run = session_.activeRun();
    return run ? run->stage : noRunStage_;
}

void frmCarreraVPT::setHeatPhase(HeatPhase phase)
{
    stage().set(phase);
    showHeatPhase();
}

void frmCarreraVPT::showHeatPhase()
{
    for (QAction* a : bandTools_)
        a->setEnabled(toolEnabled(a->objectName(), stage().phase()));
    for (const HeatCommandControls& c : kHeatCommands)
        buttons_.value(QString::fromLatin1(c.button))->setEnabled(stage().allows(c.command));
}

void frmCarreraVPT::runHeatCommand(HeatCommand command)
{
    if (!stage().allows(command)) return;
    // The operator's command settles what the last segment left pending.
    stage().commandRun(command);
    if (command == HeatCommand::RepeatHeat) {
        storeHeatRun();
        Command1_Click();
        return;
    }
    if (RaceScreenHost* h = host()) h->heatCommand(command);
    storeHeatRun();
}

void frmCarreraVPT::storeHeatRun()
{
    if (Status st = vk::storeHeatRun(session_); !st.ok()) app_.GravedadError = TrataError(app_, st);
}

void frmCarreraVPT::ActiveBar1_ToolClick(const QString& name)
{
    // A tool the phase has off runs nothing, however it is reached.
    if (!toolEnabled(name, stage().phase())) return;
    // A click on a tool makes this the window the operator works in, even
    // when another window of the program (the 40-panel screen) still had
    // the focus as the click came: this window comes in front, active, and
    // every box the tool opens is this window's, over it. Taken from the
    // active window instead, the box would open behind this window, for
    // the one that had the focus, and block every click until found.
    if (isVisible() && !isActiveWindow()) {
        raise();
        activateWindow();
    }
    const AskingFor asking(this);
    if (const std::optional<HeatCommand> command = heatCommandOfTool(name)) {
        runHeatCommand(*command);
    } else if (name == QLatin1String("print")) {
        Command7_Click();
    } else if (name == QLatin1String("exit")) {
        mnuOpciones_->popup(QCursor::pos());
    } else if (name == QLatin1String("general")) {
        Command10_Click();
    } else if (name == QLatin1String("carreragen")) {
        if (RaceScreenHost* h = host()) h->toggleStandings();
    } else if (name == QLatin1String("mas") || name == QLatin1String("menos")) {
        const bool add = name == QLatin1String("mas");
        if (RaceScreenHost* h = host())
            h->showLapCorrection(model_.mensaje(add ? 18 : 19), add ? QStringLiteral("++++++++++") : QStringLiteral("----------"),
                                 QStringLiteral("  "));
    } else if (name == QLatin1String("Inter")) {
        if (RaceScreenHost* h = host()) h->showInter32();
    } else if (name == QLatin1String("ModMan")) {
        Command16_Click();
    }
}

void frmCarreraVPT::keyTyped(const QString& text)
{
    // "+" and "-" act as the tools "mas" and "menos", and only while those
    // tools are enabled: no correction between heats or over the coma panel.
    const QString name = text == QLatin1String("+") ? QStringLiteral("mas")
                         : text == QLatin1String("-") ? QStringLiteral("menos")
                                                      : QString();
    if (name.isEmpty()) return;
    ActiveBar1_ToolClick(name);
}

bool frmCarreraVPT::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && !unloading_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_D && k->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
                if (RaceScreenHost* h = host()) h->showDiagnostics();
                return true;
            }
            keyTyped(k->text());
            // The key goes on to the control that has the focus.
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Commands

void frmCarreraVPT::Command1_Click()
{
    if (!session_.runActive()) return;
    const int manga = session_.activeRun()->MangaEnCurso;
    const QPointer<frmCarreraVPT> self(this);
    app_.ask(model_.mensaje(5), mb::YesNo | mb::Critical, QStringLiteral("Atención!!"));
    // The box runs the event loop: a screen unloaded meanwhile, or a run
    // ended meanwhile, restarts nothing.
    if (!self || unloading_) return;
    const ActiveRun* run = session_.activeRun();
    if (!run) return;
    // Laps of other heats that the race file has not taken yet: the operator
    // may stay until they are in.
    if (app_.Respuesta != mb::Yes || !mayLeaveHeat(manga)) {
        run = session_.activeRun();
        if (run && classification_) classification_->CarregaGen(run->CambioCarrilEnCurso);
        return;
    }
    run = session_.activeRun();
    RaceScreenHost* h = host();
    if (!h || !run) return;
    // What the run fixed: the restart below ends this run first.
    const RunDefinition fixed = run->definition;
    const bool quick = fixed.quick();
    // The heat's seats in the plan.
    const int perHeat = seatsPerHeat(run->NumCarriles, fixed.additionalSeats, quick);
    const Table2D& plan = session_.ArrayMangas;
    QStringList codes;
    for (int k = 0; manga >= 1 && k < perHeat; ++k)
        if (const int r = heatPlanRow(manga, k, perHeat, plan.rowCount(), quick); r >= 0)
            codes << plan.text(r, mangas::seat::Codi);
    // Every record of the heat goes in one transaction, or none does; a
    // failed delete restarts nothing.
    Result<QString> file = RaceFiles(app_.DirInicial).raceDatabasePath(fixed.raceName);
    Result<std::shared_ptr<Database>> db = file.ok() ? Database::open(*file) : Result<std::shared_ptr<Database>>(file.error());
    Status deleted = db.ok() ? deleteHeatRecords(**db, manga, codes) : db.status();
    if (!deleted.ok()) {
        app_.GravedadError = TrataError(app_, deleted);
        if (const ActiveRun* now = session_.activeRun(); now && classification_)
            classification_->CarregaGen(now->CambioCarrilEnCurso);
        return;
    }
    // The heat's laps still held go with its records.
    h->heatErased(manga);
    for (DataControl* dc : {session_.Carrera, session_.Estado, session_.General})
        if (dc && !dc->DatabaseName().isEmpty()) (void)dc->Refresh();
    // The heat starts again on a new screen, which loads its classification.
    // This screen unloads now; the host starts the heat once this click has
    // returned, and the event loop deletes the screen after that.
    heldLapsLeft_ = true;
    close();
    h->restartHeat(quick, manga);
}

void frmCarreraVPT::Command7_Click()
{
    entreModel_->Rebind();
    QPrinter printer(QPrinter::HighResolution);
    (void)gridprint::setUp(printer, gridprint::landscape(600));
    if (!choosePrinter || !choosePrinter(printer)) return;
    QStringList captions = model_.TDBEntreColumns;
    (void)gridprint::printHtml(printer, model_.lblManga,
                               raceTableHtml(model_.lblManga, captions, session_.ArrayEntre, session_.ArrayClas),
                               gridprint::landscape(600));
}

void frmCarreraVPT::Command10_Click()
{
    RaceScreenHost* h = host();
    if (!h) return;
    const ActiveRun* run = session_.activeRun();
    if (!run) return;
    const RunDefinition& fixed = run->definition;
    const bool quick = fixed.quick();
    if (quick) {
        if (fixed.raceName.isEmpty()) return;
    } else if (fixed.kind != RunDefinition::Kind::Race) {
        return;
    }
    const QString base = session_.General ? session_.General->DatabaseName() : QString();
    h->showGeneral(generalPrintArgs(quick, fixed.raceKind, base, QString::number(fixed.lanes), run->MangaEnCurso));
}

void frmCarreraVPT::Command16_Click()
{
    if (RaceScreenHost* h = host()) h->showManualEntry();
}

void frmCarreraVPT::mnuAbort_Click()
{
    if (ActiveRun* run = session_.activeRun()) run->stage.setCarreraAbortada(true);
    abortLights(model_.Sem);
    model_.lblPan = QStringLiteral("Carrera abortada");
    statusPhase_ = 0;
    Timer1->stop();
    aborted();
    storeHeatRun();
    refresh();
}

void frmCarreraVPT::mnuReset_Click()
{
    RaceScreenHost* h = host();
    if (!h) return;
    // A port that does not open is reported; the reader stays off while the
    // coma panel has switched it off.
    if (Status s = h->resetPort(!comaVisible()); !s.ok()) app_.GravedadError = TrataError(app_, s);
}

void frmCarreraVPT::mnuSalir_Click()
{
    if (app_.ask(QStringLiteral("Seguro que quiere cerrar la carrera?"), mb::YesNo | mb::Critical,
                 QStringLiteral("Atención")) != mb::Yes)
        return;
    closeForGood();
}

bool frmCarreraVPT::closeForGood()
{
    closing_->closeForGood();
    return close();
}

// ---------------------------------------------------------------------------
// Phases and clock

void frmCarreraVPT::phase(uint8_t fase)
{
    const QStringList mensajes = host_ ? host_->workspaceMensajes() : QStringList();
    const RacePhaseEffect e = racePhase(fase, model_.Sem, mensajes);
    if (!e.known) return;
    if (e.setStatus) {
        model_.lblPan = e.status;
        statusPhase_ = fase;
    }
    if (e.clockOff) Timer1->stop();
    if (e.clockOn) {
        Timer1->start();
        Timer1_Timer();
    }
    if (e.desactiva) segmentStarted();
    if (e.laneChangeTimer) {
        // The lane change follows at its time, or at the next start.
        stage().segmentEnded();
        if (stage().laneChangePending()) Timer2->start();
        showHeatPhase();
    }
    if (e.abortTimer) aborted();
    refresh();
}

void frmCarreraVPT::segmentStarted()
{
    // The lap counter starts the segment: the lane change still pending
    // (its time not come, or held by an open box) is made now, so that
    // every lap of the segment is stored under its index and its seats;
    // a question still pending after an abort is withdrawn, since the
    // segment is run again on the same seats. Frames before the start are
    // decoded already: nothing is drained or discarded here.
    const HeatStage::Start start = stage().segmentStarted();
    Timer2->stop();
    Timer3->stop();
    laneTickDeferred_ = false;
    abortTickDeferred_ = false;
    if (start.laneChangeFirst) {
        changeLanesAtStart();
        refresh();
    }
    if (start.abortedRunErased) {
        // The counter runs the aborted segment again from its first lap:
        // the aborted run's laps are void, in the file as on the screen.
        repeatLaneAtStart(start.voidRun);
        refresh();
    }
    showHeatPhase();
}

void frmCarreraVPT::aborted()
{
    // A lane change still pending from the segment's end is withdrawn: the
    // question that follows decides the lane, so the pilots never move twice.
    stage().aborted();
    Timer2->stop();
    laneTickDeferred_ = false;
    if (stage().questionPending()) Timer3->start();
    showHeatPhase();
}

void frmCarreraVPT::laneChangeDue()
{
    stage().laneChangeDue();
    storeHeatRun();
}

void frmCarreraVPT::setClockText(const QString& text)
{
    model_.lblTemps = text;
    lblTemps_->setText(text);
}

void frmCarreraVPT::Timer1_Timer()
{
    if (interfaceModel_) return;
    const ActiveRun* run = session_.activeRun();
    if (!run) return;
    const int64_t seconds =
        int64_t(uint32_t(app_.clock().tickCount() - run->HoraInicio)) / 1000 + int64_t(run->SegundosAcumulados);
    setClockText(raceClockText(seconds));
    // The 40-panel screen shows the same time in its caption. A screen
    // without a workspace keeps its clock to itself.
    if (host_) host_->setInter32Caption(model_.lblTemps);
}

void frmCarreraVPT::holdLaneChanges(bool hold)
{
    if (hold) {
        ++laneHolds_;
        return;
    }
    if (laneHolds_ == 0 || --laneHolds_ > 0) return;
    if (laneTickDeferred_) {
        laneTickDeferred_ = false;
        QTimer::singleShot(0, this, &frmCarreraVPT::Timer2_Timer);
    }
    if (abortTickDeferred_) {
        abortTickDeferred_ = false;
        QTimer::singleShot(0, this, &frmCarreraVPT::Timer3_Timer);
    }
}

void frmCarreraVPT::Timer2_Timer()
{
    Timer2->stop();
    // A finished heat's lanes stay as they were over its coma panel; a lane
    // change the counter's start has made already is not made again.
    // After an abort the question decides, or the counter's next start.
    if (laneTickRunning_ || stage().phase() == HeatPhase::ComaOpen || stage().phase() == HeatPhase::Aborted ||
        !stage().laneChangePending())
        return;
    if (laneHolds_ > 0) {
        laneTickDeferred_ = true;
        return;
    }
    // A box below runs the event loop: nothing here touches the screen once
    // it has unloaded (or gone) meanwhile.
    const QPointer<frmCarreraVPT> self(this);
    laneTickRunning_ = true;
    const auto running = qScopeGuard([self] {
        if (self) self->laneTickRunning_ = false;
    });
    // The lane change's box and the abort's question are the screen's,
    // whatever window the operator is in when its timer comes due.
    const AskingFor asking(this);
    if (Timer2->interval() == 1) {
        app_.dialogs().msgBox(QStringLiteral("Haga click en Aceptar para continuar con el cambio de carril"),
                              mb::OKOnly | mb::Information);
        if (!self || unloading_) return;
    }
    // The counter may have started the next segment meanwhile.
    if (!stage().takeLaneChange()) return;
    Activa();
    runHeatCommand(HeatCommand::LaneChange);
}

void frmCarreraVPT::Timer3_Timer()
{
    Timer3->stop();
    if (abortTickRunning_ || stage().phase() == HeatPhase::ComaOpen || !stage().questionPending()) return;
    if (laneHolds_ > 0) {
        abortTickDeferred_ = true;
        return;
    }
    const QPointer<frmCarreraVPT> self(this);
    abortTickRunning_ = true;
    const auto running = qScopeGuard([self] {
        if (self) self->abortTickRunning_ = false;
    });
    const AskingFor asking(this);
    app_.ask(model_.mensaje(12), mb::YesNo | mb::Information | mb::DefaultButton2);
    // The box runs the event loop: a screen unloaded meanwhile moves no lane.
    if (!self || unloading_) return;
    // A start of the counter while the question was open runs the segment
    // again on the same seats: the answer comes too late to move them.
    if (!stage().takeQuestion()) return;
    Activa();
    runHeatCommand(app_.Respuesta == mb::Yes ? HeatCommand::RepeatLane : HeatCommand::LaneChange);
}

// ---------------------------------------------------------------------------
// Lifecycle

void frmCarreraVPT::Form_Activate()
{
    if (const ActiveRun* run = session_.activeRun()) Timer2->setInterval(laneChangeInterval(run->definition.laneChangeSeconds));
}

void frmCarreraVPT::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!widenedForLaneGrid_) {
        widenedForLaneGrid_ = true;
        widenForLaneGrid();
    }
    Form_Activate();
}

void frmCarreraVPT::widenForLaneGrid()
{
    // A race of many lanes: the lanes in sight where the screen has room.
    int grid = 2 * GEntre_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, GEntre_);
    for (int c = 0; c < GEntre_->columnCount(); ++c) grid += GEntre_->columnWidth(c);
    const QMargins m = layout()->contentsMargins();
    const int wanted = grid + m.left() + m.right();
    if (wanted <= width()) return;
    resize(std::min(wanted, roomForClient(this).width()), height());
    clampToRoom(this);
}

void frmCarreraVPT::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    QWidget::changeEvent(e);
}

bool frmCarreraVPT::Form_QueryUnload() const
{
    return stage().mayClose(closing_->forGood());
}

void frmCarreraVPT::closeEvent(QCloseEvent* e)
{
    if (unloading_) {
        // A teardown that reaches the window being unloaded leaves it alone.
        e->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        e->ignore();
        return;
    }
    // Laps the race file has not taken yet: the operator may stay.
    if (!heldLapsLeft_ && !mayLeaveHeat(0)) {
        e->ignore();
        return;
    }
    e->accept();
    Form_Unload();
}

void frmCarreraVPT::Form_Unload()
{
    unloading_ = true;
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    Timer4->stop();
    RaceScreenHost* h = host();
    if (h) h->raceScreenUnloaded(quickRace_);
    session_.ArrayComa.clear();
    closing_->closeForGood();
    Q_EMIT unloaded();
    if (h) h->CerrarCarrera();
}

}  // namespace vk
