/*
 * Opens a workbook by looking at its first eight bytes and handing the path to the matching
 * reader, which loads the cells through a Builder tied to the Workbook being made. After loading,
 * cells are looked up in two hashes that share one row-and-column key, formulas falling back to
 * values. A failure is noted as a text key with arguments, so its wording can be chosen later in
 * the operator's language. The helpers at the end convert cell references and numbers to and from
 * their spreadsheet form.
 */
#include "Workbook.h"

#include "FileErrors.h"
#include "WorkbookReaders.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace vk::sheets {

namespace {

const QByteArray kZipSignature("PK\x03\x04", 4);
// Its eight bytes set how much open() reads from the start of the file; a shorter file can never
// equal it.
const QByteArray kCfbSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

}  // namespace

// The numbered markers of an entry are filled from the problem's arguments in order, so both
// languages must use the same numbers for the same values, and whoever reports a key must pass as
// many arguments as it has markers.
const LanguageTable& Workbook::texts()
{
    // The reason a workbook cannot be read, said after "the workbook ...
    // cannot be read:".
    static const LanguageTable t{
        {QStringLiteral("Libro:NoEncontrado"), QStringLiteral("el fichero no existe"), QStringLiteral("the file does not exist")},
        {QStringLiteral("Libro:Carpeta"), QStringLiteral("es una carpeta, no un fichero"), QStringLiteral("it is a folder, not a file")},
        {QStringLiteral("Libro:SinPermiso"), QStringLiteral("no hay permiso para leer el fichero"),
         QStringLiteral("there is no permission to read the file")},
        {QStringLiteral("Libro:ErrorLectura"), QStringLiteral("el fichero no se ha podido leer del disco"),
         QStringLiteral("the file could not be read from the disk")},
        {QStringLiteral("Libro:Vacio"), QStringLiteral("el fichero está vacío"), QStringLiteral("the file is empty")},
        {QStringLiteral("Libro:NoEsLibro"), QStringLiteral("no es un libro de Excel (.xlsx ni .xls)"),
         QStringLiteral("it is not an Excel workbook (.xlsx or .xls)")},
        {QStringLiteral("Libro:ZipDanado"), QStringLiteral("el paquete .xlsx está dañado y no se puede descomprimir"),
         QStringLiteral("the .xlsx package is damaged and cannot be unzipped")},
        {QStringLiteral("Libro:FaltaParte"), QStringLiteral("le falta la parte %1"), QStringLiteral("the part %1 is missing")},
        {QStringLiteral("Libro:ParteDanada"), QStringLiteral("la parte %1 está dañada"), QStringLiteral("the part %1 is damaged")},
        {QStringLiteral("Libro:XmlDanado"), QStringLiteral("la parte %1 no es XML válido (línea %2)"),
         QStringLiteral("the part %1 is not valid XML (line %2)")},
        {QStringLiteral("Libro:ParteGrande"),
         QStringLiteral("la parte %1 pasa de %2 MB sin comprimir, mucho más de lo que ocupa una lista de pilotos"),
         QStringLiteral("the part %1 is larger than %2 MB uncompressed, far more than a list of pilots takes")},
        {QStringLiteral("Libro:FicheroGrande"),
         QStringLiteral("el fichero pasa de %1 MB, mucho más de lo que ocupa una lista de pilotos"),
         QStringLiteral("the file is larger than %1 MB, far more than a list of pilots takes")},
        {QStringLiteral("Libro:HojaGrande"),
         QStringLiteral("la hoja tiene %1 filas y %2 columnas, mucho más de lo que ocupa una lista de pilotos"),
         QStringLiteral("the sheet has %1 rows and %2 columns, far more than a list of pilots takes")},
        {QStringLiteral("Libro:SinHojas"), QStringLiteral("no tiene ninguna hoja"), QStringLiteral("it has no sheet")},
        {QStringLiteral("Libro:HojaSinParte"), QStringLiteral("la hoja %1 no tiene contenido"),
         QStringLiteral("the sheet %1 has no content")},
        {QStringLiteral("Libro:CeldaTexto"),
         QStringLiteral("la celda %1 remite al texto compartido %2, que no existe (el libro tiene %3)"),
         QStringLiteral("cell %1 refers to shared string %2, which does not exist (the workbook has %3)")},
        {QStringLiteral("Libro:CeldaNumero"), QStringLiteral("la celda %1 debería tener un número y tiene \"%2\""),
         QStringLiteral("cell %1 should hold a number and holds \"%2\"")},
        {QStringLiteral("Libro:CeldaLogico"),
         QStringLiteral("la celda %1 debería tener VERDADERO o FALSO y tiene \"%2\""),
         QStringLiteral("cell %1 should hold TRUE or FALSE and holds \"%2\"")},
        {QStringLiteral("Libro:CeldaTipo"), QStringLiteral("la celda %1 es de un tipo desconocido (\"%2\")"),
         QStringLiteral("cell %1 is of an unknown type (\"%2\")")},
        {QStringLiteral("Libro:Referencia"), QStringLiteral("la referencia de celda \"%1\" no nombra ninguna celda"),
         QStringLiteral("the cell reference \"%1\" names no cell")},
        {QStringLiteral("Libro:XlsNoCompuesto"), QStringLiteral("no es un libro de Excel 97-2003 (.xls)"),
         QStringLiteral("it is not an Excel 97-2003 workbook (.xls)")},
        {QStringLiteral("Libro:XlsSinLibro"), QStringLiteral("no contiene ningún libro de Excel (.xls)"),
         QStringLiteral("it holds no Excel workbook (.xls)")},
        {QStringLiteral("Libro:XlsDanado"), QStringLiteral("el libro .xls está dañado (error %1 de su lectura)"),
         QStringLiteral("the .xls workbook is damaged (reading error %1)")},
        {QStringLiteral("Libro:Memoria"), QStringLiteral("no hay memoria suficiente para leerlo"),
         QStringLiteral("there is not enough memory to read it")},
        {QStringLiteral("Libro:Contrasena"), QStringLiteral("está protegido con una contraseña"),
         QStringLiteral("it is protected by a password")},
    };
    return t;
}

// Each arg() call fills the lowest marker still left, so the order of args matters:
// "Libro:HojaGrande" with 70000 and 12 reads "the sheet has 70000 rows and 12 columns, ...".
QString WorkbookProblem::text(uint8_t idioma) const
{
    QString t = Workbook::texts().text(key, idioma == 2 ? 2 : 1);
    for (const QString& a : args) t = t.arg(a);
    return t;
}

// The checks run from the path to the content, so the operator gets the most specific reason:
// missing, folder, unreadable, empty, then wrong kind. The readers work on the local wb, which is
// dropped on failure, so a half-loaded workbook never reaches the caller.
Result<Workbook> Workbook::open(const QString& path, WorkbookProblem* why)
{
    Workbook wb;
    Builder out{wb, why};
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return out.fail(path, QStringLiteral("Libro:NoEncontrado"), {}, err::FileNotFound);
    if (info.isDir()) return out.fail(path, QStringLiteral("Libro:Carpeta"), {}, err::PathFileAccess);

    QByteArray head;
    {
        // The block around f closes the file before a reader is given the path.
        QFile f(path);
        // Picks the operator's reason from the file error at the moment of the call, and passes
        // the original error number on in the status.
        const auto unreadable = [&] {
            const ErrorInfo e = fileError(f);
            const QString key = e.number == err::FileNotFound       ? QStringLiteral("Libro:NoEncontrado")
                                : e.number == err::PermissionDenied ? QStringLiteral("Libro:SinPermiso")
                                                                    : QStringLiteral("Libro:ErrorLectura");
            return out.fail(path, key, {}, e.number);
        };
        if (!f.open(QIODevice::ReadOnly)) return unreadable();
        head = f.read(8);
        // A short read without an error is just a small file: three bytes go on to be refused as
        // no workbook, and none at all as empty.
        if (head.size() < 8 && f.error() != QFileDevice::NoError) return unreadable();
    }

    Status st;
    if (head.isEmpty()) {
        st = out.fail(path, QStringLiteral("Libro:Vacio"));
    } else if (head.startsWith(kZipSignature)) {
        wb.format_ = Format::Xlsx;
        st = readXlsx(path, out);
    } else if (head == kCfbSignature) {
        wb.format_ = Format::Xls;
        // An .xls is not compressed: its size is what it holds.
        if (info.size() > kMaxPartBytes)
            st = out.fail(path, QStringLiteral("Libro:FicheroGrande"), {QString::number(kMaxPartBytes / (1024 * 1024))});
        else
            st = readXls(path, out);
    } else {
        st = out.fail(path, QStringLiteral("Libro:NoEsLibro"));
    }
    if (!st.ok()) return st;
    return wb;
}

QString Workbook::text(int row, int column) const
{
    // The key casts both numbers to unsigned 32 bits, so a negative one would become a huge row or
    // column; it is turned away first. A cell that was not stored gives the hash's default, an
    // empty text.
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

// Reads letters as a base-26 number with digits 1 to 26, then decimal digits: in "AB12", A gives 1
// and B gives 1 * 26 + 2 = 28, with row 12. Absolute references such as "$A$1" are refused. row
// and column are written on success and otherwise keep their old values.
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
        // Checked at each letter, so that a long run of letters is refused before col can
        // overflow; the row below is bounded in the same way.
        if (col > kMaxColumns) return false;
        ++i;
    }
    // Refuses a reference without letters ("12") or without anything after them ("AB").
    if (i == 0 || i == ref.size()) return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        const QChar c = ref[i];
        if (c < u'0' || c > u'9') return false;
        r = r * 10 + (c.unicode() - u'0');
        if (r > kMaxRows) return false;
    }
    // Rows count from 1, so "A0" names no cell, while leading zeros are accepted: "A007" is row 7.
    if (r < 1) return false;
    row = int(r);
    column = int(col);
    return true;
}

// The reverse of the letter part of parseReference. There is no zero digit, hence the - 1 at each
// step: 28 gives 27 % 26 = 1, B, then 27 / 26 = 1, A, so "AB"; 52 gives "AZ". Zero or a negative
// column gives an empty name.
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
    // Below 1e15 a whole number fits qint64 exactly and is written out in full. From 1e15 on it
    // has more than 15 digits and takes the general form below, so 1e15 becomes "1E+15".
    if (std::trunc(value) == value && std::fabs(value) < 1e15) return QString::number(qint64(value));
    // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 shows as
    // "0.3".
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
        // The exponent ends up with at least two digits whatever its width was: "7" becomes "07",
        // "007" is cut to "07", and "100" stays.
        if (exp.size() < 2) exp.prepend(u'0');
        s = mant + u'E' + sign + exp;
    }
    return s;
}

}  // namespace vk::sheets
