/*
 * Replaces the pilots, and in a teams import the teams, of the master database and of an optional
 * race with those of a workbook, or adds the pilots of a text file to them. For a workbook, run
 * makes its checks and asks the operator before anything is touched. The writing is handed as a
 * callback to transact, which brings the change into both files or takes it back. While the
 * callback runs, race_ is a copy of the race file, so the writing methods fill the copy without
 * knowing it. inMaster and inRace note which file the first failure belongs to.
 */
#include "SpreadsheetImport.h"

#include "FileErrors.h"
#include "RaceFiles.h"
#include "Recordset.h"
#include "TextImport.h"
#include "Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vk::sheets {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Opens an updatable recordset over a whole table.
Result<std::unique_ptr<Recordset>> table(const std::shared_ptr<Database>& db, const QString& name)
{
    return Recordset::open(db, name, nullptr);
}

// Adds one record with the given fields and stores it.
Status addRecord(Recordset& rs, std::initializer_list<std::pair<const char*, QVariant>> fields)
{
    if (Status st = rs.AddNew(); !st.ok()) return st;
    for (const auto& [name, value] : fields) {
        if (Status st = rs.setField(QString::fromLatin1(name), value); !st.ok()) {
            // Gives up the record AddNew began, so that no half-filled record is left pending in
            // the recordset.
            rs.CancelUpdate();
            return st;
        }
    }
    return rs.Update();
}

// A failed search is kept apart from a plain "not there", so callers must test ok() before they
// look at the value.
Result<bool> hasCode(Recordset& rs, qint64 code) { return rs.FindFirst(QStringLiteral("Codi = ?"), {code}); }

// The key by which a team member and a row of the list are matched: case and outer blanks do not
// count. The null character keeps the two parts apart; without it "Jo" + "Anson" and "Joan" +
// "son" would both give "joanson". importText drops NUL, so a row's own text cannot hold the
// separator.
QString nameKey(const QString& nom, const QString& cognoms)
{
    return nom.trimmed().toCaseFolded() + QChar(0) + cognoms.trimmed().toCaseFolded();
}

// A team name as the database compares it (NomEquip is NOCASE): the letters
// A to Z without regard to case, every other character as it is. Rows whose
// team names give one key join one team.
QString teamKey(const QString& name)
{
    // "Team A" and "TEAM A" share a key, while "Àrea" and "àrea" stay two teams. Full case folding
    // would join those two, although the database holds them apart.
    QString key = name;
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}

// Uses the same key as enterImportRows, so the number in the question is the number of teams that
// will be entered. Rows with an empty team cell all carry the name "General" and count as one
// team.
int teamCount(const QList<ImportRow>& rows)
{
    QSet<QString> keys;
    for (const ImportRow& row : rows) keys.insert(teamKey(row.equip));
    return int(keys.size());
}

// The side files SQLite may leave beside a database file.
const QStringList kSideFiles = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Removes a file of this import and its side files, when they are there.
void removeWithSides(const QString& path)
{
    // SQLite could take a leftover journal for that of a later file with the same name, so the
    // side files have to go too. The results are not looked at, as a file that is not there is no
    // failure.
    for (const QString& side : kSideFiles) QFile::remove(path + side);
    QFile::remove(path);
}

// Renames `from` to `to` in one step (an existing `to` is replaced).
Status renameFile(const QString& from, const QString& to)
{
    // QFile::rename would refuse an existing target, while rename() replaces it. It works within
    // one file system only, which holds here because the names used lie side by side in the race's
    // folder.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return errnoError(errno, from);
    return {};
}

// Puts the folder's entries (the renames) on the disk.
void syncFolder(const QString& file)
{
    // A rename changes the folder's entries and not the file's data, so it is the folder that is
    // synced. A failure is not reported: callers get no status to test.
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

// The table is built on first use and then kept. An entry is a key, the Spanish text and the
// English text; both texts must use the same placeholders with the same meaning, since one call
// fills either. Some keys are put together at run time ("Pregunta:Equips" + "Maestro", "Columna:"
// + number), so a search for the full key does not find all its uses.
const LanguageTable& SpreadsheetImport::texts()
{
    static const LanguageTable t{
        {QStringLiteral("Pregunta:Pilots"),
         QStringLiteral("Se borrarán todos los pilotos y los pilotos de la carrera, y se entrarán los del fichero.") +
             kCrLf +
             QStringLiteral("Los pilotos de equipos que no estén en el fichero se quitarán de sus equipos.") + kCrLf +
             QStringLiteral("Quiere continuar?"),
         QStringLiteral("All the pilots and the race pilots will be erased and replaced by those of the file.") +
             kCrLf + QStringLiteral("Team pilots who are not in the file will be taken out of their teams.") + kCrLf +
             QStringLiteral("Do you want to continue?")},
        {QStringLiteral("Pregunta:PilotsMaestro"),
         QStringLiteral("Se borrarán todos los pilotos y se entrarán los del fichero.") + kCrLf +
             QStringLiteral("Los pilotos de equipos que no estén en el fichero se quitarán de sus equipos.") + kCrLf +
             QStringLiteral("Quiere continuar?"),
         QStringLiteral("All the pilots will be erased and replaced by those of the file.") + kCrLf +
             QStringLiteral("Team pilots who are not in the file will be taken out of their teams.") + kCrLf +
             QStringLiteral("Do you want to continue?")},
        {QStringLiteral("Pregunta:Equips"),
         QStringLiteral("Se borrarán todos los pilotos, equipos y pilotos de equipos, y los pilotos y equipos de la "
                        "carrera, y se entrarán los del fichero.") +
             kCrLf + QStringLiteral("Quiere continuar?"),
         QStringLiteral("All the pilots, teams and team pilots, and the race pilots and teams, will be erased and "
                        "replaced by those of the file.") +
             kCrLf + QStringLiteral("Do you want to continue?")},
        {QStringLiteral("Pregunta:EquipsMaestro"),
         QStringLiteral("Se borrarán todos los pilotos, equipos y pilotos de equipos, y se entrarán los del fichero.") +
             kCrLf + QStringLiteral("Quiere continuar?"),
         QStringLiteral("All the pilots, teams and team pilots will be erased and replaced by those of the file.") +
             kCrLf + QStringLiteral("Do you want to continue?")},
        {QStringLiteral("Pregunta:Cuenta"), QStringLiteral("Pilotos en el fichero: %1."),
         QStringLiteral("Pilots in the file: %1.")},
        {QStringLiteral("Pregunta:CuentaEquipos"), QStringLiteral("Pilotos en el fichero: %1, en %2 equipos."),
         QStringLiteral("Pilots in the file: %1, in %2 teams.")},
        {QStringLiteral("Resultados:Pilots"),
         QStringLiteral("La carrera %1 ya tiene resultados (vueltas, mangas empezadas o terminadas, clasificación o "
                        "tiempos de la manga cronometrada).") +
             kCrLf +
             QStringLiteral("La importación numera los pilotos de nuevo desde el 1 y daría esos resultados a otros "
                            "pilotos.") +
             kCrLf + QStringLiteral("No se ha importado nada."),
         QStringLiteral("The race %1 already holds results (laps, heats started or finished, classification or timed "
                        "heat times).") +
             kCrLf +
             QStringLiteral("The import numbers the pilots anew from 1 and would give those results to other pilots.") +
             kCrLf + QStringLiteral("Nothing has been imported.")},
        {QStringLiteral("Resultados:Equips"),
         QStringLiteral("La carrera %1 ya tiene resultados (vueltas, mangas empezadas o terminadas, clasificación o "
                        "tiempos de la manga cronometrada).") +
             kCrLf +
             QStringLiteral("La importación numera los equipos y sus pilotos de nuevo desde el 1 y daría esos "
                            "resultados a otros equipos y pilotos.") +
             kCrLf + QStringLiteral("No se ha importado nada."),
         QStringLiteral("The race %1 already holds results (laps, heats started or finished, classification or timed "
                        "heat times).") +
             kCrLf +
             QStringLiteral("The import numbers the teams and their pilots anew from 1 and would give those results "
                            "to other teams and pilots.") +
             kCrLf + QStringLiteral("Nothing has been imported.")},
        {QStringLiteral("NoRestaurada"),
         QStringLiteral("La importación no se ha podido guardar en slot.mdb, que queda como estaba, y la carrera %1 "
                        "no se ha podido dejar como estaba: tiene los participantes del fichero importado.") +
             kCrLf + QStringLiteral("Compruebe los pilotos de la carrera antes de seguir."),
         QStringLiteral("The import could not be saved in slot.mdb, which stays as it was, and the race %1 could not "
                        "be put back as it was: it holds the entrants of the imported file.") +
             kCrLf + QStringLiteral("Check the race's pilots before going on.")},
        // %1 the file that could not be written, %2 why, %3 the race.
        {QStringLiteral("NoEscrita"),
         QStringLiteral("No se ha podido importar: no se ha podido escribir en %1 (%2).") + kCrLf +
             QStringLiteral("No se ha cambiado nada: slot.mdb y la carrera %3 quedan como estaban."),
         QStringLiteral("The import could not be made: %1 could not be written (%2).") + kCrLf +
             QStringLiteral("Nothing has changed: slot.mdb and the race %3 stay as they were.")},
        {QStringLiteral("NoEscritaMaestro"),
         QStringLiteral("No se ha podido importar: no se ha podido escribir en %1 (%2).") + kCrLf +
             QStringLiteral("No se ha cambiado nada: slot.mdb queda como estaba."),
         QStringLiteral("The import could not be made: %1 could not be written (%2).") + kCrLf +
             QStringLiteral("Nothing has changed: slot.mdb stays as it was.")},
        {QStringLiteral("DiscoLleno"), QStringLiteral("el disco está lleno"), QStringLiteral("the disk is full")},
        // %1 the workbook's file name, %2 why it cannot be read.
        {QStringLiteral("Ilegible"),
         QStringLiteral("No se puede leer el libro %1: %2.") + kCrLf + QStringLiteral("No se ha importado nada."),
         QStringLiteral("The workbook %1 cannot be read: %2.") + kCrLf + QStringLiteral("Nothing has been imported.")},
        // %1 the workbook's file name, %2 the row, %3 the column, %4 the
        // cell's characters, %5 those its field takes.
        {QStringLiteral("Larga"),
         QStringLiteral("La fila %2 del libro %1 tiene %4 caracteres en la columna %3: caben como máximo %5.") + kCrLf +
             QStringLiteral("Acórtela y vuelva a importar. No se ha importado nada."),
         QStringLiteral("Row %2 of the workbook %1 has %4 characters in column %3: at most %5 fit.") + kCrLf +
             QStringLiteral("Shorten it and import again. Nothing has been imported.")},
        {QStringLiteral("Columna:1"), QStringLiteral("A (nombre)"), QStringLiteral("A (first name)")},
        {QStringLiteral("Columna:2"), QStringLiteral("B (apellidos)"), QStringLiteral("B (surnames)")},
        {QStringLiteral("Columna:4"), QStringLiteral("D (equipo)"), QStringLiteral("D (team)")},
        {QStringLiteral("Titulo"), QStringLiteral("Atención"), QStringLiteral("Attention")},
    };
    return t;
}

// The column number picks its label: 2 gives "Columna:2", in English "B (surnames)". Only 1, 2 and
// 4 have a label, the columns firstTooLongCell checks; a new column there needs an entry in
// texts(). The five values go in with one arg call, so a percent sign in the file name is not
// taken for a placeholder.
QString SpreadsheetImport::tooLongText(uint8_t idioma, const QString& path, const TooLongCell& cell)
{
    idioma = idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    return texts()
        .text(QStringLiteral("Larga"), idioma)
        .arg(QStringLiteral("\"%1\"").arg(QFileInfo(path).fileName()), QString::number(cell.row),
             texts().text(QStringLiteral("Columna:%1").arg(cell.column), idioma), QString::number(cell.length),
             QString::number(cell.limit));
}

QString SpreadsheetImport::unreadableText(uint8_t idioma, const QString& path, const WorkbookProblem& why)
{
    idioma = idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    const QString name = QFileInfo(path).fileName();
    // Name and reason go in together. With two arg calls in a row, a workbook called "list%2.xls"
    // would have the reason written into its name.
    return texts().text(QStringLiteral("Ilegible"), idioma).arg(QStringLiteral("\"%1\"").arg(name), why.text(idioma));
}

QString SpreadsheetImport::codeExistsText(qint64 code)
{
    return QStringLiteral("El código ") + QString::number(code) + QStringLiteral(" ya existe. No se añadirá el piloto.");
}

// The key is that of the kind of import, plus "Maestro" when there is no race: teams without a
// race gives "Pregunta:EquipsMaestro". The four texts tell the operator which tables
// emptyImportTables will empty, so a change there needs a change in them. The count stands on its
// own line before the text.
QString SpreadsheetImport::questionText(uint8_t idioma, bool teams, bool withRace, int pilots, int teamCount)
{
    QString key = teams ? QStringLiteral("Pregunta:Equips") : QStringLiteral("Pregunta:Pilots");
    if (!withRace) key += QStringLiteral("Maestro");
    const QString count =
        teams ? texts().text(QStringLiteral("Pregunta:CuentaEquipos"), idioma).arg(pilots).arg(teamCount)
              : texts().text(QStringLiteral("Pregunta:Cuenta"), idioma).arg(pilots);
    return count + kCrLf + texts().text(key, idioma);
}

QString SpreadsheetImport::resultsText(uint8_t idioma, bool teams, const QString& race)
{
    return texts()
        .text(teams ? QStringLiteral("Resultados:Equips") : QStringLiteral("Resultados:Pilots"), idioma)
        .arg(race);
}

QString SpreadsheetImport::notRestoredText(uint8_t idioma, const QString& race)
{
    return texts().text(QStringLiteral("NoRestaurada"), idioma).arg(race);
}

QString SpreadsheetImport::notWrittenText(uint8_t idioma, const QString& file, const ErrorInfo& why,
                                          const QString& race)
{
    idioma = idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    // Either of the two disk-full numbers gives the translated reason; any other error is shown
    // with its own description, in whatever language that has.
    const bool full = why.number == err::DiskFullDb || why.number == err::DiskFull;
    const QString reason = full ? texts().text(QStringLiteral("DiscoLleno"), idioma) : why.description;
    // An empty name means an import without a race, as raceName() gives it. That text has no place
    // for a race.
    if (race.isEmpty()) return texts().text(QStringLiteral("NoEscritaMaestro"), idioma).arg(file, reason);
    return texts().text(QStringLiteral("NoEscrita"), idioma).arg(file, reason, race);
}

// Any value other than English counts as Spanish, so a language the table has no text for is not
// looked up.
uint8_t SpreadsheetImport::idioma() const
{
    return app_.Idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
}

// Only the last suffix is cut: "Cup.1.mdb" gives "Cup.1". The name comes from race_, so it must
// not be asked for while transact has the copy there: "Cup.1.mdb.import" would give "Cup.1.mdb".
QString SpreadsheetImport::raceName() const { return race_ ? QFileInfo(race_->path()).completeBaseName() : QString(); }

// race may be null, and the import then touches the master alone. A null master is not refused
// here but at the start of each import.
SpreadsheetImport::SpreadsheetImport(Arvendo& app, std::shared_ptr<Database> master, std::shared_ptr<Database> race)
    : app_(app), master_(std::move(master)), race_(std::move(race))
{
}

Status SpreadsheetImport::ImportaPilotsExcel(const QString& path) { return run(path, Kind::Pilots); }
Status SpreadsheetImport::ImportaEquipsExcel(const QString& path) { return run(path, Kind::Teams); }

// The steps that can turn the import down come first: results in the race, an unreadable workbook,
// a cell too long, the question. The writing comes last. A refusal and a No both return an ok
// status with nothing written; refused_ and declined_ tell them from an import that was made.
Status SpreadsheetImport::run(const QString& path, Kind kind)
{
    // The outcome of an earlier import on this object is cleared first, as each early return below
    // would otherwise leave it standing.
    declined_ = false;
    failedFile_.clear();
    notRestored_ = false;
    reopenFailure_.reset();
    refused_ = false;
    problem_ = {};
    pilots_ = 0;
    teams_ = 0;
    if (!master_) return Status::fail(err::InvalidProcedure, QStringLiteral("Import without a master database"));
    const bool teams = kind == Kind::Teams;
    const QString title = texts().text(QStringLiteral("Titulo"), idioma());

    // The import numbers the entrants 1, 2, 3 in list order, while the laps,
    // heat states and results of a race keep the codes they were recorded
    // under: in a race that holds results they would pass to other entrants.
    if (race_) {
        auto results = RaceFiles::holdsResults(*race_);
        if (!results.ok()) return results.status();
        if (*results) {
            refused_ = true;
            app_.dialogs().msgBox(resultsText(idioma(), teams, raceName()), mb::OKOnly | mb::Exclamation, title);
            return {};
        }
    }

    // The workbook is read whole before anything is touched: a workbook that
    // cannot be read leaves every table as it was.
    auto wb = Workbook::open(path, &problem_);
    if (!wb.ok()) return wb.status();
    // Cleared once the workbook is open, so that problem_ speaks only of a workbook that could not
    // be opened.
    problem_ = {};
    auto rows = readImportRows(*wb, teams);
    if (!rows.ok()) return rows.status();
    // A cell longer than its field takes would stop the writing half-way:
    // the operator is told which cell, before anything is asked or touched.
    if (const TooLongCell cell = firstTooLongCell(*rows, teams); cell.found()) {
        refused_ = true;
        app_.dialogs().msgBox(tooLongText(idioma(), path, cell), mb::OKOnly | mb::Exclamation, title);
        return {};
    }

    // The question tells what the import enters, so that an empty list is
    // seen before everything is erased.
    const QString question = questionText(idioma(), teams, race_ != nullptr, int(rows->size()),
                                          teams ? teamCount(*rows) : 0);
    // Any answer other than Yes ends the import here, before a transaction has begun.
    if (app_.ask(question, mb::YesNo | mb::Question, title) != mb::Yes) {
        declined_ = true;
        return {};
    }

    // The callback holds rows and kind by reference. That is sound only because transact calls it
    // before it returns and does not keep it.
    return transact([&] { return write(*rows, kind); });
}

// Runs writeAll once, inside a transaction on the master and, with a race, another on a copy of
// the race file. The order with a race is: copy, write both, commit the copy, close the
// connections, swap the files, commit the master. The master commits last because until then it
// can be rolled back and the old race file still exists under another name. writeAll must reach
// the files through master_ and race_ and leave begin and commit to this method.
template <class F>
Status SpreadsheetImport::transact(F&& writeAll)
{
    failedFile_.clear();
    notRestored_ = false;
    reopenFailure_.reset();
    // The file a failed step could not write, for the operator.
    const auto failedIn = [this](const QString& file, const Status& st) {
        // Returns st unchanged, so that a failing step can end with this call. The counts go back
        // to 0 because the records counted while writing were not kept.
        failedFile_ = file;
        pilots_ = teams_ = 0;
        return st;
    };
    // With one file a plain transaction is enough, and any failure is the master's, whatever
    // inMaster noted.
    if (!race_) {
        writeFailedIn_ = FileRole::None;
        if (Status st = master_->begin(); !st.ok()) return failedIn(master_->path(), st);
        if (Status st = writeAll(); !st.ok()) {
            master_->rollback();
            return failedIn(master_->path(), st);
        }
        if (Status st = masterCommit(); !st.ok()) return failedIn(master_->path(), st);
        return {};
    }

    // Two files cannot share one commit, and a commit that went through
    // cannot be taken back on a full disk. So the race's change is made in
    // a copy of its file, written whole beside it (a disk without room fails
    // here, with both files untouched); the copy takes the race file's place
    // by a rename, which needs no room, right before the master's commit,
    // and the old file takes it back when that commit fails.
    const QString racePath = race_->path();
    const QString copyPath = racePath + QStringLiteral(".import");
    const QString oldPath = racePath + QStringLiteral(".before-import");
    removeWithSides(copyPath);  // left by an import that was cut short
    // Made before either transaction begins, so a failure needs no rollback. Trouble with the copy
    // is told under the race file's own name, the one the operator knows.
    if (Status st = race_->copyTo(copyPath); !st.ok()) return failedIn(racePath, st);
    const auto dropCopy = [&] { removeWithSides(copyPath); };
    {
        auto copy = Database::openWithoutLog(copyPath);
        if (!copy.ok()) {
            dropCopy();
            return failedIn(racePath, copy.status());
        }
        // live keeps the real race connection while race_ stands for the copy. It must be put back
        // on every path out of this block, or later calls would go on working on a file that is
        // renamed or removed.
        const std::shared_ptr<Database> live = race_;
        race_ = *copy;
        writeFailedIn_ = FileRole::None;
        // A lambda called on the spot: the first step that fails leaves it with the role of its
        // file, and the clean-up below is written once for all of them. The copy can be committed
        // here because it is not yet the race file. The master's transaction stays open beyond
        // this block.
        const auto written = [&]() -> std::pair<FileRole, Status> {
            if (Status st = master_->begin(); !st.ok()) return {FileRole::Master, st};
            if (Status st = race_->begin(); !st.ok()) return {FileRole::Race, st};
            if (Status st = writeAll(); !st.ok()) return {writeFailedIn_, st};
            if (Status st = race_->commit(); !st.ok()) return {FileRole::Race, st};
            return {};
        }();
        // Has to come before race_ is put back: the transaction to end is the copy's, not one of
        // the live file.
        if (race_->inTransaction()) race_->rollback();
        race_ = live;
        if (!written.second.ok()) {
            if (master_->inTransaction()) master_->rollback();
            // race_ has already let go of the copy, so this drops the last reference held here
            // before the file is removed.
            copy->reset();
            dropCopy();
            // Any role other than Master is told as the race's, so the writing steps must pass
            // their failures through inMaster or inRace for the right file to be named.
            return failedIn(written.first == FileRole::Master ? master_->path() : racePath, written.second);
        }
    }  // the copy's connection is closed: the copy is whole

    // Every connection to the race file closes while the files change
    // places, and opens again on the file that then has its name.
    auto closed = Database::closeAll(racePath);
    // At this point the copy is committed but not in use and the master is still uncommitted, so a
    // rollback and the removal of the copy undo everything.
    if (!closed.ok()) {
        master_->rollback();
        dropCopy();
        return failedIn(racePath, closed.status());
    }
    // Clears the name and its side files, so that the old race file does not come to lie beside
    // the journal of an earlier one.
    removeWithSides(oldPath);
    // Two renames instead of one straight over the race file: the old file has to survive under
    // oldPath until the master's commit has gone through.
    if (Status st = renameFile(racePath, oldPath); !st.ok()) {
        master_->rollback();
        dropCopy();
        return failedIn(racePath, st);
    }
    // Between the two renames no file bears the race's name, so a failure here has to give the old
    // file its name back as well.
    if (Status st = renameFile(copyPath, racePath); !st.ok()) {
        master_->rollback();
        (void)renameFile(oldPath, racePath);
        dropCopy();
        return failedIn(racePath, st);
    }
    // The last step that can make the import fail. After it both files hold the new entrants, and
    // trouble with reopening is only noted in reopenFailure_ while the result stays ok.
    if (Status st = masterCommit(); !st.ok()) {
        // The old race file takes its place back, over the new one.
        if (!renameFile(oldPath, racePath).ok()) notRestored_ = true;
        syncFolder(racePath);
        // Opens whichever file has the race's name now. A failure is kept apart in reopenFailure_,
        // so that it does not hide st, the reason the import failed.
        if (Status re = (*closed)->reopen(); !re.ok()) reopenFailure_ = re.error();
        // The race then holds the new entrants and the master the old ones. The returned status
        // speaks only of the master's commit, so the operator is told here.
        if (notRestored_)
            app_.dialogs().msgBox(notRestoredText(idioma(), raceName()), mb::OKOnly | mb::Critical,
                                  texts().text(QStringLiteral("Titulo"), idioma()));
        return failedIn(master_->path(), st);
    }
    // Both files hold the import now, and the old race file is no longer needed as the way back.
    removeWithSides(oldPath);
    syncFolder(racePath);
    if (Status re = (*closed)->reopen(); !re.ok()) reopenFailure_ = re.error();
    return {};
}

// Passes st on unchanged and notes the master as the file that failed. Only the first note counts,
// so a status may go through more than one of these calls on its way up. transact sets the note
// back to None before each writing.
Status SpreadsheetImport::inMaster(Status st)
{
    if (!st.ok() && writeFailedIn_ == FileRole::None) writeFailedIn_ = FileRole::Master;
    return st;
}

// The counterpart for the race. A role is noted and not a path, because race_ is the copy while
// the writing runs and the message has to name the real file.
Status SpreadsheetImport::inRace(Status st)
{
    if (!st.ok() && writeFailedIn_ == FileRole::None) writeFailedIn_ = FileRole::Race;
    return st;
}

// Both ways through transact commit the master here. When secondCommitFault_ is set the commit is
// not tried: the master is rolled back and that fault returned, so transact takes the same way
// back as after a commit that failed.
Status SpreadsheetImport::masterCommit()
{
    if (secondCommitFault_) {
        master_->rollback();
        return *secondCommitFault_;
    }
    return master_->commit();
}

// Must be called from inside the callback, when race_ is already the copy. The recordsets belong
// to the returned value and so end with the callback, before the copy's connection is closed.
// Without a race pilotsCursa stays null, which enterRacePilot takes as nothing to do.
Result<SpreadsheetImport::PilotTables> SpreadsheetImport::pilotTables()
{
    PilotTables t;
    auto pilots = table(master_, QStringLiteral("Pilots"));
    if (!pilots.ok()) return inMaster(pilots.status());
    t.pilots = std::move(*pilots);
    if (race_) {
        auto rs = table(race_, QStringLiteral("PilotsCursa"));
        if (!rs.ok()) return inRace(rs.status());
        t.pilotsCursa = std::move(*rs);
    }
    return t;
}

// A code that is already there still returns ok, so the rest of the list goes on after the
// message, and pilots_ counts only records that were stored. A workbook import has emptied the
// table and numbers from 1, so it does not meet this case; a text import brings its own codes into
// a filled table and can.
Status SpreadsheetImport::enterMasterPilot(Recordset& pilots, qint64 code, const QString& nom, const QString& cognoms,
                                           const QString& club)
{
    // A code the table still holds is told and not entered again.
    auto found = hasCode(pilots, code);
    if (!found.ok()) return inMaster(found.status());
    if (*found) {
        app_.dialogs().msgBox(codeExistsText(code), mb::OKOnly);
        return {};
    }
    Status st = addRecord(pilots, {{"Codi", code}, {"Nom", nom}, {"Cognoms", cognoms}, {"Club", club}});
    if (st.ok()) ++pilots_;
    return inMaster(st);
}

// A code the race already has is passed over without a message and its record stays as it is. The
// text import calls this also for a pilot enterMasterPilot has just turned down, so a pilot the
// master knows can still join the race.
Status SpreadsheetImport::enterRacePilot(Recordset* pilotsCursa, qint64 code, const QString& nom,
                                         const QString& cognoms)
{
    if (!pilotsCursa) return {};
    auto there = hasCode(*pilotsCursa, code);
    if (!there.ok()) return inRace(there.status());
    if (*there) return {};
    return inRace(addRecord(*pilotsCursa, {{"Codi", code}, {"Nom", nom}, {"Cognoms", cognoms}}));
}

// Adds to the tables instead of replacing them: the codes come from the file, records already
// there keep theirs, and no question is asked. The list is read whole before transact begins, so a
// file that cannot be read changes nothing.
Status SpreadsheetImport::ImportaPilotsTexto(const QString& path)
{
    declined_ = false;
    failedFile_.clear();
    notRestored_ = false;
    reopenFailure_.reset();
    pilots_ = 0;
    teams_ = 0;
    if (!master_) return Status::fail(err::InvalidProcedure, QStringLiteral("Import without a master database"));
    auto list = readTextPilots(path);
    if (!list.ok()) return list.status();
    return transact([&]() -> Status {
        auto tables = pilotTables();
        if (!tables.ok()) return tables.status();
        auto& [pilots, pilotsCursa] = *tables;
        for (const TextPilot& p : *list) {
            if (Status st = enterMasterPilot(*pilots, p.codi, p.nom, p.cognoms, p.club); !st.ok()) return st;
            if (Status st = enterRacePilot(pilotsCursa.get(), p.codi, p.nom, p.cognoms); !st.ok()) return st;
        }
        return Status();
    });
}

// The emptying comes first so that the codes from 1 up are free. Only a pilots import goes on to
// followRenumberedPilots: it leaves PilotsEquip with the old codes, while a teams import has just
// filled that table with the new ones.
Status SpreadsheetImport::write(const QList<ImportRow>& rows, Kind kind)
{
    const bool teams = kind == Kind::Teams;
    if (Status st = emptyImportTables(teams); !st.ok()) return st;
    if (Status st = enterImportRows(rows, teams); !st.ok()) return st;
    if (teams) return {};
    return followRenumberedPilots(rows);
}

// Empties the tables the import fills.
Status SpreadsheetImport::emptyImportTables(bool teams)
{
    // Empty the tables.
    if (teams) {
        // Only a teams import clears the members. A pilots import still needs them, because
        // followRenumberedPilots reads their names to find their new codes.
        if (Status st = master_->exec(QStringLiteral("DELETE FROM PilotsEquip")); !st.ok()) return inMaster(st);
    }
    if (Status st = master_->exec(QStringLiteral("DELETE FROM Pilots")); !st.ok()) return inMaster(st);
    if (teams) {
        if (Status st = master_->exec(QStringLiteral("DELETE FROM Equips")); !st.ok()) return inMaster(st);
        if (race_) {
            if (Status st = race_->exec(QStringLiteral("DELETE FROM EquipsCursa")); !st.ok()) return inRace(st);
        }
    }
    if (race_) {
        // Emptied in both kinds of import. run has already turned away a race that holds results
        // under these codes.
        if (Status st = race_->exec(QStringLiteral("DELETE FROM PilotsCursa")); !st.ok()) return inRace(st);
    }
    return {};
}

// Each row's pilot, numbered from 1 in the list's order, and in a teams
// import his team and his place in it.
Status SpreadsheetImport::enterImportRows(const QList<ImportRow>& rows, bool teams)
{
    auto tables = pilotTables();
    if (!tables.ok()) return tables.status();  // its file noted
    auto& [pilots, pilotsCursa] = *tables;
    // These stay null in a pilots import, and equipsCursa also without a race, so the code below
    // has to test teams and race_ before it uses them.
    std::unique_ptr<Recordset> equips, pilotsE, equipsCursa;
    if (teams) {
        auto e = table(master_, QStringLiteral("Equips"));
        if (!e.ok()) return inMaster(e.status());
        equips = std::move(*e);
        auto pe = table(master_, QStringLiteral("PilotsEquip"));
        if (!pe.ok()) return inMaster(pe.status());
        pilotsE = std::move(*pe);
        if (race_) {
            auto ec = table(race_, QStringLiteral("EquipsCursa"));
            if (!ec.ok()) return inRace(ec.status());
            equipsCursa = std::move(*ec);
        }
    }

    QHash<QString, QPair<qint64, QString>> teamByKey;  // code and name of each team entered
    // Goes up once for each row, whatever was stored for it: a row's place in the list is its
    // pilot's code. followRenumberedPilots counts the rows in the same way, so a row skipped in
    // one loop alone would give team members the wrong pilots.
    qint32 n = 1;
    for (const ImportRow& row : rows) {
        if (Status st = enterMasterPilot(*pilots, n, row.nom, row.cognoms, row.club); !st.ok()) return st;

        // A pilots import is done with the row here. In a teams import the race pilot is stored
        // further down, with his team's code and name, which enterRacePilot does not set.
        if (!teams) {
            if (Status st = enterRacePilot(pilotsCursa.get(), n, row.nom, row.cognoms); !st.ok()) return st;
            ++n;
            continue;
        }

        // The team, by name as the database compares names (the question
        // counted the teams the same way); Equips was emptied above, so a
        // new team's code is the highest code + 1: 1, 2, 3 in order of
        // first appearance.
        const QString key = teamKey(row.equip);
        auto known = teamByKey.constFind(key);
        if (known == teamByKey.constEnd()) {
            // Taken before the insert, so the first team gets 0 + 1. Rows with the teams "Red",
            // "Blue" and "RED" get the codes 1, 2 and 1, and the third row's race record carries
            // the name "Red", the spelling met first.
            const qint64 code = teamByKey.size() + 1;
            Status st = addRecord(*equips, {{"Codi", code}, {"NomEquip", row.equip}});
            if (!st.ok()) return inMaster(st);
            ++teams_;
            known = teamByKey.insert(key, {code, row.equip});
        }
        const qint64 teamCode = known->first;
        const QString teamName = known->second;

        if (race_) {
            // A team comes up again with each of its pilots, so it is looked up first and stored
            // in the race once.
            auto teamInRace = hasCode(*equipsCursa, teamCode);
            if (!teamInRace.ok()) return inRace(teamInRace.status());
            if (!*teamInRace) {
                Status st = addRecord(*equipsCursa,
                                      {{"Codi", teamCode}, {"Nom", teamName}, {"Cognoms", QStringLiteral(" ")}});
                if (!st.ok()) return inRace(st);
            }
            auto pilotThere = hasCode(*pilotsCursa, n);
            if (!pilotThere.ok()) return inRace(pilotThere.status());
            if (!*pilotThere) {
                Status st = addRecord(*pilotsCursa, {{"Codi", n},
                                                     {"Nom", row.nom},
                                                     {"Cognoms", row.cognoms},
                                                     {"CodiEquip", teamCode},
                                                     {"NomEquip", teamName}});
                if (!st.ok()) return inRace(st);
            }
        }

        // Uses the same teamCode and n as the records above, so the membership needs no matching
        // by name afterwards.
        Status st = addRecord(*pilotsE, {{"CodiEquip", teamCode},
                                         {"CodiPilot", n},
                                         {"NomPilot", row.nom},
                                         {"CognomsPilot", row.cognoms}});
        if (!st.ok()) return inMaster(st);
        ++n;
    }
    return {};
}

// The pilots import renumbers every pilot: the team members follow
// their pilot to the new code, found by first name and surnames; a
// member who is not in the list, or not uniquely, leaves the team.
Status SpreadsheetImport::followRenumberedPilots(const QList<ImportRow>& rows)
{
    QHash<QString, qint64> codeByName;
    {
        qint64 code = 1;
        for (const ImportRow& row : rows) {
            const QString k = nameKey(row.nom, row.cognoms);
            // -1 marks a name that occurs more than once, and it stays -1 at a third occurrence.
            // The rows Ana Gil, Leo Roca, ANA GIL give -1 for Ana Gil and 2 for Leo Roca. code
            // still goes up for a repeated name, to keep step with the numbers given in
            // enterImportRows.
            codeByName.insert(k, codeByName.contains(k) ? -1 : code);
            ++code;
        }
    }
    // rowid is SQLite's own number for the row, so each change hits exactly the row read, even
    // where two rows carry the same names.
    auto members = master_->query(QStringLiteral("SELECT rowid, NomPilot, CognomsPilot, CodiPilot FROM PilotsEquip"));
    if (!members.ok()) return inMaster(members.status());
    struct Change {
        qint64 rowid;
        qint64 code;  // 0: leaves the team
    };
    // The changes are gathered first and made after finish(), so that the table is not altered
    // while the query is still walking through it.
    QList<Change> changes;
    while (members->next()) {
        const qint64 rowid = members->value(0).toLongLong();
        const qint64 code = codeByName.value(nameKey(members->value(1).toString(), members->value(2).toString()), 0);
        // A member whose code is already right needs no write. The 0 of an unknown name and the -1
        // of a repeated one do not pass this test and go on to the changes.
        if (code > 0 && members->value(3).toLongLong() == code && !members->value(3).isNull()) continue;
        // Unknown and repeated names both end as 0, which the loop below turns into a delete: with
        // two pilots called Ana Gil nothing tells which of them the member was.
        changes.append({rowid, code > 0 ? code : 0});
    }
    members->finish();
    for (const Change& c : changes) {
        Status st = c.code > 0 ? master_->exec(QStringLiteral("UPDATE PilotsEquip SET CodiPilot = ? WHERE rowid = ?"),
                                               {c.code, c.rowid})
                               : master_->exec(QStringLiteral("DELETE FROM PilotsEquip WHERE rowid = ?"), {c.rowid});
        if (!st.ok()) return inMaster(st);
    }
    return {};
}

// The import object lives for this one call, and its flags go with it. An ok status here therefore
// also covers a refusal and a No from the operator, not only an import that was made.
Status importPilotsFromWorkbook(const QString& path, std::shared_ptr<Database> master, std::shared_ptr<Database> race,
                                Arvendo& app)
{
    return SpreadsheetImport(app, std::move(master), std::move(race)).ImportaPilotsExcel(path);
}

// An ok status has the same wide meaning as in importPilotsFromWorkbook. race may be null here
// too, and then only the master is filled.
Status importTeamsFromWorkbook(const QString& path, std::shared_ptr<Database> master, std::shared_ptr<Database> race,
                               Arvendo& app)
{
    return SpreadsheetImport(app, std::move(master), std::move(race)).ImportaEquipsExcel(path);
}

}  // namespace vk::sheets
