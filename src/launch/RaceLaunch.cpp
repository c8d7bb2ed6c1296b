#include "RaceLaunch.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "EntrantCodes.h"
#include "HeatLoading.h"
#include "HeatSeats.h"
#include "LaneList.h"
#include "LaneListTexts.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "Database.h"
#include "FileErrors.h"
#include "HistorialWriter.h"
#include "RaceFiles.h"
#include "RosterPilots.h"
#include "TeamStints.h"
#include "TeamSummary.h"
#include "RaceFiles.h"
#include "TrataError.h"
#include "Texts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vk {

namespace {


// A 16-bit box as the launch reads it; none for a text that is no number.
std::optional<int> shortOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767) return std::nullopt;
    return v;
}

ErrorInfo notANumber(const QString& what, const QString& text)
{
    return ErrorInfo{err::TypeMismatch, what + QStringLiteral(": '") + text + QStringLiteral("'")};
}

// %1 the heat chosen, %2 the race's heats; "Maga actu." / "Current Heat" is
// the caption of the race panel's heat states.
const LanguageTable& launchTexts()
{
    static const LanguageTable table{
        {QStringLiteral("MangaFueraDelPlan"),
         QStringLiteral("La manga %1 no está en el plan de mangas de la carrera, que tiene %2 mangas: no se ha empezado "
                        "nada.\r\nElija una manga de 1 a %2 en \"Maga actu.\" (doble clic), o genere y guarde de nuevo "
                        "las mangas."),
         QStringLiteral("Heat %1 is not in the race's heat plan, which has %2 heats: nothing was started.\r\nChoose a "
                        "heat from 1 to %2 in \"Current Heat\" (double click), or generate and save the heats again.")},
    };
    return table;
}

}  // namespace

QString heatOutsidePlanText(uint8_t idioma, int heat, int heats)
{
    return launchTexts()
        .text(QStringLiteral("MangaFueraDelPlan"), idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano)
        .arg(heat)
        .arg(heats);
}

int fitStoredHeat(int stored, int seatsPerHeat, int planRows, bool singlePass)
{
    if (singlePass && seatsPerHeat > 0) {
        // Each step lowers the heat by one, and a heat of 0 has no seats: the
        // loop ends after at most `stored` steps.
        while (stored > 0 && int64_t(stored) * seatsPerHeat > planRows)
            --stored;
    }
    return stored == 0 ? 1 : stored;
}

bool planFitsSeats(int planRows, int seatsPerHeat) { return planRows > 0 && seatsPerHeat > 0 && planRows % seatsPerHeat == 0; }

int totalHeats(int lastHeat, bool repeatPasses, int passes) { return repeatPasses ? lastHeat * passes : lastHeat; }

Status loadTeamDrivers(RaceSession& session, const QString& raceFile, TeamSummary* summary)
{
    ActiveRun* run = session.activeRun();
    if (!run) return Status::fail(err::InvalidProcedure, QStringLiteral("no run to take the drivers of the teams"));
    run->setTeamDrivers({});
    auto db = Database::open(raceFile);
    if (!db.ok()) return db.status();
    auto drivers = corrections::currentDrivers(**db);
    if (!drivers.ok()) return drivers.status();
    Status first;
    for (const auto& [team, driver] : *drivers) {
        run->changeDriver(team, driver);
        if (!summary) continue;
        // The summary rebuilt for the heat shows each team's driver again.
        Result<QString> name = corrections::driverName(**db, driver);
        Status st = name.ok() ? summary->ResumAfegirPilot(int32_t(team), *name) : name.status();
        if (!st.ok() && first.ok()) first = st;
    }
    return first;
}

bool acceptZeroCodeEntrants(Arvendo& app, const QString& raceName, bool teams)
{
    auto path = RaceFiles(app.DirInicial).raceDatabasePath(raceName);
    if (!path.ok()) return true;
    auto db = Database::open(*path);
    if (!db.ok()) return true;
    auto names = zeroCodeEntrants(**db, teams);
    if (!names.ok() || names->isEmpty()) return true;
    const uint8_t idioma = app.Idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    return app.ask(zeroCodeQuestion(idioma, teams, *names), mb::YesNo | mb::Exclamation | mb::DefaultButton2,
                   idioma == Arvendo::English ? QStringLiteral("Attention") : QStringLiteral("Atención")) == mb::Yes;
}

std::optional<QString> unwritableRaceFile(Arvendo& app, const QString& raceName)
{
    const Result<QString> path = RaceFiles(app.DirInicial).raceDatabasePath(raceName);
    if (!path.ok()) return std::nullopt;
    const QString file = path.value();
    auto db = Database::shared(file);
    const Status writable = db.ok() ? (*db)->checkWritable() : db.status();
    if (writable.ok()) fileWritable(app, file);
    if (writable.ok() || writable.error().number != err::ReadOnlyDb) return std::nullopt;
    const bool english = app.Idioma == Arvendo::English;
    return readOnlyFileText(english ? Arvendo::English : Arvendo::Castellano, file) +
           (english ? QStringLiteral("\n\nThe heat has not been started: its laps could not be stored. Start it "
                                     "again once the file can be written.")
                    : QStringLiteral("\n\nLa manga no se ha iniciado: no se podrían guardar sus vueltas. Iníciela "
                                     "de nuevo cuando el archivo se pueda escribir."));
}

std::optional<QString> heldWritesRefusal(Arvendo& app, RaceSession& session)
{
    HistorialWriter& journal = session.journal();
    if (!journal.waiting()) return std::nullopt;
    // Written first: the heat then starts from a file that holds all it did.
    (void)journal.flush();
    // What is derived from the laps alone (the team summary) keeps its
    // place in the journal: the heat's own writes wait behind it.
    if (!journal.waitingBeyondDerived()) return std::nullopt;
    const QString file = QDir::toNativeSeparators(QFileInfo(journal.waitingFile()).absoluteFilePath());
    const QString laps = QString::number(journal.held());
    // The heat's other writes (its record, its finish, its result).
    const QString steps = QString::number(journal.heldSteps());
    if (app.Idioma == Arvendo::English)
        return QStringLiteral("What the race did has not been stored in the file '%1' yet (laps waiting: %2; other "
                              "records waiting: %3): the "
                              "file or its disk does not take it.\n\nThe heat has not been started: it would go on "
                              "from a state the file does not hold. Free space on the disk (or make the file "
                              "writable) and start it again: what waits is stored first.")
            .arg(file, laps, steps);
    return QStringLiteral("Lo que la carrera hizo aún no se ha grabado en el archivo '%1' (vueltas pendientes: %2; otros "
                          "datos pendientes: %3): el "
                          "archivo o su disco no lo admiten.\n\nLa manga no se ha iniciado: seguiría desde un estado "
                          "que el archivo no tiene. Libere espacio en el disco (o permita escribir en el archivo) e "
                          "iníciela de nuevo: lo pendiente se grabará primero.")
        .arg(file, laps, steps);
}

InterfaceScreen raceInterfaceScreen(int lanes, CounterModel model)
{
    if (lanes > 8) return InterfaceScreen::Inter32;
    return model.interfaceUnit() ? InterfaceScreen::Interface8 : InterfaceScreen::None;
}

InterfaceScreen timedHeatInterfaceScreen(int lanes, CounterModel model)
{
    if (!model.interfaceUnit()) return InterfaceScreen::None;
    return lanes > 8 ? InterfaceScreen::Inter32 : InterfaceScreen::Interface8;
}

RaceLaunch::RaceLaunch(Arvendo& app, RaceSession& session, TeamSummary& summary, LaunchWorkspace& workspace,
                       LaunchWindows& windows, LaunchScreens& screens)
    : app_(app), session_(session), summary_(summary), ws_(workspace), w_(windows), screens_(screens)
{
}

bool RaceLaunch::refuse(const QString& text, int flags)
{
    refusal_ = text;
    w_.setBusy(false);
    app_.dialogs().msgBox(text, flags);
    return false;
}

void RaceLaunch::report(const Status& s)
{
    if (s.ok()) return;
    app_.GravedadError = TrataError(app_, s);
}

std::optional<QString> RaceLaunch::timedHeatState()
{
    Recordset* rs = session_.Estado ? session_.Estado->recordset() : nullptr;
    if (!rs || !rs->isOpen() || rs->RecordCount() == 0) return std::nullopt;
    if (!rs->MoveFirst().ok()) return std::nullopt;
    Result<QVariant> v = rs->field(QStringLiteral("Estado"));
    if (!v.ok()) return std::nullopt;
    return v->toString();
}

void RaceLaunch::restoreStoredSegment(int manga, std::optional<int> actualSegment, std::optional<int> configHeat)
{
    report(resumeStoredSegment(app_, session_, manga, actualSegment, configHeat, resumeHands(w_)));
}

Status RaceLaunch::writeConfig(const QString& field, int value)
{
    Recordset* rs = session_.Config ? session_.Config->recordset() : nullptr;
    if (!rs || !rs->isOpen())
        return Status::fail(err::NoCurrentRecord, QStringLiteral("The race file's Config table is not open"));
    if (!rs->hasCurrent()) {
        if (Status s = rs->MoveFirst(); !s.ok()) return s;
    }
    Status s = rs->Edit();
    if (s.ok()) s = rs->setField(field, value);
    if (s.ok()) s = rs->Update();
    if (!s.ok()) rs->CancelUpdate();
    return s;
}

void RaceLaunch::btnGOC_Click()
{
    refusal_.clear();
    const LaunchPanel p = ws_.panel();

    // 1. The heats must have been generated.
    if (!p.heatModeChosen) {
        refuse(ws_.mensaje(7), mb::Information);
        return;
    }
    // 2. An unsaved plan runs only on Yes; Enter answers No.
    if (p.planUnsaved) {
        if (app_.ask(ws_.mensaje(8), mb::YesNo | mb::Information | mb::DefaultButton2) != mb::Yes) {
            refusal_ = ws_.mensaje(8);
            return;
        }
    }
    // Entrants coded 0 drive on empty seats: said before anything starts.
    if (!acceptZeroCodeEntrants(app_, session_.definition.name, session_.definition.byTeams)) {
        refusal_ = QStringLiteral("entrants coded 0");
        return;
    }
    // 3. The hourglass until the end (the run it starts is no quick race).
    w_.setBusy(true);

    const std::optional<int> lanes = shortOf(p.lanesText);
    if (!lanes || *lanes < 1 || *lanes > 255) {
        // Nothing can run without the lane count.
        report(Status(notANumber(QStringLiteral("txtCursa(1)"), p.lanesText)));
        w_.setBusy(false);
        refusal_ = p.lanesText;
        return;
    }

    // 4. The timed heat while it is not finished, or when heat 0 was chosen.
    // A race whose values were never saved has no EstadoCarrera row: it has
    // no timed heat to run.
    const std::optional<QString> crono = timedHeatState();
    const bool timed = (p.chkCrono && crono && *crono != QLatin1String("Terminada")) || p.txtMangaAct == QLatin1String("0");
    if (timed)
        launchTimedHeat(p, *lanes);
    else
        launchRace(p, *lanes);
    w_.setBusy(false);
}

RaceLaunch::Started RaceLaunch::launchTimedHeat(const LaunchPanel& p, int lanes)
{
    Recordset* crono = session_.MangaCrono ? session_.MangaCrono->recordset() : nullptr;
    if (!crono || !crono->isOpen() || crono->RecordCount() == 0) {
        refuse(ws_.mensaje(9), mb::Information);
        return Started::Nothing;
    }
    if (const std::optional<QString> unwritable = unwritableRaceFile(app_, session_.definition.name)) {
        refuse(*unwritable, mb::Exclamation);
        return Started::Nothing;
    }
    if (const std::optional<QString> held = heldWritesRefusal(app_, session_)) {
        refuse(*held, mb::Exclamation);
        return Started::Nothing;
    }
    ws_.setHeatGridRowStyle();
    // The run's race, lanes and timed lane, fixed for as long as it runs.
    RunDefinition fixed = RunDefinition::of(session_.definition, RunDefinition::Kind::TimedHeat);
    fixed.lanes = lanes;
    fixed.model = p.model;
    session_.beginRun(fixed);
    w_.startLink();
    // The timed heat writes its times through Carrera, on the race file.
    // A name that makes no race file binds no file: nothing is written elsewhere.
    const Result<QString> raceFile = RaceFiles(app_.DirInicial).raceDatabasePath(fixed.raceName);
    if (!raceFile.ok()) report(raceFile.status());
    session_.Carrera->setDatabaseName(raceFile.ok() ? raceFile.value() : QString());
    session_.Carrera->setRecordSource(QStringLiteral("historial"));
    report(session_.Carrera->Refresh());
    report(screens_.showTimedHeatScreen(lanes));
    report(crono->MoveFirst());
    switch (timedHeatInterfaceScreen(lanes, p.model)) {
    case InterfaceScreen::Interface8:
        screens_.showInterface();
        break;
    case InterfaceScreen::Inter32:
        screens_.showInter32();
        break;
    case InterfaceScreen::None:
        break;
    }
    ws_.lockRacePanel();
    ws_.commonEnd();
    return Started::TimedHeat;
}

RaceLaunch::Started RaceLaunch::launchRace(const LaunchPanel& p, int lanes)
{
    RaceDefinition& def = session_.definition;

    // The lane-change list the run will rotate the seats by, checked as
    // "Guardar valores" checks it: a list that leaves a seat without a lane
    // (empty, too short, a lane named twice) starts nothing. Like the
    // groupings below, before the link starts: a refusal leaves the link and
    // the run state as they were.
    if (normaliseLaneChangeList(p.laneChangeList).trimmed().isEmpty()) {
        refuse(ws_.mensaje(4), mb::Information);
        return Started::Nothing;
    }
    if (!ws_.validaCambioCarril()) {
        refusal_ = p.laneChangeList;
        w_.setBusy(false);
        return Started::Nothing;
    }
    // The plan must be laid out in heats of the list's seats.
    if (!planFitsSeats(session_.ArrayMangas.rowCount(), seatsPerHeat(lanes, def.additionalSeats, false))) {
        refuse(ws_.mensaje(7), mb::Information);
        return Started::Nothing;
    }
    QString groupingsText = p.txtAgrup;
    if (p.chkAgrup) {
        std::optional<int> groups = shortOf(p.txtAgrup);
        if (!groups || *groups == 0) {
            if (!groups) report(Status(notANumber(QStringLiteral("txtAgrup"), p.txtAgrup)));
            ws_.setGroupingsText(QStringLiteral("2"));
            groupingsText = QStringLiteral("2");
            groups = 2;
        }
        const Groupings g = makeGroupings(def.laneChangeList, lanes, def.additionalSeats, *groups);
        if (g.verdict != Groupings::Verdict::Ok) {
            refuse(groupingsRefusal(g.verdict, app_.Idioma), mb::OKOnly);
            return Started::Nothing;
        }
    }

    // What the run reads while it runs, and what its repeat starts from
    // again, fixed now: the race and its file, the lanes, the seats per
    // heat, the kind, the list, the groupings, the passes, the model.
    RunDefinition fixed;
    fixed.kind = RunDefinition::Kind::Race;
    fixed.raceName = def.name;
    fixed.lanes = lanes;
    fixed.additionalSeats = def.additionalSeats;
    fixed.raceKind = def.kind;
    fixed.byTeams = def.byTeams;
    fixed.groupings = p.chkAgrup;
    fixed.groupingsText = p.chkAgrup ? groupingsText : QString();
    fixed.timedLane = def.timedLane;
    fixed.laneChangeList = def.laneChangeList;
    fixed.repeatPasses = p.repeatPasses;
    fixed.passes = 1;
    if (p.repeatPasses && session_.ArrayMangas.rowCount() > 0) {
        if (std::optional<int> rep = shortOf(p.txtRep))
            fixed.passes = *rep;
        else
            report(Status(notANumber(QStringLiteral("txtRep"), p.txtRep)));
    }
    fixed.model = p.model;
    fixed.laneChangeSeconds = def.laneChangeSeconds;

    // 7. The heat chosen by hand, if any.
    int chosen = 0;
    if (!p.txtMangaAct.isEmpty()) {
        const std::optional<int> heat = shortOf(p.txtMangaAct);
        if (!heat)
            report(Status(notANumber(QStringLiteral("txtMangaAct"), p.txtMangaAct)));
        else if (*heat > 0)
            chosen = *heat;
    }
    // A heat the plan does not hold (its state left from a plan generated
    // again with fewer heats) would run on the seats of another heat of the
    // plan, its laps stored under its own number: refused before anything
    // starts. The choice stays, so that another start refuses it too.
    const int planRows = session_.ArrayMangas.rowCount();
    if (chosen > 0 && !heatInPlan(chosen, fixed.seatsPerHeat(), planRows, fixed.passes, false)) {
        const int heats = planRows / fixed.seatsPerHeat() * std::max(fixed.passes, 1);
        refuse(heatOutsidePlanText(app_.Idioma, chosen, heats), mb::Exclamation);
        return Started::Nothing;
    }
    return runRace(fixed, p.txtMangaAct.isEmpty() ? 0 : chosen, p.txtMangaAct.isEmpty(), true);
}

RaceLaunch::Started RaceLaunch::relaunch(const RunDefinition& fixed, int manga)
{
    refusal_.clear();
    if (fixed.kind != RunDefinition::Kind::Race) {
        refusal_ = QStringLiteral("no race to start again");
        return Started::Nothing;
    }
    // The plan the run started with is still the session's: the race panel
    // changes nothing of it while the run is on.
    if (!planFitsSeats(session_.ArrayMangas.rowCount(), fixed.seatsPerHeat())) {
        refuse(ws_.mensaje(7), mb::Information);
        return Started::Nothing;
    }
    w_.setBusy(true);
    const Started started = runRace(fixed, manga, false, false);
    w_.setBusy(false);
    return started;
}

RaceLaunch::Started RaceLaunch::runRace(const RunDefinition& fixed, int chosenHeat, bool storedHeat, bool fromPanel)
{
    const int lanes = fixed.lanes;

    // Before anything of the heat starts.
    if (const std::optional<QString> unwritable = unwritableRaceFile(app_, fixed.raceName)) {
        refuse(*unwritable, mb::Exclamation);
        return Started::Nothing;
    }
    if (const std::optional<QString> held = heldWritesRefusal(app_, session_)) {
        refuse(*held, mb::Exclamation);
        return Started::Nothing;
    }

    // 4. A screen left from an earlier run goes first: its unload ends that
    // run and switches the link off. Then the run fixed, once, then the race
    // screen, hidden, before the link starts. The screens it loads hidden
    // (the 40 panels) read this run's lanes and kind.
    w_.closeEarlierRaceScreen();
    session_.beginRun(fixed);
    w_.beginHeatRun();
    report(w_.loadRaceScreen());
    if (!session_.runActive()) return Started::Nothing;

    // 1. and 2.
    w_.startLink();
    if (fixed.groupings) {
        int positions = 0;
        if (fromPanel) {
            // The race panel cuts its groupings list; the run keeps the
            // seats per grouping it cut.
            ws_.generateGroupings();
            positions = session_.definition.groupingSize;
        } else {
            const std::optional<int> groups = shortOf(fixed.groupingsText);
            positions =
                makeGroupings(fixed.laneChangeList, lanes, fixed.additionalSeats, groups ? *groups : 2).positionsPerGroup;
        }
        if (ActiveRun* run = session_.activeRun()) run->setGroupingSeats(positions);
    }
    ActiveRun* run = session_.activeRun();
    if (!run) return Started::Nothing;

    // 5. totalmangas.
    const Table2D& plan = session_.ArrayMangas;
    if (plan.rowCount() > 0)
        report(writeConfig(QStringLiteral("totalmangas"),
                           totalHeats(int(plan.number(plan.lastRow(), mangas::race::Heat)), fixed.repeatPasses, fixed.passes)));

    // 7. The heat to run.
    std::optional<int> configHeat;  // Config.mangaactual as read, when it chose the heat
    if (!storedHeat) {
        if (chosenHeat > 0) run->goToHeat(chosenHeat);
    } else {
        Recordset* config = session_.Config ? session_.Config->recordset() : nullptr;
        int stored = 0;
        bool read = false;
        if (config && config->isOpen() && config->RecordCount() > 0 && config->MoveFirst().ok()) {
            Result<QVariant> v = config->field(QStringLiteral("mangaactual"));
            if (v.ok()) {
                stored = v->toInt();
                read = true;
            }
        }
        if (!read)
            report(Status::fail(err::NoCurrentRecord, QStringLiteral("Config.mangaactual")));
        int heat = fitStoredHeat(stored, fixed.seatsPerHeat(), plan.rowCount(), run->NumRepeticiones() == 1);
        // Where the heat is has one home, the race file's record: a heat it
        // has under way goes on, and Config.mangaactual follows it.
        if (auto file = RaceFiles(app_.DirInicial).raceDatabasePath(fixed.raceName); file.ok() && QFileInfo::exists(*file)) {
            if (auto db = Database::open(*file); db.ok()) {
                const int seats = fixed.seatsPerHeat(), rows = plan.rowCount(), passes = run->NumRepeticiones();
                heat = heatUnderWay(**db, heat, [&](int h) { return heatInPlan(h, seats, rows, passes, false); });
            }
        }
        if (read && heat != stored)
            report(writeConfig(QStringLiteral("mangaactual"), heat));
        if (read) configHeat = stored;
        run->goToHeat(heat);
    }

    // The lane segment the run before left, read before the team summary
    // sets it back.
    const std::optional<int> actualSegment = storedActualSegment(session_);

    // 6. The team summary, for the heat that runs.
    report(summary_.ResumInicia());
    // The teams' drivers as the stint log leaves them: a run started again
    // goes on with each team's driver at the wheel.
    if (fixed.raceKind.teamRace()) {
        if (auto file = RaceFiles(app_.DirInicial).raceDatabasePath(fixed.raceName); file.ok())
            report(loadTeamDrivers(session_, *file, run->quick() ? nullptr : &summary_));
        else
            report(file.status());
    }

    // 8. and 9.
    const int manga = run->MangaEnCurso();
    w_.cargaManga(manga);
    restoreStoredSegment(manga, actualSegment, configHeat);
    if (Recordset* mangas = session_.Mangas ? session_.Mangas->recordset() : nullptr;
        mangas && mangas->isOpen() && mangas->RecordCount() > 0)
        report(mangas->MoveFirst());

    // 10. to 12.
    ws_.lockRacePanel();
    screens_.showRaceScreen();
    switch (raceInterfaceScreen(lanes, fixed.model)) {
    case InterfaceScreen::Inter32:
        screens_.showInter32();
        break;
    case InterfaceScreen::Interface8:
        screens_.showInterface();
        break;
    case InterfaceScreen::None:
        break;
    }
    ws_.commonEnd();
    return Started::Race;
}

}  // namespace vk
