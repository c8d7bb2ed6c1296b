/*
 * Lets the user view and change the race time and the minimum time with a few keys, and keeps them
 * in the run state and the settings file. CmdMode_Click picks the value, Cmd0000_Click opens its
 * box and moves from place to place, and Cmd09_Click counts the selected digit up and saves.
 * Timer1_Timer closes a box left open. The box's cursor is the shared state: it names the place
 * the next press will select, one step ahead of the highlighted one.
 */
#include "SettingsEditor.h"

#include "Arvendo.h"
#include "InterfaceFile.h"
#include "TrataError.h"

namespace vk::iface {

namespace {

// Cursor of the box while a place is selected -> that place and its limit.
constexpr int kTimeCursors[] = {5, 4, 2, 1, 0};
constexpr int kTimePlaces[] = {7, 5, 4, 2, 1};
// For a time hh.mm.t the tens of hours stop at 2 and the tens of minutes at 5; the other places
// run to 9. Places 3 and 6 are the points and are skipped.
constexpr int kTimeLimits[] = {9, 9, 5, 9, 2};
// The cursor, place and limit tables are read by the same index, so a change to one needs the same
// change in the others and in the next-cursor function.
constexpr int kMinCursors[] = {4, 2, 1, 0};
constexpr int kMinPlaces[] = {5, 4, 2, 1};
constexpr int kMinLimits[] = {9, 5, 9, 5};

// The next cursor after selecting place `at`.
int nextTimeCursor(int at)
{
    switch (at) {
    case 7: return 5;
    case 5: return 4;
    case 4: return 2;
    case 2: return 1;
    // After place 1 the cursor becomes 0, which makes the next press close the box.
    default: return 0;
    }
}

int nextMinCursor(int at)
{
    switch (at) {
    case 5: return 4;
    case 4: return 2;
    case 2: return 1;
    default: return 0;
    }
}

bool hasDigit(const QString& s)
{
    for (const QChar c : s)
        if (c.isDigit()) return true;
    return false;
}

}  // namespace

// Counts one digit up and wraps at its limit: with limit 5, '4' gives '5' and '5' gives '0'. A
// point or blank gives no value, which the caller reports.
std::optional<QChar> countedDigit(QChar c, int limit)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int d = c.unicode() - '0';
    if (d == limit) return QLatin1Char('0');
    return QString::number(d + 1).at(0);
}

SettingsEditor::SettingsEditor(Arvendo& app, FrontPanel& panel) : app_(app), panel_(panel) {}

QString SettingsEditor::filePath() const { return app_.path(kInterfaceFileName); }

void SettingsEditor::load()
{
    RunState& r = app_.run;
    panel_.Label1[1] = r.TiempoCarrera;

    const InterfaceRead read = readInterfaceFile(filePath());
    // After a failed read none of the records is taken over, not even one that came back filled.
    if (read.error) {
        // The values held before stay; the fallbacks below fill what is empty.
        TrataError(app_, read.error);
    } else {
        r.TiempoMinimo = read.records[0];
        r.TiempoCarrera = read.records[1];
        r.VueltasCarrera = read.records[2];
        r.VueltasF1 = read.records[3];
    }
    panel_.mskTime.cursor = panel_.mskTime.closedCursor;

    if (r.TiempoMinimo.isEmpty()) r.TiempoMinimo = kDefaultTiempoMinimo;
    panel_.mskMinimo.text = r.TiempoMinimo;

    if (r.TiempoCarrera.isEmpty()) r.TiempoCarrera = kDefaultTiempoCarrera;
    else if (r.TiempoCarrera.size() == 6) r.TiempoCarrera.prepend(QLatin1Char('0'));
    panel_.mskTime.text = r.TiempoCarrera;
    panel_.Label1[1] = r.TiempoCarrera;

    if (r.VueltasCarrera.isEmpty()) r.VueltasCarrera = kDefaultVueltasCarrera;
    panel_.mskVueltas.text = r.VueltasCarrera;
    if (r.VueltasF1.isEmpty()) r.VueltasF1 = kDefaultVueltasF1;
}

// Shows the label and value of the current mode. With setGo false the go key and the mode 5 panel
// are left alone, as Cmd0000_Click needs while editing.
void SettingsEditor::showMode(bool setGo)
{
    switch (mode()) {
    case 1:
        panel_.Label1[0] = QStringLiteral("P-TI");
        panel_.Label1[1] = app_.run.TiempoCarrera;
        if (setGo) panel_.CmdGo.enabled = true;
        break;
    case 4:
        panel_.Label1[0] = QStringLiteral("Pt");
        panel_.Label1[1] = app_.run.TiempoMinimo;
        if (setGo) panel_.CmdGo.enabled = false;
        break;
    case 5:
        if (setGo) {
            panel_.CmdGo.enabled = true;
            panel_.frmPanVisible = false;
        }
        break;
    default: break;
    }
}

void SettingsEditor::dashLanes()
{
    // Starts at 2 because labels 0 and 1 hold the mode and its value.
    for (int k = 2; k < 8; ++k) panel_.Label1[static_cast<size_t>(k)] = QStringLiteral("-");
}

void SettingsEditor::alignByText(const QString& text)
{
    if (!panel_.eightLane()) return;
    panel_.valueAlign = text.startsWith(QLatin1Char('0')) ? Align::Right : Align::Left;
}

void SettingsEditor::CmdMode_Click()
{
    panel_.mskTime.visible = panel_.mskMinimo.visible = panel_.mskVueltas.visible = false;
    if (panel_.eightLane()) {
        // A dash in the first label means no mode is on show, so this press only brings the
        // current one back and does not move on.
        if (panel_.Label1[0] == QLatin1String("-")) {
            showMode(true);
            for (int k = 2; k < 8; ++k) panel_.Label1Visible[static_cast<size_t>(k)] = false;
            return;
        }
        // The tag changes before showMode runs, since showMode shows whatever mode is then
        // current. Here the modes alternate between 1 and 4.
        panel_.CmdMode.tag = mode() == 1 ? QStringLiteral("4") : QStringLiteral("1");
        showMode(true);
        dashLanes();
        return;
    }
    panel_.frmPanVisible = true;
    const int m = mode();
    // The other screen has three modes, in the order 1, 4, 5 and back to 1.
    panel_.CmdMode.tag = m == 1 ? QStringLiteral("4") : m == 4 ? QStringLiteral("5") : QStringLiteral("1");
    showMode(true);
}

void SettingsEditor::Cmd0000_Click()
{
    if (!panel_.eightLane()) panel_.frmPanVisible = true;
    showMode(false);
    if (panel_.eightLane()) dashLanes();

    if (mode() == 1) {
        MaskedBox& box = panel_.mskTime;
        box.text = app_.run.TiempoCarrera;
        // Successive presses take the cursor through 7, 5, 4, 2, 1 and 0: 7 opens the box with the
        // current value, the middle ones select a place and 0 closes it.
        const int at = box.cursor;
        if (at == 7) {
            if (!app_.run.TiempoCarrera.isEmpty()) panel_.Label1[1] = app_.run.TiempoCarrera;
            box.text = panel_.Label1[1];
        } else if (at == 0) {
            box.visible = false;
            box.selected = 0;
            alignByText(box.text);
            panel_.Label1[1] = box.text;
            box.cursor = box.closedCursor;
            panel_.setTimer(EditTimer, false);
            return;
        } else if (at != 5 && at != 4 && at != 2 && at != 1) {
            return;
        }
        box.visible = true;
        box.selected = at;
        // The cursor moves on at once: while place 7 is highlighted it already holds 5, and
        // countDigit uses that 5 to find place 7 again.
        box.cursor = nextTimeCursor(at);
        restartEditTimer();
    } else if (mode() == 4) {
        MaskedBox& box = panel_.mskMinimo;
        const int at = box.cursor;
        if (at == 5) {
            box.text = panel_.Label1[1];
        } else if (at == 0) {
            box.visible = false;
            box.selected = 0;
            panel_.Label1[1] = box.text;
            box.cursor = box.closedCursor;
            // The box is closed by hand here, so the timer that would close it is stopped.
            panel_.setTimer(EditTimer, false);
            return;
        } else if (at != 4 && at != 2 && at != 1) {
            return;
        }
        box.visible = true;
        box.selected = at;
        box.cursor = nextMinCursor(at);
        restartEditTimer();
    }
}

// Finds the highlighted place from the cursor and counts its digit up, with no carry. For
// "00.05.9" and cursor 5 the first entry gives place 7 with limit 9, so the text becomes
// "00.05.0". On false the error has been reported and the box is unchanged.
bool SettingsEditor::countDigit(MaskedBox& box, const int* cursors, const int* places, const int* limits, int n)
{
    for (int i = 0; i < n; ++i) {
        if (cursors[i] != box.cursor) continue;
        const int place = places[i];
        const std::optional<QChar> c =
            place <= box.text.size() ? countedDigit(box.text.at(place - 1), limits[i]) : std::nullopt;
        if (!c) {
            TrataError(app_, ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch")});
            return false;
        }
        box.text[place - 1] = *c;
        box.selected = place;
        return true;
    }
    TrataError(app_, ErrorInfo{err::InvalidProcedure, QStringLiteral("Invalid procedure call or argument")});
    return false;
}

void SettingsEditor::Cmd09_Click()
{
    if (!panel_.eightLane()) panel_.frmPanVisible = true;
    if (panel_.mskTime.visible) {
        // A failed count returns before the run state is changed or the file written.
        if (!countDigit(panel_.mskTime, kTimeCursors, kTimePlaces, kTimeLimits, 5)) return;
        app_.run.TiempoCarrera = panel_.mskTime.text;
        restartEditTimer();
    } else if (panel_.mskMinimo.visible) {
        if (!countDigit(panel_.mskMinimo, kMinCursors, kMinPlaces, kMinLimits, 4)) return;
        app_.run.TiempoMinimo = panel_.mskMinimo.text;
        restartEditTimer();
    }
    // Reached with no box open too; the held values are then written again.
    save();
}

Status SettingsEditor::save()
{
    const RunState& r = app_.run;
    // The file is replaced as a whole, so all the records are passed even when one digit changed.
    // Their order must match the one load reads them in.
    const Status s = writeInterfaceFile(filePath(), {r.TiempoMinimo, r.TiempoCarrera, r.VueltasCarrera, r.VueltasF1});
    if (!s.ok()) TrataError(app_, s);
    return s;
}

void SettingsEditor::Timer1_Timer()
{
    RunState& r = app_.run;
    if (panel_.mskTime.visible) {
        MaskedBox& box = panel_.mskTime;
        box.visible = false;
        box.selected = 0;
        // A box without a single digit falls back to the value held in the run state, so an empty
        // time is not taken over.
        if (!hasDigit(box.text)) box.text = r.TiempoCarrera;
        alignByText(box.text);
        panel_.Label1[1] = box.text;
        r.TiempoCarrera = box.text;
        box.cursor = box.closedCursor;
    } else if (panel_.mskMinimo.visible) {
        MaskedBox& box = panel_.mskMinimo;
        box.visible = false;
        box.selected = 0;
        if (!hasDigit(box.text)) box.text = r.TiempoMinimo;
        panel_.Label1[1] = box.text;
        r.TiempoMinimo = box.text;
        box.cursor = box.closedCursor;
    }
    // Stopped on every path, even with no box open, so that it does not tick again until an edit
    // starts it.
    panel_.setTimer(EditTimer, false);
}

void SettingsEditor::CmdLapsTime_Click()
{
    // The tag tells what this press shows: "1" gives the lap records and sets "0", anything else
    // gives the lap counts and sets "1".
    const bool records = panel_.CmdLapsTime.tag == QLatin1String("1");
    for (size_t k = 0; k < 8; ++k) panel_.Label1[k] = records ? panel_.RecordCarril[k] : panel_.VueltasCarril[k];
    panel_.CmdLapsTime.tag = records ? QStringLiteral("0") : QStringLiteral("1");
}

}  // namespace vk::iface
