// Saving a quick race (tab 8): GuardaDatos hands the tab here.
#include "frmConfig.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "RaceSaving.h"
#include "TabQuickRace.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QLabel>
#include <QLineEdit>

namespace vk {

namespace {

// The Config row of a quick race, as every save of the tab writes it.
dc::FieldValues quickRaceConfig(const TabQuickRace& t)
{
    return {{QStringLiteral("CambioCarril"), t.txtCambioCarrilR->text()},
            {QStringLiteral("nummangas"), t.txtMangasR->text()},
            {QStringLiteral("mangaactual"), 0},
            {QStringLiteral("crono"), false},
            {QStringLiteral("CarrilCrono"), 0},
            {QStringLiteral("MangaAuto"), true}};
}

}  // namespace

// Checks the quick race's values and stores them. A new quick race gets its
// Curses row (the typed name followed by "#"), its own race database from the
// quick-race template, the Config row and the per-lane columns of General;
// an existing one has its Config row rewritten. Returns whether it was saved.
//
// A new quick race is stored all or nothing: the file, its Config row and
// its columns come first, the Curses row last, and a failure on the way takes
// the new file back. The name box shows the stored name ("Final#") only once
// the quick race is stored, so a save tried again never adds a second "#".
bool frmConfig::GuardaRapida()
{
    TabQuickRace& t = *tabRapida;
    if (refuseWhileRunning(t.txtNomCarreraR->text())) return false;

    // 1. Required fields; 2. the lane-change list.
    if (!CompruebaVacio(app_, t.txtNomCarreraR, mensaje(65))) return false;
    if (!CompruebaVacio(app_, t.txtCarrilesR, mensaje(66))) return false;
    if (!t.CompruebaMangas()) return false;
    if (!CompruebaVacio(app_, t.txtCambioCarrilR, mensaje(68))) return false;
    if (!t.ValidaCambioCarrilR()) return false;

    const QString typed = t.txtNomCarreraR->text();
    const int lanes = t.txtCarrilesR->text().trimmed().toInt();
    Recordset* rs = CursesRapid->recordset();
    if (!rs->isOpen()) {
        reportMasterProblem();
        return false;
    }

    if (RegistroNuevo[TRapida]) {
        // 3. A name that may name a file and that no quick race has yet.
        const QString stored = RaceFiles::quickRaceStoredName(typed);
        if (!racesave::acceptName(*this, t.txtNomCarreraR, typed, stored)) return false;
        auto taken = rs->Clone()->findFirstEqual(QStringLiteral("NomCursa"), stored);
        if (!taken.ok()) {
            TrataError(app_, taken.status());
            return false;
        }
        if (*taken) {
            app_.dialogs().msgBox(mensaje(69), mb::Information);
            t.txtNomCarreraR->setFocus();
            return false;
        }

        // 4. The race database, its Config row and the columns of General
        // its heats use: per lane, and the heat (Pasada), as a race's
        // values give them.
        auto file = racesave::createFile(*this, stored, RaceTemplate::CarreraVPT);
        if (!file.ok()) {
            racesave::reportFileFailure(*this, file.error(), RaceTemplate::CarreraVPT);
            return false;
        }
        if (file->declined) {
            t.txtNomCarreraR->setFocus();
            return false;
        }
        const RaceFiles::Created created = file->created;
        auto fail = [&](const Status& s) {
            racesave::undoFile(*this, created);
            if (s.error().number == err::DuplicateKey) app_.dialogs().msgBox(mensaje(70), mb::Information);
            else TrataError(app_, s);
            return false;
        };
        Status s = dc::bind(Config, created.path, QStringLiteral("Select * from config"));
        if (s.ok()) s = dc::writeFields(Config, quickRaceConfig(t));
        if (s.ok()) {
            General->release();
            auto db = Config->openDatabase();
            s = db.ok() ? RaceFiles::addLaneColumns(**db, lanes, true) : db.status();
        }
        if (s.ok()) s = dc::bind(General, created.path, QStringLiteral("General"));
        if (!s.ok()) return fail(s);

        // The Curses row, made current.
        s = dc::addRecord(CursesRapid, {{QStringLiteral("NomCursa"), stored},
                                        {QStringLiteral("Pista"), QStringLiteral("Rapida")},
                                        {QStringLiteral("Data"), app_.clock().now()},
                                        {QStringLiteral("TipusCursa"), QStringLiteral("Rapida")},
                                        {QStringLiteral("Carrils"), t.txtCarrilesR->text()},
                                        {QStringLiteral("Pilot"), true}});
        if (!s.ok()) return fail(s);
        t.txtNomCarreraR->setText(stored);
        t.txtNomCarreraR->setReadOnly(true);
        t.DBList1->ReFill();
        t.DBList1->selectText(stored);
    } else {
        // 5. A stored quick race: its Config row only. The row is written in
        // the file of the quick race named in the box, whatever file the
        // race controls were last pointed at.
        auto found = rs->Clone()->findFirstEqual(QStringLiteral("NomCursa"), typed);
        if (!found.ok()) {
            TrataError(app_, found.status());
            return false;
        }
        if (!*found) {
            app_.dialogs().msgBox(mensaje(78), mb::Information);
            t.DBList1->setFocus();
            return false;
        }
        auto path = RaceFiles(app_.DirInicial).raceDatabasePath(typed);
        Status s = path.status();
        if (s.ok() && (!racesave::samePath(dc::databaseName(Config), *path) || dc::isEmpty(Config)))
            s = dc::bind(Config, *path, QStringLiteral("Select * from config"));
        if (s.ok()) s = dc::writeFields(Config, quickRaceConfig(t));
        if (!s.ok()) {
            TrataError(app_, s);
            return false;
        }
    }

    // 6. Back to browsing; 7. the panel shows the quick race again.
    RegistroNuevo[TRapida] = false;
    Modificado[TRapida] = false;
    t.txtCarrilesR->setReadOnly(true);
    Estados[TRapida] = estado::Browsing;
    BarChk(Estados[TRapida]);
    DBList1_Click();
    return true;
}

}  // namespace vk
