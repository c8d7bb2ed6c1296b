/*
 * Takes a race name to a file on disk: the typed name is checked, the race file is made from a
 * template, participant rows can be copied into it, and the creation can be undone when a later
 * step fails. Failures travel back as Result or Status values; acceptName, reportFileFailure and
 * undoFile are the steps that put them before the operator. When the operator refuses a
 * replacement, createFile still returns a successful result with declined set, so callers must
 * test that flag before they use created.
 */
#include "RaceSaving.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "TrataError.h"
#include "KeyRules.h"
#include "frmConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace vk::racesave {

const LanguageTable& texts()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The %1 remains in the text until createFile puts the file name in.
    static const LanguageTable t{
        {QStringLiteral("Pregunta:Datos"),
         QStringLiteral("Ya existe el fichero de carrera %1 y contiene datos (participantes, mangas, vueltas o resultados).\r\n"
                        "Si continúa, el fichero antiguo se guardará como copia de seguridad y se creará uno nuevo.\r\n"
                        "Quiere continuar?"),
         QStringLiteral("The race file %1 already exists and holds data (participants, heats, laps or results).\r\n"
                        "If you continue, the old file will be kept as a backup and a new one will be created.\r\n"
                        "Do you want to continue?")},
        {QStringLiteral("Titulo"), QStringLiteral("Atención"), QStringLiteral("Attention")},
    };
    return t;
}

namespace {
// Any setting other than English falls back to Castellano, so the text lookups get one of these
// two values.
uint8_t language(const Arvendo& app) { return app.Idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano; }
}  // namespace

bool acceptName(frmConfig& f, QLineEdit* box, const QString& typed, const QString& storedName)
{
    // Stays empty while no rule refuses the name. For the length message, what the stored name
    // adds comes off the limit: "Copa" stored as "Copa#" adds 5 - 4 = 1 byte, so the limit told is
    // maxNameLength() - 1.
    QString text;
    // The rule of the box's key filter holds for pasted names as well.
    if (const RefusedChar refused = firstRefusedInRaceName(typed); refused.found())
        text = refusedRaceNameText(language(f.app()), refused.ch);
    else if (!RaceFiles::checkRaceName(storedName).ok())
        // Only the length (or an empty name) is left to refuse: the stored
        // name adds to the typed one what the file name needs ("#").
        text = typed.isEmpty() ? raceNameEmptyText(language(f.app()))
                               : raceNameLengthText(language(f.app()), int(typed.size()),
                                                    RaceFiles::maxNameLength() -
                                                        int(storedName.toUtf8().size() - typed.toUtf8().size()));
    if (text.isEmpty()) return true;
    f.app().dialogs().msgBox(text, mb::Exclamation);
    box->setFocus();
    box->selectAll();
    return false;
}

bool samePath(const QString& a, const QString& b)
{
    // A control bound to no file has an empty path; it must match nothing, not even another empty
    // path.
    if (a.isEmpty() || b.isEmpty()) return false;
    // Relative paths are resolved against the current directory and "." and ".." steps removed, so
    // "data/../data/a.mdb" equals "data/a.mdb". The file need not exist for this.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void releaseControlsOn(frmConfig& f, const QString& path)
{
    // A race data control added to the workspace must join this list, or it could hold the file
    // open when createFile replaces it. Null entries and controls on other files are passed over.
    for (DataControl* c : {f.PilotsCursa, f.PilotsCursa1, f.EquipsCursa, f.EquipsCursa1, f.Config, f.Estado, f.Mangas,
                           f.MangaCrono, f.General, f.ResumDb, f.Carrera}) {
        if (c && samePath(c->DatabaseName(), path)) c->release();
    }
}

Result<NewFile> createFile(frmConfig& f, const QString& storedName, RaceTemplate kind)
{
    Arvendo& app = f.app();
    RaceFiles files(app.DirInicial);
    auto path = files.raceDatabasePath(storedName);
    if (!path.ok()) return path.error();
    NewFile out;
    // A file that cannot be made is told before anything is asked or let go.
    if (!QFileInfo(files.dataFolder()).isDir())
        return ErrorInfo{err::PathNotFound, QStringLiteral("Path not found: '%1'.").arg(files.dataFolder())};
    if (Status t = files.checkTemplate(kind); !t.ok()) return t.error();
    // The workspace's controls on an old file belong to a race that is no
    // longer listed; a file still open anywhere else is not touched, and the
    // operator is not asked about a replacement that cannot happen.
    releaseControlsOn(f, *path);
    // Tested after the release, because the workspace's own controls may have been what kept the
    // file open.
    if (Database::isOpen(*path))
        return ErrorInfo{err::FileInUse, QStringLiteral("The file '%1' is in use.").arg(*path)};
    if (QFileInfo::exists(*path) && RaceFiles::holdsData(*path)) {
        const uint8_t idioma = language(app);
        const QString q = texts().text(QStringLiteral("Pregunta:Datos"), idioma).arg(QFileInfo(*path).fileName());
        if (app.ask(q, mb::YesNo | mb::Exclamation, texts().text(QStringLiteral("Titulo"), idioma)) != mb::Yes) {
            // Declining is no error: nothing is created and the old file stays, but the controls
            // on it have already been released.
            out.declined = true;
            return out;
        }
    }
    // By now an existing file either holds no race data or may be replaced with the operator's
    // consent.
    auto created = files.createRaceDatabase(storedName, kind, RaceFiles::Existing::BackupResults);
    if (!created.ok()) return created.error();
    out.created = *created;
    return out;
}

void reportFileFailure(frmConfig& f, const ErrorInfo& e, RaceTemplate kind)
{
    Arvendo& app = f.app();
    const RaceFiles files(app.DirInicial);
    const RaceFileProblem problem = files.creationProblem(kind, e);
    QString path;
    switch (problem) {
    case RaceFileProblem::DataFolderMissing: path = files.dataFolder(); break;
    case RaceFileProblem::TemplateMissing:
    case RaceFileProblem::TemplateDamaged: path = files.templatePath(kind); break;
    // Leaves at once, so the message below is reached only with a path filled in.
    default: TrataError(app, e); return;
    }
    app.dialogs().msgBox(files.problemText(language(app), problem, path), mb::Exclamation);
}

Status copyParticipants(frmConfig& f, const QString& sourceName, const QString& targetPath,
                        const QStringList& tables)
{
    auto source = RaceFiles(f.app().DirInicial).raceDatabasePath(sourceName);
    if (!source.ok()) return source.status();
    auto master = f.Curses->openDatabase();
    if (!master.ok()) return master.status();
    // Keeps the first failure while the remaining tables are still tried. If the first of two
    // tables fails and the second succeeds, the first error is returned and the target holds the
    // second table's rows; the caller decides whether to undo the file.
    Status first;
    for (const QString& table : tables) {
        const Status s = (*master)->copyRows(table, *source, targetPath);
        if (!s.ok() && first.ok()) first = s;
    }
    return first;
}

void undoFile(frmConfig& f, const RaceFiles::Created& created)
{
    // An empty path means no file was made, as in a declined NewFile.
    if (created.path.isEmpty()) return;
    // Controls may have been bound to the new file since its creation; they let go before the
    // rollback works on it.
    releaseControlsOn(f, created.path);
    TrataError(f.app(), created.rollback());
}

}  // namespace vk::racesave
