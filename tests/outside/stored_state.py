#!/usr/bin/python3
"""A race heat's stored state met again at a relaunch, in the program as
shipped, driven from outside as heat_boxes.py drives it: the controls
clicked with the mouse, the lap counter a pseudo-terminal linked as COM1
(counter_pty.py) that sends lapsim's frames a piece at a time. Each case
runs on the race "R" of 4 lanes, lane-change list 1,2,3,4, and 2 heats
(heat 1 by pilots 101 to 104 in seats 1 to 4) that prepare_race.py makes,
in Castilian (es) or English (en). The program is killed (-9) where the
case says, the race file (.mdb) is changed by hand as a power cut or a
hand edit leaves it, and the program is started again in the same folder;
"PANTALLA CARRERA", "GO!!". The boxes GO!! shows are read, pictured
(--shots) and answered; then the counter runs on, and the race file is read:
every lap row's heat (Manga), segment (CambioCarril), lane (Carril), pilot
(CodiPilot) and run (Run).

Cases (one variant each):
- segment-end-config-3 / segment-end-config-0: segment 1 runs (2 laps a
  lane) and ends (A4); killed in the lane-change wait;
  Config.CambioCarrilActual set to 3 / 0. GO!!: one box naming the race
  file says the heat's stored state does not agree with the rest of the
  file, then the question "La manga 1 se dejó al terminar su cambio de
  carril 1 ..." (answered "Sí" / "No"). The counter runs segments 2 to 4:
  every lap once in its segment (CambioCarril 1, 2, 3), on its lanes, each
  pilot on each lane once; "Finalizar Manga" is on at the end.
- segment-end-start-in-box: as config-3, the counter starting (A1 A2 A3)
  while the question is open; "Sí" changes nothing and the operator is
  told so.
- abort-heat-9-yes / abort-heat-9-no: segment 1 ends, segment 2 aborted
  (A7) after 2 laps a lane, killed, HeatRun.Manga set to 9. GO!!: a box
  tells the record names heat 9, then the abort's question. "Sí": the 8
  void laps go and the rerun is stored as segment 2 (CambioCarril 1).
  "No": the void laps stay and the next run is segment 3.
- abort-heat-9-start-in-box: the counter starts while the heat-9 box is
  open; the answers change nothing and the operator is told so.
- abort-runs-text / abort-runs-text-start-in-box: segment 2 aborted,
  killed, every other lap row's Run made text ('r' || Run). GO!!: told the
  file has laps whose run number is no number; the abort's question "Sí"
  (the counter starting while it is open in the second variant): the void
  run's rows with a numeric run go. The rerun (2 laps a lane) and the
  heat's result ("Finalizar Manga", the coma): what stays of the void run
  and what General and the race screen count.
- readonly-folder: segment 1 killed after 2 laps a lane; the race file's
  folder made read-only (chmod 555). The file and the -wal and -shm the
  kill left can still be written: GO!! starts the heat, and the counter's
  laps 3 (folder read-only), 4 and 5 (writable again) are stored once each.
- readonly-file / readonly-file-start-in-box: the same with the file, its
  -wal and its -shm read-only too (chmod 444). GO!!: one box, in the
  operator's language, naming the file, says it cannot be written, and no
  heat starts; nothing of the file changes. Made writable again, GO!!, the
  counter's laps 4 and 5 and the end: stored once each, in segment 1. The
  second variant starts the counter while the box is open (the port opens
  with the heat only: the start is not received).
  A read-only folder stops root from nothing: run as root, the read-only
  cases run their whole session (display, buses, program, client) as the
  user nobody (setpriv), from a copy of the scripts and programs when the
  checkout is out of nobody's reach.

  stored_state.py --build BUILD [--case NAME]... [--language es|en|both]
                  [--shots DIR] [--keep DIR]

Without --language each case runs in its own language of CI (the table
below, alternating); --language both runs both. Prints one line per case
and language, what was seen (the boxes with their texts, the rows), and
exits 1 when one failed. With --shots, the screen is pictured as each box
of GO!! shows (NAME-LANGUAGE-N.png).
"""
import argparse
import fcntl
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import termios
import time

import a11y
import counter_pty
import heat_boxes
import repeat_and_leave as ral
import second_copy
from repeat_and_leave import Failed

HERE = os.path.dirname(os.path.abspath(__file__))
SLOW = ral.SLOW
RACE = "R"
LANES = 4
PILOTS = [101, 102, 103, 104]
NOBODY = 65534

# The texts the boxes of GO!! say, in each language, beside heat_boxes'
# captions.
TEXTS = {
    "es": dict(disagree="no cuadra con el resto del archivo", left="La manga 1 se dejó al terminar su cambio de "
               "carril 1,", aborted="abortado", odd_runs="cuyo número de salida no es un número",
               readonly="No se puede escribir en el archivo", awaited="mientras se esperaba la respuesta: no se ha "
               "hecho nada", ok="OK"),
    "en": dict(disagree="does not agree with the rest of the file", left="Heat 1 was left at the end of its lane "
               "change 1,", aborted="aborted", odd_runs="whose run number is no number",
               readonly="cannot be written", awaited="while the answer was awaited: nothing was done", ok="OK"),
}


class Program(heat_boxes.Program):
    """The program in the prepared folder of race R, the counter of 4 lanes
    on its COM1."""

    def __init__(self, build, folder, log, listener, language, shots=None):
        super().__init__(build, folder, log, listener, heat_boxes.WORDS[language], shots)
        self.counter.close()
        self.counter = free_counter(folder)
        self.t = TEXTS[language]
        # The laps once the counter started while a box was open.
        self.after_start = None

    def kill(self):
        """kill -9; the port is then free as a serial port is once the
        process that held it is gone (its exclusive mode, TIOCEXCL, ends
        with the device's last close; the pseudo-terminal's far end stays
        open here, so it is ended by hand)."""
        super().kill()
        fcntl.ioctl(self.counter.slave, termios.TIOCNXCL)

    def laps_now(self):
        return self.query("SELECT rowid, * FROM Historial ORDER BY rowid")

    def start_in_box(self, what):
        """The counter starts a segment (A1 A2 A3) while a box is open; the
        laps as they stand once the start is taken, before the answer."""
        self.note("%s is open; the counter starts (A1 A2 A3)" % what)
        self.counter.countdown()
        self.pump(3.0)
        self.after_start = self.laps_now()
        self.note("HeatRun once the start is taken: %s; %d lap rows" % (self.heat_run(), len(self.after_start)))

    def race_file(self):
        return os.path.join(self.folder, "data", RACE + ".mdb")

    def query(self, sql, args=()):
        c = sqlite3.connect("file:%s?mode=ro" % self.race_file(), uri=True, timeout=10)
        try:
            return c.execute(sql, args).fetchall()
        finally:
            c.close()

    def edit(self, sql, args=()):
        """A hand edit of the race file, with the program down."""
        c = sqlite3.connect(self.race_file(), timeout=10)
        try:
            c.execute(sql, args)
            c.commit()
        finally:
            c.close()
        self.note("race file edited: %s %s" % (sql, args if args else ""))

    def drive(self, laps, countdown=True, end=True, first=1):
        """The counter: the countdown, laps `first`..`first+laps-1` of each
        lane, the end; waits until the program stored them."""
        before = self.lap_count()
        if countdown:
            self.counter.countdown()
            self.pump(2.5)
        for k in range(first, first + laps):
            self.counter.laps(k)
            self.pump(0.6)
        self.wait_db("%d laps a lane" % laps, lambda: self.lap_count() >= before + LANES * laps)
        if end:
            self.counter.end()
            self.wait_db("the end", lambda: (self.heat_run() or (0,) * 7)[5] == 1)

    def abort_segment(self):
        self.counter.abort()
        self.wait_db("the abort", lambda: (self.heat_run() or (0,) * 7)[4] == 1 or (self.heat_run() or (0,) * 7)[3] > 0)

    def go(self, on_box, quiet=2.5, timeout=90):
        """"PANTALLA CARRERA" and "GO!!". Each box that shows is noted,
        pictured and handed to on_box(index, texts, box), which returns the
        button to answer it with (None: its only button). Ends once no box
        has shown for `quiet` seconds with the race screen up, or for 8
        seconds without it. Returns the boxes' texts, in order."""
        self.step = "GO!!"
        said = []
        # The race a refused start left open shows its GO!! already.
        go = a11y.find(self.app, "GO!!", "push button", window=ral.in_main)
        if go is None:
            self.click(self.wait(self.w["tab"], "page tab", timeout=120))
            self.pump(0.3)
            self.click(self.wait(self.w["open"], "push button"))
            go = self.wait("GO!!", "push button", window=ral.in_main)
        self.click(go)
        end = time.monotonic() + timeout * SLOW
        last = time.monotonic()
        while time.monotonic() < end:
            shown = [b for b in self.boxes() if a11y._safe(b[2].get_role_name, "") == "alert"]
            if not shown:
                up = a11y.find(self.app, self.w["repeat"], "push button", window=self.in_screen) is not None
                if time.monotonic() - last > (quiet if up else 8) * SLOW:
                    break
                self.pump(0.3)
                continue
            title, texts, box = shown[0]
            self.picture()
            name = on_box(len(said), texts, box)
            text = " ".join(t for t in texts if t != title)
            said.append(text)
            b = self.button(box, name) if name else a11y.find(box, None, "push button")
            label = a11y._safe(b.get_name, "") if b is not None else "?"
            self.note("box %d at GO!!: %s -> %s" % (len(said), text, label))
            self.click(b)
            gone = time.monotonic() + 10 * SLOW
            while ral.showing(box) and time.monotonic() < gone:
                self.pump(0.2)
            self.pump(0.8)
            last = time.monotonic()
        self.pump(1.0)
        return said

    def finish_enabled(self, timeout=15):
        o = self.tool(self.w["finish"])
        end = time.monotonic() + timeout * SLOW
        while time.monotonic() < end:
            if self.enabled(o):
                return True
            self.pump(0.3)
        return False

    def segment_rows(self):
        """(CambioCarril, CodiPilot, Carril, Run, Vuelta) of every lap the
        counter numbered."""
        return self.query("SELECT CambioCarril, CodiPilot, Carril, Run, Vuelta FROM Historial WHERE Vuelta > 0 "
                          "ORDER BY rowid")

    def config_actual(self):
        return self.query("SELECT CambioCarrilActual FROM Config")[0][0]


def free_counter(folder):
    """The counter on a pseudo-terminal no other user's lock file claims:
    a program killed (-9) leaves its lock (LCK..pts_N in /var/lock), which
    the next program on pts N removes when it may, and a user who is not
    its owner may not."""
    spare = []
    try:
        for _ in range(64):
            c = counter_pty.Counter(folder, LANES)
            lock = "/var/lock/LCK..%s" % os.ttyname(c.slave)[len("/dev/"):].replace("/", "_")
            try:
                owner = os.stat(lock).st_uid
            except OSError:
                owner = os.getuid()
            if owner == os.getuid():
                return c
            spare.append(c)
        raise Failed("every pseudo-terminal tried is locked by another user")
    finally:
        for c in spare:
            for fd in (c.master, c.slave):
                os.close(fd)


def prepare(build, folder, language):
    subprocess.run([sys.executable, os.path.join(HERE, "prepare_race.py"), os.path.join(build, "velkor-setup"), folder,
                    "--lanes", str(LANES), "--heats", "2", "--fresh", "--name", RACE, "--first-code", "101",
                    "--change", "1,2,3,4,"], check=True, stdout=subprocess.DEVNULL)
    second_copy.write_language(folder, heat_boxes.WORDS[language]["idioma"])
    # The lane change comes 3 s after a segment's end.
    slot = sqlite3.connect(os.path.join(folder, "slot.mdb"))
    slot.execute("UPDATE Configuracio SET tempscanvi = 3")
    slot.commit()
    slot.close()


def rows_text(rows):
    return "\n      ".join("Manga %s CambioCarril %s Carril %s CodiPilot %s Pilot %s Run %s Vuelta %s Tiempo %s" % r
                           for r in rows)


# -- what the race file must hold

def segment_faults(rows, segments, laps):
    """The faults of the laps of `segments` (CambioCarril values): each
    pilot drives `laps` laps numbered 1..laps once in each, on one lane;
    the lanes of a segment are the 4 lanes; each segment's laps are one run
    of their own; the seats move on by one next-lane table."""
    faults = []
    lane_of = {}
    runs = {}
    for s in segments:
        for code in PILOTS:
            mine = [r for r in rows if r[0] == s and r[1] == code]
            numbers = sorted(r[4] for r in mine)
            if numbers != list(range(1, laps + 1)):
                faults.append("segment %d: pilot %d's laps are numbered %s, not 1..%d once" % (s + 1, code, numbers,
                                                                                           laps))
            lanes = {r[2] for r in mine}
            if len(lanes) != 1:
                faults.append("segment %d: pilot %d on lanes %s" % (s + 1, code, sorted(lanes)))
            else:
                lane_of[(s, code)] = lanes.pop()
            runs.setdefault(s, set()).update(str(r[3]) for r in mine)
        on = sorted(lane_of.get((s, c), 0) for c in PILOTS)
        if on != list(range(1, LANES + 1)):
            faults.append("segment %d: the pilots are on lanes %s" % (s + 1, on))
        if len(runs.get(s, ())) != 1:
            faults.append("segment %d's laps have the runs %s" % (s + 1, sorted(runs.get(s, ()))))
    if len({frozenset(v) for v in runs.values()}) != len(runs):
        faults.append("two segments share a run: %s" % runs)
    if set(segments) >= set(range(LANES)):
        for code in PILOTS:
            lanes = sorted(lane_of.get((s, code), 0) for s in range(LANES))
            if lanes != list(range(1, LANES + 1)):
                faults.append("pilot %d drove the lanes %s" % (code, lanes))
    # One next-lane table moves every seat.
    nxt = {}
    for s in segments:
        if s + 1 not in segments:
            continue
        for code in PILOTS:
            a, b = lane_of.get((s, code)), lane_of.get((s + 1, code))
            if a is None or b is None:
                continue
            if nxt.setdefault(a, b) != b:
                faults.append("lane %d leads to lane %d and to lane %d" % (a, nxt[a], b))
    other = sorted({r[0] for r in rows} - set(segments))
    if other:
        faults.append("laps in segments %s too" % [s + 1 for s in other])
    return faults


def boxes_faults(said, wanted):
    """The faults when the boxes `said` are not, in order, boxes holding
    each of the texts `wanted` (a tuple: all of its texts)."""
    faults = []
    if len(said) != len(wanted) or any(not all(w in s for w in want) for s, want in zip(said, wanted)):
        faults.append("GO!! showed %d boxes %s, not %d boxes holding %s" % (len(said), said, len(wanted),
                                                                             [list(w) for w in wanted]))
    return faults


def awaited_faults(p, said, wanted):
    """The faults of a start of the counter while the last box of `wanted`
    was open: GO!! showed the boxes `wanted`, then (after the answer) one
    box that tells the operator nothing was done; the answer changed no
    lap."""
    faults = boxes_faults(said[:len(wanted)], wanted)
    told = [s for s in said[len(wanted):] if p.t["awaited"] in s]
    if len(told) != 1:
        faults.append("after the answer GO!! showed %s, not one box saying %r" % (said[len(wanted):],
                                                                               p.t["awaited"]))
    if p.after_start is None:
        faults.append("the counter never started while a box was open")
    elif p.laps_now() != p.after_start:
        faults.append("the answer changed the laps: %d rows, %d once the start was taken" % (
            len(p.laps_now()), len(p.after_start)))
    return faults


# -- the cases: each takes the program up and returns the faults found

def segment_end(p, row):
    """Segment 1 ends, the program is killed in the lane-change wait,
    Config.CambioCarrilActual is set by hand; the relaunch."""
    actual = {"config-3": 3, "config-0": 0, "start-in-box": 3}[row]
    p.go(lambda i, texts, box: None)
    p.drive(2)
    p.note("segment 1 ended: HeatRun %s, CambioCarrilActual %s" % (p.heat_run(), p.config_actual()))
    p.kill()
    if (p.heat_run() or (0, 9))[1] != 0:
        raise Failed("the lane change came before the kill: HeatRun %s" % (p.heat_run(),))
    p.edit("UPDATE Config SET CambioCarrilActual = ?", (actual,))
    p.start()
    answer = p.w["no"] if row == "config-0" else p.w["yes"]

    def on_box(i, texts, box):
        if any(x.startswith(p.t["left"]) for x in texts) and row == "start-in-box":
            p.start_in_box("the question")
        return answer if a11y.find(box, answer, "push button") is not None else None

    said = p.go(on_box)
    wanted = [(p.t["disagree"], RACE + ".mdb", "Config.CambioCarrilActual = %d" % actual), (p.t["left"],)]
    p.note("HeatRun after GO!!: %s" % (p.heat_run(),))
    if row == "start-in-box":
        faults = awaited_faults(p, said, wanted)
        # The heat goes on as the counter runs it: its 2 laps a lane, the end.
        p.drive(2, countdown=False)
        rows = p.segment_rows()
        p.note("the counter's segment after the start landed in CambioCarril %s" %
               sorted({r[0] for r in rows if r[0] != 0}))
        faults += segment_faults(rows, [0, 1], 2)
        return faults
    faults = boxes_faults(said, wanted)
    for segment in (1, 2, 3):
        p.drive(2)
        if segment < 3:
            p.wait_lane_change(segment + 1)
    p.pump(2.0)
    faults += segment_faults(p.segment_rows(), [0, 1, 2, 3], 2)
    if not p.finish_enabled():
        faults.append("%r is off at the heat's end" % p.w["finish"])
    p.note("HeatRun at the end: %s; CambioCarrilActual %s" % (p.heat_run(), p.config_actual()))
    return faults


def abort_second(p):
    """Segment 1 ends (2 laps a lane), segment 2 aborted after 2 laps a
    lane; the program killed."""
    p.go(lambda i, texts, box: None)
    p.drive(2)
    p.wait_lane_change(1)
    p.drive(2, end=False)
    p.abort_segment()
    p.note("segment 2 aborted: HeatRun %s" % (p.heat_run(),))
    p.kill()
    return p.heat_run()


def abort_heat_9(p, row):
    left = abort_second(p)
    void = left[3] or left[2]
    p.edit("UPDATE HeatRun SET Manga = 9")
    p.start()
    answer = p.w["no"] if row == "no" else p.w["yes"]

    def on_box(i, texts, box):
        if i == 0 and row == "start-in-box":
            p.start_in_box("the heat-9 box")
        return answer if a11y.find(box, answer, "push button") is not None else None

    said = p.go(on_box)
    note = (p.t["disagree"], RACE + ".mdb", "HeatRun.Manga = 9")
    p.note("HeatRun after GO!!: %s" % (p.heat_run(),))
    rows = p.segment_rows()
    if row == "start-in-box":
        faults = awaited_faults(p, said, [note])
        p.drive(2, countdown=False)
        rows = p.segment_rows()
        p.note("the counter's run after the start landed in CambioCarril %s, runs %s" % (
            sorted({r[0] for r in rows if str(r[3]) != str(void) and r[0] != 0}),
            sorted({str(r[3]) for r in rows})))
        return faults
    faults = boxes_faults(said, [note, (p.t["aborted"],)])
    if row == "yes":
        gone = [r for r in rows if str(r[3]) == str(void)]
        if gone:
            faults.append("%d laps of the void run %s stay" % (len(gone), void))
        p.drive(2)
        faults += segment_faults(p.segment_rows(), [0, 1], 2)
    else:
        kept = [r for r in rows if str(r[3]) == str(void)]
        if len(kept) != 8:
            faults.append("%d laps of the aborted run %s stay, not 8" % (len(kept), void))
        p.drive(2)
        rows = p.segment_rows()
        faults += segment_faults(rows, [0, 1, 2], 2)
    return faults


def abort_runs_text(p, row):
    left = abort_second(p)
    void = left[3] or left[2]
    p.edit("UPDATE Historial SET Run = 'r' || Run WHERE rowid % 2 = 0")
    p.note("the void run is %s; rows now: %s" % (void, p.query("SELECT COUNT(*), typeof(Run) FROM Historial "
                                                                 "GROUP BY 2")))
    p.start()

    def on_box(i, texts, box):
        if row == "start-in-box" and any(p.t["aborted"] in x for x in texts):
            p.start_in_box("the abort's question")
        return p.w["yes"] if a11y.find(box, p.w["yes"], "push button") is not None else None

    said = p.go(on_box)
    wanted = [(p.t["odd_runs"], RACE + ".mdb"), (p.t["aborted"],)]
    p.note("HeatRun after GO!!: %s" % (p.heat_run(),))
    rows = p.query("SELECT CambioCarril, CodiPilot, Carril, Run, Vuelta FROM Historial ORDER BY rowid")
    of_void = [r for r in rows if str(r[3]) in (str(void), "r%s" % void)]
    p.note("rows of the void run %s (numeric or text) after the answer: %s" % (void, of_void))
    if row == "start-in-box":
        faults = awaited_faults(p, said, wanted)
        p.drive(2, countdown=False, end=False)
    else:
        faults = boxes_faults(said, wanted)
        if [r for r in of_void if str(r[3]) == str(void)]:
            faults.append("laps of the void run with a numeric run stay: %s" % of_void)
        # The counter runs segment 2 again.
        p.drive(2, end=False)
    p.pump(1.5)
    screen, _ = p.screen_totals()
    p.note("race screen Total vueltas (seats 101..104): %s" % screen)
    # Each pilot drove 2 laps in segment 1 and 2 in the rerun: what counts
    # more counts a lap of the void run.
    if screen != ["4"] * 4:
        faults.append("the race screen counts %s, not 4 laps each" % screen)
    p.counter.end()
    p.wait_db("the end", lambda: (p.heat_run() or (0,) * 7)[5] == 1)
    p.wait_lane_change(2)
    p.click_tool(p.w["finish"])
    p.pump(1.0)
    p.answer_all(p.w["yes"])
    p.click(p.wait(p.w["coma"], "push button", window=p.in_screen))
    p.pump(2.0)
    p.collect_alerts(2)
    general = p.query("SELECT CodiPilot, TotalVueltas FROM General ORDER BY CodiPilot")
    p.note("General (CodiPilot, TotalVueltas): %s" % general)
    if general != [(c, 4) for c in PILOTS]:
        faults.append("General holds %s, not 4 laps each" % general)
    return faults


def readonly(p, mode, in_box):
    """Segment 1 killed after 2 laps a lane; the race file's folder made
    read-only (mode "folder": the file and the -wal and -shm the kill left
    stay writable; mode "file": they are made read-only too, so nothing of
    the file can be written). The relaunch, GO!!, the counter's lap 3 while
    read-only; all made writable again, laps 4 and 5, the end."""
    p.go(lambda i, texts, box: None)
    p.drive(2, end=False)
    p.note("segment 1, 2 laps a lane: HeatRun %s" % (p.heat_run(),))
    p.kill()
    data = os.path.dirname(p.race_file())
    files = sorted(os.listdir(data))
    if mode == "file":
        for f in files:
            os.chmod(os.path.join(data, f), 0o444)
    os.chmod(data, 0o555)
    p.note("chmod 555 %s%s (as uid %d); its files: %s" % (data, ", chmod 444 its files" if mode == "file" else "",
                                                         os.getuid(), files))
    before = p.laps_now()
    faults = []
    up = False
    try:
        p.start()

        def on_box(i, texts, box):
            if in_box and i == 0:
                p.start_in_box("the first box")
            return p.w["yes"] if a11y.find(box, p.w["yes"], "push button") is not None else None

        said = p.go(on_box)
        up = a11y.find(p.app, p.w["repeat"], "push button", window=p.in_screen) is not None
        p.note("race screen up: %s; HeatRun %s" % (up, p.heat_run()))
        if mode == "file":
            want = (p.t["readonly"], p.race_file())
            if not said or not all(w in said[0] for w in want):
                faults.append("GO!! showed %s, not first a box holding %s" % (said, list(want)))
            if in_box:
                faults += awaited_faults(p, said, [want]) if len(said) > 1 else []
        if up:
            # The counter goes on while the file is read-only: lap 3.
            p.counter.laps(3)
            p.pump(2.0)
            p.note("lap 3 sent while read-only; boxes %s" % p.collect_alerts(3))
        if mode == "file" and p.laps_now() != before:
            faults.append("the laps changed while the file could not be written")
        elif mode == "folder":
            p.note("lap rows while the folder was read-only: %d, %d before" % (len(p.laps_now()), len(before)))
    finally:
        for f in os.listdir(data) if mode == "file" else []:
            os.chmod(os.path.join(data, f), 0o644)
        os.chmod(data, 0o755)
        p.note("made writable again")
    if not up:
        p.go(lambda i, texts, box: p.w["yes"] if a11y.find(box, p.w["yes"], "push button") is not None else None)
        if a11y.find(p.app, p.w["repeat"], "push button", window=p.in_screen) is None:
            faults.append("the race screen does not open once the file can be written")
            return faults
    told = p.collect_alerts(2)
    if told:
        p.note("boxes once writable: %s" % told)
    for k in (4, 5):
        p.counter.laps(k)
        p.pump(0.8)
    p.counter.end()
    p.pump(2.0)
    p.note("boxes after the end: %s" % p.collect_alerts(4))
    rows = p.segment_rows()
    by_lane = {}
    for r in rows:
        by_lane.setdefault(r[2], []).append(r[4])
    p.note("laps by lane: %s" % by_lane)
    for lane in range(1, LANES + 1):
        got = sorted(by_lane.get(lane, []))
        # Lap 3 came while the folder was read-only, the file writable.
        once = (3, 4, 5) if mode == "folder" else (4, 5)
        if len(got) != len(set(got)) or any(got.count(k) != 1 for k in once):
            faults.append("lane %d's laps are %s: %s not stored once each" % (lane, got, once))
    if {r[0] for r in rows} != {0}:
        faults.append("laps in segments %s" % sorted({r[0] + 1 for r in rows}))
    return faults


CASES = {
    "segment-end-config-3": (lambda p: segment_end(p, "config-3"), "es"),
    "segment-end-config-0": (lambda p: segment_end(p, "config-0"), "en"),
    "segment-end-start-in-box": (lambda p: segment_end(p, "start-in-box"), "es"),
    "abort-heat-9-yes": (lambda p: abort_heat_9(p, "yes"), "en"),
    "abort-heat-9-no": (lambda p: abort_heat_9(p, "no"), "es"),
    "abort-heat-9-start-in-box": (lambda p: abort_heat_9(p, "start-in-box"), "en"),
    "abort-runs-text": (lambda p: abort_runs_text(p, "yes"), "es"),
    "abort-runs-text-start-in-box": (lambda p: abort_runs_text(p, "start-in-box"), "en"),
    "readonly-folder": (lambda p: readonly(p, "folder", False), "en"),
    "readonly-file": (lambda p: readonly(p, "file", False), "es"),
    "readonly-file-start-in-box": (lambda p: readonly(p, "file", True), "en"),
}


def attempt(build, top, name, language, listener, keep, shots):
    folder = os.path.join(top, "%s-%s" % (name, language))
    prepare(build, folder, language)
    logpath = os.path.join(top, "program.log")
    with open(logpath, "w") as log:
        shot = os.path.join(shots, "%s-%s" % (name, language)) if shots else None
        p = Program(build, folder, log, listener, language, shot)
        try:
            p.start()
            faults = CASES[name][0](p)
        except Failed as e:
            faults = ["could not be driven at %s: %s" % (getattr(p, "step", "?"), e)]
        finally:
            try:
                p.note("rows:\n      " + rows_text(p.laps()))
                p.note("HeatRun %s; Config.CambioCarrilActual %s" % (p.heat_run(), p.config_actual()))
            except Exception as e:
                p.note("the race file could not be read: %s" % e)
            p.stop()
    if keep:
        dest = os.path.join(keep, "%s-%s" % (name, language))
        shutil.rmtree(dest, ignore_errors=True)
        shutil.copytree(folder, dest, symlinks=True)
        shutil.copy(logpath, dest)
    return faults, p.seen


def as_nobody(argv, names, shots, keep):
    """This script again, for `names`, as the user nobody in a session of
    its own; its output passed on. Returns its exit code."""
    home = tempfile.mkdtemp(prefix="velkor-nobody.")
    os.chown(home, NOBODY, NOBODY)
    drop = ["setpriv", "--reuid", str(NOBODY), "--regid", str(NOBODY), "--clear-groups", "--"]
    script, build = os.path.abspath(__file__), argv[argv.index("--build") + 1]
    env = {k: v for k, v in os.environ.items() if k not in ("XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                                                              "DISPLAY", "XAUTHORITY", "OUTSIDE_SESSION")}
    env.update(HOME=home, TMPDIR=home)
    reach = subprocess.run(drop + ["sh", "-c", 'test -r "$0" && test -x "$1/velkor2002" && "$1/lapsim" --help',
                                   script, build], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    if reach.returncode != 0:
        # A checkout nobody may not read (under /root, say): the scripts, the
        # programs and their libraries copied where nobody reads them.
        top = os.path.join(home, "copy")
        shutil.copytree(HERE, os.path.join(top, "tests", "outside"), ignore=shutil.ignore_patterns("__pycache__"))
        os.makedirs(os.path.join(top, "scripts"))
        shutil.copy(os.path.join(HERE, "..", "..", "scripts", "with-accessibility.sh"), os.path.join(top, "scripts"))
        mine = os.path.join(top, "build")
        os.makedirs(mine)
        for f in os.listdir(build):
            if f in ("velkor2002", "velkor-setup", "lapsim") or ".so" in f:
                shutil.copy(os.path.join(build, f), mine)
        # The lane panel libraries the program loads from beside it.
        if os.path.isdir(os.path.join(build, "plugins")):
            shutil.copytree(os.path.join(build, "plugins"), os.path.join(mine, "plugins"))
        subprocess.run(["chmod", "-R", "a+rX", home], check=True)
        script, build = os.path.join(top, "tests", "outside", os.path.basename(script)), mine
        argv = list(argv)
        argv[argv.index("--build") + 1] = mine
        env["LD_LIBRARY_PATH"] = mine
    args = [sys.executable, script] + argv
    for n in names:
        args += ["--case", n]
    own = {}
    for flag, where in (("--shots", shots), ("--keep", keep)):
        if where:
            own[where] = os.path.join(home, flag[2:])
            os.makedirs(own[where])
            os.chown(own[where], NOBODY, NOBODY)
            args += [flag, own[where]]
    print("(%s run as the user nobody: setpriv --reuid %d)" % (", ".join(names), NOBODY), flush=True)
    rc = subprocess.run(drop + args, env=env, cwd=home).returncode
    for where, theirs in own.items():
        for f in os.listdir(theirs):
            src = os.path.join(theirs, f)
            dest = os.path.join(where, f)
            if os.path.isdir(src):
                shutil.rmtree(dest, ignore_errors=True)
                shutil.copytree(src, dest, symlinks=True)
            else:
                shutil.copy(src, dest)
    shutil.rmtree(home, ignore_errors=True)
    return rc


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--case", action="append", choices=sorted(CASES) + ["all"])
    ap.add_argument("--language", choices=("es", "en", "both"))
    ap.add_argument("--keep", help="folder that keeps each attempt's working folder and the program's log")
    ap.add_argument("--shots", help="folder that keeps a picture of the screen as each box of GO!! shows")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    names = sorted(CASES) if not a.case or "all" in a.case else a.case
    for d in (a.shots, a.keep):
        if d:
            os.makedirs(d, exist_ok=True)
    if not os.environ.get("OUTSIDE_SESSION"):
        rest = ["--build", build] + (["--language", a.language] if a.language else [])
        shots, keep = a.shots and os.path.abspath(a.shots), a.keep and os.path.abspath(a.keep)
        mine = [n for n in names if not (n.startswith("readonly") and os.getuid() == 0)]
        theirs = [n for n in names if n not in mine]
        rc = 0
        if mine:
            here = os.path.join(HERE, "outside.sh")
            args = [here, sys.executable, os.path.abspath(__file__)] + rest
            for n in mine:
                args += ["--case", n]
            args += (["--shots", shots] if shots else []) + (["--keep", keep] if keep else [])
            rc |= subprocess.run(args, env=dict(os.environ, OUTSIDE_SESSION="1")).returncode
        if theirs:
            rc |= as_nobody(rest, theirs, shots, keep)
        return 1 if rc else 0
    return run_attempts(build, names, lambda name: CASES[name][1], a.language, attempt, "velkor-stored.", a.keep,
                        a.shots)


def run_attempts(build, names, language_of, language, attempt, prefix, keep, shots):
    """Inside the session: each case `name` once in its own language
    (language_of(name)), or in `language` ("es", "en" or "both"), through
    attempt(build, top, name, language, listener, keep, shots), which
    returns its faults and what was seen. Prints one line per case and
    language, what was seen, and a last line "N passed, N failed"; returns
    the exit code."""
    if not a11y.wait_for_display(60 * SLOW):
        print("the display %s never took a client" % os.environ.get("DISPLAY"), flush=True)
        return 1
    top = tempfile.mkdtemp(prefix=prefix)
    why = counter_pty.check_against_lapsim(os.path.join(build, "lapsim"), top)
    if why:
        print(why, flush=True)
        return 1
    listener = a11y.Listener()
    failures = runs = 0
    try:
        for name in names:
            for lang in (["es", "en"] if language == "both" else [language or language_of(name)]):
                started = time.monotonic()
                faults, seen = attempt(build, top, name, lang, listener, keep, shots)
                verdict = "ok" if not faults else "FAILED: " + "; ".join(faults)
                print("%s %s: %s (%.0f s)" % (name, lang, verdict, time.monotonic() - started), flush=True)
                for s in seen:
                    print("    " + s, flush=True)
                failures += bool(faults)
                runs += 1
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("%d passed, %d failed" % (runs - failures, failures), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
