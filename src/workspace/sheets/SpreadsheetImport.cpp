#include "SpreadsheetImport.h"

#include "Recordset.h"
#include "TextImport.h"
#include "Workbook.h"

#include <QHash>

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
            rs.CancelUpdate();
            return st;
        }
    }
    return rs.Update();
}

Result<bool> hasCode(Recordset& rs, qint64 code) { return rs.FindFirst(QStringLiteral("Codi = ?"), {code}); }

QString nameKey(const QString& nom, const QString& cognoms)
{
    return nom.trimmed().toCaseFolded() + QChar(0) + cognoms.trimmed().toCaseFolded();
}

}  // namespace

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
        {QStringLiteral("Titulo"), QStringLiteral("Atención"), QStringLiteral("Attention")},
    };
    return t;
}

QString SpreadsheetImport::codeExistsText(qint64 code)
{
    return QStringLiteral("El código ") + QString::number(code) + QStringLiteral(" ya existe. No se añadirá el piloto.");
}

SpreadsheetImport::SpreadsheetImport(Arvendo& app, std::shared_ptr<Database> master, std::shared_ptr<Database> race)
    : app_(app), master_(std::move(master)), race_(std::move(race))
{
}

Status SpreadsheetImport::ImportaPilotsExcel(const QString& path) { return run(path, Kind::Pilots); }
Status SpreadsheetImport::ImportaEquipsExcel(const QString& path) { return run(path, Kind::Teams); }

Status SpreadsheetImport::run(const QString& path, Kind kind)
{
    declined_ = false;
    pilots_ = 0;
    teams_ = 0;
    if (!master_) return Status::fail(err::InvalidProcedure, QStringLiteral("Import without a master database"));

    // The workbook is read whole before anything is touched: a workbook that
    // cannot be read leaves every table as it was.
    auto wb = Workbook::open(path);
    if (!wb.ok()) return wb.status();
    auto rows = readImportRows(*wb, kind == Kind::Teams);
    if (!rows.ok()) return rows.status();

    QString key = kind == Kind::Pilots ? QStringLiteral("Pregunta:Pilots") : QStringLiteral("Pregunta:Equips");
    if (!race_) key += QStringLiteral("Maestro");
    const uint8_t idioma = app_.Idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    const int answer = app_.ask(texts().text(key, idioma), mb::YesNo | mb::Question, texts().text(QStringLiteral("Titulo"), idioma));
    if (answer != mb::Yes) {
        declined_ = true;
        return {};
    }

    return transact([&] { return write(*rows, kind); });
}

template <class F>
Status SpreadsheetImport::transact(F&& writeAll)
{
    if (Status st = master_->begin(); !st.ok()) return st;
    if (race_) {
        if (Status st = race_->begin(); !st.ok()) {
            master_->rollback();
            return st;
        }
    }
    Status st = writeAll();
    if (st.ok() && race_) {
        st = race_->commit();
        if (!st.ok()) {
            if (race_->inTransaction()) race_->rollback();
            master_->rollback();
            pilots_ = teams_ = 0;
            return st;
        }
    }
    if (st.ok()) st = master_->commit();
    if (!st.ok()) {
        if (race_ && race_->inTransaction()) race_->rollback();
        if (master_->inTransaction()) master_->rollback();
        pilots_ = teams_ = 0;
    }
    return st;
}

Result<SpreadsheetImport::PilotTables> SpreadsheetImport::pilotTables()
{
    PilotTables t;
    auto pilots = table(master_, QStringLiteral("Pilots"));
    if (!pilots.ok()) return pilots.status();
    t.pilots = std::move(*pilots);
    if (race_) {
        auto rs = table(race_, QStringLiteral("PilotsCursa"));
        if (!rs.ok()) return rs.status();
        t.pilotsCursa = std::move(*rs);
    }
    return t;
}

Status SpreadsheetImport::enterMasterPilot(Recordset& pilots, qint64 code, const QString& nom, const QString& cognoms,
                                           const QString& club)
{
    // A code the table still holds is told and not entered again.
    auto found = hasCode(pilots, code);
    if (!found.ok()) return found.status();
    if (*found) {
        app_.dialogs().msgBox(codeExistsText(code), mb::OKOnly);
        return {};
    }
    Status st = addRecord(pilots, {{"Codi", code}, {"Nom", nom}, {"Cognoms", cognoms}, {"Club", club}});
    if (st.ok()) ++pilots_;
    return st;
}

Status SpreadsheetImport::enterRacePilot(Recordset* pilotsCursa, qint64 code, const QString& nom,
                                         const QString& cognoms)
{
    if (!pilotsCursa) return {};
    auto inRace = hasCode(*pilotsCursa, code);
    if (!inRace.ok()) return inRace.status();
    if (*inRace) return {};
    return addRecord(*pilotsCursa, {{"Codi", code}, {"Nom", nom}, {"Cognoms", cognoms}});
}

Status SpreadsheetImport::ImportaPilotsTexto(const QString& path)
{
    declined_ = false;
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

Status SpreadsheetImport::write(const QList<ImportRow>& rows, Kind kind)
{
    const bool teams = kind == Kind::Teams;

    // Empty the tables.
    if (teams) {
        if (Status st = master_->exec(QStringLiteral("DELETE FROM PilotsEquip")); !st.ok()) return st;
    }
    if (Status st = master_->exec(QStringLiteral("DELETE FROM Pilots")); !st.ok()) return st;
    if (teams) {
        if (Status st = master_->exec(QStringLiteral("DELETE FROM Equips")); !st.ok()) return st;
        if (race_) {
            if (Status st = race_->exec(QStringLiteral("DELETE FROM EquipsCursa")); !st.ok()) return st;
        }
    }
    if (race_) {
        if (Status st = race_->exec(QStringLiteral("DELETE FROM PilotsCursa")); !st.ok()) return st;
    }

    auto tables = pilotTables();
    if (!tables.ok()) return tables.status();
    auto& [pilots, pilotsCursa] = *tables;
    std::unique_ptr<Recordset> equips, pilotsE, equipsCursa;
    if (teams) {
        auto e = table(master_, QStringLiteral("Equips"));
        if (!e.ok()) return e.status();
        equips = std::move(*e);
        auto pe = table(master_, QStringLiteral("PilotsEquip"));
        if (!pe.ok()) return pe.status();
        pilotsE = std::move(*pe);
        if (race_) {
            auto ec = table(race_, QStringLiteral("EquipsCursa"));
            if (!ec.ok()) return ec.status();
            equipsCursa = std::move(*ec);
        }
    }

    qint32 n = 1;
    for (const ImportRow& row : rows) {
        if (Status st = enterMasterPilot(*pilots, n, row.nom, row.cognoms, row.club); !st.ok()) return st;

        if (!teams) {
            if (Status st = enterRacePilot(pilotsCursa.get(), n, row.nom, row.cognoms); !st.ok()) return st;
            ++n;
            continue;
        }

        // The team, by name; a new one gets the highest code + 1.
        qint64 teamCode = 0;
        QString teamName = row.equip;
        auto team = equips->findFirstEqual(QStringLiteral("NomEquip"), row.equip);
        if (!team.ok()) return team.status();
        if (*team) {
            teamCode = equips->value(QStringLiteral("Codi")).toLongLong();
            teamName = equips->value(QStringLiteral("NomEquip")).toString();
        } else {
            auto max = master_->scalar(QStringLiteral("SELECT MAX(Codi) FROM Equips"));
            if (!max.ok()) return max.status();
            teamCode = max->isNull() ? 1 : max->toLongLong() + 1;
            Status st = addRecord(*equips, {{"Codi", teamCode}, {"NomEquip", row.equip}});
            if (!st.ok()) return st;
            ++teams_;
        }

        if (race_) {
            auto teamInRace = hasCode(*equipsCursa, teamCode);
            if (!teamInRace.ok()) return teamInRace.status();
            if (!*teamInRace) {
                Status st = addRecord(*equipsCursa,
                                      {{"Codi", teamCode}, {"Nom", teamName}, {"Cognoms", QStringLiteral(" ")}});
                if (!st.ok()) return st;
            }
            auto inRace = hasCode(*pilotsCursa, n);
            if (!inRace.ok()) return inRace.status();
            if (!*inRace) {
                Status st = addRecord(*pilotsCursa, {{"Codi", n},
                                                     {"Nom", row.nom},
                                                     {"Cognoms", row.cognoms},
                                                     {"CodiEquip", teamCode},
                                                     {"NomEquip", teamName}});
                if (!st.ok()) return st;
            }
        }

        Status st = addRecord(*pilotsE, {{"CodiEquip", teamCode},
                                         {"CodiPilot", n},
                                         {"NomPilot", row.nom},
                                         {"CognomsPilot", row.cognoms}});
        if (!st.ok()) return st;
        ++n;
    }

    if (teams) return {};

    // The pilots import renumbers every pilot: the team members follow
    // their pilot to the new code, found by first name and surnames; a
    // member who is not in the list, or not uniquely, leaves the team.
    QHash<QString, qint64> codeByName;
    {
        qint64 code = 1;
        for (const ImportRow& row : rows) {
            const QString k = nameKey(row.nom, row.cognoms);
            codeByName.insert(k, codeByName.contains(k) ? -1 : code);
            ++code;
        }
    }
    auto members = master_->query(QStringLiteral("SELECT rowid, NomPilot, CognomsPilot, CodiPilot FROM PilotsEquip"));
    if (!members.ok()) return members.status();
    struct Change {
        qint64 rowid;
        qint64 code;  // 0: leaves the team
    };
    QList<Change> changes;
    while (members->next()) {
        const qint64 rowid = members->value(0).toLongLong();
        const qint64 code = codeByName.value(nameKey(members->value(1).toString(), members->value(2).toString()), 0);
        if (code > 0 && members->value(3).toLongLong() == code && !members->value(3).isNull()) continue;
        changes.append({rowid, code > 0 ? code : 0});
    }
    members->finish();
    for (const Change& c : changes) {
        Status st = c.code > 0 ? master_->exec(QStringLiteral("UPDATE PilotsEquip SET CodiPilot = ? WHERE rowid = ?"),
                                               {c.code, c.rowid})
                               : master_->exec(QStringLiteral("DELETE FROM PilotsEquip WHERE rowid = ?"), {c.rowid});
        if (!st.ok()) return st;
    }
    return {};
}

Status importPilotsFromWorkbook(const QString& path, std::shared_ptr<Database> master, std::shared_ptr<Database> race,
                                Arvendo& app)
{
    return SpreadsheetImport(app, std::move(master), std::move(race)).ImportaPilotsExcel(path);
}

Status importTeamsFromWorkbook(const QString& path, std::shared_ptr<Database> master, std::shared_ptr<Database> race,
                               Arvendo& app)
{
    return SpreadsheetImport(app, std::move(master), std::move(race)).ImportaEquipsExcel(path);
}

}  // namespace vk::sheets
