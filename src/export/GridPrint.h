#pragma once
// Printing of the program's grids and tables, shared by every window that
// prints: the page is set up first (orientation, then four equal margins in
// twips), then the document is printed as real text. A setup step that the
// printer refuses does not stop the print: the first refusal is returned
// after printing, for the window to report.
#include "ErrorInfo.h"

#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QPrinter;
class QWidget;

namespace vk {

class Dialogs;
class Table2D;

namespace gridprint {

struct Page {
    // No value: the printer's own orientation is kept.
    std::optional<QPageLayout::Orientation> orientation;
    int marginTwips = 600;
};

inline Page landscape(int marginTwips) { return {QPageLayout::Landscape, marginTwips}; }
inline Page portrait(int marginTwips) { return {QPageLayout::Portrait, marginTwips}; }

// Twips to points (20 twips a point).
constexpr double twipsToPoints(int twips) { return twips / 20.0; }

// Orientation, then margins; the first step refused, if any.
Status setUp(QPrinter& printer, const Page& page);

// The font a print draws with: `font` with its letters never joined into
// ligatures ("fi", "fl", "ff"), so that the printed words are found by a
// search in the PDF as they were typed.
QFont printFont(QFont font);

// The page set up, then the HTML document printed (in printFont()).
Status printHtml(QPrinter& printer, const QString& title, const QString& html, const Page& page);

// The texts a grid's model shows, row by row, and its column headings.
Table2D shownTable(const QAbstractItemModel& model, QStringList* headers);

// A title line over a table with a heading row: the grid as shown.
QString tableHtml(const QString& title, const QStringList& headers, const Table2D& table);
Status printTable(QPrinter& printer, const QString& title, const Table2D& table, const QStringList& headers,
                  const Page& page);

// Lets the operator choose the printer through the program's dialogs (the
// page already set up, so the dialog shows it); false when cancelled.
using ChoosePrinter = std::function<bool(QPrinter& printer)>;
ChoosePrinter printDialog(Dialogs& dialogs, const QString& title);

// A printer set up for `page`, chosen by `choose` (which sees the page),
// then the table printed on it. A cancelled choice prints nothing and is no
// failure.
Status chooseAndPrintTable(const ChoosePrinter& choose, const QString& title, const Table2D& table,
                           const QStringList& headers, const Page& page);

// The same through the print dialog, as a window's print function.
using TablePrinter = std::function<Status(const QString& title, const Table2D& table, const QStringList& headers)>;
TablePrinter tablePrinter(Dialogs& dialogs, const Page& page);

}  // namespace gridprint
}  // namespace vk
