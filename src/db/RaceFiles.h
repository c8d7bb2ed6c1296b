#pragma once
// Race database files: data/NAME.mdb (a quick race's stored name ends with
// "#": data/NAME#.mdb), copied from the template of the race's kind, and the
// per-lane columns of General.
//
// Race names reach the file system only through raceDatabasePath(): letters
// (accented Latin letters included), digits, blank, comma, hyphen and a
// period that does not lead, plus one "#" at the end of a quick race's stored
// name. Anything else is refused with err::BadFileName (52) and a description
// naming the character, so no path can leave data/.
//
// Creating a file over one that holds data (participants, heat plan, race
// values, laps or results) keeps the old file as a backup (or refuses, as the
// caller chooses); the new file is built aside and moved
// into place, so a failed copy changes nothing. Created::rollback() undoes a
// creation when the step after it (writing the Curses row) fails.
#include "ErrorInfo.h"
#include "RaceKind.h"

#include <QString>
#include <cstdint>

namespace vk {

class Database;
class LanguageTable;

enum class RaceTemplate { None, CarreraVPT, CarreraVET, Entrena };

// What keeps a race file from being made from its template or opened, told
// to the operator by its full path (RaceFiles::problemText).
enum class RaceFileProblem {
    None,
    DataFolderMissing,  // no folder data/
    TemplateMissing,    // no template file (or no folder bases/)
    TemplateDamaged,    // the template is no database, is damaged or is not a race template
    RaceFileMissing,    // no file data/NAME.mdb
    RaceFileDamaged,    // the race file is no database, is damaged or holds no table
};

class RaceFiles {
public:
    explicit RaceFiles(QString dirInicial);

    // The template of a race kind: kinds 0 and 7 carreravpt.mdb, 2
    // CarreraVET.mdb, 6 entrena.mdb; any other kind none.
    static RaceTemplate templateForKind(RaceKind kind);
    // The template of a stored Curses.TipusCursa: a quick race's "Rapida"
    // (any case) carreravpt.mdb, a kind's digit its kind's template.
    static RaceTemplate templateForStored(const QString& tipusCursa);
    // "carreravpt.mdb", "CarreraVET.mdb", "entrena.mdb"; empty for None.
    static QString templateFileName(RaceTemplate t);
    // dirInicial/bases/<template file>; empty for None.
    QString templatePath(RaceTemplate t) const;

    // The stored name of a quick race typed as `typed`: typed + "#".
    static QString quickRaceStoredName(const QString& typed) { return typed + QLatin1Char('#'); }
    // Whether `storedName` may name a file (see above); 52 with the reason.
    static Status checkRaceName(const QString& storedName);
    // The longest stored name a file takes, in bytes (characters, for the
    // names the workspace lets the operator type).
    static int maxNameLength();
    // A character of a name as a message shows it: itself when it prints,
    // otherwise its code ("U+0009"); a character beyond U+FFFF whole
    // ("😀", "U+E0001"), never half of it.
    static QString shownCharacter(char32_t c);
    // The operator's message for a refused name, in language `idioma`.
    static QString refusedNameText(uint8_t idioma, const QString& storedName);

    // dirInicial/data/<storedName>.mdb, after checkRaceName.
    Result<QString> raceDatabasePath(const QString& storedName) const;
    // dirInicial/data.
    QString dataFolder() const;

    // Whether the template of `kind` may be copied, read as it is (nothing
    // is written to it): err::FileNotFound (53) when it is missing,
    // err::Corrupt (3049) when it is no database, fails the database's
    // integrity check or lacks a table of its definition. Each names the
    // template's full path.
    Status checkTemplate(RaceTemplate kind) const;
    // Whether the race file at `path` can be opened, read as it is (nothing
    // is written to it): err::FileNotFoundDb (3024) when it is missing,
    // err::Corrupt (3049) when it is no database, fails the database's
    // quick check or holds no table at all. A file of an older layout
    // (some table or field missing) passes: the opening tells that itself.
    static Status checkRaceFile(const QString& path);

    // The problem behind `e`, a failure of createRaceDatabase(_, kind): the
    // folder data/ or the template missing, or the template damaged (the
    // folder and the template are looked at again); None for any other
    // failure, which the error reporter tells.
    RaceFileProblem creationProblem(RaceTemplate kind, const ErrorInfo& e) const;
    // The problem behind `e`, a failure of checkRaceFile(path).
    static RaceFileProblem openingProblem(const ErrorInfo& e);
    // The operator's message for `problem` about `path` (the folder, the
    // template or the race file): what is wrong, with the whole path, and
    // what to do, in language `idioma` (2 English, otherwise Castilian).
    QString problemText(uint8_t idioma, RaceFileProblem problem, const QString& path) const;
    static const LanguageTable& texts();

    // Whether the file holds results: laps in Historial, rows in General, or
    // a heat started or finished in EstadoCarrera. A file that cannot be read
    // as a race database counts as holding results (it is never thrown away).
    static bool holdsResults(const QString& path);
    // The same question on an open race database; fails when the file
    // cannot be read.
    static Result<bool> holdsResults(Database& db);
    // Whether the file holds any data of a race: a row in any of its tables
    // (participants, teams, heat plan, heat states, laps, results, team
    // summary), or race values in Config beyond the template's empty row. A
    // file that cannot be read as a race database counts as holding data.
    static bool holdsData(const QString& path);

    // What to do with an existing file of the same name.
    enum class Existing {
        BackupResults,  // keep it as a backup when it holds data, else replace it
        Refuse,         // fail with err::FileExists (58) when it holds data, else replace it
        Overwrite,      // replace it (its data is lost)
    };
    struct Created {
        QString path;        // the new race database
        QString backupPath;  // where the replaced file was kept; empty when none
        // Deletes the new file and puts the backup back under its name.
        Status rollback() const;
    };
    // Copies the template of `kind` to data/<storedName>.mdb. Fails with
    // err::FileNotFound (53) when the template is missing, err::Corrupt
    // (3049) when it is damaged (checkTemplate), err::PathNotFound (76) when
    // data/ is missing, err::FileInUse (3045) when a connection of the
    // program holds the target open, and for a kind without template with
    // err::InvalidProcedure (5) (the caller creates no file for those kinds).
    // Nothing is written on any of these failures.
    // A write-ahead log left beside a replaced file goes with its backup or
    // is removed, so it can never be replayed into the new file.
    Result<Created> createRaceDatabase(const QString& storedName, RaceTemplate kind,
                                       Existing existing = Existing::BackupResults) const;

    // Adds to General, for k = 1 to `lanes`, "TVueltas"k (Long), "Carril"k
    // (Byte) and "Tiempo"k (Long), then "Pasada" (Integer) when `withPasada`;
    // none required. Columns already present are left as they are, so a
    // repeated call adds only what is missing. One transaction.
    static Status addLaneColumns(Database& db, int lanes, bool withPasada);
    // Adds "Pasada" (Integer, not required) to General when it lacks it;
    // true when it was added.
    static Result<bool> ensurePasada(Database& db);

    // The per-lane column names of lane k: "TVueltas12", "Carril12", "Tiempo12".
    static QString tVueltas(int k) { return QStringLiteral("TVueltas") + QString::number(k); }
    static QString carril(int k) { return QStringLiteral("Carril") + QString::number(k); }
    static QString tiempo(int k) { return QStringLiteral("Tiempo") + QString::number(k); }

private:
    QString dir_;
};

}  // namespace vk
