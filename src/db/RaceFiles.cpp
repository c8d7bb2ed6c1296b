/*
 * Names, creates, checks and undoes the SQLite file that each race keeps in the data folder. A
 * stored race name is vetted character by character before it becomes a path; creation then checks
 * the template, reads it into memory, decides from the old file's contents whether a backup is
 * due, and swaps the new file in. The paths returned by a creation are what a later rollback works
 * from, so the caller must keep them until its own next step has succeeded. Failures travel as
 * error numbers, which are mapped to a few problems with a text in Castilian or English. An object
 * holds just the working folder; everything else is read afresh from the disk.
 */
#include "RaceFiles.h"

#include "Database.h"
#include "FileErrors.h"
#include "Schema.h"
#include "Texts.h"
#include "WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vk {

namespace {

// Room for ".mdb", a backup suffix and SQLite's "-wal" within a 255-byte name.
constexpr int kMaxNameBytes = 236;

// SQLite finds these files by adding the suffix to the database's own name, so they have to be
// removed or renamed together with it.
const QStringList kSideFiles = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

// The character and its position are set for BadChar and LeadingPeriod alone; the other kinds
// concern the name as a whole.
struct NameProblem {
    enum Kind { None, Empty, TooLong, BadChar, LeadingPeriod } kind = None;
    char32_t ch = 0;   // the whole character, also one beyond U+FFFF
    int position = 0;  // 1-based, in characters
};

// Reports the first problem from the left, so a name with several faults shows one at a time.
// checkRaceName() and refusedNameText() both ask here, which keeps the verdict and the operator's
// message in agreement.
NameProblem findProblem(const QString& name)
{
    NameProblem p;
    if (name.isEmpty()) {
        p.kind = NameProblem::Empty;
        return p;
    }
    // UCS-4 makes a character beyond U+FFFF one element, so position counts whole characters and
    // not UTF-16 halves.
    const QList<uint> chars = name.toUcs4();
    const int last = int(chars.size()) - 1;
    // The period and "#" depend on where they stand. "#" passes as the last character of a longer
    // name, so "Cup#" is accepted while "#" alone is a BadChar at position 1.
    for (int i = 0; i <= last; ++i) {
        const char32_t c = chars[i];
        bool ok = false;
        // Both tests are needed: the script test refuses Greek or Cyrillic letters, and the letter
        // test refuses Latin-script characters that are not letters.
        if (QChar::isLetter(c) && QChar::script(c) == QChar::Script_Latin) ok = true;
        else if (c >= U'0' && c <= U'9') ok = true;
        else if (c == U' ' || c == U',' || c == U'-') ok = true;
        else if (c == U'.') ok = i > 0;
        else if (c == U'#') ok = i == last && i > 0;
        if (!ok) {
            // A period fails in first place only, so a refused period is a leading one.
            p.kind = c == U'.' ? NameProblem::LeadingPeriod : NameProblem::BadChar;
            p.ch = c;
            p.position = i + 1;
            return p;
        }
    }
    // File systems count bytes, and an accented letter takes two or more in UTF-8. With 236 bytes,
    // ".mdb" (4), ".bak999" (7) and "-journal" (8) add up to exactly 255, so a longer suffix needs
    // a lower limit.
    if (name.toUtf8().size() > kMaxNameBytes) p.kind = NameProblem::TooLong;
    return p;
}

// A rename reaches the disk for certain once its directory is synced. This is a best effort: a
// folder that cannot be opened or synced is passed over, since the file itself is already in
// place.
void syncDir(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Keeps `from` also under the name `to` (a hard link, or a copy where links
// are not possible).
bool keepAs(const QString& from, const QString& to)
{
    // With a link, both names lead to the same file and no data is copied; `from` stays in place
    // until something is moved over it. Neither way replaces an existing `to`.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    return QFile::copy(from, to);
}

}  // namespace

RaceFiles::RaceFiles(QString dirInicial) : dir_(std::move(dirInicial)) {}

RaceTemplate RaceFiles::templateForKind(RaceKind kind)
{
    switch (kind.code()) {
    case RaceKind::TimePilots:
    case RaceKind::DigitalPilots: return RaceTemplate::CarreraVPT;
    case RaceKind::TimeTeams: return RaceTemplate::CarreraVET;
    case RaceKind::Practice: return RaceTemplate::Entrena;
    default: return RaceTemplate::None;
    }
}

RaceTemplate RaceFiles::templateForStored(const QString& tipusCursa)
{
    // "Rapida" is a word and not a kind's digit, so it is matched before fromStored() gets the
    // text.
    if (tipusCursa.trimmed().compare(QLatin1String("Rapida"), Qt::CaseInsensitive) == 0) return RaceTemplate::CarreraVPT;
    return templateForKind(RaceKind::fromStored(tipusCursa));
}

QString RaceFiles::templateFileName(RaceTemplate t)
{
    switch (t) {
    case RaceTemplate::CarreraVPT: return QStringLiteral("carreravpt.mdb");
    case RaceTemplate::CarreraVET: return QStringLiteral("CarreraVET.mdb");
    case RaceTemplate::Entrena: return QStringLiteral("entrena.mdb");
    case RaceTemplate::None: break;
    }
    return {};
}

QString RaceFiles::templatePath(RaceTemplate t) const
{
    const QString f = templateFileName(t);
    return f.isEmpty() ? QString() : QDir(dir_).filePath(QStringLiteral("bases/") + f);
}

int RaceFiles::maxNameLength() { return kMaxNameBytes; }

QString RaceFiles::shownCharacter(char32_t c)
{
    // Blanks are shown by code because they would be invisible in a message. A no-break space
    // becomes "U+00a0", and toUpper() turns that into "U+00A0".
    if (QChar::isPrint(c) && !QChar::isSpace(c)) return QString::fromUcs4(&c, 1);
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

Status RaceFiles::checkRaceName(const QString& storedName)
{
    const NameProblem p = findProblem(storedName);
    switch (p.kind) {
    case NameProblem::None: return {};
    case NameProblem::Empty: return Status::fail(err::BadFileName, QStringLiteral("The race name is empty."));
    case NameProblem::TooLong:
        return Status::fail(err::BadFileName, QStringLiteral("The race name '%1' is too long for a file name.").arg(storedName));
    case NameProblem::LeadingPeriod:
        return Status::fail(err::BadFileName,
                            QStringLiteral("The race name '%1' may not begin with a period.").arg(storedName));
    case NameProblem::BadChar:
        return Status::fail(err::BadFileName, QStringLiteral("The race name '%1' holds the character '%2' (position %3), "
                                                             "which a file name may not hold.")
                                                  .arg(storedName, RaceFiles::shownCharacter(p.ch))
                                                  .arg(p.position));
    }
    return {};
}

// An acceptable name gives an empty text, so the result also tells whether there is anything to
// show. Language 2 is English and every other value gives Castilian.
QString RaceFiles::refusedNameText(uint8_t idioma, const QString& storedName)
{
    const NameProblem p = findProblem(storedName);
    const bool eng = idioma == 2;
    QString why;
    switch (p.kind) {
    case NameProblem::None: return {};
    case NameProblem::Empty: why = eng ? QStringLiteral("The race name is empty.") : QStringLiteral("El nombre de la carrera está vacío."); break;
    case NameProblem::TooLong:
        why = eng ? QStringLiteral("The race name is too long.") : QStringLiteral("El nombre de la carrera es demasiado largo.");
        break;
    case NameProblem::LeadingPeriod:
        why = eng ? QStringLiteral("The race name may not begin with a period.")
                  : QStringLiteral("El nombre de la carrera no puede empezar por un punto.");
        break;
    case NameProblem::BadChar:
        why = eng ? QStringLiteral("The race name holds the character \"%1\", which is not allowed.")
                        .arg(RaceFiles::shownCharacter(p.ch))
                  : QStringLiteral("El nombre de la carrera contiene el carácter \"%1\", que no se admite.")
                        .arg(RaceFiles::shownCharacter(p.ch));
        break;
    }
    // The second line states the permitted characters whatever the reason was. It leaves out "#",
    // which belongs to the stored form of a quick race and is not typed by the operator.
    return why + QLatin1Char('\n') +
           (eng ? QStringLiteral("Use letters, digits, blanks, commas, hyphens and periods (not at the start).")
                : QStringLiteral("Use letras, números, espacios, comas, guiones y puntos (no al principio)."));
}

Result<QString> RaceFiles::raceDatabasePath(const QString& storedName) const
{
    Status s = checkRaceName(storedName);
    if (!s.ok()) return s.error();
    const QString data = dataFolder();
    const QString path = QDir::cleanPath(data + QLatin1Char('/') + storedName + QStringLiteral(".mdb"));
    // A second barrier behind the character rules: once cleaned, the path must lie directly in the
    // data folder. The two sides are compared as text, so this relies on dataFolder() giving an
    // absolute path without a trailing slash or "..".
    if (QFileInfo(path).absolutePath() != data)
        return ErrorInfo{err::BadFileName, QStringLiteral("The race name '%1' leaves the data folder.").arg(storedName)};
    return path;
}

QString RaceFiles::dataFolder() const { return WorkFolder::dataPath(dir_); }

namespace {

// Must know the same templates as templateFileName(): a new RaceTemplate value needs a case in
// both, or checkTemplate() refuses it as a race without template.
const schema::File* definitionOf(RaceTemplate t)
{
    switch (t) {
    case RaceTemplate::CarreraVPT: return &schema::carreraVPT();
    case RaceTemplate::CarreraVET: return &schema::carreraVET();
    case RaceTemplate::Entrena: return &schema::entrena();
    case RaceTemplate::None: break;
    }
    return nullptr;
}

}  // namespace

Status RaceFiles::checkTemplate(RaceTemplate kind) const
{
    const schema::File* definition = definitionOf(kind);
    if (!definition) return Status::fail(err::InvalidProcedure, QStringLiteral("This kind of race has no template."));
    // The path is made absolute because it goes into the messages, where a relative one would not
    // tell the operator which folder was meant.
    const QString tpl = QDir::cleanPath(QDir(dir_).absoluteFilePath(templatePath(kind)));
    if (!QFileInfo(tpl).isFile())
        return Status::fail(err::FileNotFound, QStringLiteral("The race template '%1' was not found.").arg(tpl));
    QStringList tables;
    const Status sound = Database::inspect(tpl, true, &tables);
    if (!sound.ok()) {
        // Corrupt alone is reworded to name the template; other errors, such as a file that cannot
        // be read, keep their own number and text.
        if (sound.error().number != err::Corrupt) return sound;
        return Status::fail(err::Corrupt, QStringLiteral("The race template '%1' is damaged: %2").arg(tpl, sound.error().description));
    }
    // Compares table names without regard to case. Extra tables are accepted, and columns are not
    // looked at.
    for (const schema::Table& table : definition->tables)
        if (!tables.contains(table.name, Qt::CaseInsensitive))
            return Status::fail(err::Corrupt,
                                QStringLiteral("'%1' is not a race template: it has no table %2.").arg(tpl, table.name));
    return {};
}

Status RaceFiles::checkRaceFile(const QString& path)
{
    QStringList tables;
    // The quick check: a race file may hold a long day of laps, and the
    // check runs at every opening.
    const Status sound = Database::inspect(path, false, &tables);
    if (!sound.ok()) return sound;
    // A file can pass the check above and still have no tables, as an empty SQLite database does;
    // this keeps it from being opened as a race.
    if (tables.isEmpty())
        return Status::fail(err::Corrupt, QStringLiteral("'%1' holds no table: it is not a race file.").arg(path));
    return {};
}

RaceFileProblem RaceFiles::creationProblem(RaceTemplate kind, const ErrorInfo& e) const
{
    if (e.ok()) return RaceFileProblem::None;
    // The folder comes first and decides whatever the error number is, since without it no
    // creation can succeed even with a good template.
    if (!QFileInfo(dataFolder()).isDir()) return RaceFileProblem::DataFolderMissing;
    const QString tpl = templatePath(kind);
    if (tpl.isEmpty()) return RaceFileProblem::None;
    // The number alone is not enough: the template is looked for again, and when it is there the
    // error is left to the general reporter.
    if (e.number == err::FileNotFound && !QFileInfo(tpl).isFile()) return RaceFileProblem::TemplateMissing;
    if (e.number == err::Corrupt) return RaceFileProblem::TemplateDamaged;
    return RaceFileProblem::None;
}

// Reads just the number, so `e` must come from checkRaceFile(); the numbers for a missing file
// differ between opening (FileNotFoundDb) and creation (FileNotFound).
RaceFileProblem RaceFiles::openingProblem(const ErrorInfo& e)
{
    if (e.number == err::FileNotFoundDb) return RaceFileProblem::RaceFileMissing;
    if (e.number == err::Corrupt) return RaceFileProblem::RaceFileDamaged;
    return RaceFileProblem::None;
}

// Built at the first call and shared from then on. Each entry is the key, the Castilian text and
// the English text, and the keys must match those in problemText() letter for letter.
const LanguageTable& RaceFiles::texts()
{
    // %1 the full path of the folder or file, %2 the working folder.
    static const LanguageTable t{
        {QStringLiteral("Datos:Falta"),
         QStringLiteral("No se encuentra la carpeta de los ficheros de carrera:\n%1\n\nNo se ha creado la carrera. La "
                        "carpeta de trabajo debe contener slot.mdb y las carpetas bases y data. Puede crear las que "
                        "faltan con:\nvelkor-setup \"%2\""),
         QStringLiteral("The folder of the race files was not found:\n%1\n\nThe race has not been created. The working "
                        "folder must hold slot.mdb and the folders bases and data. Create the missing ones with:\n"
                        "velkor-setup \"%2\"")},
        {QStringLiteral("Plantilla:Falta"),
         QStringLiteral("No se encuentra la plantilla de la carrera:\n%1\n\nNo se ha creado la carrera. Puede crear las "
                        "plantillas que faltan (y la carpeta bases) con:\nvelkor-setup \"%2\""),
         QStringLiteral("The race template was not found:\n%1\n\nThe race has not been created. Create the missing "
                        "templates (and the folder bases) with:\nvelkor-setup \"%2\"")},
        {QStringLiteral("Plantilla:Danada"),
         QStringLiteral("La plantilla de la carrera está dañada o no es una plantilla de este programa:\n%1\n\nNo se ha "
                        "creado la carrera. Sustituya la plantilla por una copia en buen estado, o bórrela y vuelva a "
                        "crearla con:\nvelkor-setup \"%2\""),
         QStringLiteral("The race template is damaged or is not a template of this program:\n%1\n\nThe race has not "
                        "been created. Replace the template with a sound copy, or delete it and create it again "
                        "with:\nvelkor-setup \"%2\"")},
        {QStringLiteral("Carrera:Falta"),
         QStringLiteral("No se encuentra el fichero de la carrera:\n%1\n\nLa carrera no se puede abrir. Si el fichero se "
                        "ha movido o se le ha cambiado el nombre, devuélvalo a la carpeta data con el nombre de la "
                        "carrera."),
         QStringLiteral("The race file was not found:\n%1\n\nThe race cannot be opened. If the file was moved or "
                        "renamed, put it back in the folder data under the race's name.")},
        {QStringLiteral("Carrera:Danada"),
         QStringLiteral("El fichero de la carrera está dañado o no es una base de datos de este programa:\n%1\n\nLa "
                        "carrera no se puede abrir, y no se ha escrito nada en el fichero. Sustitúyalo por una copia "
                        "de seguridad."),
         QStringLiteral("The race file is damaged or is not a database of this program:\n%1\n\nThe race cannot be "
                        "opened, and nothing has been written to the file. Replace it with a backup copy.")},
    };
    return t;
}

QString RaceFiles::problemText(uint8_t idioma, RaceFileProblem problem, const QString& path) const
{
    // The switch has no default, so each new RaceFileProblem needs a case here and an entry in
    // texts(); otherwise the key stays null.
    const char* key = nullptr;
    switch (problem) {
    case RaceFileProblem::None: return {};
    case RaceFileProblem::DataFolderMissing: key = "Datos:Falta"; break;
    case RaceFileProblem::TemplateMissing: key = "Plantilla:Falta"; break;
    case RaceFileProblem::TemplateDamaged: key = "Plantilla:Danada"; break;
    case RaceFileProblem::RaceFileMissing: key = "Carrera:Falta"; break;
    case RaceFileProblem::RaceFileDamaged: key = "Carrera:Danada"; break;
    }
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QDir(dir_).absoluteFilePath(path)));
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(QDir(dir_).absolutePath()));
    const QString text = texts().text(QString::fromLatin1(key), idioma == 2 ? 2 : 1);
    // The two race file texts have no %2, and QString::arg() warns about an argument without a
    // place. Passing both values in one call also keeps a "%2" inside the path itself from being
    // replaced.
    return text.contains(QLatin1String("%2")) ? text.arg(shown, folder) : text.arg(shown);
}

// A missing file holds nothing, but one that fails to open or to answer counts as holding results,
// so a doubt is settled in favour of keeping the file.
bool RaceFiles::holdsResults(const QString& path)
{
    if (!QFileInfo::exists(path)) return false;
    auto db = Database::open(path);
    if (!db.ok()) return true;
    auto results = holdsResults(**db);
    return !results.ok() || *results;
}

Result<bool> RaceFiles::holdsResults(Database& d)
{
    // Each entry is a table and the condition that makes one of its rows a result. Rows of
    // EstadoCarrera and MangaCrono can exist before anything has been run, so they count only when
    // a heat has begun or ended, or laps were made.
    const struct {
        const char* table;
        const char* where;
    } checks[] = {{"Historial", ""},
                  {"General", ""},
                  {"EstadoCarrera", " WHERE Estado IN ('Empezada','Terminada')"},
                  {"MangaCrono", " WHERE NVoltes > 0"}};
    for (const auto& c : checks) {
        auto exists = d.tableExists(QLatin1String(c.table));
        if (!exists.ok()) return exists.error();
        // A table that is absent adds no results and is not an error; for example, a template need
        // not have all four.
        if (!*exists) continue;
        // EXISTS stops at the first matching row, which keeps the question quick on a file with
        // many laps.
        auto any = d.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM ") + quoteName(QLatin1String(c.table)) +
                            QLatin1String(c.where) + QLatin1Char(')'));
        if (!any.ok()) return any.error();
        if (any->toInt() != 0) return true;
    }
    return false;
}

// Wider than holdsResults(): a list of participants without a single lap is enough.
// createRaceDatabase() uses it to decide whether the old file deserves a backup.
bool RaceFiles::holdsData(const QString& path)
{
    if (!QFileInfo::exists(path)) return false;
    auto db = Database::open(path);
    if (!db.ok()) return true;
    Database& d = **db;
    // "_" matches any character in LIKE, so it is escaped; otherwise a table named "sqliteX" would
    // be skipped along with SQLite's own.
    auto q = d.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                    "ESCAPE '\\'"));
    if (!q.ok()) return true;
    QStringList tables;
    while (q->next()) tables << q->value(0).toString();
    for (const QString& table : tables) {
        // The template's own Config row is there from the start; it is data
        // once the race values (the lane-change list) have been written.
        const bool config = table.compare(QLatin1String("Config"), Qt::CaseInsensitive) == 0;
        // COALESCE makes a Null lane-change list count as an empty one. With a bare comparison
        // Null would give the same result here, but the intent would rest on SQL's Null rules.
        const QString where = config ? QStringLiteral(" WHERE COALESCE(CambioCarril, '') <> ''") : QString();
        auto any = d.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM ") + quoteName(table) + where + QLatin1Char(')'));
        // A failed query counts as data, for instance on a Config table without the CambioCarril
        // column.
        if (!any.ok() || any->toInt() != 0) return true;
    }
    return false;
}

// Every connection to the new file must be closed first, or the call fails and changes nothing.
// The order is side files, new file, backup, and last the backup's log.
Status RaceFiles::Created::rollback() const
{
    // A Created that was never filled in has nothing to undo.
    if (path.isEmpty()) return {};
    if (Database::isOpen(path))
        return Status::fail(err::FileInUse, QStringLiteral("The file '%1' is in use.").arg(path));
    for (const QString& side : kSideFiles) QFile::remove(path + side);
    if (QFileInfo::exists(path) && !QFile::remove(path)) return errnoError(errno, path);
    // Without a backup the new file is simply gone afterwards: a file replaced because it held no
    // data, or by Overwrite, does not come back.
    if (!backupPath.isEmpty()) {
        if (::rename(QFile::encodeName(backupPath).constData(), QFile::encodeName(path).constData()) != 0)
            return errnoError(errno, backupPath);
        // The log may hold transactions not yet moved into the database, so it has to follow the
        // backup to its old name, where SQLite will look for it.
        if (QFileInfo::exists(backupPath + QStringLiteral("-wal")))
            ::rename(QFile::encodeName(backupPath + QStringLiteral("-wal")).constData(),
                     QFile::encodeName(path + QStringLiteral("-wal")).constData());
    }
    syncDir(QFileInfo(path).absolutePath());
    return {};
}

// Everything that can be refused is settled before the first write: kind, name, folder, template,
// open connections and the old file's contents. After that the new bytes are written aside, the
// old file gets its backup name, its side files are cleared and the new file takes over the name.
Result<RaceFiles::Created> RaceFiles::createRaceDatabase(const QString& storedName, RaceTemplate kind,
                                                          Existing existing) const
{
    if (kind == RaceTemplate::None)
        return ErrorInfo{err::InvalidProcedure, QStringLiteral("This kind of race has no template.")};
    auto target = raceDatabasePath(storedName);
    if (!target.ok()) return target.error();
    const QString path = *target;
    const QString data = QFileInfo(path).absolutePath();
    if (!QFileInfo(data).isDir()) return ErrorInfo{err::PathNotFound, QStringLiteral("Path not found: '%1'.").arg(data)};
    // A damaged template would make a damaged race file: it is looked at
    // first, as it is, and nothing is copied from it.
    if (Status t = checkTemplate(kind); !t.ok()) return t.error();
    const QString tpl = templatePath(kind);
    QFile source(tpl);
    if (!source.open(QIODevice::ReadOnly)) return fileError(source);
    // The whole template is held in memory, so a read failure shows up before the target is
    // touched. readAll() returns what it got even after a failure, hence the error test that
    // follows.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) return fileError(source);
    source.close();
    // Replacing the file under an open connection would leave that connection on the old file,
    // with its log removed or renamed.
    if (Database::isOpen(path))
        return ErrorInfo{err::FileInUse, QStringLiteral("The file '%1' is in use by the program.").arg(path)};

    Created created;
    created.path = path;
    const bool exists = QFileInfo::exists(path);
    // The contents are examined only when the answer matters: Overwrite skips the test. An
    // existing file without data falls through and is replaced with no backup, even under Refuse.
    if (exists && existing != Existing::Overwrite && holdsData(path)) {
        if (existing == Existing::Refuse)
            return ErrorInfo{err::FileExists, QStringLiteral("The file '%1' already holds race data.").arg(path)};
        // Tries "x.mdb.bak", then "x.mdb.bak2" up to "x.mdb.bak999". A name is also passed over
        // when just its "-wal" exists, since that stray log would otherwise be taken for the new
        // backup's own.
        for (int n = 1; n < 1000 && created.backupPath.isEmpty(); ++n) {
            const QString candidate = path + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".bak%1").arg(n));
            if (!QFileInfo::exists(candidate) && !QFileInfo::exists(candidate + QStringLiteral("-wal")))
                created.backupPath = candidate;
        }
        if (created.backupPath.isEmpty())
            return ErrorInfo{err::FileExists, QStringLiteral("No free backup name for '%1'.").arg(path)};
    }

    // The copy is written aside and moved over the target in one step.
    QSaveFile out(path);
    // QSaveFile writes to a temporary file beside the target and renames it at commit(), so until
    // then `path` still holds the old race.
    if (!out.open(QIODevice::WriteOnly)) return fileError(out);
    if (out.write(bytes) != bytes.size()) {
        const ErrorInfo e = fileError(out);
        out.cancelWriting();
        return e;
    }
    // The backup is made after the new bytes were written, so a full disk is noticed before any
    // second name or renamed log exists.
    if (!created.backupPath.isEmpty()) {
        if (!keepAs(path, created.backupPath)) {
            out.cancelWriting();
            return errnoError(errno, created.backupPath);
        }
        // Recent laps may still be in the log alone. Renamed to match the backup, it remains part
        // of it, and it is out of reach of the removal below.
        if (QFileInfo::exists(path + QStringLiteral("-wal")))
            ::rename(QFile::encodeName(path + QStringLiteral("-wal")).constData(),
                     QFile::encodeName(created.backupPath + QStringLiteral("-wal")).constData());
    }
    // A write-ahead log left by the old file must never meet the new one.
    for (const QString& side : kSideFiles) QFile::remove(path + side);
    if (!out.commit()) {
        const ErrorInfo e = fileError(out);
        if (!created.backupPath.isEmpty()) {
            // The old file is still under its own name when commit() fails, so it gets its log
            // back and the extra backup name is dropped.
            if (QFileInfo::exists(created.backupPath + QStringLiteral("-wal")))
                ::rename(QFile::encodeName(created.backupPath + QStringLiteral("-wal")).constData(),
                         QFile::encodeName(path + QStringLiteral("-wal")).constData());
            QFile::remove(created.backupPath);
        }
        return e;
    }
    // Makes the renames last through a power cut before the caller records the race elsewhere.
    syncDir(data);
    return created;
}

Status RaceFiles::addLaneColumns(Database& db, int lanes, bool withPasada)
{
    if (lanes < 1 || lanes > 99)
        return Status::fail(err::InvalidProcedure, QStringLiteral("Invalid number of lanes: %1.").arg(lanes));
    // Held in a lambda so that the same steps can run inside the caller's transaction or in one of
    // their own.
    auto work = [&]() -> Status {
        auto names = db.fieldNames(QStringLiteral("General"));
        if (!names.ok()) return names.status();
        auto add = [&](const QString& name, FieldType type) -> Status {
            // SQLite treats column names that differ only in case as the same, so "carril1" counts
            // as "Carril1" and adding it would fail.
            if (names->contains(name, Qt::CaseInsensitive)) return {};
            return db.addField(QStringLiteral("General"), name, type);
        };
        // Columns are added lane by lane: TVueltas1, Carril1, Tiempo1, then TVueltas2 and so on.
        // The first failure ends the loop and is returned, which lets the transaction undo the
        // columns already added.
        for (int k = 1; k <= lanes; ++k) {
            Status s = add(tVueltas(k), FieldType::Long);
            if (s.ok()) s = add(carril(k), FieldType::Byte);
            if (s.ok()) s = add(tiempo(k), FieldType::Long);
            if (!s.ok()) return s;
        }
        if (withPasada) return add(QStringLiteral("Pasada"), FieldType::Integer);
        return {};
    };
    // SQLite does not nest BEGIN. Within an open transaction the outcome is left to the caller,
    // who must roll back on failure or some of the columns may stay.
    if (db.inTransaction()) return work();
    return db.transaction(work);
}

// False means the column was already there and is no failure; errors come through the Result.
// Repeating the call is harmless, and a single added field needs no transaction of its own.
Result<bool> RaceFiles::ensurePasada(Database& db)
{
    auto has = db.fieldExists(QStringLiteral("General"), QStringLiteral("Pasada"));
    if (!has.ok()) return has.error();
    if (*has) return false;
    Status s = db.addField(QStringLiteral("General"), QStringLiteral("Pasada"), FieldType::Integer);
    if (!s.ok()) return s.error();
    return true;
}

}  // namespace vk
