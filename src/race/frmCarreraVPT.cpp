#include "frmCarreraVPT.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "LiveClassification.h"
#include "RaceScreenTexts.h"
#include "RaceSession.h"
#include "Table2DModel.h"
#include "TrataError.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace vk {

namespace {
constexpr int kTwipsPerPixel = 15;
QColor colourOf(uint32_t rgbValue) { return QColor::fromRgb((rgbValue >> 16) & 0xFF, (rgbValue >> 8) & 0xFF, rgbValue & 0xFF); }

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* hiddenButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->hide();
    return b;
}
}  // namespace

frmCarreraVPT::frmCarreraVPT(Arvendo& app, RaceSession& session, QWidget* parent)
    : QWidget(parent), app_(app), session_(session), model_(app, session, this)
{
    setObjectName(QStringLiteral("frmCarreraVPT"));
    registerWindow(app_.windows(), this);
    setWindowTitle(QStringLiteral("Carrera"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    buildToolbar();
    v->addWidget(ActiveBar1_);

    auto* head = new QHBoxLayout;
    lblManga_ = makeLabel(this, QStringLiteral("lblManga"), QStringLiteral("Carrera"));
    QFont big = lblManga_->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblManga_->setFont(big);
    auto* label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Tiempo:"));
    lblTemps_ = makeLabel(this, QStringLiteral("lblTemps"), QStringLiteral("00"));
    lblTemps_->setFont(big);
    label1->setBuddy(lblTemps_);
    head->addWidget(lblManga_, 1);
    head->addWidget(label1);
    head->addWidget(lblTemps_);
    v->addLayout(head);
    lblPan_ = makeLabel(this, QStringLiteral("lblPan"), QStringLiteral("Esperando principio de carrera"));
    v->addWidget(lblPan_);
    Label3_ = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("CARGANDO DATOS DE LA MANGA"));
    Label3_->hide();
    v->addWidget(Label3_);

    GEntre_ = new QTableWidget(this);
    GEntre_->setObjectName(QStringLiteral("GEntre"));
    GEntre_->setAccessibleName(QStringLiteral("GEntre"));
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

    // The heat buttons stay hidden: the toolbar reaches them.
    hiddenButton(this, QStringLiteral("Command1"), QStringLiteral("Repetir manga"));
    hiddenButton(this, QStringLiteral("Command2"), QStringLiteral("Siguiente manga"));
    hiddenButton(this, QStringLiteral("Command3"), QStringLiteral("Cambio de carril"));
    hiddenButton(this, QStringLiteral("Command4"), QStringLiteral("Repetir carril"));
    hiddenButton(this, QStringLiteral("Command5"), QStringLiteral("Manga anterior"));
    hiddenButton(this, QStringLiteral("Command6"), QStringLiteral("Terminar manga"));
    hiddenButton(this, QStringLiteral("Command7"), QString());
    hiddenButton(this, QStringLiteral("Command10"), QStringLiteral("Imp General"));
    hiddenButton(this, QStringLiteral("Command16"), QStringLiteral("Modificar manga manual"));
    hiddenButton(this, QStringLiteral("Command17"), QStringLiteral("Cambio de carril anterior"));

    // The coma panel, shown at the end of a heat.
    PanComa_ = new QFrame(this);
    PanComa_->setObjectName(QStringLiteral("PanComa"));
    auto* pv = new QVBoxLayout(PanComa_);
    pv->addWidget(makeLabel(PanComa_, QStringLiteral("Label2(4)"), QStringLiteral("Coma")));
    auto* coma = new QTableWidget(0, 5, PanComa_);
    coma->setObjectName(QStringLiteral("TDBComa"));
    coma->setHorizontalHeaderLabels({QStringLiteral("Dorsal"), QStringLiteral("Piloto"), QStringLiteral("Total Vueltas"),
                                     QStringLiteral("Carril"), QStringLiteral("Coma")});
    pv->addWidget(coma);
    auto* close = new QPushButton(QStringLiteral("X"), PanComa_);
    close->setObjectName(QStringLiteral("Command14"));
    pv->addWidget(close);
    PanComa_->hide();

    // Load: the language first.
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    connect(&model_, &RaceScreenModel::changed, this, &frmCarreraVPT::refresh);
    resize(1280, 800);

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(1500);
    connect(Timer4, &QTimer::timeout, this, &frmCarreraVPT::Timer4_Timer);
    Timer4->start();
}

frmCarreraVPT::~frmCarreraVPT() = default;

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
    if (!app_.run.ClasificacionCambiada || app_.run.PantallaActiva == QLatin1String("frmEntrena") ||
        classificationMissingShown_)
        return;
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
        GridCell& c = t.GEntre.cell(row, 0);
        c.text = t.ArrayEntre().text(RaceTables::seatRow(k), 0);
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
    ActiveBar1_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const RaceTool& t : kRaceTools) {
        const QString id = QString::fromLatin1(t.id);
        if (id == QLatin1String("txtcambio")) {
            txtcambio_ = new QLineEdit(ActiveBar1_);
            txtcambio_->setObjectName(QStringLiteral("txtcambio"));
            txtcambio_->setAccessibleName(QStringLiteral("txtcambio"));
            txtcambio_->setReadOnly(true);
            txtcambio_->setMinimumWidth(180);
            ActiveBar1_->addWidget(txtcambio_);
            continue;
        }
        if (id.isEmpty()) {
            ActiveBar1_->addSeparator();
            continue;
        }
        auto* a = new QAction(QString::fromUtf8(t.caption), this);
        a->setObjectName(id);
        a->setToolTip(QString::fromUtf8(t.tip));
        ActiveBar1_->addAction(a);
        tools_.insert(id, a);
    }
}

void frmCarreraVPT::applyLanguage(uint8_t idioma)
{
    raceScreenTexts().apply(this, idioma);
    model_.setLanguage(idioma);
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
        GEntre_->setColumnWidth(c, px);
    }
    for (int r = 0; r < g.rows(); ++r) {
        for (int c = 0; c < g.columns(); ++c) {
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
    }
    if (g.rows() > 0)
        GEntre_->setRowHeight(0, std::max(g.headerHeight / kTwipsPerPixel, 3 * fontMetrics().height() + 4));
    lblManga_->setText(model_.lblManga);
    txtCambioCarril_->setText(model_.txtCambioCarril);
    txtCambioCarrilOculto_->setText(model_.txtCambioCarrilOculto);
    txtcambio_->setText(model_.txtcambio);
    entreModel_->setHeaders(model_.TDBEntreColumns);
    entreModel_->Rebind();
}

}  // namespace vk
