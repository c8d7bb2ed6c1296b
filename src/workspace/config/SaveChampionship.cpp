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

// Checks every slot and the points first; then the race marks and the
// championship row are written in one transaction, so a refused or failed
// save changes nothing at all.
bool frmConfig::GuardaCampeonato()
{
    TabChampionships& t = *tabCampeonats;
    QLineEdit* nameBox = t.txtCampeon[0];
    if (!CompruebaVacio(app_, nameBox, QStringLiteral("CARRERA"))) return false;

    const bool isNew = RegistroNuevo[TCampeonats];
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

    // Every slot is checked before anything is written.
    QStringList races;
    for (DBCombo* c : t.DBCurses) races << saverules::storedText(c->text());
    if (const auto rep = saverules::firstRepeatedSlot(races); rep.found()) {
        app_.dialogs().msgBox(mensaje(38) + QString::number(rep.earlier) + mensaje(39), mb::Information);
        t.DBCurses[rep.slot - 1]->setFocus();
        return false;
    }

    // The races of the slots as stored, and the championship's stored name:
    // an existing championship keeps its name, and its races carry that name.
    QStringList oldSlots;
    QString name = nameBox->text();
    if (!isNew) {
        for (int n = 1; n <= 10; ++n) oldSlots << rs->value(QStringLiteral("NomCursa%1").arg(n)).toString();
        name = rs->value(QStringLiteral("NomCampeonat")).toString();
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
        else if (!(*owner)->isEmpty() && (*owner)->compare(name, Qt::CaseInsensitive) != 0)
            refusal = aviso(QStringLiteral("Aviso:CarreraDeOtroCampeonato")).arg(race, **owner);
        if (!refusal.isEmpty()) {
            app_.dialogs().msgBox(refusal, mb::Information);
            t.DBCurses[n - 1]->setFocus();
            return false;
        }
    }

    // Points of positions 1 to 50, read as whole numbers.
    QList<int32_t> points;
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
        points << *p;
    }

    const saverules::RaceMarks marks = saverules::raceMarks(oldSlots, races);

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

    TrataError(app_, rs->setBookmark(rs->LastModified()));
    syncGrids(Campeon);
    nameBox->setText(name);
    RegistroNuevo[TCampeonats] = false;
    Modificado[TCampeonats] = false;
    t.lockName();
    Estados[TCampeonats] = estado::Browsing;
    BarChk(Estados[TCampeonats]);
    t.refreshRaceLists();
    return true;
}

}  // namespace vk
