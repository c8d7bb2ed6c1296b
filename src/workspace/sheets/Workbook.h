#pragma once
// A small read-only workbook: the cells of the sheet a workbook opens on,
// as text. Reads .xlsx (zip of XML parts) and .xls (BIFF); the kind is
// told by the file's first bytes, not by its name.
#include "ErrorInfo.h"
#include "Texts.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk::sheets {

// Why a workbook cannot be read: an entry of Workbook::texts() and the
// values it names ("the part %1 is missing").
struct WorkbookProblem {
    QString key;
    QStringList args;
    // The reason in language `idioma` (2 English, otherwise Castilian).
    QString text(uint8_t idioma) const;
};

class Workbook {
public:
    enum class Format { Xlsx, Xls };

    // The largest part of an .xlsx read (uncompressed) and the largest .xls:
    // a list of pilots takes kilobytes, and a file far past that (picked by
    // mistake, or made to blow up) is refused at once instead of holding
    // the window while it is inflated.
    static constexpr qint64 kMaxPartBytes = qint64(4) * 1024 * 1024;

    // Opens the workbook and reads its active sheet. Failures:
    //   53 (file not found), 70 (permission denied), 75 (other file access
    //   failure): the file cannot be read at all;
    //   3049 (corrupt or not of the expected type): the file is not a
    //   workbook this reader understands, or it is damaged, protected or
    //   too large.
    // The error's description is in English; `why`, when given, receives
    // the reason to tell the operator in either language.
    static Result<Workbook> open(const QString& path, WorkbookProblem* why = nullptr);

    // The reasons of WorkbookProblem in both languages.
    static const LanguageTable& texts();

    // The cell at (row, column), both counted from 1 as a spreadsheet
    // shows them, as the spreadsheet would display its value: text as
    // stored, whole numbers without decimals ("12"), other numbers with up
    // to 15 significant digits and a decimal point ("12.5"), booleans
    // "TRUE"/"FALSE", error values as written ("#N/A"). An empty cell or a
    // cell outside the sheet gives an empty text.
    QString text(int row, int column) const;

    // The formula of the cell as typed ("=A2&B2") when it holds one and the
    // reader can see it; otherwise the same as text(). .xls formulas are
    // not visible to the reader: there the cached value is given.
    QString formula(int row, int column) const;

    Format format() const { return format_; }
    QString sheetName() const { return sheetName_; }
    int sheetIndex() const { return sheetIndex_; }  // position of the sheet read, from 0
    int sheetCount() const { return sheetCount_; }
    int lastRow() const { return lastRow_; }  // 0 when the sheet has no cell

    // Cell reference helpers ("AB12" <-> row 12, column 28). parseReference
    // returns false for anything that is not a valid reference.
    static bool parseReference(QStringView ref, int& row, int& column);
    static QString columnName(int column);
    // A stored number as a spreadsheet shows it in its formula bar.
    static QString formatNumber(double value);

    // Used by the readers while loading.
    struct Builder;

private:
    static quint64 key(int row, int column) { return (quint64(uint32_t(row)) << 32) | uint32_t(column); }

    Format format_ = Format::Xlsx;
    QString sheetName_;
    int sheetIndex_ = 0;
    int sheetCount_ = 0;
    int lastRow_ = 0;
    QHash<quint64, QString> values_;
    QHash<quint64, QString> formulas_;  // only cells whose formula text differs from the value
};

}  // namespace vk::sheets
