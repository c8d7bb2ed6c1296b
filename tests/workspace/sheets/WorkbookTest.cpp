/*
 * Checks the workbook reader from outside: it opens files, reads cells by row and column counted
 * from 1, parses cell references and formats numbers. Stored fixtures cover whole workbooks in
 * both formats, while the failure tests write packages and raw bytes into a temporary directory,
 * mostly starting from a sound book and damaging one thing. A result is tested with ok() before
 * its value is used, and a failed one is judged by its error number and, in the last test, by the
 * key and texts of the problem. The tests share nothing but constants and small builders, so they
 * can run in any order.
 */
#include "Workbook.h"
#include "XlsxKit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace workbook_test {

using vk::sheets::Workbook;

namespace {

// VK_SHEETS_FIXTURES has to be a string literal defined by the build, because it is joined to "/"
// at compile time. Without it this file does not compile.
QString fixture(const char* name) { return QStringLiteral(VK_SHEETS_FIXTURES "/") + QString::fromUtf8(name); }

// The rows of the import list as both fixtures hold them.
struct Row {
    // The four fields are columns 1 to 4 of the sheet, as UTF-8 bytes, so they are decoded with
    // fromUtf8 before comparison.
    const char* a;
    const char* b;
    const char* c;
    const char* d;
};
// Entry i is sheet row i + 1, which makes the headings row 1. The blank seventh entry is followed
// by a filled eighth one, so a reader that stopped at the first blank row would fail. 2002 and
// 12.5 are expected as text, since the reader hands out strings.
const Row kRows[] = {
    {"Nombre", "Apellidos", "Club", "Equipo"},
    {"José", "García Pérez", "Slot Club Reus", "Los Rápidos"},
    {"Núria", "O'Connor", "", "Tortugues"},
    {"Ángel", "Muñoz", "Club d'Osona", "L'Equip d'Or"},
    {"Pere", "2002", "12.5", ""},
    {"Marta", "Sánchez", "Slot Club Reus", "Los Rápidos"},
    {"", "", "", ""},
    {"Fantasma", "No leído", "Nadie", "Nadie"},
};

}  // namespace

// Carries only the file name of the fixture. Nothing is set up in common, and the test opens the
// workbook itself.
class WorkbookFixtures : public ::testing::TestWithParam<const char*> {};

// Runs once for each file name given to the suite, with the same expectations, so both formats
// must yield identical cells.
TEST_P(WorkbookFixtures, ReadsTheImportListOfTheActiveSheet)
{
    auto wb = Workbook::open(fixture(GetParam()));
    // An assertion that ends the test, because the lines below reach into the value, which a
    // failed result does not have.
    ASSERT_TRUE(wb.ok()) << wb.error().number << " " << wb.error().description.toStdString();
    EXPECT_EQ(wb->sheetName(), QStringLiteral("Pilotos"));
    EXPECT_EQ(wb->sheetCount(), 2);
    // Equal to the size of kRows: the blank row 7 does not end the count, and nothing after row 8
    // is counted.
    EXPECT_EQ(wb->lastRow(), 8);
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const Row& r = kRows[i];
        const int row = i + 1;
        SCOPED_TRACE(row);
        EXPECT_EQ(wb->formula(row, 1), QString::fromUtf8(r.a));
        EXPECT_EQ(wb->formula(row, 2), QString::fromUtf8(r.b));
        EXPECT_EQ(wb->formula(row, 3), QString::fromUtf8(r.c));
        EXPECT_EQ(wb->formula(row, 4), QString::fromUtf8(r.d));
        EXPECT_EQ(wb->text(row, 4), QString::fromUtf8(r.d));
        // Column 5 is the first one past the table, and reading it gives an empty string.
        EXPECT_EQ(wb->text(row, 5), QString());
    }
    // Rows and columns start at 1, so 0 is outside, as is a row far below the last. These reads
    // must give an empty string and not fail.
    EXPECT_EQ(wb->text(0, 1), QString());
    EXPECT_EQ(wb->text(1, 0), QString());
    EXPECT_EQ(wb->text(100000, 1), QString());
}

// A further file added here has to hold the rows of kRows in a sheet of the same name, and two
// sheets in all.
INSTANTIATE_TEST_SUITE_P(Formats, WorkbookFixtures, ::testing::Values("pilots.xlsx", "pilots.xls"));

TEST(Workbook, XlsxActiveTabIsTheSecondSheet)
{
    auto wb = Workbook::open(fixture("pilots.xlsx"));
    ASSERT_TRUE(wb.ok());
    EXPECT_EQ(wb->format(), Workbook::Format::Xlsx);
    // sheetIndex() counts from 0, unlike rows and columns, so 1 is the second sheet.
    EXPECT_EQ(wb->sheetIndex(), 1);
    EXPECT_NE(wb->text(2, 1), QStringLiteral("No importar"));
}

TEST(Workbook, XlsReadsTheFirstWorksheet)
{
    auto wb = Workbook::open(fixture("pilots.xls"));
    ASSERT_TRUE(wb.ok());
    EXPECT_EQ(wb->format(), Workbook::Format::Xls);
    // The sheet read from this file sits at index 0, while the .xlsx fixture has its sheet of the
    // same name at index 1.
    EXPECT_EQ(wb->sheetIndex(), 0);
}

TEST(Workbook, XlsxPartsWrittenByHand)
{
    auto wb = Workbook::open(fixture("features.xlsx"));
    ASSERT_TRUE(wb.ok()) << wb.error().description.toStdString();
    // No activeTab: the sheet marked selected is read; targets both
    // relative and absolute.
    EXPECT_EQ(wb->sheetName(), QStringLiteral("Segunda"));
    EXPECT_EQ(wb->sheetIndex(), 1);
    // Constants give the same string through text() and formula(). The two differ where a cell
    // holds a formula: row 4, column 1 has the result 0 as its text and the expression, with its
    // leading equals sign, as its formula.
    const struct {
        int row, col;
        const char* text;
        const char* formula;
    } cases[] = {
        {1, 1, "Nombre", "Nombre"},                     // inline string
        {1, 2, "Apellidos", "Apellidos"},               // inline rich text
        {2, 1, "José Mª d'Alòs", "José Mª d'Alòs"},    // shared rich text, phonetic run left out
        {2, 2, "12", "12"},
        {2, 3, "0.0015", "0.0015"},
        {2, 4, "12.5", "12.5"},
        {3, 1, "TRUE", "TRUE"},                         // cells without reference follow each other
        {3, 2, "FALSE", "FALSE"},
        {3, 3, "#N/A", "#N/A"},
        {3, 28, "Línea\rDos", "Línea\rDos"},            // AB3, escaped control character
        {4, 1, "0", "=A2&\"x\""},                       // row without number follows row 3
        {4, 2, "José Mª d'Alòs12", "=CONCAT(A2,B2)"},
        {4, 3, "1E+20", "1E+20"},
    };
    for (const auto& c : cases) {
        // Names the row and column in a failure message, which would otherwise show only the two
        // strings.
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(wb->text(c.row, c.col), QString::fromUtf8(c.text));
        EXPECT_EQ(wb->formula(c.row, c.col), QString::fromUtf8(c.formula));
    }
}

TEST(Workbook, CellReferencesAndNumbers)
{
    // Column letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28, and XFD is 24 * 676 + 6
    // * 26 + 4 = 16384, the last column allowed. XFE and row 1048577 are each one step too far.
    // Lower case is accepted; a missing letter or number, row 0 and trailing letters are refused.
    const struct {
        const char* ref;
        bool ok;
        int row, col;
    } refs[] = {{"A1", true, 1, 1},       {"AB12", true, 12, 28},      {"xfd1048576", true, 1048576, 16384},
                {"Z9", true, 9, 26},      {"AA1", true, 1, 27},        {"XFE1", false, 0, 0},
                {"A1048577", false, 0, 0}, {"A0", false, 0, 0},        {"12", false, 0, 0},
                {"A", false, 0, 0},       {"A1B", false, 0, 0},        {"", false, 0, 0}};
    for (const auto& r : refs) {
        int row = 0, col = 0;
        SCOPED_TRACE(r.ref);
        ASSERT_EQ(Workbook::parseReference(QString::fromUtf8(r.ref), row, col), r.ok);
        // Row and column are compared only after success, so this test promises nothing about what
        // a refused reference leaves in them.
        if (r.ok) {
            EXPECT_EQ(row, r.row);
            EXPECT_EQ(col, r.col);
            // Takes the column back to letters. The reference loses its digits and is put in upper
            // case first, so xfd1048576 must come back as XFD.
            EXPECT_EQ(Workbook::columnName(col), QString::fromUtf8(r.ref).toUpper().remove(QRegularExpression("[0-9]")));
        }
    }
    // The sum 0.1 + 0.2 is slightly more than 0.3 as a double and must still read 0.3, and
    // negative zero loses its sign. 1e15 turns to exponent form although the fifteen digits of
    // 123456789012345 stay plain, and an exponent has at least two digits, as in 1E-07.
    const struct {
        double v;
        const char* text;
    } nums[] = {{12, "12"},           {12.0, "12"},           {-3, "-3"},          {0.0, "0"},
                {-0.0, "0"},          {12.5, "12.5"},         {0.1 + 0.2, "0.3"},  {600123456, "600123456"},
                {1e15, "1E+15"},      {123456789012345, "123456789012345"},      {1e-7, "1E-07"},
                {-2.5e20, "-2.5E+20"}};
    for (const auto& n : nums) EXPECT_EQ(Workbook::formatNumber(n.v), QString::fromUtf8(n.text)) << n.text;
}

TEST(Workbook, FailuresCarryTheReportersNumbers)
{
    QTemporaryDir dir;
    // Returns the full path. The QFile is destroyed when the lambda returns, which flushes and
    // closes it, so the bytes are on disk before the workbook is opened.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Plain text under an .xls name: the extension alone must not make it a workbook.
    const QString text = write("notes.xls", "Nombre;Apellidos\nJosé;García\n");
    // Begins with a zip signature, but 200 filler bytes follow instead of a package.
    const QString brokenZip = write("broken.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
    const QString empty = write("empty.xlsx", {});
    QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const QString brokenXls = write("broken.xls", cfb + QByteArray(600, '\0'));

    // Three situations get different numbers: nothing at the path, which includes an empty path; a
    // path that is a directory; and a file that is there but whose content is no workbook.
    const struct {
        QString path;
        int number;
    } cases[] = {
        {dir.filePath("missing.xlsx"), vk::err::FileNotFound},
        {QString(), vk::err::FileNotFound},
        {dir.path(), vk::err::PathFileAccess},
        {text, vk::err::Corrupt},
        {brokenZip, vk::err::Corrupt},
        {empty, vk::err::Corrupt},
        {brokenXls, vk::err::Corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto wb = Workbook::open(c.path);
        ASSERT_FALSE(wb.ok());
        EXPECT_EQ(wb.error().number, c.number) << wb.error().description.toStdString();
        EXPECT_FALSE(wb.error().description.isEmpty());
    }
}

// A cell the reader cannot resolve makes the whole workbook unreadable: read
// as empty, a first name would end the list there (and an import would then
// erase every pilot); read as its raw digits, it would bring a wrong name.
TEST(Workbook, CellsThatCannotBeResolvedMakeTheWorkbookUnreadable)
{
    QTemporaryDir dir;
    // Row 1 is valid in all the books made here, so a failure can come only from row 2 or from the
    // shared strings.
    const QString head = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    auto book = [&](const char* row2) {
        vk::test::XlsxBook b;
        // Two items make 0 and 1 the valid indexes, which is why the first case below uses 2, the
        // nearest index out of range.
        b.strings = QStringList{"Nombre", "José"};
        b.rows = head + QStringLiteral("<row r=\"2\">") + QString::fromUtf8(row2) + QStringLiteral("</row>");
        return b;
    };

    // The same package, sound: it reads; a cell without a value is empty.
    {
        // The control for the cases below: if this book reads, their failures come from what each
        // one changes and not from the way the kit builds a package. B2 is typed as a shared
        // string but has no value, which counts as empty and not as damaged.
        vk::test::XlsxBook sound = book(R"(<c r="A2" t="s"><v>1</v></c><c r="B2" t="s"/><c r="C2" t="b"><v>0</v></c>)"
                                        R"(<c r="D2" t="n"><v>7</v></c>)");
        ASSERT_TRUE(sound.write(dir.filePath("sound.xlsx")));
        auto wb = Workbook::open(dir.filePath("sound.xlsx"));
        ASSERT_TRUE(wb.ok()) << wb.error().description.toStdString();
        EXPECT_EQ(wb->formula(1, 1), QStringLiteral("Nombre"));
        EXPECT_EQ(wb->formula(2, 1), QStringLiteral("José"));
        EXPECT_EQ(wb->formula(2, 2), QString());
        EXPECT_EQ(wb->formula(2, 3), QStringLiteral("FALSE"));
        EXPECT_EQ(wb->formula(2, 4), QStringLiteral("7"));
    }

    struct Case {
        const char* name;
        vk::test::XlsxBook book;
    };
    QList<Case> cases = {
        {"shared string that does not exist", book(R"(<c r="A2" t="s"><v>2</v></c>)")},
        {"negative shared string", book(R"(<c r="A2" t="s"><v>-1</v></c>)")},
        {"shared string index that is no number", book(R"(<c r="A2" t="s"><v>uno</v></c>)")},
        {"number that is no number", book(R"(<c r="A2"><v>José</v></c>)")},
        {"boolean that is neither 0 nor 1", book(R"(<c r="A2" t="b"><v>2</v></c>)")},
        {"cell of an unknown type", book(R"(<c r="A2" t="x"><v>1</v></c>)")},
        {"cell reference that names no cell", book(R"(<c r="A0" t="s"><v>1</v></c>)")},
    };
    {
        // Cells refer to shared strings that the workbook does not have.
        vk::test::XlsxBook none = book(R"(<c r="A2" t="s"><v>1</v></c>)");
        // Both the part and the relationship to it are left out, so the package is consistent in
        // itself and only cells that need a string fail.
        none.withStringsPart = false;
        none.stringsRelation = false;
        cases.append({"no shared strings at all", none});
        // The workbook names its shared strings, but the part is not there.
        vk::test::XlsxBook missing = book(R"(<c r="A2" t="s"><v>1</v></c>)");
        // Only the part goes; the relationship stays and points at nothing.
        missing.withStringsPart = false;
        cases.append({"shared strings part missing", missing});
    }
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting up gives each case its own file, case1.xlsx to case9.xlsx, so no case reads the
        // package of another.
        const QString path = dir.filePath(QStringLiteral("case%1.xlsx").arg(++i));
        ASSERT_TRUE(c.book.write(path));
        auto wb = Workbook::open(path);
        ASSERT_FALSE(wb.ok());
        EXPECT_EQ(wb.error().number, vk::err::Corrupt) << wb.error().description.toStdString();
    }
}

namespace {

// Workbooks that cannot be read, each with the reason the reader gives.
struct Unreadable {
    // The full path of the file, which is also passed to open().
    QString name;
    // The key expected in WorkbookProblem. It tells apart failures that share the error number
    // Corrupt.
    QString key;
};

// A sound package of the kit, with `rows` in its sheet.
vk::test::XlsxBook soundBook()
{
    // Built anew at each call, so a block can damage its copy without touching the next one.
    vk::test::XlsxBook b;
    b.strings = QStringList{"Nombre", "José"};
    b.rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>)";
    return b;
}

}  // namespace

// Every workbook that cannot be read says why, in both languages: an empty
// file, bytes of no workbook, a cut package, a missing part, broken XML, an
// entity bomb, a damaged .xls, and parts far larger than any list.
TEST(Workbook, UnreadableWorkbooksSayWhy)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QList<Unreadable> cases;
    cases << Unreadable{write("vacio.xlsx", {}), "Libro:Vacio"};
    {
        QByteArray noise(4096, '\0');
        // A fixed formula and not random bytes, so the file is the same in every run. It starts
        // with 13 and 151, which is no zip signature.
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
        cases << Unreadable{write("ruido.xlsx", noise), "Libro:NoEsLibro"};
    }
    {
        ASSERT_TRUE(soundBook().write(dir.filePath("sano.xlsx")));
        QFile f(dir.filePath("sano.xlsx"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        // The directory of a zip lies at its end, so the first half still begins like a package
        // but has lost its list of entries.
        cases << Unreadable{write("cortado.xlsx", whole.left(whole.size() / 2)), "Libro:ZipDanado"};
    }
    {
        QList<vk::test::XlsxPart> parts = soundBook().parts();
        // The workbook and its relationships still name the sheet; only the part itself is gone.
        parts.removeIf([](const vk::test::XlsxPart& p) { return p.first == "xl/worksheets/sheet1.xml"; });
        ASSERT_TRUE(vk::test::writeZip(dir.filePath("sinhoja.xlsx"), parts));
        cases << Unreadable{dir.filePath("sinhoja.xlsx"), "Libro:FaltaParte"};
    }
    {
        vk::test::XlsxBook b = soundBook();
        // Comes after two sound rows, so the damage is met only once cells have been read.
        b.rows += R"(<row r="3"><c r="A3" t="s"><v>1</v></row>)";  // <c> never closed
        ASSERT_TRUE(b.write(dir.filePath("roto.xlsx")));
        cases << Unreadable{dir.filePath("roto.xlsx"), "Libro:XmlDanado"};
    }
    {
        // Entities that would expand to gigabytes.
        QList<vk::test::XlsxPart> parts = soundBook().parts();
        QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE sst [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n";
        QByteArray prev = "a";
        // The ten entities b to k each repeat the one before ten times, so k stands for ten
        // thousand million copies of a. A reader that expanded them would run out of memory here.
        for (char c = 'b'; c <= 'k'; ++c) {
            bomb += "<!ENTITY " + QByteArray(1, c) + " \"" + QByteArray("&" + prev + ";").repeated(10) + "\">\n";
            prev = QByteArray(1, c);
        }
        bomb += "]>\n<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Nombre</t></si>"
                "<si><t>&k;</t></si></sst>";
        // Swaps the content of one part and leaves its name and the other parts alone, so the
        // entities are the sole reason to refuse the book.
        for (auto& p : parts)
            if (p.first == "xl/sharedStrings.xml") p.second = bomb;
        ASSERT_TRUE(vk::test::writeZip(dir.filePath("bomba.xlsx"), parts));
        cases << Unreadable{dir.filePath("bomba.xlsx"), "Libro:XmlDanado"};
    }
    {
        QByteArray xls("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        for (int i = 0; i < 2048; ++i) xls += char((i * 31 + 7) % 256);
        cases << Unreadable{write("basura.xls", xls), "Libro:XlsNoCompuesto"};
    }
    // Far larger than any list: millions of shared strings, one string of
    // millions of characters, an .xls of megabytes; all small once zipped.
    {
        vk::test::XlsxBook b = soundBook();
        // Each empty item takes 16 bytes as <si><t></t></si>, so 500000 of them make about 8
        // million bytes of XML, well past the 4 MB that the messages name.
        for (int i = 0; i < 500000; ++i) b.strings << QString();
        ASSERT_TRUE(b.write(dir.filePath("textos.xlsx")));
        cases << Unreadable{dir.filePath("textos.xlsx"), "Libro:ParteGrande"};
    }
    {
        vk::test::XlsxBook b = soundBook();
        // The text alone is as long as the limit, and the XML around it takes the part over. It
        // replaces the string that A2 uses.
        b.strings[1] = QString(int(Workbook::kMaxPartBytes), QLatin1Char('x'));
        ASSERT_TRUE(b.write(dir.filePath("largo.xlsx")));
        cases << Unreadable{dir.filePath("largo.xlsx"), "Libro:ParteGrande"};
    }
    // Eight leading bytes and then as many zeros as the limit allows make a file eight bytes too
    // long.
    cases << Unreadable{write("grande.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                                 QByteArray(int(Workbook::kMaxPartBytes), '\0')),
                        "Libro:FicheroGrande"};

    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Declared inside the loop, so a key left by one case cannot satisfy the next.
        vk::sheets::WorkbookProblem why;
        auto wb = Workbook::open(c.name, &why);
        ASSERT_FALSE(wb.ok());
        EXPECT_EQ(wb.error().number, vk::err::Corrupt);
        EXPECT_EQ(why.key, c.key) << wb.error().description.toStdString();
        // The argument picks the language. The two texts must differ, and a percent sign left in
        // the first would be a placeholder that was not filled in.
        const QString cast = why.text(1), eng = why.text(2);
        EXPECT_FALSE(cast.isEmpty());
        EXPECT_FALSE(eng.isEmpty());
        EXPECT_NE(cast, eng);
        EXPECT_FALSE(cast.contains(u'%')) << cast.toStdString();
        EXPECT_TRUE(wb.error().description.contains(eng)) << wb.error().description.toStdString();
        // Applies to the keys for an oversized part and an oversized file. Their texts must tell
        // the user the limit, so a change to the limit in the messages has to be made here too.
        if (c.key.endsWith(u"Grande")) {
            EXPECT_TRUE(cast.contains("4 MB")) << cast.toStdString();
            EXPECT_TRUE(eng.contains("4 MB")) << eng.toStdString();
        }
    }
}

}  // namespace workbook_test
