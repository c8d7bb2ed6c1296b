// Recordsets: positions, editing, searching, bookmarks, error numbers.
#include "DbTestUtil.h"
#include "Recordset.h"

#include <QSignalSpy>

// This file's own names, apart from those of the files compiled with it.
namespace recordset_test {

using namespace vk;
using namespace vk::test;

namespace {

// The members stand in this order for a reason: the initializer of db calls folder, so folder has
// to be built first. Destruction runs the other way round, and the fixture gives up its hold on
// the database before the folder goes.
struct Fixture {
    DbFolder folder;
    std::shared_ptr<Database> db = folder.open(QStringLiteral("slot.mdb"));

    // A source that cannot be opened marks the test as failed, with the source's name and status,
    // but the caller still gets an object: an unopened Recordset in place of a null pointer. The
    // tests can therefore use the result with -> unchecked.
    std::unique_ptr<Recordset> open(const QString& source)
    {
        auto rs = Recordset::open(db, source, nullptr);
        EXPECT_TRUE(rs.ok()) << str(source) << ": " << (rs.ok() ? "" : str(rs.status()));
        return rs.ok() ? std::move(*rs) : std::make_unique<Recordset>();
    }
    // Each step runs only if the one before it went well, so the status returned is that of the
    // first refusal. An empty cognoms is not set at all, which leaves the field Null in the new
    // record.
    Status addPilot(Recordset& rs, int codi, const QString& nom, const QString& cognoms = {})
    {
        Status s = rs.AddNew();
        if (s.ok()) s = rs.setField(QStringLiteral("Codi"), codi);
        if (s.ok()) s = rs.setField(QStringLiteral("Nom"), nom);
        if (s.ok() && !cognoms.isEmpty()) s = rs.setField(QStringLiteral("Cognoms"), cognoms);
        if (s.ok()) s = rs.Update();
        // A refused Update leaves the AddNew open. It is cancelled here so that the recordset is
        // free for the next call; s still holds the refusal, as the cancel does not touch it.
        if (!s.ok()) rs.CancelUpdate();
        return s;
    }
};

}  // namespace

// With no rows both ends are true at once, which is how an empty recordset is told from one that
// has been moved past an end. Moves, reads, Edit, Delete and Bookmark report the missing record
// through their status.
TEST(Recordset, EmptyRecordsetIsAtBofAndEof)
{
    Fixture f;
    auto rs = f.open(QStringLiteral("Pilots"));
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->field(QStringLiteral("Nom")).error().number, err::NoCurrentRecord);
    EXPECT_EQ(rs->MoveFirst().error().number, err::NoCurrentRecord);
    EXPECT_EQ(rs->MoveNext().error().number, err::NoCurrentRecord);
    EXPECT_EQ(rs->Edit().error().number, err::NoCurrentRecord);
    EXPECT_EQ(rs->Delete().error().number, err::NoCurrentRecord);
    EXPECT_EQ(rs->Bookmark().error().number, err::NoCurrentRecord);
    // An unknown field is reported as such even with no current record: the name is judged before
    // the position.
    EXPECT_EQ(rs->field(QStringLiteral("NoSuchField")).error().number, dberr::ItemNotFound);
    // Setting a field needs an open Edit or AddNew, and its absence is the error given here, not
    // the missing record.
    EXPECT_EQ(rs->setField(QStringLiteral("Nom"), QStringLiteral("x")).error().number, dberr::UpdateWithoutEdit);
    EXPECT_EQ(rs->Update().error().number, dberr::UpdateWithoutEdit);
}

TEST(Recordset, MovesThroughRecordsInKeyOrder)
{
    Fixture f;
    auto rs = f.open(QStringLiteral("pilots"));
    // The codes go in out of order on purpose, so that the sorted list below can only come from
    // the key order of the Requery and not from the order of insertion.
    for (int codi : {30, 10, 20}) ASSERT_TRUE(f.addPilot(*rs, codi, QStringLiteral("P%1").arg(codi)).ok());
    ASSERT_TRUE(rs->Requery().ok());
    // A table opened by name reads in key order: the last record has the highest code.
    QList<int> codes;
    // The MoveNext made on the last record succeeds and sets eof, which ends the loop. The
    // statuses are not looked at: the comparison of the whole list catches a move that went wrong.
    // The field is asked for as CODI, then as codi, since case does not matter in field names.
    for (Status s = rs->MoveFirst(); !rs->eof(); rs->MoveNext()) codes << rs->value(QStringLiteral("CODI")).toInt();
    EXPECT_EQ(codes, (QList<int>{10, 20, 30}));
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->bof());
    // Stepping past the last record is allowed once; a further step from eof is an error.
    EXPECT_EQ(rs->MoveNext().error().number, err::NoCurrentRecord);
    ASSERT_TRUE(rs->MoveLast().ok());
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 30);
    // From 30 the three steps lead to 20, to 10 and then before the first record. The third still
    // succeeds and sets bof; only a fourth is refused.
    ASSERT_TRUE(rs->MovePrevious().ok());
    ASSERT_TRUE(rs->MovePrevious().ok());
    ASSERT_TRUE(rs->MovePrevious().ok());
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->MovePrevious().error().number, err::NoCurrentRecord);
    // Positions count from 0: among 10, 20, 30 position 1 is code 20, and 3, equal to the record
    // count, is already out of range. It also brings the recordset back from bof.
    ASSERT_TRUE(rs->setAbsolutePosition(1).ok());
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 20);
    EXPECT_EQ(rs->setAbsolutePosition(3).error().number, err::NoCurrentRecord);
    // An ORDER BY of the source wins.
    auto desc = f.open(QStringLiteral("Select * from pilots order by codi desc"));
    // No move is needed before this read: a recordset opened on a source with rows stands on its
    // first record.
    EXPECT_EQ(desc->value(QStringLiteral("codi")).toInt(), 30);
    EXPECT_TRUE(desc->updatable());
}

TEST(Recordset, AddNewEditUpdateDelete)
{
    Fixture f;
    auto rs = f.open(QStringLiteral("Pilots"));
    ASSERT_TRUE(f.addPilot(*rs, 1, QStringLiteral("Ana")).ok());
    // The added record is not current; LastModified names it.
    EXPECT_TRUE(rs->eof());
    // LastModified gives a bookmark, so going to the new record takes a setBookmark and no search.
    ASSERT_TRUE(rs->setBookmark(rs->LastModified()).ok());
    EXPECT_EQ(rs->value(QStringLiteral("nom")).toString(), QStringLiteral("Ana"));
    EXPECT_TRUE(rs->value(QStringLiteral("cognoms")).isNull());

    ASSERT_TRUE(rs->Edit().ok());
    ASSERT_TRUE(rs->setField(QStringLiteral("COGNOMS"), QStringLiteral("Puig")).ok());
    EXPECT_EQ(rs->value(QStringLiteral("cognoms")).toString(), QStringLiteral("Puig"));  // the edit buffer
    ASSERT_TRUE(rs->Update().ok());
    // Asked of the database directly, since the recordset could show the new value from its own
    // memory without having written it.
    EXPECT_EQ(f.db->scalar(QStringLiteral("SELECT Cognoms FROM Pilots WHERE Codi = 1"))->toString(), QStringLiteral("Puig"));

    // CancelUpdate forgets the buffer; a move does too.
    ASSERT_TRUE(rs->Edit().ok());
    ASSERT_TRUE(rs->setField(QStringLiteral("Nom"), QStringLiteral("Zoe")).ok());
    rs->CancelUpdate();
    EXPECT_EQ(rs->value(QStringLiteral("nom")).toString(), QStringLiteral("Ana"));

    ASSERT_TRUE(f.addPilot(*rs, 2, QStringLiteral("Bea")).ok());
    ASSERT_TRUE(f.addPilot(*rs, 3, QStringLiteral("Cai")).ok());
    ASSERT_TRUE(rs->MoveFirst().ok());
    // The rows are Ana, Bea, Cai, and this move makes Bea the one deleted. The MoveNext after the
    // delete must give Cai: if the deleted place counted as a record already passed to its
    // successor, Cai would be skipped and eof reached.
    ASSERT_TRUE(rs->MoveNext().ok());
    ASSERT_TRUE(rs->Delete().ok());
    // No current record after a delete; the next move goes on from its place.
    EXPECT_EQ(rs->field(QStringLiteral("nom")).error().number, err::NoCurrentRecord);
    ASSERT_TRUE(rs->MoveNext().ok());
    EXPECT_EQ(rs->value(QStringLiteral("nom")).toString(), QStringLiteral("Cai"));
    // The count falls at once, with no Requery, and the file agrees with it on the next line.
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(f.db->scalar(QStringLiteral("SELECT count(*) FROM Pilots"))->toInt(), 2);

    // A record deleted behind the recordset's back cannot be updated.
    ASSERT_TRUE(f.db->exec(QStringLiteral("DELETE FROM Pilots WHERE Codi = 3")).ok());
    // Edit still succeeds on code 3, the current record, although its row is gone from the file.
    // The loss is found only when Update tries to write, so callers have to check the status of
    // Update and not rely on that of Edit.
    ASSERT_TRUE(rs->Edit().ok());
    ASSERT_TRUE(rs->setField(QStringLiteral("Nom"), QStringLiteral("x")).ok());
    EXPECT_EQ(rs->Update().error().number, err::RecordLocked);
}

TEST(Recordset, ErrorNumbersOfRefusedWrites)
{
    Fixture f;
    auto rs = f.open(QStringLiteral("Pilots"));
    ASSERT_TRUE(f.addPilot(*rs, 7, QStringLiteral("Ana")).ok());
    // Duplicate key; the edit stays open so the operator can change it.
    Status dup = f.addPilot(*rs, 7, QStringLiteral("Otra"));
    // Here addPilot has already cancelled the edit when its status comes back; that a refused edit
    // stays open is checked further down, with the name that is too long.
    EXPECT_EQ(dup.error().number, err::DuplicateKey) << str(dup);
    // Plain SQL run on the database gives the same error number as the recordset, so callers can
    // handle both alike.
    EXPECT_EQ(f.db->Execute(QStringLiteral("INSERT INTO Pilots (Codi, Nom) VALUES (7, 'x')")).error().number, err::DuplicateKey);
    // Text over the field's limit (Nom: 100).
    ASSERT_TRUE(rs->AddNew().ok());
    ASSERT_TRUE(rs->setField(QStringLiteral("Codi"), 8).ok());
    // One character over the limit. setField takes it without complaint, because the length is
    // judged by Update.
    ASSERT_TRUE(rs->setField(QStringLiteral("Nom"), QString(101, QLatin1Char('n'))).ok());
    EXPECT_EQ(rs->Update().error().number, err::FieldTooLong);
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::AddNew);
    // Only the faulty field is set again: the edit kept Codi 8 from before. Exactly 100 characters
    // pass, so the limit itself is allowed.
    ASSERT_TRUE(rs->setField(QStringLiteral("Nom"), QString(100, QLatin1Char('n'))).ok());
    EXPECT_TRUE(rs->Update().ok());
    // Letters in a number field.
    ASSERT_TRUE(rs->AddNew().ok());
    // Unlike the length, the type is judged at once by setField. The refused text leaves Codi
    // without a value, which is what makes the Update below fail for lack of a key.
    EXPECT_EQ(rs->setField(QStringLiteral("Codi"), QStringLiteral("12a")).error().number, err::TypeMismatch);
    // No key at all.
    ASSERT_TRUE(rs->setField(QStringLiteral("Nom"), QStringLiteral("sin código")).ok());
    EXPECT_EQ(rs->Update().error().number, err::NullInIndex);
    rs->CancelUpdate();
    // A source that joins tables is read-only.
    auto joined = f.open(QStringLiteral("SELECT Pilots.Nom, Clubs.NomClub FROM Pilots INNER JOIN Clubs ON Pilots.Club = Clubs.NomClub"));
    EXPECT_FALSE(joined->updatable());
    // The refusal comes at AddNew, before any field can be filled in, and not at Update.
    EXPECT_EQ(joined->AddNew().error().number, err::ReadOnlyDb);
    // Unknown table.
    auto missing = Recordset::open(f.db, QStringLiteral("NoSuchTable"), nullptr);
    EXPECT_EQ(missing.error().number, dberr::InputTableNotFound);
}

TEST(Recordset, ValuesAreConvertedToTheFieldTypes)
{
    Fixture f;
    // A WHERE clause on a single table does not make the source read-only, in contrast to a join.
    auto curses = f.open(QStringLiteral("Select * from curses where tipuscursa <> 'rapida'"));
    ASSERT_TRUE(curses->updatable());
    ASSERT_TRUE(curses->AddNew().ok());
    ASSERT_TRUE(curses->setField(QStringLiteral("nomcursa"), QStringLiteral("Final")).ok());
    // This value keeps the new record inside the source's own filter, so it is found again after
    // the Requery.
    ASSERT_TRUE(curses->setField(QStringLiteral("tipuscursa"), QStringLiteral("0")).ok());
    ASSERT_TRUE(curses->setField(QStringLiteral("Carrils"), QStringLiteral(" 8 ")).ok());
    ASSERT_TRUE(curses->setField(QStringLiteral("pilot"), true).ok());
    ASSERT_TRUE(curses->setField(QStringLiteral("Data"), QDate(2024, 5, 17)).ok());
    ASSERT_TRUE(curses->Update().ok());
    EXPECT_EQ(f.db->scalar(QStringLiteral("SELECT Pilot FROM Curses"))->toInt(), -1);  // Jet's True
    // The field was given the text " 8 " with spaces around it. The stored type shows that it was
    // converted before writing: text kept as text would answer "text" here.
    EXPECT_EQ(f.db->scalar(QStringLiteral("SELECT typeof(Carrils) FROM Curses"))->toString(), QStringLiteral("integer"));
    ASSERT_TRUE(curses->Requery().ok());
    EXPECT_TRUE(curses->value(QStringLiteral("pilot")).toBool());
    // A date given without a time comes back as a date and time, at midnight of that day.
    EXPECT_EQ(curses->value(QStringLiteral("Data")).toDateTime(), QDate(2024, 5, 17).startOfDay());
    EXPECT_EQ(curses->value(QStringLiteral("Carrils")).toInt(), 8);

    auto pistes = f.open(QStringLiteral("Pistes"));
    ASSERT_TRUE(pistes->AddNew().ok());
    ASSERT_TRUE(pistes->setField(QStringLiteral("Codi"), QStringLiteral("1")).ok());
    ASSERT_TRUE(pistes->setField(QStringLiteral("Recorregut"), QStringLiteral("32,75")).ok());  // decimal comma
    ASSERT_TRUE(pistes->setField(QStringLiteral("Amplada"), QString()).ok());                 // empty box: Null
    ASSERT_TRUE(pistes->Update().ok());
    ASSERT_TRUE(pistes->Requery().ok());
    EXPECT_DOUBLE_EQ(pistes->value(QStringLiteral("Recorregut")).toDouble(), 32.75);
    EXPECT_TRUE(pistes->value(QStringLiteral("Amplada")).isNull());

    // The quick races are the other half of the table.
    auto rapid = f.open(QStringLiteral("Select * from curses where tipuscursa = 'rapida'"));
    EXPECT_EQ(rapid->RecordCount(), 0);
    // Written with a capital R while both sources say 'rapida'. Comparisons ignore case, so the
    // row belongs to rapid, which goes from 0 to 1, and not to curses, which stays at 1. Were case
    // to count, the numbers would be 0 and 2.
    ASSERT_TRUE(f.db->exec(QStringLiteral("INSERT INTO Curses (NomCursa, TipusCursa) VALUES ('Final#', 'Rapida')")).ok());
    ASSERT_TRUE(rapid->Requery().ok());
    EXPECT_EQ(rapid->RecordCount(), 1);
    ASSERT_TRUE(curses->Requery().ok());
    EXPECT_EQ(curses->RecordCount(), 1);
}

TEST(Recordset, FindsWithJetCriteriaAndBoundValues)
{
    Fixture f;
    auto rs = f.open(QStringLiteral("Pilots"));
    // Each row serves a search below: 1 and 3 have names that differ only in case, 2 has an
    // apostrophe, and 12 has a letter beyond ASCII and a code that begins with the same digit as
    // code 1.
    const struct {
        int codi;
        const char* nom;
        const char* cognoms;
    } pilots[] = {{1, "Ana", "Puig"}, {2, "Bea", "D'Artagnan"}, {3, "ana", "Vila"}, {12, "Òscar", "Peña"}};
    for (const auto& p : pilots)
        ASSERT_TRUE(f.addPilot(*rs, p.codi, QString::fromUtf8(p.nom), QString::fromUtf8(p.cognoms)).ok());
    ASSERT_TRUE(rs->Requery().ok());

    // Two answers in one: the status says whether the criterion could be run, the value whether a
    // record matched. Finding nothing is no error.
    auto found = rs->FindFirst(QStringLiteral("codi =12"));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->value(QStringLiteral("nom")).toString(), QString::fromUtf8("Òscar"));

    // Without a match the current record stays.
    EXPECT_FALSE(*rs->FindFirst(QStringLiteral("codi =99")));
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 12);

    // Names compare without regard to case; FindNext goes on from the current record.
    EXPECT_TRUE(*rs->FindFirst(QStringLiteral("nom ='ANA'")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 1);
    EXPECT_TRUE(*rs->FindNext(QStringLiteral("nom ='ANA'")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 3);
    // The search starts after the current record, code 3, and does not wrap round to code 1. The
    // current record stays at 3.
    EXPECT_FALSE(*rs->FindNext(QStringLiteral("nom ='ANA'")));
    EXPECT_TRUE(*rs->FindLast(QStringLiteral("nom ='ana'")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 3);
    EXPECT_TRUE(*rs->FindPrevious(QStringLiteral("nom ='ana'")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 1);
    // Jet's wildcard is the asterisk, so 'v*' means beginning with v, in either case: Vila, code
    // 3.
    EXPECT_TRUE(*rs->FindFirst(QStringLiteral("codi >1 and cognoms like 'v*'")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 3);

    // An apostrophe in a name is harmless with bound values and in memory.
    const QString name = QStringLiteral("D'Artagnan");
    EXPECT_TRUE(*rs->FindFirst(QStringLiteral("cognoms = ?"), {name}));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 2);
    // The search before this one already stopped at code 2. Going back to the first record makes
    // the next hit a real move.
    ASSERT_TRUE(rs->MoveFirst().ok());
    EXPECT_TRUE(*rs->findFirstEqual(QStringLiteral("COGNOMS"), QStringLiteral("d'artagnan")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 2);
    EXPECT_TRUE(rs->findFirstStartingWith(QStringLiteral("cognoms"), QStringLiteral("d'a")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 2);
    EXPECT_TRUE(rs->findFirstStartingWith(QStringLiteral("nom"), QString::fromUtf8("òs")));  // case folded beyond ASCII
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 12);
    // On a number field the beginning is compared as text: "1" fits both 1 and 12, and the first
    // in order, 1, is taken. The recordset stood on 12 before, so the search does start from the
    // top.
    EXPECT_TRUE(rs->findFirstStartingWith(QStringLiteral("codi"), QStringLiteral("1")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 1);
    // The percent sign is taken literally and no name begins with one. As a wildcard it would have
    // matched the first record.
    EXPECT_FALSE(rs->findFirstStartingWith(QStringLiteral("nom"), QStringLiteral("%")));
    EXPECT_TRUE(rs->NoMatch());
    // The same name spliced into a Jet criterion is a syntax error, never a
    // different statement.
    EXPECT_EQ(rs->FindFirst(QStringLiteral("cognoms ='") + name + QLatin1Char('\'')).error().number, err::BadQuery);
    EXPECT_EQ(f.db->scalar(QStringLiteral("SELECT count(*) FROM Pilots"))->toInt(), 4);
    // A criterion naming an unknown field.
    EXPECT_EQ(rs->FindFirst(QStringLiteral("nosuch = 1")).error().number, dberr::TooFewParameters);
}

TEST(Recordset, FindsInReadOnlySources)
{
    Fixture f;
    // The remainder i % 2 puts pilots 1 and 3 in team 1 and pilot 2 in team 0, so n = 2 can only
    // mean team 1.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(f.db->exec(QStringLiteral("INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot) VALUES (?,?,?)"),
                               {i % 2, i, QStringLiteral("P%1").arg(i)})
                        .ok());
    auto rs = f.open(QStringLiteral("Select CodiEquip, count(*) as n from PilotsEquip group by CodiEquip"));
    EXPECT_FALSE(rs->updatable());
    // The criterion names n, a column that exists only in the result of the grouping and in no
    // table. Searches must therefore work on the rows of the source, even when these cannot be
    // written.
    EXPECT_TRUE(*rs->FindFirst(QStringLiteral("n = 2")));
    EXPECT_EQ(rs->value(QStringLiteral("codiequip")).toInt(), 1);
    EXPECT_FALSE(*rs->FindFirst(QStringLiteral("n = 5")));
}

TEST(Recordset, BookmarksAndClones)
{
    Fixture f;
    auto rs = f.open(QStringLiteral("Pilots"));
    for (int codi = 1; codi <= 4; ++codi) ASSERT_TRUE(f.addPilot(*rs, codi, QStringLiteral("N%1").arg(codi)).ok());
    ASSERT_TRUE(rs->Requery().ok());
    // Position 2, counted from 0, is code 3.
    ASSERT_TRUE(rs->setAbsolutePosition(2).ok());
    const QVariant mark = *rs->Bookmark();
    auto clone = rs->Clone();
    EXPECT_EQ(clone->value(QStringLiteral("codi")).toInt(), 1);  // a clone starts at the first record
    ASSERT_TRUE(clone->setBookmark(mark).ok());                  // bookmarks are shared with clones
    EXPECT_EQ(clone->value(QStringLiteral("codi")).toInt(), 3);
    // A search on the clone does not move the original.
    EXPECT_TRUE(*clone->FindFirst(QStringLiteral("codi =4")));
    EXPECT_EQ(rs->value(QStringLiteral("codi")).toInt(), 3);
    // Writes through the clone reach the file.
    ASSERT_TRUE(clone->Edit().ok());
    ASSERT_TRUE(clone->setField(QStringLiteral("Nom"), QStringLiteral("Cloned")).ok());
    ASSERT_TRUE(clone->Update().ok());
    ASSERT_TRUE(rs->Requery().ok());
    EXPECT_TRUE(*rs->FindFirst(QStringLiteral("nom = 'cloned'")));
    // A bookmark of before the Requery names nothing now.
    EXPECT_EQ(rs->setBookmark(mark).error().number, dberr::NotABookmark);
    EXPECT_EQ(rs->setBookmark(QVariant()).error().number, dberr::NotABookmark);
}

TEST(Recordset, SignalsFollowTheRows)
{
    Fixture f;
    auto rs = f.open(QStringLiteral("Pilots"));
    // The spies are attached once the recordset is open, so they count only what the calls below
    // cause.
    QSignalSpy inserted(rs.get(), &Recordset::rowInserted);
    QSignalSpy removed(rs.get(), &Recordset::rowRemoved);
    QSignalSpy changed(rs.get(), &Recordset::rowChanged);
    QSignalSpy moved(rs.get(), &Recordset::currentChanged);
    ASSERT_TRUE(f.addPilot(*rs, 1, QStringLiteral("A")).ok());
    ASSERT_TRUE(f.addPilot(*rs, 2, QStringLiteral("B")).ok());
    EXPECT_EQ(inserted.size(), 2);
    // The signal's first argument is the row's index from 0: the second record added is row 1.
    EXPECT_EQ(inserted.last().at(0).toInt(), 1);
    // Writes one cell by row and field index, with no Edit or Update by the caller. It gives
    // exactly one rowChanged, which also shows that the two additions gave none.
    ASSERT_TRUE(rs->setValueAt(0, rs->fieldIndex(QStringLiteral("Nom")), QStringLiteral("A2")).ok());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(rs->valueAt(0, rs->fieldIndex(QStringLiteral("nom"))).toString(), QStringLiteral("A2"));
    // Delete needs a current record and the test makes no move of its own, so its success also
    // shows that the calls above have left one.
    ASSERT_TRUE(rs->Delete().ok());
    EXPECT_EQ(removed.size(), 1);
    EXPECT_GE(moved.size(), 2);
}

TEST(Recordset, RequerySeesFieldsAddedToTheTable)
{
    DbFolder folder;
    auto db = folder.open(QStringLiteral("bases/carreravpt.mdb"));
    ASSERT_TRUE(db);
    auto rs = Recordset::open(db, QStringLiteral("SELECT General.* From [General] ORDER BY General.CodiPilot"), nullptr);
    ASSERT_TRUE(rs.ok());
    EXPECT_TRUE((*rs)->updatable());
    EXPECT_EQ((*rs)->fieldCount(), 3);
    // The recordset holds no statement open, so the table can be altered.
    ASSERT_TRUE(db->addField(QStringLiteral("General"), QStringLiteral("Pasada"), FieldType::Integer).ok());
    EXPECT_EQ(db->addField(QStringLiteral("General"), QStringLiteral("PASADA"), FieldType::Integer).error().number,
              err::FieldExists);
    // Requery reads the list of fields anew as well as the rows: General.* now yields four. Field
    // indexes kept from before should be looked up again by name.
    ASSERT_TRUE((*rs)->Requery().ok());
    EXPECT_EQ((*rs)->fieldCount(), 4);
    ASSERT_TRUE((*rs)->AddNew().ok());
    ASSERT_TRUE((*rs)->setField(QStringLiteral("codipilot"), 5).ok());
    ASSERT_TRUE((*rs)->setField(QStringLiteral("pasada"), 2).ok());
    ASSERT_TRUE((*rs)->Update().ok());
    EXPECT_TRUE(*(*rs)->FindFirst(QStringLiteral("codipilot =5 and pasada = 2")));
}

// An added record shows what the file holds: the table's defaults for the
// fields not set, the counter's value, converted values.
TEST(Recordset, AddedRecordMatchesTheStoredRow)
{
    DbFolder folder;
    auto db = folder.open(QStringLiteral("bases/CarreraVET.mdb"));
    ASSERT_TRUE(db);
    // The first and third sources read the same table, the third through a filter on a field that
    // the test never sets. Its new records stay in the source only if the default for that field
    // satisfies the filter.
    for (const char* source : {"PilotsCursa", "HistorialEquips", "Select * from pilotscursa where Enmanga = false"}) {
        SCOPED_TRACE(source);
        auto rs = Recordset::open(db, QLatin1String(source), nullptr);
        ASSERT_TRUE(rs.ok());
        Recordset& r = **rs;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(r.AddNew().ok());
            // A negative index means that the source has no such field; this tells the pilots'
            // sources from the teams' one.
            if (r.fieldIndex(QStringLiteral("Codi")) >= 0) {
                // Both rounds use code 4, so this table accepts the same code twice. The number is
                // given as text, and below as 3.0, to put the conversion to the test.
                ASSERT_TRUE(r.setField(QStringLiteral("Codi"), QStringLiteral("4")).ok());
                ASSERT_TRUE(r.setField(QStringLiteral("Nom"), QString()).ok());
            } else {
                ASSERT_TRUE(r.setField(QStringLiteral("CodiEquip"), 3.0).ok());
                ASSERT_TRUE(r.setField(QStringLiteral("horaentrada"), QDateTime(QDate(2024, 5, 1), QTime(10, 30))).ok());
            }
            ASSERT_TRUE(r.Update().ok());
        }
        // The rows are copied out before the Requery replaces them. The copy is what the recordset
        // believed after its Updates; what is read afterwards is what the file holds.
        QVector<QVector<QVariant>> cached;
        for (int row = 0; row < r.RecordCount(); ++row) {
            QVector<QVariant> values;
            for (int c = 0; c < r.fieldCount(); ++c) values << r.valueAt(row, c);
            cached << values;
        }
        ASSERT_TRUE(r.Requery().ok());
        // Has to stop the test when it fails, because the loops below index the copy by the row
        // numbers of the new reading.
        ASSERT_EQ(r.RecordCount(), cached.size());
        for (int row = 0; row < r.RecordCount(); ++row)
            for (int c = 0; c < r.fieldCount(); ++c) {
                const QVariant a = cached[row][c], b = r.valueAt(row, c);
                // Null is compared apart from the text, since a Null and an empty text both give
                // an empty string in the next comparison.
                EXPECT_EQ(a.isNull(), b.isNull()) << str(r.fieldNames()[c]);
                EXPECT_EQ(a.toString(), b.toString()) << str(r.fieldNames()[c]);
            }
        // Empties the table that the first and third sources share, so that the third pass starts
        // without the rows of the first.
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM PilotsCursa")).ok());
    }
}

// A record source with placeholders reads its values at every read: the
// open, a requery, a search (its own values after the source's) and a copy.
TEST(Recordset, SourceParametersAreBoundAtEveryRead)
{
    Fixture f;
    {
        auto pilots = f.open(QStringLiteral("Pilots"));
        for (int c : {10, 20, 30, 40}) ASSERT_TRUE(f.addPilot(*pilots, c, QStringLiteral("P%1").arg(c)).ok());
    }
    Recordset rs;
    // The limit of 35 lets 10, 20 and 30 through and keeps 40 out, so a reading that ignored the
    // value would show a fourth code.
    ASSERT_TRUE(rs.open(f.db, QStringLiteral("SELECT Codi, Nom FROM Pilots WHERE Codi < ? ORDER BY Codi"), {35}).ok());
    auto codes = [](Recordset& r) {
        QList<int> out;
        for (Status s = r.MoveFirst(); !r.eof(); r.MoveNext()) out << r.value(QStringLiteral("Codi")).toInt();
        return out;
    };
    EXPECT_EQ(codes(rs), (QList<int>{10, 20, 30}));
    ASSERT_TRUE(rs.Requery().ok());
    EXPECT_EQ(codes(rs), (QList<int>{10, 20, 30}));
    // The source's value must come first: Codi < 35 and Codi > 15 gives 20. With the two exchanged
    // it would be Codi < 15 and Codi > 35, which nothing satisfies.
    auto found = rs.FindFirst(QStringLiteral("Codi > ?"), {15});
    ASSERT_TRUE(found.ok()) << str(found.status());
    EXPECT_TRUE(*found);
    EXPECT_EQ(rs.value(QStringLiteral("Codi")).toInt(), 20);
    const std::unique_ptr<Recordset> copy = rs.Clone();
    // The Requery makes the copy read the file for itself, which it can do only if Clone handed on
    // the source's value along with its text.
    ASSERT_TRUE(copy->Requery().ok());
    EXPECT_EQ(codes(*copy), (QList<int>{10, 20, 30}));
    // A grouped source, as the heat's lap queries are.
    Recordset grouped;
    // Every pilot has a name, so Nom IS NULL is the same for all and there is one group. Without
    // code 20 it counts 10, 30 and 40, hence 3.
    ASSERT_TRUE(grouped.open(f.db, QStringLiteral("SELECT Count(Codi) AS n FROM Pilots WHERE Codi <> ? GROUP BY Nom IS NULL"),
                             {QVariant::fromValue<qint64>(20)})
                    .ok());
    EXPECT_EQ(grouped.value(QStringLiteral("n")).toInt(), 3);
}

}  // namespace recordset_test
