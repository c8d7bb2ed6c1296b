/*
 * Creates the race's data controls and binds them to one race file, or releases them together. The
 * constructor and bindRaceFile() walk the same table, kControls, so a control added there is both
 * made and bound. The journal is built on the Carrera control and follows whatever file that one
 * is bound to.
 */
#include "RaceSession.h"

#include "DataControl.h"
#include "HistorialWriter.h"
#include "Schema.h"

namespace vk {

namespace {
struct ControlSpec {
    DataControl* RaceSession::*member;
    const char* name;
    // The table to read, which two controls may share: PilotsCursa and PilotsCursa1 are separate
    // views of one table.
    const char* source;
};
constexpr ControlSpec kControls[] = {
    {&RaceSession::Config, "Config", "Config"},
    {&RaceSession::Estado, "Estado", "EstadoCarrera"},
    {&RaceSession::General, "General", "General"},
    {&RaceSession::PilotsCursa, "PilotsCursa", "PilotsCursa"},
    {&RaceSession::PilotsCursa1, "PilotsCursa1", "PilotsCursa"},
    {&RaceSession::EquipsCursa, "EquipsCursa", "EquipsCursa"},
    {&RaceSession::EquipsCursa1, "EquipsCursa1", "EquipsCursa"},
    {&RaceSession::Mangas, "Mangas", "Manga"},
    {&RaceSession::MangaCrono, "MangaCrono", "MangaCrono"},
    {&RaceSession::ResumDb, "ResumDb", "Resum"},
    {&RaceSession::Carrera, "Carrera", "Historial"},
};
}  // namespace

RaceSession::RaceSession(QObject* parent) : QObject(parent)
{
    for (const ControlSpec& s : kControls) {
        auto c = std::make_unique<DataControl>(QString::fromLatin1(s.name));
        // The public member is a plain pointer; controls_ owns the object and keeps it until the
        // session ends.
        this->*(s.member) = c.get();
        controls_.push_back(std::move(c));
    }
    // Has to follow the loop, since Carrera is null until its row has been handled.
    journal_ = std::make_unique<HistorialWriter>(Carrera);
}

// Defined here because the header only forward-declares the classes its unique_ptr members delete.
RaceSession::~RaceSession() = default;

Status RaceSession::bindRaceFile(const QString& path)
{
    for (const ControlSpec& s : kControls) {
        DataControl* c = this->*(s.member);
        c->setDatabaseName(path);
        c->setRecordSource(QString::fromLatin1(s.source));
        if (Status st = c->Refresh(); !st.ok()) {
            // Controls bound earlier in the loop are released as well, so none is left on a file
            // that opened only in part.
            releaseRaceFile();
            fileName_.clear();
            return st;
        }
    }
    // Files made before the lap table had its look-up indexes get them now;
    // their rows stay as they are.
    if (auto db = Carrera->openDatabase(); !db.ok()) {
        releaseRaceFile();
        return db.status();
    } else if (Status st = ensureLapIndexes(**db); !st.ok()) {
        releaseRaceFile();
        return st;
    }
    fileName_ = path;
    return {};
}

Status RaceSession::ensureLapIndexes(Database& db)
{
    schema::File lapTable;
    // Only the lap table is listed, so the indexes of other tables are not asked for.
    if (const schema::Table* t = schema::carreraVPT().table(QStringLiteral("Historial"))) lapTable.tables << *t;
    return schema::ensureIndexes(db, lapTable);
}

void RaceSession::releaseRaceFile()
{
    for (auto& c : controls_)
        c->release();
}

void RaceSession::releaseTables()
{
    ArrayEntre.clear();
    ArrayMangas.clear();
    ArrayEntreG.clear();
    ArrayClas.clear();
    ArrayPunts.clear();
}

}  // namespace vk
