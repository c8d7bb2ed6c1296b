// Saving a championship (tab 0): GuardaDatos hands the tab here.
#include "frmConfig.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "SaveData.h"
#include "SaveRules.h"
#include "TDBGrid.h"
#include "TabChampionships.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QLineEdit>
#include <QStandardItemModel>

namespace vk {

// What the save of a championship reads from its tab before it writes.
struct frmConfig::ChampionshipSave {
    bool isNew = false;
    // The championship's name as stored: an existing championship keeps its
    // own, and its races carry that name.
    QString name;
    QStringList races;     // the slots' races, as they will be stored
    QStringList oldSlots;  // the slots' races as stored (none for a new one)
    QList<int32_t> points; // points of positions 1 to 50
};

// Checks every slot and the points first; then the race marks and the
// championship row are written in one transaction, so a refused or failed
// save changes nothing at all.
bool frmConfig::GuardaCampeonato()
{
    ChampionshipSave c;
    c.isNew = RegistroNuevo[TCampeonats];
    if (!championshipMayBeStored(c.isNew)) return false;
    if (!readChampionshipSlots(c)) return false;
    if (!readChampionshipPoints(c)) return false;
    if (!writeChampionship(c)) return false;
    afterChampionshipSaved(c);
    return true;
}

// The name is filled, the table is open with a current row to edit, and a
// new championship's name is its own.
bool frmConfig::championshipMayBeStored(bool isNew)
{
    QLineEdit* nameBox = tabCampeonats->txtCampeon[0];
    if (!CompruebaVacio(app_, nameBox, QStringLiteral("CARRERA"))) return false;

    Recordset* rs = Campeon->recordset();
    if (!rs->isOpen()) {
        reportMasterProblem();
        return false;
    }
    if (!isNew && !rs->hasCurrent()) {
        TrataError(app_, ErrorInfo{err::NoCurrentRecord, QStringLiteral("No current record.")});
        return false;
    }

    // A new championship needs a name of its own.
    if (isNew) {
        auto taken = dc::exists(Campeon, QStringLiteral("nomcampeonat =") + dc::quoted(nameBox->text()));
        if (!taken.ok()) {
            TrataError(app_, taken.status());
            return false;
        }
        if (*taken) {
            app_.dialogs().msgBox(mensaje(37), mb::Information);
            nameBox->setFocus();
            return false;
        }
    }
    return true;
}

// Every slot is checked before anything is written: no race twice, and each
// a race that exists and that no other championship has.
bool frmConfig::readChampionshipSlots(ChampionshipSave& c)
{
    TabChampionships& t = *tabCampeonats;
    Recordset* rs = Campeon->recordset();
    QStringList& races = c.races;
    for (DBCombo* box : t.DBCurses) races << saverules::storedText(box->text());
    if (const auto rep = saverules::firstRepeatedSlot(races); rep.found()) {
        app_.dialogs().msgBox(mensaje(38) + QString::number(rep.earlier) + mensaje(39), mb::Information);
        t.DBCurses[rep.slot - 1]->setFocus();
        return false;
    }

    // The races of the slots as stored, and the championship's stored name:
    // an existing championship keeps its name, and its races carry that name.
    c.name = t.txtCampeon[0]->text();
    if (!c.isNew) {
        for (int n = 1; n <= 10; ++n) c.oldSlots << rs->value(QStringLiteral("NomCursa%1").arg(n)).toString();
        c.name = rs->value(QStringLiteral("NomCampeonat")).toString();
    }

    // A slot takes a race that exists and that no other championship has:
    // a race belongs to one championship only.
    for (int n = 1; n <= 10; ++n) {
        const QString& race = races[n - 1];
        if (race.isEmpty()) continue;
        auto owner = raceChampionship(Campeon, race);
        if (!owner.ok()) {
            TrataError(app_, owner.status());
            return false;
        }
        QString refusal;
        if (!owner->has_value())
            refusal = aviso(QStringLiteral("Aviso:CarreraNoExiste")).arg(race);
        else if (!(*owner)->isEmpty() && (*owner)->compare(c.name, Qt::CaseInsensitive) != 0)
            refusal = aviso(QStringLiteral("Aviso:CarreraDeOtroCampeonato")).arg(race, **owner);
        if (!refusal.isEmpty()) {
            app_.dialogs().msgBox(refusal, mb::Information);
            t.DBCurses[n - 1]->setFocus();
            return false;
        }
    }
    return true;
}

// Points of positions 1 to 50, read as whole numbers; a cell that is not one
// is shown for correction.
bool frmConfig::readChampionshipPoints(ChampionshipSave& c)
{
    TabChampionships& t = *tabCampeonats;
    const bool havePoints = t.ArrayPunts->rowCount() > 0;
    for (int i = 0; havePoints && i < punts::Positions; ++i) {
        const QStandardItem* item = t.ArrayPunts->item(i, punts::Points);
        const QString text = item ? item->text() : QString();
        const auto p = saverules::parsePoints(text);
        if (!p) {
            TrataError(app_, ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: P%1 = %2").arg(i + 1).arg(text)});
            t.PanPunts->show();
            t.PanClasIni->hide();
            t.TDBPunts->setCurrentIndex(t.TDBPunts->model()->index(i, punts::Points));
            t.TDBPunts->setFocus();
            return false;
        }
        c.points << *p;
    }
    return true;
}

// The race marks and the championship row in one transaction; a failure
// leaves the file as it was and the table read again where a row was taken.
bool frmConfig::writeChampionship(const ChampionshipSave& c)
{
    Recordset* rs = Campeon->recordset();
    const bool isNew = c.isNew;
    const QString& name = c.name;
    const QStringList& races = c.races;
    const QList<int32_t>& points = c.points;
    const saverules::RaceMarks marks = saverules::raceMarks(c.oldSlots, races);

    bool rowWritten = false;
    const Status saved = dc::inTransaction(Campeon, [&]() -> Status {
        auto db = Campeon->openDatabase();
        if (!db.ok()) return db.status();
        for (const QString& race : marks.release) {
            Status s = (*db)->exec(QStringLiteral("UPDATE Curses SET NomCampeonat = '' WHERE NomCursa = ?"), {race});
            if (!s.ok()) return s;
        }
        for (const QString& race : marks.mark) {
            Status s = (*db)->exec(QStringLiteral("UPDATE Curses SET NomCampeonat = ? WHERE NomCursa = ?"), {name, race});
            if (!s.ok()) return s;
        }
        if (Status s = isNew ? rs->AddNew() : rs->Edit(); !s.ok()) return s;
        QList<QPair<QString, QVariant>> values;
        if (isNew) values.append({QStringLiteral("NomCampeonat"), saverules::storedText(name)});
        for (int n = 1; n <= 10; ++n) values.append({QStringLiteral("nomcursa%1").arg(n), races[n - 1]});
        for (int i = 0; i < points.size(); ++i) values.append({QStringLiteral("P%1").arg(i + 1), points[i]});
        for (const auto& v : values)
            if (Status s = rs->setField(v.first, v.second); !s.ok()) return s;
        if (Status s = rs->Update(); !s.ok()) return s;
        rowWritten = true;
        return {};
    });
    if (!saved.ok()) {
        rs->CancelUpdate();
        if (rowWritten) {
            // The file was rolled back after the row was taken in: read it again.
            TrataError(app_, refreshKeeping(Campeon, QStringLiteral("NomCampeonat"), isNew ? QVariant() : QVariant(name)));
            syncGrids(Campeon);
        }
        if (saved.error().number == err::DuplicateKey) app_.dialogs().msgBox(mensaje(70), mb::Information);
        else TrataError(app_, saved);
        return false;
    }
    return true;
}

// The tab shows the saved championship, browsing.
void frmConfig::afterChampionshipSaved(const ChampionshipSave& c)
{
    TabChampionships& t = *tabCampeonats;
    Recordset* rs = Campeon->recordset();
    TrataError(app_, rs->setBookmark(rs->LastModified()));
    syncGrids(Campeon);
    t.txtCampeon[0]->setText(c.name);
    RegistroNuevo[TCampeonats] = false;
    Modificado[TCampeonats] = false;
    t.lockName();
    Estados[TCampeonats] = estado::Browsing;
    BarChk(Estados[TCampeonats]);
    t.refreshRaceLists();
}

}  // namespace vk
