/*
 * Shows a practice's lap counts and best times per pilot and lane in a grid, and prints the same
 * table. The constructor leaves the grid on an empty table with the pilot columns; PreparaTrue
 * then reads the query through the data control, builds the session's ArrayEntreG and switches the
 * model to it. The lane count stored by that build decides how many headers appear and whether
 * rows are printed. Printing makes its HTML from ArrayEntreG and the headers, not from the view,
 * so column widths on screen have no effect on paper.
 */
#include "frmEntrenaGen.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "GridPrint.h"
#include "Database.h"
#include "OpenWindows.h"
#include "PracticeTables.h"
#include "RaceSession.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vk {

namespace {
// Fifteen twips make one pixel and the fraction is cut off: 410 gives 27, 910 gives 60.
int px(double twips) { return int(twips / 15); }
// The number beside each colour holds red in its lowest byte: 255 + 224 * 256 + 192 * 65536 =
// 12640511.
const QColor kLapsColour(255, 224, 192);  // 12640511
const QColor kTimeColour(255, 255, 128);  // 8454143
}  // namespace

// Column 1 of the table is Spanish and column 2 English, the numbers the two language methods pass
// to text().
const LanguageTable& frmEntrenaGen::texts()
{
    static const LanguageTable table{
        {QStringLiteral("frmEntrenaGen"), QStringLiteral("Estadísticas"), QStringLiteral("Statistics")},
        {QStringLiteral("Command1"), QStringLiteral("Imprimir"), QStringLiteral("Print")},
        {QStringLiteral("TDBEntreG#col:0"), QStringLiteral("Dorsal"), QStringLiteral("Number")},
        {QStringLiteral("TDBEntreG#col:1"), QStringLiteral("Nombre"), QStringLiteral("Name")},
        {QStringLiteral("TDBEntreG#col:2"), QStringLiteral("Apellidos"), QStringLiteral("Surname")},
        {QStringLiteral("caption"), QStringLiteral("Resultados generales de los entrenamientos "),
         QStringLiteral("Timing trainning results ")},
        {QStringLiteral("Mensajes:1"), QStringLiteral("Vuel."), QStringLiteral("Laps")},
        {QStringLiteral("Mensajes:2"), QStringLiteral("Carril "), QStringLiteral("Lane ")},
    };
    return table;
}

frmEntrenaGen::frmEntrenaGen(Arvendo& app, RaceSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window),
      app_(app),
      session_(session),
      carrera_(std::make_unique<DataControl>(QStringLiteral("Carrera")))
{
    setObjectName(QStringLiteral("frmEntrenaGen"));
    registerWindow(app_.windows(), this);
    // Closing deletes the window, so it must be created with new, and a pointer kept to it is dead
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("Estadísticas"));
    resize(px(11880), px(8190));
    // Taken before the language is applied, because the language methods append it to the caption.
    raceName_ = session_.definition.name;
    pilotHeads_ = {QStringLiteral("Dorsal"), QStringLiteral("Nombre"), QStringLiteral("Apellidos")};

    Command1 = new QPushButton(QStringLiteral("Imprimir"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("TDBEntreGCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::StyledPanel);
    TDBEntreG = new QTableView(this);
    TDBEntreG->setObjectName(QStringLiteral("TDBEntreG"));
    TDBEntreG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBEntreG->verticalHeader()->hide();
    TDBEntreG->verticalHeader()->setDefaultSectionSize(20);
    // The model starts on the window's own empty table, so the grid has something to read before
    // the first build.
    model_ = new Table2DModel(&none_, this);
    model_->setColumns({entreg::Codi, entreg::Nom, entreg::Cognoms});
    model_->setHeaders(pilotHeads_);
    model_->setStyle([this](int, int column, int role) -> QVariant {
        // Pilot columns return no value and keep the view's default look; only lane columns get a
        // colour and an alignment.
        if (column < entreg::PilotColumns) return {};
        const bool laps = entreg::isLapsColumn(column);
        if (role == Qt::BackgroundRole) return laps ? kLapsColour : kTimeColour;
        if (role == Qt::TextAlignmentRole) return int((laps ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
        return {};
    });
    TDBEntreG->setModel(model_);

    auto* top = new QHBoxLayout;
    top->addWidget(caption, 1);
    top->addWidget(Command1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 0);
    v->addLayout(top);
    v->addWidget(TDBEntreG, 1);
    connect(Command1, &QPushButton::clicked, this, &frmEntrenaGen::Command1_Click);
    // A caller may replace this; when it is empty, Command1_Click prints without asking.
    choosePrinter = gridprint::printDialog(app_.dialogs(), QString());

    // Load.
    idioma_ = app_.Idioma;
    // Any other language value keeps the Spanish title, button and pilot headers set above, but
    // leaves the caption and Mensajes empty.
    if (app_.Idioma == Arvendo::Castellano) IdiomaCast();
    else if (app_.Idioma == Arvendo::English) IdiomaEng();
    // Read after the language is applied, so the accessible name matches the translated title.
    TDBEntreG->setAccessibleName(windowTitle());  // the window's one grid
    CentraForm(this, 0);
}

frmEntrenaGen::~frmEntrenaGen() = default;

void frmEntrenaGen::IdiomaCast()
{
    const LanguageTable& t = texts();
    setWindowTitle(t.text(QStringLiteral("frmEntrenaGen"), 1));
    Command1->setText(t.text(QStringLiteral("Command1"), 1));
    pilotHeads_.clear();
    for (int c = 0; c < entreg::PilotColumns; ++c) pilotHeads_ << t.text(QStringLiteral("TDBEntreG#col:%1").arg(c), 1);
    model_->setHeaders(headers());
    caption->setText(t.text(QStringLiteral("caption"), 1) + raceName_);
    Mensajes = t.mensajes(1, 3);
}

void frmEntrenaGen::IdiomaEng()
{
    const LanguageTable& t = texts();
    setWindowTitle(t.text(QStringLiteral("frmEntrenaGen"), 2));
    Command1->setText(t.text(QStringLiteral("Command1"), 2));
    pilotHeads_.clear();
    for (int c = 0; c < entreg::PilotColumns; ++c) pilotHeads_ << t.text(QStringLiteral("TDBEntreG#col:%1").arg(c), 2);
    model_->setHeaders(headers());
    caption->setText(t.text(QStringLiteral("caption"), 2) + raceName_);
    Mensajes = t.mensajes(2, 3);
}

// The pilot headers come first, then two per lane: with 2 lanes in Spanish the list is Dorsal,
// Nombre, Apellidos, Vuel., Carril 1, Vuel., Carril 2. While lanes_ is 0 only the pilot headers
// are returned.
QStringList frmEntrenaGen::headers() const
{
    QStringList h = pilotHeads_;
    for (int n = 1; n <= lanes_; ++n) h << Mensajes.value(1) << Mensajes.value(2) + QString::number(n);
    return h;
}

// Each early return comes before lanes_ and the model are touched, so a failed read or an empty
// result keeps the present columns. The two read failures also store what TrataError returns in
// GravedadError.
void frmEntrenaGen::PreparaTrue()
{
    auto db = carrera_->openDatabase();
    if (!db.ok()) {
        app_.GravedadError = TrataError(app_, db.status());
        return;
    }
    auto rows = practice::readAgruparTiempos(**db);
    if (!rows.ok()) {
        app_.GravedadError = TrataError(app_, rows.status());
        return;
    }
    if (rows->empty()) return;
    // The whole table is built before the grid sees it: laps that arrive
    // meanwhile wait for the next opening.
    const int n = session_.definition.lanes;
    if (!practice::buildStatistics(session_.ArrayEntreG, *rows, n)) return;
    // Set only after a successful build and before headers() is called below, which counts its
    // lane headers from it.
    lanes_ = n;
    std::vector<int> columns;
    for (int c = 0; c < entreg::columns(n); ++c) columns.push_back(c);
    // The model now points at the session's table instead of none_, so that table must outlive the
    // model's use of it.
    model_->setTable(&session_.ArrayEntreG);
    model_->setColumns(columns);
    model_->setHeaders(headers());
    model_->Rebind();
    // Lanes count from 1. The widths come last because a column has to exist before it can be
    // sized; they work out at 27 + 8 = 35 pixels for laps and 60 + 8 = 68 for the best time.
    for (int k = 1; k <= n; ++k) {
        TDBEntreG->setColumnWidth(entreg::lapsColumn(k), px(410) + 8);
        TDBEntreG->setColumnWidth(entreg::bestColumn(k), px(910) + 8);
    }
}

QString frmEntrenaGen::printHtml() const
{
    const Table2D& t = lanes_ > 0 ? session_.ArrayEntreG : none_;
    const QStringList h = headers();
    // Caption, headers and cells are all escaped, so a name holding an ampersand or an angle
    // bracket prints as typed and cannot break the table.
    QString html = QStringLiteral("<p><b>") + caption->text().toHtmlEscaped() +
                   QStringLiteral("</b></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (const QString& s : h) html += QStringLiteral("<th>") + s.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    // Before the first build only the caption and the header row are produced.
    if (lanes_ > 0) {
        for (int r = 0; r < t.rowCount(); ++r) {
            html += QStringLiteral("<tr>");
            // The header count sets the cells per row, which keeps both in step; column c of the
            // table must therefore belong to header c.
            for (int c = 0; c < h.size(); ++c)
                html += QStringLiteral("<td>") + t.text(r, c).toHtmlEscaped() + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
    }
    return html + QStringLiteral("</table>");
}

Status frmEntrenaGen::printGrid(QPrinter& printer) const
{
    return gridprint::printHtml(printer, caption->text(), printHtml(), gridprint::landscape(200));
}

void frmEntrenaGen::Command1_Click()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(caption->text());  // the name a print to file is offered
    (void)gridprint::setUp(printer, gridprint::landscape(200));
    // The page is set to landscape before the dialog runs, so the dialog receives a printer
    // already set up. A cancelled dialog ends here with no error recorded.
    if (choosePrinter && !choosePrinter(printer)) return;
    if (Status st = printGrid(printer); !st.ok()) app_.GravedadError = TrataError(app_, st);
}

}  // namespace vk
