// Data controls: rebinding, shared files, statements, the grid model and
// the type-ahead search.
#include "DataControl.h"
#include "DataTableModel.h"
#include "DbTestUtil.h"

#include <QSignalSpy>

// This file's own names, apart from those of the files compiled with it.
namespace data_control_test {

using namespace vk;
using namespace vk::test;

// One folder serves the whole test, and each step relies on the file the controls hold at that
// moment: both on the master, then `pilots` alone on a race copy, then on a path with no file. The
// steps can't be reordered without changing what the later checks mean.
TEST(DataControl, RebindsAndSharesTheFile)
{
    DbFolder folder;
    const QString master = folder.path(QStringLiteral("slot.mdb"));
    DataControl pilots(QStringLiteral("Pilots"));
    EXPECT_TRUE(pilots.recordset()->eof());  // never null, empty before Refresh
    // With no database name set, Refresh reports DatabaseNotFound; a name whose file is absent
    // gives FileNotFoundDb further down.
    EXPECT_EQ(pilots.Refresh().error().number, err::DatabaseNotFound);

    pilots.setDatabaseName(master);
    pilots.setRecordSource(QStringLiteral("Pilots"));
    ASSERT_TRUE(pilots.Refresh().ok());
    DataControl clubs(QStringLiteral("Clubs"));
    clubs.setDatabaseName(master);
    clubs.setRecordSource(QStringLiteral("Clubs"));
    ASSERT_TRUE(clubs.Refresh().ok());
    EXPECT_EQ(pilots.database(), clubs.database());  // one connection per file

    // One control's statement is seen by the other after its Refresh.
    ASSERT_TRUE(clubs.Execute(QStringLiteral("INSERT INTO Pilots (Codi, Nom) VALUES (1, 'Ana')")).ok());
    // The recordset was read before the insert, so it still counts 0 although the row is already
    // in the shared file.
    EXPECT_EQ(pilots.recordset()->RecordCount(), 0);
    ASSERT_TRUE(pilots.Refresh().ok());
    EXPECT_EQ(pilots.recordset()->RecordCount(), 1);

    // Rebinding to a race file and a new record source.
    const QString race = folder.path(QStringLiteral("data/R.mdb"));
    // QFile::copy returns false when the target already exists or its folder is absent, so this
    // assertion also guards the setup. Working on a copy keeps the template unchanged.
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("bases/carreravpt.mdb")), race));
    // Attached after the earlier Refreshes, so the count of 1 covers just the two setters and the
    // single Refresh below.
    QSignalSpy refreshed(&pilots, &DataControl::refreshed);
    pilots.setDatabaseName(race);
    pilots.setRecordSource(QStringLiteral("Select * from pilotscursa where Enmanga = false"));
    ASSERT_TRUE(pilots.Refresh().ok());
    EXPECT_EQ(refreshed.size(), 1);
    EXPECT_NE(pilots.database(), clubs.database());
    EXPECT_TRUE(Database::isOpen(race));
    EXPECT_EQ(pilots.recordset()->fieldIndex(QStringLiteral("vecesentre")), 7);

    // A bad record source leaves the recordset empty and says why.
    pilots.setRecordSource(QStringLiteral("Select * from nosuch"));
    // The file opens and only the table is unknown, hence an error number different from that of a
    // missing file.
    EXPECT_EQ(pilots.Refresh().error().number, dberr::InputTableNotFound);
    EXPECT_TRUE(pilots.recordset()->eof());
    pilots.setDatabaseName(folder.path(QStringLiteral("data/Missing.mdb")));
    const Status missing = pilots.Refresh();
    EXPECT_EQ(missing.error().number, err::FileNotFoundDb);
    EXPECT_TRUE(missing.error().description.contains(folder.path(QStringLiteral("data/Missing.mdb"))));
    // A failed Refresh must not leave a new, empty file at the path it was given.
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("data/Missing.mdb"))));
    EXPECT_FALSE(Database::isOpen(race));  // nothing holds the race file any more

    pilots.setDatabaseName(race);
    pilots.setRecordSource(QStringLiteral("PilotsCursa"));
    ASSERT_TRUE(pilots.Refresh().ok());
    // The control is still in scope here, so it is release() and not the destructor that lets go
    // of the file.
    pilots.release();
    EXPECT_FALSE(Database::isOpen(race));
}

// Rows added through the recordset must reach the model by signals, while sorting goes the other
// way: the model rewrites the control's record source and the rows come back in the new order.
TEST(DataControl, GridModelFollowsTheRecordsetAndSortsByRebuildingOrderBy)
{
    DbFolder folder;
    DataControl pilots(QStringLiteral("Pilots"));
    pilots.setDatabaseName(folder.path(QStringLiteral("slot.mdb")));
    pilots.setRecordSource(QStringLiteral("Pilots"));
    ASSERT_TRUE(pilots.Refresh().ok());
    DataTableModel* model = pilots.model();
    // The model belongs to the control and is made once, so columns and headers set on it hold for
    // later callers.
    EXPECT_EQ(model, pilots.model());
    model->setColumns({QStringLiteral("Codi"), QStringLiteral("Nom"), QStringLiteral("Cognoms")});
    // Fewer headers than columns is allowed: column 1 has none and falls back to its field name,
    // Nom.
    model->setHeaders({QStringLiteral("Dorsal")});
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Dorsal"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nom"));

    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    Recordset* rs = pilots.recordset();
    const struct {
        int codi;
        const char* nom;
        const char* cognoms;
    } rows[] = {{2, "Bea", "Zubiri"}, {1, "Cai", "Alba"}, {3, "Ana", "Mas"}};
    // The rows are in order neither by Codi nor by name, so finding Bea in row 0 shows that new
    // rows are appended as they are added.
    for (const auto& r : rows) {
        ASSERT_TRUE(rs->AddNew().ok());
        rs->setField(QStringLiteral("codi"), r.codi);
        rs->setField(QStringLiteral("nom"), QLatin1String(r.nom));
        rs->setField(QStringLiteral("cognoms"), QLatin1String(r.cognoms));
        ASSERT_TRUE(rs->Update().ok());
    }
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("Bea"));

    // Column 2 is Cognoms, and Alba sorts before Mas and Zubiri, which brings Cai to the top. The
    // bare table name becomes a full Select so that it can carry the order.
    model->sort(2);
    ASSERT_TRUE(model->lastStatus().ok()) << str(model->lastStatus());
    EXPECT_EQ(str(pilots.RecordSource()), "Select * from Pilots order by [Cognoms]");
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("Cai"));
    model->sort(1, Qt::DescendingOrder);
    // Cai also comes first by Nom descending, so the record source is what tells this sort from
    // the previous one.
    EXPECT_EQ(str(pilots.RecordSource()), "Select * from Pilots order by [Nom] DESC");
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("Cai"));

    // Cell edits are written at once when the grid allows them.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("X")));
    model->setEditable(true);
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Carla")));
    // Row 0 is Cai, Codi 1, after the last sort. The name is queried from the database, not from
    // the model, to show that the edit was stored.
    EXPECT_EQ(folder.open(QStringLiteral("slot.mdb"))->scalar(QStringLiteral("SELECT Nom FROM Pilots WHERE Codi = 1"))->toString(),
              QStringLiteral("Carla"));
    // The display function changes what data() returns: Codi 1 reads "#1", and other fields pass
    // through as they are.
    model->setDisplay([](const QString& field, const QVariant& v) {
        return field == QLatin1String("Codi") ? QVariant(QStringLiteral("#") + v.toString()) : v;
    });
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("#1"));
}

// An existing order clause is cut in any letter case, but the words "order by" inside a quoted
// value belong to the condition and must survive.
TEST(DataControl, OrderByIsReplacedNotStacked)
{
    const struct {
        const char* source;
        const char* field;
        const char* expected;
    } cases[] = {
        {"Pilots", "Nom", "Select * from Pilots order by [Nom]"},
        {"Select * from pilots order by Codi", "Cognoms", "Select * from pilots order by [Cognoms]"},
        {"Select * from pilotscursa where nom = 'order by x'", "Codi",
         "Select * from pilotscursa where nom = 'order by x' order by [Codi]"},
        {"SELECT General.* From [General] ORDER BY General.CodiPilot", "Coma", "SELECT General.* From [General] order by [Coma]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(DataTableModel::withOrderBy(QLatin1String(c.source), QLatin1String(c.field))), c.expected) << c.source;
}

TEST(DataControl, TypeAheadSearchTakesTheTypedTextLiterally)
{
    DbFolder folder;
    DataControl pilots(QStringLiteral("Pilots"));
    pilots.setDatabaseName(folder.path(QStringLiteral("slot.mdb")));
    pilots.setRecordSource(QStringLiteral("Pilots"));
    ASSERT_TRUE(pilots.Refresh().ok());
    for (const auto& [codi, cognoms] : {std::pair{1, "O'Neill"}, {2, "Ordóñez"}, {3, "100% Puig"}}) {
        // The surname is spliced into a quoted literal, so its apostrophe has to be doubled:
        // O'Neill is sent as O''Neill.
        ASSERT_TRUE(pilots.Execute(QStringLiteral("INSERT INTO Pilots (Codi, Cognoms) VALUES (%1, '%2')")
                                       .arg(codi)
                                       .arg(QString::fromUtf8(cognoms).replace(QLatin1Char('\''), QStringLiteral("''"))))
                        .ok());
    }
    ASSERT_TRUE(pilots.Refresh().ok());
    TestApp t;
    // Holds the text typed so far between calls; each key extends or shortens it, so one state
    // must go with one run of typing.
    TypeAhead state;
    // Lower-case "o'" finds O'Neill: letter case is ignored and the apostrophe doesn't end the
    // search value.
    for (QChar c : QStringLiteral("o'")) BuscaRegistro(t.app, state, pilots, QStringLiteral("Cognoms"), c.unicode());
    EXPECT_EQ(pilots.recordset()->value(QStringLiteral("codi")).toInt(), 1);
    BuscaRegistro(t.app, state, pilots, QStringLiteral("Cognoms"), 8);  // Backspace
    // Backspace left "o", so this key makes "oR", which matches Ordóñez and no longer O'Neill.
    BuscaRegistro(t.app, state, pilots, QStringLiteral("Cognoms"), 'R');
    EXPECT_EQ(pilots.recordset()->value(QStringLiteral("codi")).toInt(), 2);
    // No match: the current record goes back to where it was.
    BuscaRegistro(t.app, state, pilots, QStringLiteral("Cognoms"), '%');
    EXPECT_EQ(pilots.recordset()->value(QStringLiteral("codi")).toInt(), 2);
    // A fresh state drops the earlier letters; otherwise "100%" would be added to them and match
    // nothing.
    state = TypeAhead{};
    for (QChar c : QStringLiteral("100%")) BuscaRegistro(t.app, state, pilots, QStringLiteral("Cognoms"), c.unicode());
    EXPECT_EQ(pilots.recordset()->value(QStringLiteral("codi")).toInt(), 3);
}

}  // namespace data_control_test
