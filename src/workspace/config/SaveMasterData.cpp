// Saving a track, club, team, pilot or car (tabs 2 to 6): GuardaDatos hands
// the tab here.
#include "frmConfig.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "EntrantCodes.h"
#include "TDBGrid.h"
#include "TabCars.h"
#include "TabClubs.h"
#include "TabPilots.h"
#include "TabRaces.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "TrataError.h"
#include "SaveData.h"
#include "SaveRules.h"
#include "Zelq.h"

#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

namespace vk {

// What the save of one master tab needs: its data control, its code box,
// its last code, the boxes that may not be empty and the fields written.
struct frmConfig::MasterSave {
    struct Required {
        QWidget* control;
        int mensaje;
    };
    struct Written {
        QWidget* control;
        const char* field;
    };
    MasterTab* tab = nullptr;
    DataControl* control = nullptr;
    QLineEdit* codeBox = nullptr;
    int32_t* lastCode = nullptr;
    int duplicateMensaje = 0;
    QList<Required> required;
    QList<Written> fields;  // after Codi, in the order they are written
    // A track's numbers, read from its boxes, by field.
    QHash<QString, QVariant> numbers;
};

namespace {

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
    if (!describeMasterSave(Valor, s)) return false;
    if (!masterRecordMayBeStored(Valor, s)) return false;
    // The numbers of a track are read here, digit by digit, so that a decimal
    // comma or point means the same on every machine.
    if (Valor == TPistes && !readTrackNumbers(s)) return false;
    const bool isNew = RegistroNuevo[Valor];
    if (!writeMasterRecord(s, isNew)) return false;
    afterMasterSaved(Valor, s, isNew);
    return true;
}

bool frmConfig::describeMasterSave(int16_t Valor, MasterSave& s)
{
    switch (Valor) {
    case TPistes: {
        auto* t = tabPistes;
        s = {t, Pistes, t->txtPistes[0], &UltimoCodiPistes, 49,
             {{t->txtPistes[0], 46}, {t->txtPistes[1], 47}, {t->txtPistes[5], 48}},
             {{t->txtPistes[1], "nompista"}, {t->txtPistes[2], "recorregut"}, {t->txtPistes[3], "amplada"},
              {t->txtPistes[4], "llargada"}, {t->txtPistes[5], "Numcarrils"}, {t->txtPistes[6], "material"},
              {t->txtPistes[7], "especial"}},
             {}};
        break;
    }
    case TClubs: {
        auto* t = tabClubs;
        s = {t, Clubs, t->txtClub[0], &UltimoCodiClubs, 52, {{t->txtClub[0], 50}, {t->txtClub[1], 51}},
             {{t->txtClub[1], "nomclub"}, {t->txtClub[2], "direccio"}, {t->txtClub[3], "poblacio"},
              {t->txtClub[4], "cp"}, {t->txtClub[5], "telefon"}, {t->txtClub[6], "movil"},
              {t->txtClub[7], "email"}, {t->txtClub[8], "web"}, {t->txtClub[9], "pais"}},
             {}};
        break;
    }
    case TEquips: {
        auto* t = tabEquips;
        s = {t, Equips, t->txtCodiEquip, &UltimoCodiEquips, 55, {{t->txtCodiEquip, 53}, {t->txtNomEquip, 54}},
             {{t->txtNomEquip, "nomequip"}, {t->DBEquipCotxe, "cotxe"}},
             {}};
        break;
    }
    case TPilots: {
        auto* t = tabPilots;
        s = {t, Pilots, t->txtPilot[0], &UltimoCodiPilots, 60,
             {{t->txtPilot[0], 56}, {t->txtPilot[1], 57}, {t->txtPilot[9], 58}, {t->DBPilotClub, 59}},
             {{t->txtPilot[1], "Nom"}, {t->txtPilot[2], "direccio"}, {t->txtPilot[3], "poblacio"},
              {t->txtPilot[4], "cp"}, {t->txtPilot[5], "telefon"}, {t->txtPilot[6], "movil"},
              {t->txtPilot[7], "email"}, {t->txtPilot[8], "pais"}, {t->txtPilot[9], "cognoms"},
              {t->DBPilotClub, "club"}, {t->DBPilotCotxe, "cotxe"}},
             {}};
        break;
    }
    case TCotxes: {
        auto* t = tabCotxes;
        static const char* const names[17] = {"Codi",  "model",   "carroceria", "chasis",  "motor",   "induit",
                                               "rodesdavant", "rodesposteriors", "corona", "pinyo", "guia",
                                               "trenetes", "relacio", "pes", "especial1", "especial2", "especial3"};
        s = {t, Cotxes, t->txtCotxe[0], &UltimoCodiCotxes, 63, {{t->txtCotxe[0], 61}, {t->txtCotxe[1], 62}}, {}, {}};
        for (int i = 1; i < 17; ++i) s.fields << MasterSave::Written{t->txtCotxe[i], names[i]};
        break;
    }
    default:
        return false;
    }
    return true;
}

// The required boxes are filled, the table is open and a new record's code
// is a whole number that is free.
bool frmConfig::masterRecordMayBeStored(int16_t Valor, const MasterSave& s)
{
    // Required fields, in the tab's order; the first empty one stops the save.
    for (const MasterSave::Required& r : s.required)
        if (!CompruebaVacio(app_, r.control, mensaje(r.mensaje))) return false;

    Recordset* rs = s.control->recordset();
    if (!rs->isOpen()) {
        reportMasterProblem();
        return false;
    }
    // A new record's code must be a whole number that is free.
    if (RegistroNuevo[Valor]) {
        const auto code = saverules::parseWhole(s.codeBox->text());
        if (!code) {
            TrataError(app_, ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: ") + s.codeBox->text()});
            s.codeBox->setFocus();
            return false;
        }
        // A pilot's or a team's code is what the heat plan's seat holds, where
        // 0 is an empty seat: a pilot or team coded 0 would drive unseen.
        if ((Valor == TPilots || Valor == TEquips) && !entrantCodeUsable(*code)) {
            app_.dialogs().msgBox(zeroCodeText(app_.Idioma, mensaje(s.required.first().mensaje)), mb::Exclamation);
            s.codeBox->setFocus();
            s.codeBox->selectAll();
            return false;
        }
        auto taken = dc::exists(s.control, QStringLiteral("codi =") + QString::number(*code));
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
    return true;
}

// The defaults of a track's numbers go into the boxes themselves, so the tab
// shows what is stored.
bool frmConfig::readTrackNumbers(MasterSave& s)
{
    auto& box = tabPistes->txtPistes;
    const auto n = saverules::trackDefaults(box[2]->text(), box[3]->text(), box[4]->text(), box[5]->text());
    if (!n.lanesWasNumber)
        TrataError(app_, ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: ") + box[5]->text()});
    box[2]->setText(n.recorregut);
    box[3]->setText(n.amplada);
    box[4]->setText(n.llargada);
    box[5]->setText(n.numCarrils);
    struct Num {
        QLineEdit* box;
        const char* field;
        bool decimal;
    };
    for (const Num& x : {Num{box[2], "recorregut", true}, Num{box[3], "amplada", false},
                         Num{box[4], "llargada", false}, Num{box[5], "Numcarrils", false}}) {
        QVariant v;
        if (x.decimal) {
            if (auto d = saverules::parseDecimal(x.box->text())) v = *d;
        } else if (auto w = saverules::parseWhole(x.box->text())) {
            v = *w;
        }
        if (!v.isValid()) {
            // Not a number: nothing is stored and the box is shown for correction.
            TrataError(app_, ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch: ") + x.box->text()});
            x.box->setFocus();
            return false;
        }
        s.numbers.insert(QString::fromLatin1(x.field), v);
    }
    return true;
}

// The record written in one go; a failure leaves nothing stored.
bool frmConfig::writeMasterRecord(const MasterSave& s, bool isNew)
{
    Recordset* rs = s.control->recordset();
    const Status begun = isNew ? rs->AddNew() : rs->Edit();
    if (!begun.ok()) {
        TrataError(app_, begun);
        return false;
    }
    // Any failure from here on leaves nothing pending on the recordset and
    // nothing stored: the tab keeps its boxes, its flags and its editing state.
    auto fail = [&](const Status& st) {
        rs->CancelUpdate();
        if (st.error().number == err::DuplicateKey) app_.dialogs().msgBox(mensaje(70), mb::Information);
        else TrataError(app_, st);
        return false;
    };
    if (isNew) {
        if (Status st = rs->setField(QStringLiteral("Codi"), *saverules::parseWhole(s.codeBox->text())); !st.ok())
            return fail(st);
    }
    for (const MasterSave::Written& w : s.fields) {
        const QString field = QString::fromLatin1(w.field);
        const QVariant value = s.numbers.contains(field) ? s.numbers.value(field) : QVariant(saverules::storedText(textOf(w.control)));
        if (Status st = rs->setField(field, value); !st.ok()) return fail(st);
    }
    if (Status st = rs->Update(); !st.ok()) return fail(st);
    TrataError(app_, rs->setBookmark(rs->LastModified()));
    syncGrids(s.control);
    // The code box shows the stored code: an existing record keeps its own.
    const QVariant stored = rs->value(QStringLiteral("Codi"));
    if (!isNew && stored.isValid()) s.codeBox->setText(QString::number(stored.toLongLong()));
    return true;
}

// The tab and the lists that show the saved record follow it.
void frmConfig::afterMasterSaved(int16_t Valor, const MasterSave& s, bool isNew)
{
    // The last code is the largest code of the table, so that "nuevo" never
    // proposes a code that is taken.
    auto updateLastCode = [&] {
        auto top = largestCode(s.control);
        if (top.ok()) *s.lastCode = static_cast<int32_t>(std::min<int64_t>(*top, std::numeric_limits<int32_t>::max()));
        else TrataError(app_, top.status());
    };
    if (Valor == TClubs) tabPilots->DBPilotClub->ReFill();
    if (isNew) updateLastCode();
    RegistroNuevo[Valor] = false;
    s.codeBox->setReadOnly(true);  // the code of a saved record stays as it is
    Modificado[Valor] = false;
    Estados[Valor] = estado::Browsing;
    BarChk(Estados[Valor]);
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
}

}  // namespace vk
