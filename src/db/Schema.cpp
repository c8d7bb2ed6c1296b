/*
 * Describes the program's database files as data and turns those descriptions into SQLite
 * statements. The builder functions fill a File with tables, fields, index lists, views and first
 * rows, and each accessor keeps its File in a static built at the first call. createFile walks
 * such a File to make a new database, while ensureIndexes walks the same index lists over a
 * database that already exists. Both get their index statements from createIndexSql, so an index
 * has the same name whichever of them made it. A change to a builder therefore alters new files,
 * but of an existing file ensureIndexes adds only indexes, not tables or fields.
 */
#include "Schema.h"

#include "NoTime.h"

namespace vk::schema {

namespace {

// The initialisers go by position: name, type, text limit, primary key, unique, default value. A
// limit of 0 means that no length check is written, and an empty default means that no DEFAULT
// clause is written.
Field text(const QString& name, int limit = 0) { return Field{name, FieldType::Text, limit, false, false, {}}; }
Field lng(const QString& name) { return Field{name, FieldType::Long, 0, false, false, {}}; }
// The helpers ending in 0 carry a valid QVariant holding 0, which createTableSql writes as DEFAULT
// 0. An INSERT that leaves such a field out stores 0, where the plain helper's field would become
// Null.
Field lng0(const QString& name) { return Field{name, FieldType::Long, 0, false, false, QVariant(0)}; }
Field integer(const QString& name) { return Field{name, FieldType::Integer, 0, false, false, {}}; }
Field integer0(const QString& name) { return Field{name, FieldType::Integer, 0, false, false, QVariant(0)}; }
Field dbl(const QString& name) { return Field{name, FieldType::Double, 0, false, false, {}}; }
Field boolean(const QString& name) { return Field{name, FieldType::Boolean, 0, false, false, {}}; }
Field boolean0(const QString& name) { return Field{name, FieldType::Boolean, 0, false, false, QVariant(0)}; }
Field date(const QString& name) { return Field{name, FieldType::Date, 0, false, false, {}}; }
Field key(const QString& name) { return Field{name, FieldType::Long, 0, true, false, {}}; }
// createTableSql does not read the primary key flag of a Counter, because that type takes a branch
// of its own; the flag only tells readers of the Field.
Field counter(const QString& name) { return Field{name, FieldType::Counter, 0, true, false, {}}; }

File makeMaster()
{
    File f;
    f.fileName = QStringLiteral("slot.mdb");

    // Built as a local table because its numbered fields are added in loops. It must be complete
    // before it is appended to f.tables, which takes a copy.
    Table campeonats{QStringLiteral("Campeonats"), {counter(QStringLiteral("Codi"))}, {}};
    Field nom = text(QStringLiteral("NomCampeonat"));
    // UNIQUE refuses a second equal name, but SQLite still accepts several rows where the name is
    // Null.
    nom.unique = true;
    campeonats.fields << nom;
    // Gives NomCursa1 to NomCursa10, and the next loop P1 to P50, so the table ends with 62
    // fields: the counter, the name, 10 texts and 50 numbers.
    for (int i = 1; i <= 10; ++i) campeonats.fields << text(QStringLiteral("NomCursa%1").arg(i));
    for (int i = 1; i <= 50; ++i) campeonats.fields << lng(QStringLiteral("P%1").arg(i));
    f.tables << campeonats;

    Field nomCursa = text(QStringLiteral("NomCursa"), 255);
    // The key here is a text, so the column gets both the key clause and the 255-character check.
    nomCursa.primaryKey = true;
    f.tables << Table{QStringLiteral("Curses"),
                      {nomCursa, text(QStringLiteral("Pista")), date(QStringLiteral("Data")),
                       text(QStringLiteral("TipusCursa")), lng(QStringLiteral("Carrils")), boolean(QStringLiteral("Pilot")),
                       text(QStringLiteral("NomCampeonat"))},
                      {}};

    f.tables << Table{QStringLiteral("Pistes"),
                      {key(QStringLiteral("Codi")), text(QStringLiteral("NomPista"), 255), dbl(QStringLiteral("Recorregut")),
                       lng(QStringLiteral("Amplada")), lng(QStringLiteral("Llargada")), lng(QStringLiteral("NumCarrils")),
                       text(QStringLiteral("Material"), 50), text(QStringLiteral("Especial"), 255)},
                      {}};

    f.tables << Table{QStringLiteral("Clubs"),
                      {key(QStringLiteral("Codi")), text(QStringLiteral("NomClub"), 255), text(QStringLiteral("Direccio")),
                       text(QStringLiteral("Poblacio")), text(QStringLiteral("CP"), 25), text(QStringLiteral("Telefon"), 50),
                       text(QStringLiteral("Movil"), 50), text(QStringLiteral("Email"), 100), text(QStringLiteral("Web"), 100),
                       text(QStringLiteral("Pais"), 100)},
                      {}};

    f.tables << Table{QStringLiteral("Equips"),
                      {key(QStringLiteral("Codi")), text(QStringLiteral("NomEquip"), 255), text(QStringLiteral("Cotxe"))},
                      {}};

    // The index is not unique, so one CodiEquip may stand in many rows. The table has no primary
    // key at all.
    f.tables << Table{QStringLiteral("PilotsEquip"),
                      {lng(QStringLiteral("CodiEquip")), lng(QStringLiteral("CodiPilot")), text(QStringLiteral("NomPilot")),
                       text(QStringLiteral("CognomsPilot"))},
                      {{QStringLiteral("CodiEquip")}}};

    f.tables << Table{QStringLiteral("Pilots"),
                      {key(QStringLiteral("Codi")), text(QStringLiteral("Nom"), 100), text(QStringLiteral("Cognoms"), 255),
                       text(QStringLiteral("Direccio"), 255), text(QStringLiteral("Poblacio"), 255),
                       text(QStringLiteral("CP"), 15), text(QStringLiteral("Telefon"), 50), text(QStringLiteral("Movil"), 50),
                       text(QStringLiteral("Email"), 100), text(QStringLiteral("Pais"), 100), text(QStringLiteral("Club")),
                       text(QStringLiteral("Cotxe"))},
                      {}};

    // Ends with 17 fields: the key and Model, twelve texts limited to 100 characters, and
    // Especial1 to Especial3 without a limit.
    Table cotxes{QStringLiteral("Cotxes"), {key(QStringLiteral("Codi")), text(QStringLiteral("Model"), 150)}, {}};
    for (const char* n : {"Carroceria", "Chasis", "Motor", "Induit", "RodesDavant", "RodesPosteriors", "Corona", "Pinyo",
                          "Guia", "Trenetes", "Relacio", "Pes"})
        cotxes.fields << text(QLatin1String(n), 100);
    for (int i = 1; i <= 3; ++i) cotxes.fields << text(QStringLiteral("Especial%1").arg(i));
    f.tables << cotxes;

    // A name that begins with a digit, such as 4port, is valid in SQL only when quoted. The
    // statements built here pass field names through quoteName; SQL written by hand must quote it
    // too.
    f.tables << Table{QStringLiteral("Configuracio"),
                      {text(QStringLiteral("NomClub")), text(QStringLiteral("contavoltes")), text(QStringLiteral("4port")),
                       text(QStringLiteral("velocitat")), integer(QStringLiteral("Port")), integer(QStringLiteral("TempsCanvi"))},
                      {}};

    // With NomCampeonat leading and Ranking next, the index can serve a search for one
    // championship and hand its rows over already in ranking order.
    f.tables << Table{QStringLiteral("PilotsCampeonat"),
                      {text(QStringLiteral("NomCampeonat")), lng(QStringLiteral("Ranking")), lng(QStringLiteral("Codi")),
                       text(QStringLiteral("Nom")), text(QStringLiteral("Cognoms")), dbl(QStringLiteral("Punts"))},
                      {{QStringLiteral("NomCampeonat"), QStringLiteral("Ranking"), QStringLiteral("Codi")}}};

    // The names must match fields of the table above, since they go straight into an INSERT.
    // velocitat is a text field, so its value is given as text, while Port and TempsCanvi are
    // numbers.
    f.rows << InitialRow{QStringLiteral("Configuracio"),
                         {{QStringLiteral("NomClub"), QString()},
                          {QStringLiteral("contavoltes"), QStringLiteral("Korvat 200")},
                          {QStringLiteral("4port"), QStringLiteral("Korvat 200")},
                          {QStringLiteral("velocitat"), QStringLiteral("4800")},
                          {QStringLiteral("Port"), 1},
                          {QStringLiteral("TempsCanvi"), 6}}};
    return f;
}

}  // namespace

QVector<QStringList> historialIndexes()
{
    const QString p = QStringLiteral("CodiPilot"), m = QStringLiteral("Manga"), k = QStringLiteral("CambioCarril"),
                  v = QStringLiteral("Vuelta"), t = QStringLiteral("Tiempo");
    // The order inside each list matters: SQLite can use an index for equal values of its leading
    // fields and then for a range or extreme of the next one. With CodiPilot, Manga and
    // CambioCarril fixed, the list ending in Vuelta, Tiempo finds the highest lap at the end of
    // its range, but not the lowest Tiempo, because Vuelta sorts first. That is why a second list
    // has Tiempo directly after the three.
    return {
        {m, p, QStringLiteral("Carril")},
        // A competitor's segment of a heat: highest lap, best time, latest pass.
        {p, m, k, v, t},
        {p, m, k, t},
        {p, m, k, QStringLiteral("tiempototal"), t},
        // A competitor's lane of a heat: highest lap (whole-race laps).
        {p, m, QStringLiteral("Carril"), v, t},
        // A competitor's best lap of the race.
        {p, t},
        // Laps added (0) and removed (below 0) by hand.
        {v},
    };
}

namespace {

// The tables every race template holds.
void addRaceTables(File& f)
{
    // Appends to the File it is given, so a builder can add its own tables or views afterwards. A
    // change here reaches all three race templates.
    f.tables << Table{QStringLiteral("Config"),
                      {text(QStringLiteral("CambioCarril")), integer(QStringLiteral("CambioCarrilActual")),
                       integer(QStringLiteral("mangaactual")), lng(QStringLiteral("totalmangas")),
                       lng(QStringLiteral("nummangas")), boolean(QStringLiteral("crono")), lng(QStringLiteral("CarrilCrono")),
                       lng(QStringLiteral("Repeticion")), boolean(QStringLiteral("agrupacions")),
                       lng(QStringLiteral("NumAgrupacions")), boolean(QStringLiteral("MangaAuto")),
                       boolean(QStringLiteral("mangaman"))},
                      {}};
    f.tables << Table{QStringLiteral("EstadoCarrera"),
                      {integer(QStringLiteral("Manga")), text(QStringLiteral("Estado"))},
                      {{QStringLiteral("Manga")}}};
    f.tables << Table{QStringLiteral("Manga"),
                      {lng(QStringLiteral("Ordre")), lng(QStringLiteral("Manga")), lng(QStringLiteral("Codi")),
                       text(QStringLiteral("Nom")), text(QStringLiteral("cognoms"))},
                      {{QStringLiteral("Ordre")}}};
    f.tables << Table{QStringLiteral("MangaCrono"),
                      {lng(QStringLiteral("Ordre")), lng(QStringLiteral("Codi")), text(QStringLiteral("Nom")),
                       text(QStringLiteral("cognoms")), lng(QStringLiteral("Temps1")), lng(QStringLiteral("Temps2")),
                       lng(QStringLiteral("NVoltes"))},
                      {{QStringLiteral("Ordre")}}};
    // Ranking, Enmanga and vecesentre start at 0 when an INSERT omits them; the remaining fields
    // start as Null. Codi has a plain index, so the table itself does not refuse a repeated code.
    f.tables << Table{QStringLiteral("PilotsCursa"),
                      {lng(QStringLiteral("Codi")), text(QStringLiteral("Nom")), text(QStringLiteral("Cognoms")),
                       lng0(QStringLiteral("Ranking")), boolean0(QStringLiteral("Enmanga")), lng(QStringLiteral("CodiEquip")),
                       text(QStringLiteral("NomEquip")), lng0(QStringLiteral("vecesentre"))},
                      {{QStringLiteral("Codi")}}};
    f.tables << Table{QStringLiteral("EquipsCursa"),
                      {lng(QStringLiteral("Codi")), text(QStringLiteral("Nom")), text(QStringLiteral("Cognoms")),
                       boolean0(QStringLiteral("Enmanga"))},
                      {{QStringLiteral("Codi")}}};
    f.tables << Table{QStringLiteral("General"),
                      {lng(QStringLiteral("CodiPilot")), lng(QStringLiteral("TotalVueltas")), dbl(QStringLiteral("Coma"))},
                      {{QStringLiteral("CodiPilot")}}};
    // The index lists come from historialIndexes(), so callers of that function and this table
    // share one definition. The view in makeEntrena reads CodiPilot, Carril, Vuelta and Tiempo by
    // name; renaming one here means changing that SQL as well.
    f.tables << Table{QStringLiteral("Historial"),
                      {lng(QStringLiteral("CodiPilot")), lng(QStringLiteral("Pilot")), integer(QStringLiteral("Carril")),
                       integer(QStringLiteral("Manga")), integer(QStringLiteral("CambioCarril")),
                       lng(QStringLiteral("Vuelta")), lng(QStringLiteral("Tiempo")), lng(QStringLiteral("tiempototal")),
                       integer(QStringLiteral("Run"))},
                      historialIndexes()};
    // Apart from CodiEquip, the number and Boolean fields default to 0, so a row inserted with
    // only a team code can be added to or compared at once. The text fields stay Null.
    f.tables << Table{QStringLiteral("Resum"),
                      {lng(QStringLiteral("CodiEquip")), text(QStringLiteral("nomequip")), boolean0(QStringLiteral("EnManiga")),
                       text(QStringLiteral("PilotActual")), integer0(QStringLiteral("CarrilActual")),
                       integer0(QStringLiteral("ClasManiga")), integer0(QStringLiteral("VoltesTotals")),
                       integer0(QStringLiteral("VoltesParcials")), integer0(QStringLiteral("NumMaxVoltes")),
                       integer0(QStringLiteral("CarrilMaxVoltes")), text(QStringLiteral("PilotMaxVoltes")),
                       lng0(QStringLiteral("TempsUltimaVolta")), lng0(QStringLiteral("TempsRecordCarril")),
                       lng0(QStringLiteral("TempsRecordCursa")), text(QStringLiteral("PilotRecordCursa")),
                       integer0(QStringLiteral("CarrilRecordCursa")), lng0(QStringLiteral("TotalBonifi")),
                       lng0(QStringLiteral("TotalPenalit")), lng0(QStringLiteral("ParcialsBonifi")),
                       lng0(QStringLiteral("ParcialsPenalit")), integer0(QStringLiteral("ClasTotal")),
                       integer0(QStringLiteral("ClasParcial"))},
                      {{QStringLiteral("CodiEquip")}}};
    // Config starts with exactly one row, which names all twelve of its fields. A field added to
    // the table but not here would begin with its default, or Null without one.
    f.rows << InitialRow{QStringLiteral("Config"),
                         {{QStringLiteral("CambioCarril"), QString()},
                          {QStringLiteral("CambioCarrilActual"), 0},
                          {QStringLiteral("mangaactual"), 0},
                          {QStringLiteral("totalmangas"), 0},
                          {QStringLiteral("nummangas"), 0},
                          {QStringLiteral("crono"), false},
                          {QStringLiteral("CarrilCrono"), 1},
                          {QStringLiteral("Repeticion"), 1},
                          {QStringLiteral("agrupacions"), false},
                          {QStringLiteral("NumAgrupacions"), 0},
                          {QStringLiteral("MangaAuto"), true},
                          {QStringLiteral("mangaman"), false}}};
}

// Kept out of addRaceTables because only makeVet adds it.
Table historialEquips()
{
    return Table{QStringLiteral("HistorialEquips"),
                 {counter(QStringLiteral("Conta")), lng(QStringLiteral("CodiEquip")), lng(QStringLiteral("codipilots")),
                  lng(QStringLiteral("CodiPilotE")), date(QStringLiteral("horaentrada")), date(QStringLiteral("horasortida"))},
                 {{QStringLiteral("CodiEquip")}}};
}

File makeVpt()
{
    File f;
    f.fileName = QStringLiteral("carreravpt.mdb");
    addRaceTables(f);
    return f;
}

File makeVet()
{
    File f;
    f.fileName = QStringLiteral("CarreraVET.mdb");
    addRaceTables(f);
    f.tables << historialEquips();
    return f;
}

// The race tables plus a view that joins laps to pilots. The inner join leaves out pilots without
// laps and laps whose CodiPilot is not in PilotsCursa. Times of 0, 8500 and 8200, with NoTime
// above them, give a count of 3 and a best time of 8200: the CASE has no ELSE, so the 0 turns into
// Null, which min() skips. If no time qualifies, the best time is Null though the laps are still
// counted. The count holds only while PilotsCursa has one row per Codi, as a second equal row
// would double it.
File makeEntrena()
{
    File f;
    f.fileName = QStringLiteral("entrena.mdb");
    addRaceTables(f);
    // One row per pilot and lane, the rows of one pilot together: the laps
    // (passes) on the lane and the best lap with a time. A view takes no
    // parameters: the no-time value is laid into its text.
    f.views << View{QStringLiteral("Agrupar_Tiempos"),
                    QStringLiteral("SELECT PilotsCursa.Codi AS Codi, PilotsCursa.Nom AS Nom, PilotsCursa.Cognoms AS cognoms, "
                                   "Historial.Carril AS Carril, count(Historial.Vuelta) AS cuentadevuelta, "
                                   "min(CASE WHEN Historial.Tiempo > 0 AND Historial.Tiempo < %1 "
                                   "THEN Historial.Tiempo END) AS \"MínDeTiempo\" "
                                   "FROM Historial INNER JOIN PilotsCursa ON Historial.CodiPilot = PilotsCursa.Codi "
                                   "GROUP BY PilotsCursa.Codi, PilotsCursa.Nom, PilotsCursa.Cognoms, Historial.Carril "
                                   "ORDER BY PilotsCursa.Codi, Historial.Carril")
                        .arg(laptime::NoTime)};
    return f;
}

// Writes a default value as SQL text, because a DEFAULT clause takes no bound parameters. It suits
// texts, Booleans and numbers; another type would come out as its unquoted text. An invalid
// QVariant gives an empty string, so the caller tests isValid() first.
QString literal(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        // Quotes inside the text are doubled before the outer ones are added, so O'Neil becomes
        // 'O''Neil'. The other way round would double the enclosing quotes too.
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    // Tested before the general case, since toString() of a Boolean gives true or false instead of
    // the stored -1 and 0.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    return v.toString();
}

}  // namespace

// Linear search without regard to case, as SQLite itself matches column names. The pointer leads
// into this table's own list: it is valid only while the table lives and its fields are not
// changed, and it is null for an unknown name.
const Field* Table::field(const QString& n) const
{
    for (const Field& f : fields)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// Works like Table::field: the first match in any case or null, with a pointer that lasts as long
// as the File and its table list stay unchanged.
const Table* File::table(const QString& n) const
{
    for (const Table& t : tables)
        if (t.name.compare(n, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// The local static is built once, at the first call, even when threads race for it. The reference
// then stays valid until the program ends, so callers may keep pointers into it.
const File& master()
{
    static const File f = makeMaster();
    return f;
}
const File& carreraVPT()
{
    static const File f = makeVpt();
    return f;
}
const File& carreraVET()
{
    static const File f = makeVet();
    return f;
}
const File& entrena()
{
    static const File f = makeEntrena();
    return f;
}

// Builds all three race Files if they do not exist yet. The pointers refer to the accessors'
// statics, so nobody has to free them. master() is not in the list.
QVector<const File*> templates() { return {&carreraVPT(), &carreraVET(), &entrena()}; }

// Writes the columns only; a table's index lists need createIndexSql as separate statements. The
// order of t.fields becomes the column order of the table.
QString createTableSql(const Table& t)
{
    QStringList cols;
    for (const Field& f : t.fields) {
        QString c = quoteName(f.name) + QLatin1Char(' ');
        // A Counter takes nothing but its type text, so its key clause can come only from
        // columnType. Unique, length and default settings on such a field have no effect.
        if (f.type == FieldType::Counter) {
            c += columnType(FieldType::Counter);
        } else {
            c += columnType(f.type);
            // NOT NULL is spelt out because SQLite otherwise accepts Null in a primary key that is
            // not the row id, such as the text key of Curses.
            if (f.primaryKey) c += QStringLiteral(" NOT NULL PRIMARY KEY");
            if (f.unique) c += QStringLiteral(" UNIQUE");
            // A limit of 50 on Material adds a constraint len_Material that checks length <= 50. A
            // Null passes, since SQLite rejects only a check that is false. SQLite puts the
            // constraint's name in its error message, so the prefix shows both the kind of failure
            // and the field. The first arg() call fills %1 and %2 in one pass, leaving %3 for the
            // limit.
            if (f.type == FieldType::Text && f.maxLength > 0)
                c += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                         .arg(quoteName(QStringLiteral("len_") + f.name), quoteName(f.name))
                         .arg(f.maxLength);
            // isValid() asks whether a default was given, not whether it is nonzero, so a default
            // of 0 is written.
            if (f.defaultValue.isValid()) c += QStringLiteral(" DEFAULT ") + literal(f.defaultValue);
        }
        cols << c;
    }
    return QStringLiteral("CREATE TABLE ") + quoteName(t.name) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Historial with CodiPilot and Tiempo gives ix_Historial_CodiPilot_Tiempo. The table is part of
// the name because index names are shared across an SQLite database. Changing a field list changes
// the name, so ensureIndexes then adds a new index and leaves the old one in the file.
QString indexName(const QString& table, const QStringList& fields)
{
    return QStringLiteral("ix_") + table + QLatin1Char('_') + fields.join(QLatin1Char('_'));
}

// IF NOT EXISTS compares the name alone, which works because indexName derives it from the table
// and the ordered fields. It makes the statement harmless to repeat.
QString createIndexSql(const QString& table, const QStringList& fields)
{
    QStringList names;
    for (const QString& n : fields) names << quoteName(n);
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quoteName(indexName(table, fields)) +
           QStringLiteral(" ON ") + quoteName(table) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Brings the indexes of an existing file up to the description and can run at any time, as indexes
// already there are kept. It stops at the first error and opens no transaction itself, so indexes
// made before the error stay unless the caller has one open.
Status ensureIndexes(Database& d, const File& file)
{
    for (const Table& t : file.tables) {
        if (t.indexes.isEmpty()) continue;
        auto exists = d.tableExists(t.name);
        if (!exists.ok()) return exists.status();
        // A missing table is not an error: the file may hold fewer tables than the description,
        // and the rest are still handled.
        if (!*exists) continue;
        for (const QStringList& ix : t.indexes) {
            bool fieldsPresent = true;
            for (const QString& f : ix) {
                auto has = d.fieldExists(t.name, f);
                if (!has.ok()) return has.status();
                fieldsPresent = fieldsPresent && *has;
            }
            // One missing field skips the whole index. A shorter index would carry a name that
            // does not match its list.
            if (!fieldsPresent) continue;
            if (Status s = d.exec(createIndexSql(t.name, ix)); !s.ok()) return s;
        }
    }
    return {};
}

// Makes the database at path, then runs the whole description inside one transaction. The first
// failing statement ends the work, and its status is what the lambda returns. A failure to create
// the database is returned before anything else is tried.
Status createFile(const File& file, const QString& path)
{
    auto db = Database::create(path);
    if (!db.ok()) return db.status();
    Database& d = **db;
    // The return type is spelt out because the lambda returns both a Status and {}, from which
    // none could be deduced. Capturing by reference is sound here as d and file outlive the call.
    return d.transaction([&]() -> Status {
        for (const Table& t : file.tables) {
            Status s = d.exec(createTableSql(t));
            if (!s.ok()) return s;
            for (const QStringList& ix : t.indexes) {
                s = d.exec(createIndexSql(t.name, ix));
                if (!s.ok()) return s;
            }
        }
        for (const View& v : file.views) {
            Status s = d.exec(QStringLiteral("CREATE VIEW ") + quoteName(v.name) + QStringLiteral(" AS ") + v.sql);
            if (!s.ok()) return s;
        }
        // Rows come last because their tables must exist by then. Fields a row does not name get
        // their default or Null.
        for (const InitialRow& r : file.rows) {
            QStringList names, marks;
            QVariantList values;
            // Names, marks and values grow in step, so the nth question mark belongs to the nth
            // name. The Configuracio row gives six of each.
            for (const auto& [n, v] : r.values) {
                names << quoteName(n);
                marks << QStringLiteral("?");
                values << v;
            }
            Status s = d.exec(QStringLiteral("INSERT INTO ") + quoteName(r.table) + QStringLiteral(" (") +
                                  names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                                  QLatin1Char(')'),
                              values);
            if (!s.ok()) return s;
        }
        return {};
    });
}

}  // namespace vk::schema
