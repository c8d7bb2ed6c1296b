/*
 * Fills and reorders the lane table in place. A pilot's turn is his row, and his lane is worked
 * out from the row index, so adding, deleting and rotating rows also write lane cells, while
 * exchangeRows swaps only the pilots. laneCell chooses between a number and an empty text, and
 * laneRowColour reads that cell back to tell a driving pilot from a waiting one. The rest serves
 * the pilot list: band colours that depend on the call before, and the SQL that orders it.
 */
#include "PracticeLanes.h"

namespace vk::practice {

namespace {

QString textOf(const QVariant& v) { return v.isValid() && !v.isNull() ? Table2D::toText(v) : QString(); }

void writePilot(Table2D& t, int r, const PracticePilot& p, bool teams)
{
    t.set(r, mangas::practice::Codi, textOf(p.Codi));
    t.set(r, mangas::practice::Nom, textOf(p.Nom));
    t.set(r, mangas::practice::Cognoms, textOf(p.Cognoms));
    if (teams) t.set(r, mangas::practice::NomEquip, textOf(p.NomEquip));
}

// With 3 lanes, number 3 gives 3 and number 4 gives an empty text, the mark of a waiting pilot
// that laneRowColour tests for.
QVariant laneCell(int laneNumber, int lanes)
{
    return lanes >= laneNumber ? QVariant(laneNumber) : QVariant(QString());
}

}  // namespace

std::optional<int> laneCount(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > kMaxLanes) return std::nullopt;
    return n;
}

bool assignAutomatic(Table2D& t, const std::vector<PracticePilot>& pilots, int lanes, bool teams)
{
    if (pilots.empty()) return false;
    // Each column of the chosen layout is written below, so no cell depends on what the table held
    // before.
    t.resize(int(pilots.size()), layoutColumns(teams));
    for (int r = 0; r < int(pilots.size()); ++r) {
        t.set(r, mangas::practice::Carril, laneCell(r + 1, lanes));
        writePilot(t, r, pilots[size_t(r)], teams);
    }
    return true;
}

void assignCustom(Table2D& t) { t.clear(); }

int addPilot(Table2D& t, const PracticePilot& p, int lanes, bool teams)
{
    // The count before the table grows is also the index of the new row.
    const int n = t.rowCount();
    // The first pilot sets the column count for the rows that follow, so `teams` has to stay the
    // same while the table is being filled.
    if (n == 0) t.resize(1, layoutColumns(teams));
    else t.appendRows(1);
    t.set(n, mangas::practice::Carril, laneCell(n + 1, lanes));
    writePilot(t, n, p, teams);
    return n;
}

bool exchangeRows(Table2D& t, int from, int to, bool teams)
{
    if (from == to || from < 0 || to < 0 || from >= t.rowCount() || to >= t.rowCount()) return false;
    const int last = teams ? mangas::practice::NomEquip : mangas::practice::Cognoms;
    // Starts at the code, past the lane column: the lane belongs to the row, not to the pilot.
    for (int c = mangas::practice::Codi; c <= last; ++c) {
        const QVariant a = t.value(from, c);
        t.set(from, c, t.value(to, c));
        t.set(to, c, a);
    }
    return true;
}

void numberLanes(Table2D& t, int lanes)
{
    for (int r = 0; r < t.rowCount(); ++r) t.set(r, mangas::practice::Carril, laneCell(r + 1, lanes));
}

bool deleteRow(Table2D& t, int row, int lanes)
{
    if (row < 0 || row >= t.rowCount()) return false;
    t.deleteRows(row, 1);
    // The rows below have moved up, so a waiting pilot may gain a lane: with 2 lanes and 3 rows,
    // deleting row 0 puts the former row 2 on lane 2.
    numberLanes(t, lanes);
    return true;
}

Rotation rotate(Table2D& t, int lanes, bool teams)
{
    const int n = t.rowCount();
    if (n == 0) return Rotation::Empty;
    if (n == 1) return Rotation::Unchanged;
    const int last = n - 1;
    bool numeric = false;
    // The last row is copied before deleteRows removes it. A code that reads as a number goes back
    // as a number, any other code as it was.
    const qlonglong code = t.text(last, mangas::practice::Codi).trimmed().toLongLong(&numeric);
    const QVariant codi = numeric ? QVariant(code) : t.value(last, mangas::practice::Codi);
    const QVariant nom = t.value(last, mangas::practice::Nom);
    const QVariant cognoms = t.value(last, mangas::practice::Cognoms);
    const QVariant equip = t.value(last, mangas::practice::NomEquip);
    t.deleteRows(last, 1);
    t.insertRows(0, 1);
    // Lanes are cleared first because each pilot came down with his old number; the next loop
    // numbers only the first `lanes` rows.
    for (int r = 0; r < t.rowCount(); ++r) t.set(r, mangas::practice::Carril, QString());
    for (int i = 0; i < lanes && i < t.rowCount(); ++i) t.set(i, mangas::practice::Carril, i + 1);
    t.set(0, mangas::practice::Codi, codi);
    t.set(0, mangas::practice::Nom, nom);
    t.set(0, mangas::practice::Cognoms, cognoms);
    if (teams) t.set(0, mangas::practice::NomEquip, equip);
    return Rotation::Rotated;
}

std::optional<uint32_t> laneRowColour(const Table2D& t, int row)
{
    if (!t.text(row, mangas::practice::Carril).isEmpty()) return kOnLaneColour;
    return std::nullopt;
}

std::optional<uint32_t> TeamBands::colour(const QString& team)
{
    // An empty cell leaves the state alone, so the same team after a gap keeps its colour: A,
    // empty, A, B gives orange, none, orange, yellow.
    if (team.isEmpty()) return std::nullopt;
    if (team == UltimoTextoCelda) return UltimoColorCelda;
    UltimoTextoCelda = team;
    // The starting colour 0 is not orange, so the first team after a reset gets orange.
    UltimoColorCelda = UltimoColorCelda == kOrange ? kYellow : kOrange;
    return UltimoColorCelda;
}

void TeamBands::reset()
{
    UltimoTextoCelda.clear();
    UltimoColorCelda = 0;
}

std::vector<std::optional<uint32_t>> teamBands(const std::vector<QString>& teams)
{
    TeamBands bands;
    std::vector<std::optional<uint32_t>> out;
    out.reserve(teams.size());
    for (const QString& t : teams) out.push_back(bands.colour(t));
    return out;
}

QString columnField(int column)
{
    static const char* const fields[] = {"Codi", "Nom", "Cognoms", "VecesEntre", "NomEquip"};
    return column >= 0 && column < 5 ? QString::fromLatin1(fields[column]) : QString();
}

std::optional<QString> sortSource(int column)
{
    const QString head = QStringLiteral("SELECT * FROM pilotscursa ORDER BY ") + columnField(column);
    switch (column) {
    case 0: return head + QStringLiteral(", nom,cognoms");
    case 1: return head + QStringLiteral(", cognoms,codi");
    case 2: return head + QStringLiteral(", nom, codi");
    // Also drops the text built above for a column outside the list, where columnField gives an
    // empty name.
    default: return std::nullopt;
    }
}

QString pilotSource(bool teams)
{
    // Ordering by team puts its pilots on consecutive rows, which the bands need to show one
    // colour per team.
    return teams ? QStringLiteral("Select * from pilotscursa order by nomequip,codi")
                 : QStringLiteral("Select * from pilotscursa");
}

}  // namespace vk::practice
