// The workspace's data controls, the upgrade step of the master database and
// the row of general parameters.
#include "frmConfig.h"

#include "LapCounterLink.h"
#include "LinkTimers.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "DataTableModel.h"
#include "RaceSession.h"
#include "MSComm.h"
#include "WorkspaceLaunch.h"
#include "DataAccess.h"
#include "Schema.h"
#include "TrataError.h"

#include <QTabWidget>

namespace vk {

void frmConfig::createDataControls()
{
    struct Named {
        DataControl** control;
        const char* name;
    };
    const Named all[] = {
        {&CursesRapid, "CursesRapid"}, {&PilotsCampeon, "PilotsCampeon"}, {&CursesCampeon, "CursesCampeon"},
        {&PilotsE, "PilotsE"},         {&Cotxes, "Cotxes"},               {&Curses, "Curses"},
        {&Campeon, "Campeon"},         {&Pistes, "Pistes"},               {&Clubs, "Clubs"},
        {&Pilots, "Pilots"},           {&Equips, "Equips"},               {&Data1, "Data1"},
    };
    for (const Named& n : all) {
        dataControls_.push_back(std::make_shared<DataControl>(QString::fromLatin1(n.name)));
        *n.control = dataControls_.back().get();
    }
    // The race file's controls belong to the race session.
    PilotsCursa = session_.PilotsCursa;
    PilotsCursa1 = session_.PilotsCursa1;
    EquipsCursa = session_.EquipsCursa;
    EquipsCursa1 = session_.EquipsCursa1;
    Config = session_.Config;
    Estado = session_.Estado;
    Mangas = session_.Mangas;
    MangaCrono = session_.MangaCrono;
    General = session_.General;
    ResumDb = session_.ResumDb;
    Carrera = session_.Carrera;
    // Design record sources; the load binds the master controls, the race
    // controls wait for a race file.
    PilotsCursa->setRecordSource(QStringLiteral("PilotsCursa"));
    PilotsCursa1->setRecordSource(QStringLiteral("PilotsCursa"));
    EquipsCursa->setRecordSource(QStringLiteral("PilotsCursa"));
    EquipsCursa1->setRecordSource(QStringLiteral("PilotsCursa"));
    Config->setRecordSource(QStringLiteral("Config"));
    Estado->setRecordSource(QStringLiteral("EstadoCarrera"));
    Mangas->setRecordSource(QStringLiteral("Manga"));
    MangaCrono->setRecordSource(QStringLiteral("MangaCrono"));
    General->setRecordSource(QStringLiteral("General"));
    ResumDb->setRecordSource(QStringLiteral("Resum"));
    Carrera->setRecordSource(QStringLiteral("PilotsCursa"));
    // The initial classification is typed straight into its grid.
    PilotsCampeon->model()->setEditable(true);
}

frmConfig::~frmConfig()
{
    Q_EMIT aboutToBeDestroyed();
    // The tabs refer to the data controls: they go first.
    delete SSTab1;
    SSTab1 = nullptr;
    // The timers call the link: they stop before it goes.
    delete linkTimers_;
    linkTimers_ = nullptr;
}

RecordSearch* frmConfig::searchOf(DataControl* control) const { return control; }

void frmConfig::upgradeMasterDatabase()
{
    auto db = Database::open(masterPath());
    if (!db.ok()) {
        TrataError(app_, db.status());
        return;
    }
    // Field names match without regard to case in the database, so a field
    // spelt "tempscanvi" already is the field.
    auto has = (*db)->fieldExists(QStringLiteral("Configuracio"), QStringLiteral("TempsCanvi"));
    if (!has.ok()) {
        TrataError(app_, has.status());
        return;
    }
    if (!*has)
        TrataError(app_, (*db)->addField(QStringLiteral("Configuracio"), QStringLiteral("TempsCanvi"), FieldType::Integer));
}

Status frmConfig::ensureConfigRow()
{
    dc::FieldValues values;
    for (const auto& row : schema::master().rows)
        if (row.table.compare(QStringLiteral("Configuracio"), Qt::CaseInsensitive) == 0)
            for (const auto& v : row.values) values << qMakePair(v.first, v.second);
    if (values.isEmpty())
        values = {{QStringLiteral("NomClub"), QString()},
                  {QStringLiteral("contavoltes"), QStringLiteral("Korvat 200")},
                  {QStringLiteral("velocitat"), QStringLiteral("4800")},
                  {QStringLiteral("Port"), 1},
                  {QStringLiteral("TempsCanvi"), 6}};
    return dc::addRecord(Data1, values);
}

}  // namespace vk
