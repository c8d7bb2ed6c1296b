#include "Workbook.h"

#include "FileErrors.h"
#include "WorkbookReaders.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace vk::sheets {

namespace {

const QByteArray kZipSignature("PK\x03\x04", 4);
const QByteArray kCfbSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

}  // namespace

Result<Workbook> Workbook::open(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return ErrorInfo{err::FileNotFound, QStringLiteral("File not found: %1").arg(path)};
    if (info.isDir()) return ErrorInfo{err::PathFileAccess, QStringLiteral("Not a file: %1").arg(path)};

    QByteArray head;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return fileError(f);
        head = f.read(8);
        if (head.size() < 8 && f.error() != QFileDevice::NoError) return fileError(f);
    }

    Workbook wb;
    Builder out{wb};
    Status st;
    if (head.startsWith(kZipSignature)) {
        wb.format_ = Format::Xlsx;
        st = readXlsx(path, out);
    } else if (head == kCfbSignature) {
        wb.format_ = Format::Xls;
        st = readXls(path, out);
    } else {
        st = badWorkbook(path, QStringLiteral("not an .xlsx or .xls workbook"));
    }
    if (!st.ok()) return st;
    return wb;
}

QString Workbook::text(int row, int column) const
{
    if (row < 1 || column < 1) return {};
    return values_.value(key(row, column));
}

QString Workbook::formula(int row, int column) const
{
    if (row < 1 || column < 1) return {};
    const quint64 k = key(row, column);
    const auto it = formulas_.constFind(k);
    return it != formulas_.constEnd() ? *it : values_.value(k);
}

bool Workbook::parseReference(QStringView ref, int& row, int& column)
{
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size()) {
        const QChar c = ref[i];
        int digit = 0;
        if (c >= u'A' && c <= u'Z') digit = c.unicode() - u'A' + 1;
        else if (c >= u'a' && c <= u'z') digit = c.unicode() - u'a' + 1;
        else break;
        col = col * 26 + digit;
        if (col > kMaxColumns) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        const QChar c = ref[i];
        if (c < u'0' || c > u'9') return false;
        r = r * 10 + (c.unicode() - u'0');
        if (r > kMaxRows) return false;
    }
    if (r < 1) return false;
    row = int(r);
    column = int(col);
    return true;
}

QString Workbook::columnName(int column)
{
    QString name;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

QString Workbook::formatNumber(double value)
{
    if (!std::isfinite(value)) return QStringLiteral("#NUM!");
    if (value == 0) return QStringLiteral("0");  // also -0
    if (std::trunc(value) == value && std::fabs(value) < 1e15) return QString::number(qint64(value));
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // Spreadsheet style exponent: 1.5E+20, 1E-07.
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        QChar sign = u'+';
        if (exp.startsWith(u'-') || exp.startsWith(u'+')) {
            sign = exp[0];
            exp = exp.mid(1);
        }
        while (exp.size() > 2 && exp.startsWith(u'0')) exp = exp.mid(1);
        if (exp.size() < 2) exp.prepend(u'0');
        s = mant + u'E' + sign + exp;
    }
    return s;
}

}  // namespace vk::sheets
