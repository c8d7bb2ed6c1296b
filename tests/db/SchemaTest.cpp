// The generated master database and race templates against the tables and
// fields the program relies on: one table of expectations.
#include "DbTestUtil.h"
#include "Recordset.h"
#include "Schema.h"

#include <QSet>

// This file's own names, apart from those of the files compiled with it.
namespace schema_test {

using namespace vk;
using namespace vk::test;

namespace {

// Where a row applies: the master database, every race template, or one.
enum FileSet { Master, Races, Vet, Practice };

// Within one table the rows must stand in the order of the file's columns, because the field names
// are compared as an ordered list. The tables themselves may come in any order, since both table
// lists are sorted before they are compared. A text row also serves the length test, so one new
// row here extends two tests.
struct Expect {
    // Matched against the tag of a file through applies(), not by plain equality: a Races row also
    // counts for the Vet and Practice files.
    FileSet files;
    const char* table;
    // Spelled exactly as in the database, case included: the comparison of the field lists tells
    // "cognoms" from "Cognoms", and both spellings occur below.
    const char* field;
    // One of the words kindMatches() knows. A word it does not know matches no column type, so a
    // typing error here makes the test fail instead of passing unseen.
    const char* kind;  // Long, Integer, Byte, Boolean, Date, Counter, number, text
    // Read for text rows only. With 0 the length test stores 1000 characters and expects no
    // refusal.
    int limit;         // text limit; 0: none
};

// clang-format off
const Expect kFields[] = {
    {Master, "Campeonats", "Codi", "number", 0},
    {Master, "Campeonats", "NomCampeonat", "text", 0},
    // NomCursa1..10 and P1..P50 are added below.
    {Master, "Curses", "NomCursa", "text", 255},
    {Master, "Curses", "Pista", "text", 0},
    {Master, "Curses", "Data", "Date", 0},
    {Master, "Curses", "TipusCursa", "text", 0},
    {Master, "Curses", "Carrils", "number", 0},
    {Master, "Curses", "Pilot", "Boolean", 0},
    {Master, "Curses", "NomCampeonat", "text", 0},
    {Master, "Pistes", "Codi", "Long", 0},
    {Master, "Pistes", "NomPista", "text", 255},
    {Master, "Pistes", "Recorregut", "number", 0},
    {Master, "Pistes", "Amplada", "number", 0},
    {Master, "Pistes", "Llargada", "number", 0},
    {Master, "Pistes", "NumCarrils", "number", 0},
    {Master, "Pistes", "Material", "text", 50},
    {Master, "Pistes", "Especial", "text", 255},
    {Master, "Clubs", "Codi", "Long", 0},
    {Master, "Clubs", "NomClub", "text", 255},
    {Master, "Clubs", "Direccio", "text", 0},
    {Master, "Clubs", "Poblacio", "text", 0},
    {Master, "Clubs", "CP", "text", 25},
    {Master, "Clubs", "Telefon", "text", 50},
    {Master, "Clubs", "Movil", "text", 50},
    {Master, "Clubs", "Email", "text", 100},
    {Master, "Clubs", "Web", "text", 100},
    {Master, "Clubs", "Pais", "text", 100},
    {Master, "Equips", "Codi", "Long", 0},
    {Master, "Equips", "NomEquip", "text", 255},
    {Master, "Equips", "Cotxe", "text", 0},
    {Master, "PilotsEquip", "CodiEquip", "Long", 0},
    {Master, "PilotsEquip", "CodiPilot", "Long", 0},
    {Master, "PilotsEquip", "NomPilot", "text", 0},
    {Master, "PilotsEquip", "CognomsPilot", "text", 0},
    {Master, "Pilots", "Codi", "Long", 0},
    {Master, "Pilots", "Nom", "text", 100},
    {Master, "Pilots", "Cognoms", "text", 255},
    {Master, "Pilots", "Direccio", "text", 255},
    {Master, "Pilots", "Poblacio", "text", 255},
    {Master, "Pilots", "CP", "text", 15},
    {Master, "Pilots", "Telefon", "text", 50},
    {Master, "Pilots", "Movil", "text", 50},
    {Master, "Pilots", "Email", "text", 100},
    {Master, "Pilots", "Pais", "text", 100},
    {Master, "Pilots", "Club", "text", 0},
    {Master, "Pilots", "Cotxe", "text", 0},
    {Master, "Cotxes", "Codi", "Long", 0},
    {Master, "Cotxes", "Model", "text", 150},
    {Master, "Cotxes", "Carroceria", "text", 100},
    {Master, "Cotxes", "Chasis", "text", 100},
    {Master, "Cotxes", "Motor", "text", 100},
    {Master, "Cotxes", "Induit", "text", 100},
    {Master, "Cotxes", "RodesDavant", "text", 100},
    {Master, "Cotxes", "RodesPosteriors", "text", 100},
    {Master, "Cotxes", "Corona", "text", 100},
    {Master, "Cotxes", "Pinyo", "text", 100},
    {Master, "Cotxes", "Guia", "text", 100},
    {Master, "Cotxes", "Trenetes", "text", 100},
    {Master, "Cotxes", "Relacio", "text", 100},
    {Master, "Cotxes", "Pes", "text", 100},
    {Master, "Cotxes", "Especial1", "text", 0},
    {Master, "Cotxes", "Especial2", "text", 0},
    {Master, "Cotxes", "Especial3", "text", 0},
    {Master, "Configuracio", "NomClub", "text", 0},
    {Master, "Configuracio", "contavoltes", "text", 0},
    {Master, "Configuracio", "4port", "text", 0},
    {Master, "Configuracio", "velocitat", "text", 0},
    {Master, "Configuracio", "Port", "Integer", 0},
    {Master, "Configuracio", "TempsCanvi", "Integer", 0},
    {Master, "PilotsCampeonat", "NomCampeonat", "text", 0},
    {Master, "PilotsCampeonat", "Ranking", "number", 0},
    {Master, "PilotsCampeonat", "Codi", "number", 0},
    {Master, "PilotsCampeonat", "Nom", "text", 0},
    {Master, "PilotsCampeonat", "Cognoms", "text", 0},
    {Master, "PilotsCampeonat", "Punts", "number", 0},

    {Races, "Config", "CambioCarril", "text", 0},
    {Races, "Config", "CambioCarrilActual", "Integer", 0},
    {Races, "Config", "mangaactual", "Integer", 0},
    {Races, "Config", "totalmangas", "number", 0},
    {Races, "Config", "nummangas", "number", 0},
    {Races, "Config", "crono", "Boolean", 0},
    {Races, "Config", "CarrilCrono", "number", 0},
    {Races, "Config", "Repeticion", "number", 0},
    {Races, "Config", "agrupacions", "Boolean", 0},
    {Races, "Config", "NumAgrupacions", "number", 0},
    {Races, "Config", "MangaAuto", "Boolean", 0},
    {Races, "Config", "mangaman", "Boolean", 0},
    {Races, "EstadoCarrera", "Manga", "Integer", 0},
    {Races, "EstadoCarrera", "Estado", "text", 0},
    {Races, "Manga", "Ordre", "Long", 0},
    {Races, "Manga", "Manga", "number", 0},
    {Races, "Manga", "Codi", "number", 0},
    {Races, "Manga", "Nom", "text", 0},
    {Races, "Manga", "cognoms", "text", 0},
    {Races, "MangaCrono", "Ordre", "Long", 0},
    {Races, "MangaCrono", "Codi", "number", 0},
    {Races, "MangaCrono", "Nom", "text", 0},
    {Races, "MangaCrono", "cognoms", "text", 0},
    {Races, "MangaCrono", "Temps1", "number", 0},
    {Races, "MangaCrono", "Temps2", "number", 0},
    {Races, "MangaCrono", "NVoltes", "number", 0},
    {Races, "PilotsCursa", "Codi", "number", 0},
    {Races, "PilotsCursa", "Nom", "text", 0},
    {Races, "PilotsCursa", "Cognoms", "text", 0},
    {Races, "PilotsCursa", "Ranking", "number", 0},
    {Races, "PilotsCursa", "Enmanga", "Boolean", 0},
    {Races, "PilotsCursa", "CodiEquip", "number", 0},
    {Races, "PilotsCursa", "NomEquip", "text", 0},
    {Races, "PilotsCursa", "vecesentre", "number", 0},
    {Races, "EquipsCursa", "Codi", "number", 0},
    {Races, "EquipsCursa", "Nom", "text", 0},
    {Races, "EquipsCursa", "Cognoms", "text", 0},
    {Races, "EquipsCursa", "Enmanga", "Boolean", 0},
    {Races, "General", "CodiPilot", "number", 0},
    {Races, "General", "TotalVueltas", "number", 0},
    {Races, "General", "Coma", "number", 0},
    {Races, "Historial", "CodiPilot", "number", 0},
    {Races, "Historial", "Pilot", "Long", 0},
    {Races, "Historial", "Carril", "number", 0},
    {Races, "Historial", "Manga", "Integer", 0},
    {Races, "Historial", "CambioCarril", "Integer", 0},
    {Races, "Historial", "Vuelta", "Long", 0},
    {Races, "Historial", "Tiempo", "number", 0},
    {Races, "Historial", "tiempototal", "Long", 0},
    {Races, "Historial", "Run", "Integer", 0},
    {Races, "Resum", "CodiEquip", "number", 0},
    {Races, "Resum", "nomequip", "text", 0},
    {Races, "Resum", "EnManiga", "Boolean", 0},
    {Races, "Resum", "PilotActual", "text", 0},
    {Races, "Resum", "CarrilActual", "Integer", 0},
    {Races, "Resum", "ClasManiga", "Integer", 0},
    {Races, "Resum", "VoltesTotals", "Integer", 0},
    {Races, "Resum", "VoltesParcials", "Integer", 0},
    {Races, "Resum", "NumMaxVoltes", "Integer", 0},
    {Races, "Resum", "CarrilMaxVoltes", "Integer", 0},
    {Races, "Resum", "PilotMaxVoltes", "text", 0},
    {Races, "Resum", "TempsUltimaVolta", "Long", 0},
    {Races, "Resum", "TempsRecordCarril", "Long", 0},
    {Races, "Resum", "TempsRecordCursa", "Long", 0},
    {Races, "Resum", "PilotRecordCursa", "text", 0},
    {Races, "Resum", "CarrilRecordCursa", "Integer", 0},
    {Races, "Resum", "TotalBonifi", "Long", 0},
    {Races, "Resum", "TotalPenalit", "Long", 0},
    {Races, "Resum", "ParcialsBonifi", "Long", 0},
    {Races, "Resum", "ParcialsPenalit", "Long", 0},
    {Races, "Resum", "ClasTotal", "Integer", 0},
    {Races, "Resum", "ClasParcial", "Integer", 0},
    {Vet, "HistorialEquips", "Conta", "number", 0},
    {Vet, "HistorialEquips", "CodiEquip", "number", 0},
    {Vet, "HistorialEquips", "codipilots", "number", 0},
    {Vet, "HistorialEquips", "CodiPilotE", "Long", 0},
    {Vet, "HistorialEquips", "horaentrada", "Date", 0},
    {Vet, "HistorialEquips", "horasortida", "Date", 0},
};
// clang-format on

struct FileCase {
    QString rel;
    // What the file is, compared with the tag of a row. Races on a file means that it gets the
    // Races rows alone, while on a row it means all three templates.
    FileSet set;
};
// Both the field test and the length test walk this list, so a template added here is checked by
// both. InitialRows has its own list of paths and must be extended separately.
const FileCase kFiles[] = {{QStringLiteral("slot.mdb"), Master},
                           {QStringLiteral("bases/carreravpt.mdb"), Races},
                           {QStringLiteral("bases/CarreraVET.mdb"), Vet},
                           {QStringLiteral("bases/entrena.mdb"), Practice}};

// Decides whether an expectation row counts for a file. The two arguments are not interchangeable:
// a Races row applies to a Vet file, but a Vet row does not apply to a Races file.
bool applies(FileSet row, FileSet file)
{
    // This must come first. Without it a Races row would fall through to the last return and be
    // expected in slot.mdb, and a Master row would be expected in every template.
    if (row == Master || file == Master) return row == file;
    // HistorialEquips is therefore expected in bases/CarreraVET.mdb only. For the other two
    // templates the table comparison fails if it turns up there.
    if (row == Vet) return file == Vet;
    return true;  // Races: every template
}

// Copies kFields and puts 60 generated Campeonats rows right behind NomCampeonat. Appending them
// at the end of the result would do as well only as long as no further Campeonats row follows,
// because the order within a table is compared.
QVector<Expect> expectations()
{
    QVector<Expect> all(std::begin(kFields), std::end(kFields));
    // Expect holds bare char pointers, so the bytes must outlive the returned vector. The list is
    // filled on the first call and not changed afterwards, which keeps the pointers handed out by
    // earlier calls valid too.
    static QList<QByteArray> names;  // keeps the generated names alive
    if (names.isEmpty()) {
        // Indexes 0 to 9 hold NomCursa1 to NomCursa10. The next loop fills 10 to 59 with P1 to
        // P50, and the splice below relies on these positions.
        for (int i = 1; i <= 10; ++i) names << "NomCursa" + QByteArray::number(i);
        for (int i = 1; i <= 50; ++i) names << "P" + QByteArray::number(i);
    }
    // NomCampeonat follows Codi; the race slots and the points follow it.
    QVector<Expect> out;
    for (const Expect& e : all) {
        out << e;
        // The table is tested as well as the field, because Curses and PilotsCampeonat also have a
        // NomCampeonat and must not receive the generated rows.
        if (QLatin1String(e.table) == QLatin1String("Campeonats") && QLatin1String(e.field) == QLatin1String("NomCampeonat")) {
            // The loop counter is an index and not the number in the name: names[0] is
            // "NomCursa1", and in the next loop names[10] is "P1" and names[59] is "P50".
            for (int i = 0; i < 10; ++i) out << Expect{Master, "Campeonats", names[i].constData(), "text", 0};
            for (int i = 10; i < 60; ++i) out << Expect{Master, "Campeonats", names[i].constData(), "number", 0};
        }
    }
    return out;
}

struct ColumnInfo {
    QString name, type;
    // The length test reads this to find the columns it must fill besides the one under test.
    bool notNull = false;
    bool pk = false;
};

// Lists the columns of a table in the order of their declaration, which the field test compares
// with the order of kFields. If the query fails, the calling test is marked as failed and the list
// comes back empty, so callers need no check of their own.
QVector<ColumnInfo> columnsOf(Database& db, const QString& table)
{
    QVector<ColumnInfo> cols;
    auto q = db.query(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"), {table});
    EXPECT_TRUE(q.ok());
    // The result is dereferenced only after q.ok(). The type is turned to upper case here because
    // kindMatches() compares with upper-case words and heeds case.
    while (q.ok() && q->next())
        cols << ColumnInfo{q->value(0).toString(), q->value(1).toString().toUpper(), q->value(2).toBool(), q->value(3).toInt() > 0};
    return cols;
}

// Translates the kind words of kFields into tests on the declared column type. Some are exact and
// some loose, so the choice of word in a row decides how strict its check is.
bool kindMatches(const QString& kind, const QString& type)
{
    // Both parts are needed: a plain INTEGER lacks LONG and is refused, while LONG followed by INT
    // in any spelling that keeps both words passes.
    if (kind == QLatin1String("Long")) return type.contains(QLatin1String("LONG")) && type.contains(QLatin1String("INT"));
    // An exact match, so a column that is wider than SMALLINT fails for a row of kind Integer.
    if (kind == QLatin1String("Integer")) return type == QLatin1String("SMALLINT");
    if (kind == QLatin1String("Byte")) return type == QLatin1String("TINYINT");
    if (kind == QLatin1String("Boolean")) return type == QLatin1String("BOOLEAN");
    // Looks for DATE anywhere, so DATETIME passes as well.
    if (kind == QLatin1String("Date")) return type.contains(QLatin1String("DATE"));
    // The loosest kind: SMALLINT, a long integer and DOUBLE all pass. A BOOLEAN or TEXT column
    // does not.
    if (kind == QLatin1String("number")) return type.contains(QLatin1String("INT")) || type.contains(QLatin1String("DOUBLE"));
    // Only the beginning counts, so a declaration that carries something after TEXT still passes.
    if (kind == QLatin1String("text")) return type.startsWith(QLatin1String("TEXT"));
    return false;
}

}  // namespace

// Whole lists are compared, so a table or field too many fails just as a missing one does. The
// types are checked afterwards, field by field, with the table and field named in the message.
TEST(Schema, EveryTableHoldsExactlyTheExpectedFieldsWithTheirTypes)
{
    DbFolder folder;
    const QVector<Expect> rows = expectations();
    for (const FileCase& file : kFiles) {
        SCOPED_TRACE(str(file.rel));
        auto db = folder.open(file.rel);
        ASSERT_TRUE(db);
        // The tables of the file, and nothing else.
        QStringList expectedTables;
        // kFields names a table once for every field, so contains() keeps only the first mention.
        // Without it the expected list would be longer than the actual one.
        for (const Expect& e : rows)
            if (applies(e.files, file.set) && !expectedTables.contains(QLatin1String(e.table)))
                expectedTables << QLatin1String(e.table);
        // This is the grouping query of the practice template. tableNames() reports it along with
        // the tables although kFields has no rows for it, so its name is added by hand.
        // PracticeQueryGroupsLapsByPilotAndLane checks its columns.
        if (file.set == Practice) expectedTables << QStringLiteral("Agrupar_Tiempos");
        QStringList actual = *db->tableNames();
        // SQLite creates this table itself for AUTOINCREMENT columns, so it is no part of the
        // expected schema.
        actual.removeAll(QStringLiteral("sqlite_sequence"));
        // Both lists are sorted by the same rule, which makes the order of creation irrelevant.
        // The comparison that follows still heeds case, so a table name with a different capital
        // letter fails.
        expectedTables.sort(Qt::CaseInsensitive);
        actual.sort(Qt::CaseInsensitive);
        EXPECT_EQ(actual, expectedTables);

        for (const QString& table : expectedTables) {
            // With no rows in kFields the expected field list would be empty and the comparison
            // below would fail.
            if (table == QLatin1String("Agrupar_Tiempos")) continue;
            QStringList expectedFields;
            // The fields are not sorted, unlike the tables: their order has to equal the order of
            // the columns in the file.
            for (const Expect& e : rows)
                if (applies(e.files, file.set) && QLatin1String(e.table) == table) expectedFields << QLatin1String(e.field);
            const QVector<ColumnInfo> cols = columnsOf(*db, table);
            QStringList names;
            for (const ColumnInfo& c : cols) names << c.name;
            EXPECT_EQ(names, expectedFields) << str(table);
            for (const Expect& e : rows) {
                if (!applies(e.files, file.set) || QLatin1String(e.table) != table) continue;
                // A field that is missing from the file finds no partner here and is passed over
                // without a type check. The list comparison above has already reported it.
                for (const ColumnInfo& c : cols) {
                    if (c.name == QLatin1String(e.field)) {
                        EXPECT_TRUE(kindMatches(QLatin1String(e.kind), c.type))
                            << e.table << "." << e.field << " is " << str(c.type) << ", expected " << e.kind;
                    }
                }
            }
        }
    }
}

// Each text limit holds exactly: the limit passes, one more is refused with
// 3017; fields without a limit take long texts.
TEST(Schema, TextLimitsAreEnforcedByTheDatabase)
{
    DbFolder folder;
    const QVector<Expect> rows = expectations();
    for (const FileCase& file : kFiles) {
        auto db = folder.open(file.rel);
        ASSERT_TRUE(db);
        for (const Expect& e : rows) {
            // Goes through the single fields, not the tables: each text field gets its own INSERT
            // in which it alone carries the long value.
            if (!applies(e.files, file.set) || QLatin1String(e.kind) != QLatin1String("text")) continue;
            const QString table = QLatin1String(e.table);
            const QString field = QLatin1String(e.field);
            SCOPED_TRACE(str(file.rel + QLatin1Char(' ') + table + QLatin1Char('.') + field));
            // Required columns get a value of their own.
            QStringList names{quoteName(field)};
            // Values for the required columns, in the order in which their names are appended. The
            // field under test is first in names, so its value is put in front of this list when
            // the statement runs.
            QVariantList base;
            // The field under test is skipped even when it is required itself, because it is
            // already in names and a column may be named only once in an INSERT. Text columns get
            // "k" and others get 7, both short enough for every limit in the table.
            for (const ColumnInfo& c : columnsOf(*db, table)) {
                if (!c.notNull || c.name == field) continue;
                names << quoteName(c.name);
                base << (c.type.startsWith(QLatin1String("TEXT")) ? QVariant(QStringLiteral("k")) : QVariant(7));
            }
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
            const QString sql = QStringLiteral("INSERT INTO ") + quoteName(table) + QStringLiteral(" (") +
                                names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                                QLatin1Char(')');
            // Fields with a limit are filled to the last allowed character, such as 15 for the CP
            // of Pilots. The 1000 used for the others lies well above 255, the largest limit in
            // kFields.
            const int fits = e.limit > 0 ? e.limit : 1000;
            // One transaction for each field, always rolled back, because the filler values
            // repeat. Pilots.Nom is tried with Codi 7, and so is Pilots.Cognoms after it; if the
            // first row stayed, the second try would fail as a duplicate key.
            ASSERT_TRUE(db->begin().ok());
            Status ok = db->exec(sql, QVariantList{QString(fits, QLatin1Char('x'))} + base);
            EXPECT_TRUE(ok.ok()) << str(ok);
            // The first row is still in the table here, so for Pilots the second INSERT repeats
            // Codi 7 as well as being too long. The test expects the length error, which means the
            // length must be checked before the key.
            if (e.limit > 0) {
                // One character over: for a limit of 255 this is a string of 256 characters, here
                // all U+00E9 and so outside ASCII.
                Status tooLong = db->exec(sql, QVariantList{QString(e.limit + 1, QChar(0xE9))} + base);
                EXPECT_EQ(tooLong.error().number, err::FieldTooLong);
            }
            ASSERT_TRUE(db->rollback().ok());
        }
    }
}

// The keys of the master tables are unique; text keys without regard to case.
TEST(Schema, MasterKeysAreUniqueWithoutRegardToCase)
{
    DbFolder folder;
    auto db = folder.open(QStringLiteral("slot.mdb"));
    ASSERT_TRUE(db);
    // Each pair holds two values that must count as the same key although they may differ in type
    // or case: 5 and "5", 5 and 5.0, "Final" and "FINAL". In the last pair only ASCII letters
    // change case and the ñ stays as it is, since SQLite's NOCASE folds ASCII letters alone.
    const struct {
        const char* table;
        const char* field;
        QVariant first, second;
    } keys[] = {
        {"Pistes", "Codi", 5, 5},
        {"Clubs", "Codi", 5, QStringLiteral("5")},
        {"Equips", "Codi", 5, 5},
        {"Pilots", "Codi", 5, 5.0},
        {"Cotxes", "Codi", 5, 5},
        {"Curses", "NomCursa", QStringLiteral("Final"), QStringLiteral("FINAL")},
        {"Campeonats", "NomCampeonat", QStringLiteral("Liga Peña"), QStringLiteral("liga peña")},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.table);
        const QString sql = QStringLiteral("INSERT INTO ") + quoteName(QLatin1String(k.table)) + QStringLiteral(" (") +
                            quoteName(QLatin1String(k.field)) + QStringLiteral(") VALUES (?)");
        // There is no rollback here: the first row has to stay for the second to collide with it.
        // The pairs do not disturb each other because each uses a table of its own. If this INSERT
        // failed, the next check would say nothing about uniqueness, hence ASSERT.
        ASSERT_TRUE(db->exec(sql, {k.first}).ok());
        EXPECT_EQ(db->exec(sql, {k.second}).error().number, err::DuplicateKey);
    }
    // A race and a quick race of the same typed name are two rows.
    EXPECT_TRUE(db->exec(QStringLiteral("INSERT INTO Curses (NomCursa) VALUES (?)"), {QStringLiteral("Final#")}).ok());
    // A key is required.
    EXPECT_EQ(db->exec(QStringLiteral("INSERT INTO Pilots (Nom) VALUES ('x')")).error().number, err::NullInIndex);
}

// Checks the rows a fresh file comes with: one row of settings in the master and in each template,
// and no rows in the other tables of the templates. The last steps try the column defaults through
// a pilot of whom only the code is given.
TEST(Schema, InitialRows)
{
    DbFolder folder;
    auto master = folder.open(QStringLiteral("slot.mdb"));
    ASSERT_TRUE(master);
    auto conf = Recordset::open(master, QStringLiteral("Configuracio"), nullptr);
    ASSERT_TRUE(conf.ok());
    EXPECT_EQ((*conf)->RecordCount(), 1);
    EXPECT_EQ((*conf)->value(QStringLiteral("TempsCanvi")).toInt(), 6);
    // The column is named 4port in kFields and is asked for as 4PORT, so this line also checks
    // that a Recordset finds fields without regard to case.
    EXPECT_EQ((*conf)->value(QStringLiteral("4PORT")).toString(), QStringLiteral("Korvat 200"));
    EXPECT_EQ((*conf)->value(QStringLiteral("velocitat")).toString(), QStringLiteral("4800"));
    EXPECT_EQ((*conf)->value(QStringLiteral("Port")).toInt(), 1);

    for (const QString& rel : {QStringLiteral("bases/carreravpt.mdb"), QStringLiteral("bases/CarreraVET.mdb"),
                               QStringLiteral("bases/entrena.mdb")}) {
        SCOPED_TRACE(str(rel));
        auto db = folder.open(rel);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Config"))->toInt(), 1);
        for (const char* t : {"EstadoCarrera", "Manga", "MangaCrono", "PilotsCursa", "EquipsCursa", "General", "Historial", "Resum"})
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t))->toInt(), 0) << t;
        // A pilot added with only its code can be counted by the practice screen.
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi) VALUES (3)")).ok());
        // The count reaches 1 only if the column starts at 0. With NULL as the start, NULL + 1
        // would stay NULL in SQL and toInt() would give 0.
        ASSERT_TRUE(db->Execute(QStringLiteral("UPDATE PilotsCursa SET vecesentre = vecesentre + 1 WHERE codi = 3")).ok());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT vecesentre FROM PilotsCursa"))->toInt(), 1);
        EXPECT_FALSE(db->scalar(QStringLiteral("SELECT Enmanga FROM PilotsCursa"))->toBool());
    }
}

// Fills Historial with laps of two pilots on two lanes and reads them back through the stored
// query, checking the column names, the grouping, the order and that the result cannot be written
// to.
TEST(Schema, PracticeQueryGroupsLapsByPilotAndLane)
{
    DbFolder folder;
    auto db = folder.open(QStringLiteral("bases/entrena.mdb"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (7, 'Ana', 'Puig')")).ok());
    ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (2, 'Joan', 'Vila')")).ok());
    // The columns are pilot code, lane, lap number and time. Pilot 7 comes before pilot 2 and the
    // last row returns to pilot 7, so a sorted result has to come from the query and not from the
    // order of insertion.
    const int laps[][4] = {{7, 1, 1, 9999999}, {7, 1, 2, 12345}, {7, 1, 3, 11999}, {7, 2, 1, 9999999},
                           {2, 2, 1, 9999999}, {2, 2, 2, 13000}, {7, 2, 2, 10500}};
    for (const auto& l : laps)
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Vuelta, Tiempo) VALUES (?,?,?,?)"),
                             {l[0], l[1], l[2], l[3]})
                        .ok());
    // The query is opened by its name just as a table would be.
    auto rs = Recordset::open(db, QStringLiteral("Agrupar_Tiempos"), nullptr);
    ASSERT_TRUE(rs.ok()) << str(rs.status());
    Recordset& r = **rs;
    // The names are compared with their exact spelling, while the loop below reads "codi" and
    // "carril" in lower case, which works because the field lookup ignores case.
    EXPECT_EQ(r.fieldNames(), (QStringList{QStringLiteral("Codi"), QStringLiteral("Nom"), QStringLiteral("cognoms"),
                                           QStringLiteral("Carril"), QStringLiteral("cuentadevuelta"),
                                           QStringLiteral("MínDeTiempo")}));
    QStringList seen;
    for (; !r.eof(); r.MoveNext())
        seen << QStringLiteral("%1/%2/%3/%4")
                    .arg(r.value(QStringLiteral("codi")).toInt())
                    .arg(r.value(QStringLiteral("carril")).toInt())
                    .arg(r.value(QStringLiteral("cuentadevuelta")).toInt())
                    .arg(r.value(QStringLiteral("MínDeTiempo")).toString());
    // For pilot 7 on lane 1 the times are 9999999, 12345 and 11999: three laps with 11999 as the
    // smallest, hence 7/1/3/11999. The laps with 9999999 are part of the count, and the other
    // times are smaller and so win the minimum.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2/2/2/13000"), QStringLiteral("7/1/3/11999"), QStringLiteral("7/2/2/10500")}));
    EXPECT_EQ(r.AddNew().error().number, err::ReadOnlyDb);
}

TEST(Schema, CreateTableTextMatchesTheDefinition)
{
    // The table is defined as Curses and asked for in lower case, so the lookup must ignore case.
    // ASSERT_NE is needed because the pointer is dereferenced in the next step.
    const schema::Table* t = schema::master().table(QStringLiteral("curses"));
    ASSERT_NE(t, nullptr);
    const QString sql = schema::createTableSql(*t);
    // NOCASE on the key is what makes "FINAL" a duplicate of "Final" in the key test. The CHECK on
    // the next line carries the limit of 255 that the length test runs into.
    EXPECT_TRUE(sql.contains(QStringLiteral("\"NomCursa\" TEXT COLLATE NOCASE NOT NULL PRIMARY KEY"))) << str(sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("CHECK (length(\"NomCursa\") <= 255)"))) << str(sql);
}

}  // namespace schema_test
