// Saving a race (tab 1): GuardaDatos hands the tab here.
#include "frmConfig.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "RaceSaving.h"
#include "TabRaces.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QLineEdit>
#include <QRadioButton>

namespace vk {

// Checks the race header and stores a new race: its Curses row and its race
// database from the template of its kind; a duplicated race also takes over
// the participants of its source. Returns whether the tab was saved.
//
// The file comes first and the row second, so that no race is ever listed
// without its file: a file that cannot be created stores nothing, and a row
// that cannot be stored takes its new file back.
bool frmConfig::GuardaCarrera()
{
    TabRaces& t = *tabCurses;

    // 1. Required fields.
    if (!CompruebaVacio(app_, t.txtCursa[0], mensaje(26))) return false;
    if (!CompruebaVacio(app_, t.DBCursa, mensaje(41))) return false;
    if (!CompruebaVacio(app_, t.txtCursa[1], mensaje(42))) return false;

    // 2. A duplicate takes the kind and the pilots-or-teams choice of its source.
    const bool duplicating = !t.txtDuplicar->isHidden();
    const QString sourceName = t.txtDuplicar->text();
    if (duplicating && Curses->recordset()->isOpen()) {
        auto copy = Curses->recordset()->Clone();
        auto found = copy->findFirstEqual(QStringLiteral("NomCursa"), sourceName);
        if (!found.ok()) {
            TrataError(app_, found.status());
        } else if (*found) {
            const RaceKind kind = RaceKind::fromStored(copy->value(QStringLiteral("TipusCursa")).toString());
            if (kind.valid()) t.optCursa[size_t(kind.index())]->setChecked(true);
            t.optEntre[copy->value(QStringLiteral("Pilot")).toBool() ? 0 : 1]->setChecked(true);
        }
    }

    // 3. Pilots or teams.
    if (!t.optEntre[0]->isChecked() && !t.optEntre[1]->isChecked()) {
        app_.dialogs().msgBox(mensaje(43), mb::Information);
        return false;
    }

    // 4. The kind: the first option selected.
    const RaceKind kind = t.raceKind();
    if (!kind.valid()) {
        app_.dialogs().msgBox(mensaje(44), mb::Information);
        return false;
    }

    const bool isNew = RegistroNuevo[TCurses];
    const QString name = t.txtCursa[0]->text();
    RaceFiles::Created created;
    if (isNew) {
        // 5. The name becomes a file name, and it must be free (names compare
        // without regard to case).
        if (!racesave::acceptName(*this, t.txtCursa[0], name, name)) return false;
        Recordset* rs = Curses->recordset();
        if (!rs->isOpen()) {
            reportMasterProblem();
            return false;
        }
        auto taken = rs->Clone()->findFirstEqual(QStringLiteral("NomCursa"), name);
        if (!taken.ok()) {
            TrataError(app_, taken.status());
            return false;
        }
        if (*taken) {
            app_.dialogs().msgBox(mensaje(45), mb::Information);
            t.txtCursa[0]->setFocus();
            return false;
        }

        // 6. The race database from the template of the kind (kinds without
        // a template get no file), then the Curses row.
        const RaceTemplate tpl = RaceFiles::templateForKind(kind);
        if (tpl != RaceTemplate::None) {
            auto file = racesave::createFile(*this, name, tpl);
            if (!file.ok()) {
                // Nothing is stored: the race is not listed without its file.
                racesave::reportFileFailure(*this, file.error(), tpl);
                return false;
            }
            if (file->declined) {
                t.txtCursa[0]->setFocus();
                return false;
            }
            created = file->created;
        }
        const Status added = dc::addRecord(Curses, {{QStringLiteral("NomCursa"), name},
                                                    {QStringLiteral("Pista"), t.DBCursa->text()},
                                                    {QStringLiteral("Data"), app_.clock().now().date()},
                                                    {QStringLiteral("TipusCursa"), kind.stored()},
                                                    {QStringLiteral("Carrils"), t.txtCursa[1]->text()},
                                                    {QStringLiteral("Pilot"), t.optEntre[0]->isChecked()},
                                                    // No championship yet: "" (not Null), which is
                                                    // what the championships' race lists look for.
                                                    {QStringLiteral("NomCampeonat"), QString(QLatin1String(""))}});
        if (!added.ok()) {
            racesave::undoFile(*this, created);
            if (added.error().number == err::DuplicateKey) app_.dialogs().msgBox(mensaje(70), mb::Information);
            else TrataError(app_, added);
            return false;
        }
        syncGrids(Curses);
        // The championships' race lists offer the new race.
        TrataError(app_, dc::refresh(CursesCampeon));
    }

    // 7. Back to browsing, with the new race shown as the current one.
    markBrowsing(TCurses);
    t.showRace();
    t.PanBotoCursa->setEnabled(true);

    // 8. A duplicate starts with the participants of its source. Only a race
    // created just now receives them: copying into a race that already has
    // its own would mix two lists. A race of kind 0 takes its pilots only;
    // the other kinds with a file take the pilots and the teams.
    if (duplicating) {
        QStringList tables{QStringLiteral("PilotsCursa")};
        if (kind != RaceKind::TimePilots) tables << QStringLiteral("EquipsCursa");
        if (!created.path.isEmpty()) TrataError(app_, racesave::copyParticipants(*this, sourceName, created.path, tables));
        t.clearDuplicate();
    }
    return true;
}

}  // namespace vk
