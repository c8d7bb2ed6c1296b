// Saving a track, club, team, pilot or car (tabs 2 to 6): GuardaDatos hands
// the tab here.
#include "frmConfig.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "TDBGrid.h"
#include "TabCars.h"
#include "TabClubs.h"
#include "TabPilots.h"
#include "TabRaces.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QLineEdit>
#include <QPushButton>

namespace vk {

namespace {

struct Required {
    QWidget* control;
    int mensaje;
};

struct Written {
    QWidget* control;
    const char* field;
};

struct MasterSave {
    MasterTab* tab = nullptr;
    DataControl* control = nullptr;
    QLineEdit* codeBox = nullptr;
    int32_t* lastCode = nullptr;
    int duplicateMensaje = 0;
    QList<Required> required;
    QList<Written> fields;  // after Codi, in the order they are written
};

QString textOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<DBCombo*>(w)) return c->text();
    return {};
}

}  // namespace

bool frmConfig::GuardaMaestro(int16_t Valor)
{
    MasterSave s;
    switch (Valor) {
    case TPistes: {
        auto* t = tabPistes;
        s = {t, Pistes, t->txtPistes[0], &UltimoCodiPistes, 49,
             {{t->txtPistes[0], 46}, {t->txtPistes[1], 47}, {t->txtPistes[5], 48}},
             {{t->txtPistes[1], "nompista"}, {t->txtPistes[2], "recorregut"}, {t->txtPistes[3], "amplada"},
              {t->txtPistes[4], "llargada"}, {t->txtPistes[5], "Numcarrils"}, {t->txtPistes[6], "material"},
              {t->txtPistes[7], "especial"}}};
        break;
    }
    case TClubs: {
        auto* t = tabClubs;
        s = {t, Clubs, t->txtClub[0], &UltimoCodiClubs, 52, {{t->txtClub[0], 50}, {t->txtClub[1], 51}},
             {{t->txtClub[1], "nomclub"}, {t->txtClub[2], "direccio"}, {t->txtClub[3], "poblacio"},
              {t->txtClub[4], "cp"}, {t->txtClub[5], "telefon"}, {t->txtClub[6], "movil"},
              {t->txtClub[7], "email"}, {t->txtClub[8], "web"}, {t->txtClub[9], "pais"}}};
        break;
    }
    case TEquips: {
        auto* t = tabEquips;
        s = {t, Equips, t->txtCodiEquip, &UltimoCodiEquips, 55, {{t->txtCodiEquip, 53}, {t->txtNomEquip, 54}},
             {{t->txtNomEquip, "nomequip"}, {t->DBEquipCotxe, "cotxe"}}};
        break;
    }
    case TPilots: {
        auto* t = tabPilots;
        s = {t, Pilots, t->txtPilot[0], &UltimoCodiPilots, 60,
             {{t->txtPilot[0], 56}, {t->txtPilot[1], 57}, {t->txtPilot[9], 58}, {t->DBPilotClub, 59}},
             {{t->txtPilot[1], "Nom"}, {t->txtPilot[2], "direccio"}, {t->txtPilot[3], "poblacio"},
              {t->txtPilot[4], "cp"}, {t->txtPilot[5], "telefon"}, {t->txtPilot[6], "movil"},
              {t->txtPilot[7], "email"}, {t->txtPilot[8], "pais"}, {t->txtPilot[9], "cognoms"},
              {t->DBPilotClub, "club"}, {t->DBPilotCotxe, "cotxe"}}};
        break;
    }
    case TCotxes: {
        auto* t = tabCotxes;
        static const char* const names[17] = {"Codi",  "model",   "carroceria", "chasis",  "motor",   "induit",
                                               "rodesdavant", "rodesposteriors", "corona", "pinyo", "guia",
                                               "trenetes", "relacio", "pes", "especial1", "especial2", "especial3"};
        s = {t, Cotxes, t->txtCotxe[0], &UltimoCodiCotxes, 63, {{t->txtCotxe[0], 61}, {t->txtCotxe[1], 62}}, {}};
        for (int i = 1; i < 17; ++i) s.fields << Written{t->txtCotxe[i], names[i]};
        break;
    }
    default:
        return false;
    }

    // Required fields, in the tab's order; the first empty one stops the save.
    for (const Required& r : s.required)
        if (!CompruebaVacio(app_, r.control, mensaje(r.mensaje))) return false;

    const bool isNew = RegistroNuevo[Valor];
    Recordset* rs = s.control->recordset();
    if (!rs->isOpen()) {
        TrataError(app_, ErrorInfo{err::DatabaseNotFound, masterPath()});
        return false;
    }
    // A new record's code must be free.
    if (isNew) {
        auto taken = dc::exists(s.control, QStringLiteral("codi =") + s.codeBox->text());
        if (!taken.ok()) {
            TrataError(app_, taken.status());
            return false;
        }
        if (*taken) {
            app_.dialogs().msgBox(mensaje(s.duplicateMensaje), mb::Information);
            s.codeBox->setFocus();
            return false;
        }
    }

    const Status begun = isNew ? rs->AddNew() : rs->Edit();
    if (!begun.ok()) {
        TrataError(app_, begun);
        return false;
    }
    // A field the database refuses is reported and keeps its old value; the
    // other fields are still written.
    auto write = [&](const QString& field, const QVariant& value) {
        const Status st = rs->setField(field, value);
        if (!st.ok()) TrataError(app_, st);
    };
    if (isNew) write(QStringLiteral("Codi"), s.codeBox->text());
    for (const Written& w : s.fields) {
        if (Valor == TPistes) {
            // Defaults go into the boxes themselves, so the tab shows what is stored.
            auto* box = qobject_cast<QLineEdit*>(w.control);
            const int i = int(std::find(tabPistes->txtPistes.begin(), tabPistes->txtPistes.end(), box) -
                              tabPistes->txtPistes.begin());
            if ((i == 2 || i == 3 || i == 4) && box->text().isEmpty()) box->setText(QStringLiteral("0"));
            if (i == 5 && box->text().toInt() == 0) box->setText(QStringLiteral("2"));
        }
        write(QString::fromLatin1(w.field), textOf(w.control));
    }
    const Status updated = rs->Update();
    if (!updated.ok()) {
        rs->CancelUpdate();
        if (updated.error().number == err::DuplicateKey) app_.dialogs().msgBox(mensaje(70), mb::Information);
        else TrataError(app_, updated);
        // Nothing was stored: the tab keeps its edits and its editing state.
        return false;
    }
    TrataError(app_, rs->setBookmark(rs->LastModified()));
    syncGrids(s.control);

    if (Valor == TClubs) tabPilots->DBPilotClub->ReFill();
    if (isNew) *s.lastCode = static_cast<int32_t>(s.codeBox->text().toLongLong());
    RegistroNuevo[Valor] = false;
    Modificado[Valor] = false;
    estadoOf(Valor) = estado::Browsing;
    BarChk(estadoOf(Valor));
    if (Valor == TPistes) tabCurses->DBCursa->ReFill();
    if (Valor == TEquips) {
        tabEquips->Command2->setEnabled(true);
        tabEquips->Command3->setEnabled(true);
        tabEquips->TDBPilotE->setEnabled(true);
        tabEquips->TDBPilotsEquip->setEnabled(true);
        tabEquips->showMembers(tabEquips->txtCodiEquip->text());
    }
    if (Valor == TPilots || Valor == TCotxes) {
        tabPilots->refillLists();
        tabEquips->refillLists();
    }
    return true;
}

}  // namespace vk
