// "Importar Excel" of the race's pilots panel (Command21) and teams panel
// (Command24): the operator picks a workbook and the spreadsheet import
// replaces the master pilots (and teams) and the participants of the race
// open in the panel. The import asks first and runs in one transaction per
// database, so a declined or failed import changes nothing; into a race that
// holds results it is refused.
#include "TabRaces.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "RaceSaving.h"
#include "SpreadsheetImport.h"
#include "TabPilots.h"
#include "TabTeams.h"
#include "Texts.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace vk {

namespace {

const LanguageTable& importTexts()
{
    static const LanguageTable t{
        // The dialog's title is the same in both languages.
        {QStringLiteral("CmDlg1:Titulo"), QStringLiteral("Seleccione el fichero"), QStringLiteral("Seleccione el fichero")},
        {QStringLiteral("CmDlg1:Filtro"), QStringLiteral("Libros de Excel (*.xls *.xlsx)"),
         QStringLiteral("Excel workbooks (*.xls *.xlsx)")},
        {QStringLiteral("CmDlg1:FiltroTexto"), QStringLiteral("Ficheros de texto (*.csv *.txt)"),
         QStringLiteral("Text files (*.csv *.txt)")},
    };
    return t;
}

// The hourglass while the import runs.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void TabRaces::Command21_Click() { importWorkbook(false); }

void TabRaces::Command24_Click() { importWorkbook(true); }

void TabRaces::importWorkbook(bool teams)
{
    runImport(QStringLiteral("CmDlg1:Filtro"), true, [teams](sheets::SpreadsheetImport& import, const QString& path) {
        return teams ? import.ImportaEquipsExcel(path) : import.ImportaPilotsExcel(path);
    });
}

void TabRaces::Command22_Click()
{
    runImport(QStringLiteral("CmDlg1:FiltroTexto"), false,
              [](sheets::SpreadsheetImport& import, const QString& path) { return import.ImportaPilotsTexto(path); });
}

void TabRaces::runImport(const QString& filterKey, bool teamsChange,
                         const std::function<Status(sheets::SpreadsheetImport&, const QString&)>& importFile)
{
    Arvendo& app = f.app();
    const uint8_t idioma = app.Idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    // 1. The file; a cancelled dialog ends the command without a word.
    const QString path = CmDlg1 ? CmDlg1(this, importTexts().text(QStringLiteral("CmDlg1:Titulo"), idioma),
                                         importTexts().text(filterKey, idioma))
                                : QString();
    if (path.isEmpty()) return;

    // 2. to 4. The import, on the connections of the window's data controls.
    Status st;
    bool declined = false;
    QString unreadable;
    QString notWritten;                // the file the import could not write, and why
    std::optional<ErrorInfo> reopened;  // the race file's connections that did not open again
    {
        BusyPointer busy;
        auto master = f.Pilots->openDatabase();
        std::shared_ptr<Database> race;
        if (!master.ok()) {
            st = master.status();
        } else if (!dc::databaseName(f.PilotsCursa).isEmpty()) {
            // The race the panel was opened for; a race whose file is
            // missing stops the import before anything changed.
            auto r = f.PilotsCursa->openDatabase();
            if (r.ok()) race = *r;
            else st = r.status();
        }
        if (st.ok()) {
            sheets::SpreadsheetImport import(app, *master, race);
            st = importFile(import, path);
            declined = import.declined() || import.refused();
            // A workbook that cannot be read is told by its name and why
            // (not as a damaged database of the program's own).
            if (!st.ok() && import.unreadable())
                unreadable = sheets::SpreadsheetImport::unreadableText(idioma, path, import.workbookProblem());
            // A file that could not be written is named, and that neither
            // file changed.
            if (!st.ok() && !import.failedFile().isEmpty() && !import.notRestored())
                notWritten = sheets::SpreadsheetImport::notWrittenText(
                    idioma, QDir::toNativeSeparators(import.failedFile()), st.error(),
                    race ? QFileInfo(race->path()).completeBaseName() : QString());
            reopened = import.reopenFailure();
        }
    }
    if (!notWritten.isEmpty()) {
        app.dialogs().msgBox(notWritten, mb::OKOnly | mb::Critical,
                             sheets::SpreadsheetImport::texts().text(QStringLiteral("Titulo"), idioma));
        if (reopened) TrataError(app, Status(*reopened));
        return;
    }
    if (!unreadable.isEmpty()) {
        app.dialogs().msgBox(unreadable, mb::OKOnly | mb::Exclamation,
                             sheets::SpreadsheetImport::texts().text(QStringLiteral("Titulo"), idioma));
        return;
    }
    if (!st.ok()) {
        TrataError(app, st);
        return;
    }
    if (declined) return;
    refreshAfterImport(teamsChange);
    if (reopened) TrataError(app, Status(*reopened));
}

void TabRaces::refreshAfterImport(bool teams)
{
    Arvendo& app = f.app();
    // The data controls show the new lists.
    const QString raceFile = dc::databaseName(f.PilotsCursa);
    for (DataControl* c : {f.Pilots, f.PilotsE, f.Equips}) {
        TrataError(app, dc::refresh(c));
        f.syncGrids(c);
    }
    for (DataControl* c : {f.PilotsCursa, f.PilotsCursa1, f.EquipsCursa, f.EquipsCursa1}) {
        if (c != f.PilotsCursa && !racesave::samePath(dc::databaseName(c), raceFile)) continue;
        if (dc::databaseName(c).isEmpty()) continue;
        TrataError(app, dc::refresh(c));
        f.syncGrids(c);
    }
    // The master lists were replaced: the pilots and teams tabs show the
    // new records instead of the replaced ones (an edit begun there referred
    // to a record that is gone).
    for (MasterTab* tab : {static_cast<MasterTab*>(f.tabPilots), static_cast<MasterTab*>(f.tabEquips)}) {
        if (!teams && tab != static_cast<MasterTab*>(f.tabPilots)) continue;
        tab->refillLists();
        tab->loadRecord();
        tab->cover()->setVisible(dc::isEmpty(tab->dataControl()));
    }
}

}  // namespace vk
