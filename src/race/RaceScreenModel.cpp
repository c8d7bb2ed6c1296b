/*
 * Lays a heat out as data for the race screen: tables, grid, captions, seat names and lane panels.
 * The constructor binds its public names to a shared RaceHeat, so a write through the model is
 * seen by whatever else works on the run's heat. PreparaTrue needs the message table filled by
 * setLanguage and the panels set beforehand; it builds the rotation, empties the tables, fills the
 * seats from the session's plan, assigns lanes and at the end emits changed().
 */
#include "RaceScreenModel.h"

#include "Arvendo.h"
#include "RaceScreenTexts.h"
#include "RaceSession.h"

#include <QSet>

namespace vk {

// For code 12, name Ana, surname Ruiz and separator ", " the result is "Ruiz, Ana (12)"; with an
// empty surname the separator goes too, leaving "Ana (12)".
QString seatNameText(const QString& code, const QString& name, const QString& surname, const QString& separator)
{
    const QString tail = name + QStringLiteral(" (") + code + QLatin1Char(')');
    return surname.isEmpty() ? tail : surname + separator + tail;
}

namespace {

// With no run the heat belongs to the model alone, so the references bound in the constructor
// still have an object behind them.
std::shared_ptr<RaceHeat> heatShown(RaceSession& session)
{
    std::shared_ptr<RaceHeat> heat = raceHeatOf(session);
    return heat ? heat : std::make_shared<RaceHeat>(session);
}

}  // namespace

RaceScreenModel::RaceScreenModel(Arvendo& app, RaceSession& session, QObject* parent)
    : QObject(parent),
      heat_(heatShown(session)),
      tables(heat_->tables),
      tally(heat_->tally),
      txtCambioCarril(heat_->txtCambioCarril),
      txtCambioCarrilOculto(heat_->txtCambioCarrilOculto),
      rotation(heat_->rotation),
      app_(app),
      session_(session)
{
    for (int i = 0; i < kRaceScreenMessages; ++i)
        Mensajes << QString();
}

void RaceScreenModel::setLanguage(uint8_t idioma) { Mensajes = raceScreenTexts().mensajes(idioma, kRaceScreenMessages); }

void RaceScreenModel::layoutGrid(int lanes, int seats)
{
    LaneGrid& g = tables.GEntre;
    // seatRow(seats) is the row just past the last seat, so its grid row serves as the row count,
    // heading included.
    g.resize(RaceTables::gridRow(RaceTables::seatRow(seats)), entre::race::columns(lanes));
    g.columnWidths[entre::race::Position] = 500;
    g.columnWidths[entre::race::Name] = 3000;
    g.columnWidths[entre::race::Carried] = 5;
    g.headerHeight = 460;
    for (int r = RaceTables::gridRow(0); r < g.rows(); ++r) {
        GridCell& c0 = g.cell(r, entre::race::Position);
        c0.hAlign = GridCell::HAlign::Center;
        c0.vAlign = GridCell::VAlign::Top;
        GridCell& c1 = g.cell(r, entre::race::Name);
        c1.hAlign = GridCell::HAlign::Left;
        c1.vAlign = GridCell::VAlign::Top;
        c1.bold = true;
    }
    g.wordWrap = true;
    // The lane columns.
    for (int n = 1; n <= lanes; ++n) {
        const int c = RaceTables::laneColumn(n);
        g.columnWidths[c] = 830;
        g.setText(0, c, mensaje(4) + QString::number(n));
        for (int r = 0; r < g.rows(); ++r) {
            GridCell& cell = g.cell(r, c);
            cell.hAlign = GridCell::HAlign::Center;
            cell.vAlign = GridCell::VAlign::Center;
            if (r > 0)
                cell.bold = true;
        }
    }
}

void RaceScreenModel::rebuildGeneral()
{
    const Table2D& plan = session_.ArrayMangas;
    Table2D& general = session_.ArrayGeneral;
    const int c = plan.rowCount();
    general.resize(c, gen::Columns);
    int empty = 0;
    QSet<QString> codes;
    for (int r = 0; r < c; ++r) {
        const QString code = plan.text(r, mangas::seat::Codi).trimmed();
        general.set(r, gen::Pos, QString());
        // The plan row, counted from 1, is stored before the sort below, which moves the rows out
        // of plan order.
        general.set(r, gen::Entry, r + 1);
        // A competitor who holds several seats of the plan has one row.
        if (code.isEmpty() || codes.contains(code)) {
            ++empty;
            general.set(r, gen::Name, QString());
            continue;
        }
        codes.insert(code);
        general.set(r, gen::Name,
                    seatNameText(code, plan.text(r, mangas::seat::Nom), plan.text(r, mangas::seat::Cognoms),
                                 QStringLiteral(",")));
        general.set(r, gen::Code, code);
    }
    // Blank and repeated seats have an empty name, while a kept one holds at least its code in
    // brackets. The ascending sort therefore brings the blanks to the top, where they are deleted
    // in one block: 8 plan rows with 2 blanks leave 6.
    general.sort({{gen::Name, Table2D::Order::Ascending, Table2D::Compare::Text}});
    if (empty > 0)
        general.deleteRows(0, empty);
}

Status RaceScreenModel::PreparaTrue(int Numcarrils, int Adicionals, int Manga)
{
    Status first;
    // Keeps only the first failure, so later steps can go on without hiding the one that came
    // first.
    auto note = [&first](const Status& s) {
        if (first.ok() && !s.ok())
            first = s;
    };
    ActiveRun* run = session_.activeRun();
    if (!run) return Status::fail(err::InvalidProcedure, QStringLiteral("no run to show the heat of"));
    const int n = Numcarrils;
    const int seats = Numcarrils + Adicionals;
    // The rotation tables hold lane numbers in uint8_t, which ends at 255.
    if (n < 0 || Adicionals < 0 || seats > 255)
        return Status::fail(err::Overflow, QStringLiteral("lanes and additional seats above 255"));

    // The heat on the screen is the run's.
    if (run->piece<RaceHeat>() != heat_) run->keepPiece(heat_);
    AdicionalsPantalla = Adicionals;
    const RunDefinition& def = run->definition();
    Result<LaneRotation> rot = PreparaCambioCarril(RotationInput{txtCambioCarril, run->OrdenCambioCarril(), n, Adicionals,
                                                                 def.groupings && !run->quick(), def.groupingsText});
    if (rot.ok()) {
        rotation = rot.value();
    } else {
        // The tables are indexed by lane from 1, hence one entry more than there are seats: 4
        // lanes and 2 additional seats give 7 zeros. The layout goes on with these after the
        // failure is noted.
        rotation = LaneRotation{std::vector<uint8_t>(size_t(seats) + 1, 0), std::vector<uint8_t>(size_t(seats) + 1, 0), {}};
        note(Status(rot.error()));
    }
    run->goToHeat(Manga);

    layoutGrid(n, seats);
    tables.reset(n, Adicionals);
    rebuildGeneral();

    // Captions of both grids.
    for (int c = 0; c < entre::race::FirstLane; ++c) {
        TDBEntreColumns[c] = mensaje(c + 1);
        tables.GEntre.setText(0, c, mensaje(c + 1));
    }
    // Lane captions are only added, never removed. When the list already covers the lanes, its
    // earlier entries stay, even for a heat with fewer lanes.
    if (TDBEntreColumns.size() < entre::race::columns(n)) {
        for (int lane = entre::race::laneOfColumn(int(TDBEntreColumns.size())); lane <= n; ++lane)
            TDBEntreColumns << mensaje(4) + QString::number(lane);
    }

    // The heat's seats.
    const Table2D& plan = session_.ArrayMangas;
    const int c = plan.rowCount();
    const bool quick = run->quick();
    const int perHeat = seatsPerHeat(n, def.additionalSeats, quick);
    if (!panels_)
        note(Status::fail(err::InvalidProcedure, QStringLiteral("the lane panels of the interface screen are not connected")));
    for (int k = 0; k < seats; ++k) {
        // A negative row means the plan has no entry for this seat; its code and name stay empty
        // and its panel is hidden.
        const int r = heatPlanRow(Manga, k, perHeat, c, quick);
        const QString code = r >= 0 ? plan.text(r, mangas::seat::Codi).trimmed() : QString();
        QString name;
        if (!code.isEmpty()) {
            name = seatNameText(code, plan.text(r, mangas::seat::Nom), plan.text(r, mangas::seat::Cognoms),
                                QStringLiteral(", "));
            tables.setEntre(RaceTables::seatRow(k) + entre::race::LapsRow, entre::race::Name, name);
        }
        Table2D& clas = tables.ArrayClas();
        clas.set(k, clas::Seat, k);
        clas.set(k, clas::Lane, 0);
        clas.set(k, clas::Laps, 0);
        clas.set(k, clas::TimeKey, 0);
        if (!panels_)
            continue;
        if (!name.isEmpty()) {
            // A code that is not a number still shows its seat, with Dorsal 0.
            bool ok = false;
            const qint64 dorsal = code.toLongLong(&ok);
            panels_->showSeat(k, LanePanelSeat{k + 1, k + 1, name, ok ? dorsal : 0});
        } else {
            panels_->hidePanel(k);
        }
    }
    // Lanes are assigned after the loop, which has just set each seat's lane to 0.
    AsignaCarriles(tables, n, run->AdicionalsManga(), AdicionalsPantalla);
    Q_EMIT changed();
    return first;
}

}  // namespace vk
