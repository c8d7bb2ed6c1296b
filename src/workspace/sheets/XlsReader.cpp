// .xls (BIFF in a compound file) through FreeXL. FreeXL does not tell which
// tab the workbook was saved on, so the first worksheet is read; nor does it
// give formula texts, so a formula cell gives its last computed value.
#include "WorkbookReaders.h"

#include <QFile>
#include <freexl.h>

namespace vk::sheets {

namespace {

// Why FreeXL refused the file: an entry of Workbook::texts() and its values.
WorkbookProblem freexlReason(int rc)
{
    switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY: return {QStringLiteral("Libro:Memoria"), {}};
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return {QStringLiteral("Libro:XlsNoCompuesto"), {}};
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return {QStringLiteral("Libro:XlsSinLibro"), {}};
    default: return {QStringLiteral("Libro:XlsDanado"), {QString::number(rc)}};
    }
}

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h) freexl_close(h);
    }
};

}  // namespace

Status readXls(const QString& path, Workbook::Builder& out)
{
    const auto refused = [&](int rc) {
        const WorkbookProblem why = freexlReason(rc);
        return out.fail(path, why.key, why.args);
    };
    Handle xls;
    const QByteArray name = QFile::encodeName(path);
    int rc = freexl_open(name.constData(), &xls.h);
    if (rc != FREEXL_OK) {
        if (rc == FREEXL_FILE_NOT_FOUND) return out.fail(path, QStringLiteral("Libro:NoEncontrado"), {}, err::FileNotFound);
        return refused(rc);
    }

    unsigned int info = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return out.fail(path, QStringLiteral("Libro:Contrasena"));
    unsigned int count = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        return out.fail(path, QStringLiteral("Libro:SinHojas"));

    const unsigned short index = 0;
    const char* sheetName = nullptr;
    freexl_get_worksheet_name(xls.h, index, &sheetName);
    out.setSheet(sheetName ? QString::fromUtf8(sheetName) : QString(), index, int(count));
    if ((rc = freexl_select_active_worksheet(xls.h, index)) != FREEXL_OK) return refused(rc);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(xls.h, &rows, &columns)) != FREEXL_OK) return refused(rc);
    if (rows > unsigned(kMaxRows)) rows = kMaxRows;
    if (columns > kMaxColumns) columns = kMaxColumns;
    // Every cell of the sheet's area is looked at: an area far past any
    // list is refused rather than walked.
    if (qint64(rows) * columns > kMaxCells)
        return out.fail(path, QStringLiteral("Libro:HojaGrande"), {QString::number(rows), QString::number(columns)});

    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(xls.h, r, c, &v);
            if (rc == FREEXL_ILLEGAL_CELL_ROW_COL) continue;
            if (rc != FREEXL_OK) return refused(rc);
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = Workbook::formatNumber(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value) text = QString::fromUtf8(v.value.text_value);
                break;
            default: break;
            }
            out.setCell(int(r) + 1, int(c) + 1, text);
        }
    }
    return {};
}

}  // namespace vk::sheets
