/*
 * Turns a grid or table into HTML and prints it through a text document. A window can take the
 * function from tablePrinter(), which asks for the printer and then passes through printTable() to
 * printHtml(), where the page is set up and the document drawn. Failures travel back as a Status
 * that holds the first one met.
 */
#include "GridPrint.h"

#include "Table2D.h"

#include <QAbstractItemModel>
#include "Dialogs.h"
#include <QPrinter>
#include <QTextDocument>

namespace vk::gridprint {

namespace {
constexpr int PrinterError = 482;
}

QFont printFont(QFont font)
{
    // A letter spacing other than none turns the font's ligatures off (the
    // shaper joins no letters then); a ten-thousandth of each letter's width
    // is not seen on paper.
    font.setLetterSpacing(QFont::PercentageSpacing, 100.01);
    return font;
}

// Both steps are always tried, and a refused orientation takes precedence in the result over
// refused margins. A margin of 600 twips becomes 30 points on each side.
Status setUp(QPrinter& printer, const Page& page)
{
    Status first;
    if (page.orientation && !printer.setPageOrientation(*page.orientation))
        first = Status::fail(PrinterError, *page.orientation == QPageLayout::Landscape
                                               ? QStringLiteral("The printer does not take the landscape orientation.")
                                               : QStringLiteral("The printer does not take the portrait orientation."));
    const double m = twipsToPoints(page.marginTwips);
    // The margins are set on the left of the &&, so they are applied even when `first` already
    // holds a refusal.
    if (!printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Point) && first.ok())
        first = Status::fail(PrinterError, QStringLiteral("The printer does not take the page margins."));
    return first;
}

Status printHtml(QPrinter& printer, const QString& title, const QString& html, const Page& page)
{
    printer.setDocName(title);
    const Status first = setUp(printer, page);
    QTextDocument doc;
    // Set before the HTML is loaded, as the base font of the text.
    doc.setDefaultFont(printFont(doc.defaultFont()));
    doc.setHtml(html);
    doc.print(&printer);
    // A printer error is returned only when the set-up went through; otherwise the earlier refusal
    // is the one reported.
    if (printer.printerState() == QPrinter::Error && first.ok())
        return Status::fail(PrinterError, QStringLiteral("The printer reported an error."));
    return first;
}

// Copies the display texts, so later changes to the model do not reach the print. Only top-level
// rows are read; `headers` may be null when no headings are wanted.
Table2D shownTable(const QAbstractItemModel& model, QStringList* headers)
{
    Table2D shown(model.rowCount(), model.columnCount());
    if (headers) {
        headers->clear();
        for (int c = 0; c < model.columnCount(); ++c) *headers << model.headerData(c, Qt::Horizontal).toString();
    }
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) shown.set(r, c, model.index(r, c).data().toString());
    return shown;
}

// All texts are escaped, so a name like "A<B" prints as typed and cannot break the markup. The
// number of headings is not matched against the table's columns.
QString tableHtml(const QString& title, const QStringList& headers, const Table2D& table)
{
    // Blanks kept as the grid shows them (captions with double blanks).
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap\"><b>") + title.toHtmlEscaped() +
                   QStringLiteral("</b></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (const QString& h : headers) html += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (int r = 0; r < table.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < table.columnCount(); ++c)
            html += QStringLiteral("<td style=\"white-space:pre-wrap\">") + table.text(r, c).toHtmlEscaped() +
                    QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

Status printTable(QPrinter& printer, const QString& title, const Table2D& table, const QStringList& headers,
                  const Page& page)
{
    return printHtml(printer, title, tableHtml(title, headers, table), page);
}

// The title is copied, but `dialogs` is held by reference and must outlive the returned function.
ChoosePrinter printDialog(Dialogs& dialogs, const QString& title)
{
    return [&dialogs, title](QPrinter& printer) { return dialogs.choosePrinter(printer, title); };
}

Status chooseAndPrintTable(const ChoosePrinter& choose, const QString& title, const Table2D& table,
                           const QStringList& headers, const Page& page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);  // the name a print to file is offered
    (void)setUp(printer, page);  // shown by the choice; a refusal is reported by the print
    // A missing `choose` counts as a cancelled choice; both give an ok Status, so the caller
    // cannot tell them from a finished print.
    if (!choose || !choose(printer)) return {};
    return printTable(printer, title, table, headers, page);
}

TablePrinter tablePrinter(Dialogs& dialogs, const Page& page)
{
    // `page` is copied and `dialogs` referenced, so the function may be kept for as long as the
    // dialogs exist. One title serves the dialog, the document name and the heading.
    return [&dialogs, page](const QString& title, const Table2D& table, const QStringList& headers) -> Status {
        return chooseAndPrintTable(printDialog(dialogs, title), title, table, headers, page);
    };
}

}  // namespace vk::gridprint
