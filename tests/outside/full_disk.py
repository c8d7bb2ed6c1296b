#!/usr/bin/python3
"""A race heat on a disk that fills up and is freed later, in the program as
shipped, driven from outside as stored_state.py drives it: the controls
clicked with the mouse, the lap counter a pseudo-terminal linked as COM1.
The race "R" of stored_state.py (4 lanes, list 1,2,3,4, heat 1 by pilots
101 to 104) lives in a folder whose "data" is a small file system of its
own (tmpfs, mounted by this script: it runs as root), filled with a file of
zeros where the case says and freed by removing it. Afterwards the race file
is read: every lap the counter sent is stored once, in the segment it was
driven in, and the counts the race screen shows equal the file.

Cases:
- leave: segment 1 (2 laps a lane) is stored. The disk fills. Segment 2
  runs until the file has refused laps (the race file and its log take the
  first in the room they have; N laps a lane) and ends, and its lane change comes. "Salir
  carrera", every question answered "Sí" (the laps left waiting). "GO!!"
  with the disk still full: refused, one box naming the race file. The
  disk freed; "GO!!": the heat goes on after segment 2's lane change, and
  the counter's next run (2 laps a lane) is segment 3. Each pilot's laps: 2,
  N and 2, each in its segment, and the race screen counts N + 4.
- relaunch: the same to "Salir carrera"; the disk freed (what waits is
  written), "Salir" of the program and the program started again; "GO!!".
  The counter's next run is segment 3: no lap stored is erased or stored
  twice, and the race screen counts what the file holds.
- coma: segment 1 (1 lap a lane) stored, the disk fills, segment 2 runs
  until the file refuses its laps, then "Finalizar Manga" and the coma
  accepted: the full disk is told once, in the operator's language, never
  as a query's parameters. The disk freed: the laps waiting and the heat's
  result reach the file, and General gives each pilot every lap he drove.
- driver: a race of teams; segment 1 stored, the disk fills, segment 2
  runs until the file refuses its laps, and Equipo1's second pilot takes
  the car through the roster mid-run. Once the disk is freed, the stints
  and every lap of that run are the new driver's, none lost or doubled.

  full_disk.py --build BUILD [--case NAME]... [--language es|en|both]
               [--shots DIR] [--keep DIR]
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys

import a11y
import heat_boxes as hb
import repeat_and_leave as ral
import stored_state as ss
from repeat_and_leave import Failed

HERE = os.path.dirname(os.path.abspath(__file__))
SLOW = ral.SLOW
PILOTS = ss.PILOTS
# Segment 2's laps a lane on the full disk at most: the race file and its
# log take the first in the room they already have, and refuse once they
# must grow.
MAX_LAPS = 150

TEXTS = {
    "es": dict(leave="Salir carrera", options="Opciones", exit="Salir", params="Parámetros insuficientes",
               disk=("disco", "espacio"), held="pendientes"),
    "en": dict(leave="Salir carrera", options="Options", exit="Exit", params="Parameters",
               disk=("disk", "space"), held="waiting"),
}


class Disk:
    """The folder's "data" on a tmpfs of its own: filled and freed."""

    def __init__(self, folder, size_kb):
        self.data = os.path.join(folder, "data")
        keep = os.path.join(folder, "data.before")
        os.rename(self.data, keep)
        os.makedirs(self.data)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % size_kb, "tmpfs", self.data], check=True)
        for f in os.listdir(keep):
            shutil.copy2(os.path.join(keep, f), self.data)
        shutil.rmtree(keep)
        self.filler = os.path.join(self.data, "filler")

    def fill(self):
        fd = os.open(self.filler, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        block = b"\0" * 4096
        try:
            while True:
                os.write(fd, block)
        except OSError:
            pass
        finally:
            os.close(fd)

    def free(self):
        if os.path.exists(self.filler):
            os.remove(self.filler)

    def release(self, folder):
        """The race file back on the folder's own disk, the tmpfs gone."""
        self.free()
        keep = os.path.join(folder, "data.after")
        shutil.copytree(self.data, keep)
        subprocess.run(["umount", "-l", self.data], check=False)
        os.rmdir(self.data)
        os.rename(keep, self.data)


class Program(ss.Program):
    def __init__(self, build, folder, log, listener, language, shots=None):
        super().__init__(build, folder, log, listener, language, shots)
        self.d = TEXTS[language]

    def send_segment(self, laps, first=1, countdown=True, end=True):
        """The counter runs a segment without waiting for the file."""
        if countdown:
            self.counter.countdown()
            self.pump(2.5)
        for k in range(first, first + laps):
            self.counter.laps(k)
            self.pump(0.6)
        if end:
            self.counter.end()
            self.pump(1.0)

    def leave_race(self):
        """"Opciones" > "Salir carrera"; every question answered "Sí"."""
        self.step = "Salir carrera"
        self.collect_alerts(3)
        self.click(self.wait(self.d["options"], "push button", window=self.in_screen))
        self.pump(0.4)
        try:
            item = self.wait(self.d["leave"], "menu item", timeout=5)
        except Failed:
            item = None
        if item is not None:
            self.click(item)
        else:
            self.key("Up", "Return")
        said = self.answer_all(self.w["yes"], quiet=2.0)
        if a11y.find(self.app, self.w["repeat"], "push button", window=self.in_screen) is not None:
            raise Failed("the race screen is still up after \"Salir carrera\": %s" % said)
        return said

    def exit_program(self):
        """The workspace's "Salir", every question answered "Sí"; the
        process ends by itself."""
        self.step = "Salir"
        self.click(self.wait(self.d["exit"], "push button", window=ral.in_main))
        said = self.answer_all(self.w["yes"], quiet=2.0)
        try:
            self.proc.wait(timeout=30 * SLOW)
        except subprocess.TimeoutExpired:
            raise Failed("the program did not end after \"Salir\": %s" % said)
        self.note("the program ended after \"Salir\"")
        return said


def disk_faults(p, said, where):
    """The boxes `said` must tell a full disk, never a query's parameters."""
    faults = []
    for s in said:
        if p.d["params"] in s or "INSERT" in s or "UPDATE" in s or "DELETE" in s:
            faults.append("%s: a box tells a query, not the disk: %r" % (where, s))
    return faults


def told_once_faults(p, said, where):
    """The full disk is told once, naming the race file."""
    told = [s for s in said if "R.mdb" in s and any(w in s for w in p.d["disk"])]
    if len(told) != 1:
        return ["%s: the full disk was told %d times, not once: %s" % (where, len(told), said)]
    return []


def per_segment(p):
    """{segment: {pilot: sorted lap numbers}} of the laps the counter
    numbered."""
    out = {}
    for seg, code, lane, run, lap in p.segment_rows():
        out.setdefault(seg, {}).setdefault(code, []).append(lap)
    return {s: {c: sorted(v) for c, v in d.items()} for s, d in out.items()}


def laps_faults(p, want):
    """`want`: {segment: laps a pilot}."""
    got = per_segment(p)
    faults = []
    for seg, n in want.items():
        for code in PILOTS:
            if got.get(seg, {}).get(code) != list(range(1, n + 1)):
                faults.append("segment %d: pilot %d's laps %s, not 1..%d once" % (seg + 1, code,
                                                                                   got.get(seg, {}).get(code), n))
    extra = sorted(set(got) - set(want))
    if extra:
        faults.append("laps in segments %s too" % [s + 1 for s in extra])
    return faults


def totals_faults(p, want):
    screen, _ = p.screen_totals()
    p.note("race screen Total vueltas: %s" % screen)
    if screen != [str(want)] * len(PILOTS):
        return ["the race screen counts %s, not %d each" % (screen, want)]
    return []


def go_quiet(p):
    return p.go(lambda i, texts, box: p.w["yes"] if a11y.find(box, p.w["yes"], "push button") is not None else None)


def until_refused(p):
    """The counter runs a segment until the file has refused its laps for a
    while, and ends it; returns the boxes told meanwhile."""
    before = p.lap_count()
    p.counter.countdown()
    p.pump(2.5)
    sent = refused_at = 0
    while sent < MAX_LAPS and (not refused_at or sent < refused_at + 2):
        sent += 1
        p.counter.laps(sent)
        p.pump(0.3)
        if not refused_at and p.lap_count() < before + 4 * sent - 4:
            refused_at = sent
    p.counter.end()
    p.pump(1.5)
    p.full_laps = sent
    said = p.collect_alerts(6)
    rows = p.lap_count()
    p.note("a segment on the full disk: %d laps a lane sent; %d lap rows stored, HeatRun %s" % (sent, rows,
                                                                                              p.heat_run()))
    if not refused_at:
        raise Failed("the full disk took every lap of %d a lane: nothing was held" % sent)
    return said


def held_segment_two(p, disk):
    """Segment 1 stored, the disk filled, segment 2 run and its lane change
    come; returns the boxes told meanwhile."""
    p.go(lambda i, texts, box: None)
    p.drive(2)
    p.wait_lane_change(1)
    disk.fill()
    p.note("the disk filled: %s" % subprocess.run(["df", "-k", disk.data], capture_output=True,
                                                     text=True).stdout.splitlines()[-1])
    return until_refused(p)


def case_leave(p, disk):
    said = held_segment_two(p, disk)
    faults = disk_faults(p, said, "segment 2")
    left = p.leave_race()
    faults += disk_faults(p, left, "Salir carrera")
    faults += told_once_faults(p, said + left, "segment 2 and its leave")
    refused = go_quiet(p)
    p.note("GO!! on the full disk: %s" % refused)
    if a11y.find(p.app, p.w["repeat"], "push button", window=p.in_screen) is not None:
        faults.append("GO!! on the full disk opened the race screen: %s" % refused)
        p.leave_race()
    elif not any("R.mdb" in s for s in refused):
        faults.append("GO!! on the full disk told %s, not a box naming the race file" % refused)
    faults += disk_faults(p, refused, "GO!! on the full disk")
    disk.free()
    p.note("the disk freed")
    p.pump(3.0)
    said = go_quiet(p)
    p.note("GO!! once freed: %s; HeatRun %s" % (said, p.heat_run()))
    if a11y.find(p.app, p.w["repeat"], "push button", window=p.in_screen) is None:
        return faults + ["the race screen does not open once the disk is freed"]
    p.send_segment(2)
    p.pump(2.0)
    faults += laps_faults(p, {0: 2, 1: p.full_laps, 2: 2})
    faults += totals_faults(p, 2 + p.full_laps + 2)
    return faults


def case_relaunch(p, disk):
    said = held_segment_two(p, disk)
    faults = disk_faults(p, said, "segment 2")
    left = p.leave_race()
    faults += disk_faults(p, left, "Salir carrera")
    faults += told_once_faults(p, said + left, "segment 2 and its leave")
    disk.free()
    p.pump(3.0)
    p.note("the disk freed; rows %d, HeatRun %s" % (p.lap_count(), p.heat_run()))
    faults += disk_faults(p, p.exit_program(), "Salir")
    stored = per_segment(p)
    p.start()
    said = go_quiet(p)
    p.note("GO!! after the relaunch: %s; HeatRun %s" % (said, p.heat_run()))
    if a11y.find(p.app, p.w["repeat"], "push button", window=p.in_screen) is None:
        return faults + ["the race screen does not open after the relaunch"]
    p.send_segment(2)
    p.pump(2.0)
    after = per_segment(p)
    # Nothing stored before the relaunch is erased or stored twice.
    for seg, d in stored.items():
        for code, laps in d.items():
            if after.get(seg, {}).get(code) != laps:
                faults.append("segment %d: pilot %d's stored laps %s became %s" % (seg + 1, code, laps,
                                                                                     after.get(seg, {}).get(code)))
    new = sorted(set(after) - set(stored))
    p.note("stored before: segments %s; the next run went to segments %s" % (sorted(s + 1 for s in stored),
                                                                               [s + 1 for s in new]))
    if len(new) != 1:
        faults.append("the counter's next run landed in segments %s" % [s + 1 for s in new])
    total = sum(len(v) for d in after.values() for v in d.values()) // len(PILOTS)
    faults += totals_faults(p, total)
    return faults


def case_coma(p, disk):
    p.go(lambda i, texts, box: None)
    p.drive(1)
    p.wait_lane_change(1)
    disk.fill()
    p.note("the disk filled")
    said = until_refused(p)
    p.pump(4.0)
    said += p.collect_alerts(2)
    p.click_tool(p.w["finish"])
    p.pump(1.0)
    said += p.answer_all(p.w["yes"])
    p.click(p.wait(p.w["coma"], "push button", window=p.in_screen))
    p.pump(2.0)
    said += p.collect_alerts(4)
    faults = disk_faults(p, said, "the heat finished on the full disk")
    faults += told_once_faults(p, said, "segment 2 and the heat's finish")
    p.note("General on the full disk: %s" % p.query("SELECT CodiPilot, TotalVueltas FROM General ORDER BY 1"))
    disk.free()
    p.note("the disk freed")
    p.pump(4.0)
    said = p.collect_alerts(3)
    general = p.query("SELECT CodiPilot, TotalVueltas FROM General ORDER BY CodiPilot")
    driven = p.query("SELECT CodiPilot, COUNT(*) FROM Historial WHERE Vuelta > 0 GROUP BY CodiPilot ORDER BY 1")
    p.note("General once freed: %s; the laps driven: %s; boxes %s" % (general, driven, said))
    if general != driven or len(driven) != len(PILOTS) or any(n != 1 + p.full_laps for _, n in driven):
        faults.append("General holds %s once the disk has room; the laps driven %s (%d a pilot)" % (
            general, driven, 1 + p.full_laps))
    return faults


def prepare_teams(build, folder, language):
    """The race "R" of teams 1 to 4 (pilots 11 and 12, 21 and 22, ...), the
    first pilot of each at the wheel."""
    subprocess.run([sys.executable, os.path.join(HERE, "prepare_race.py"), os.path.join(build, "velkor-setup"), folder,
                    "--lanes", str(ss.LANES), "--heats", "2", "--fresh", "--name", ss.RACE, "--first-code", "1",
                    "--change", "1,2,3,4,", "--teams"], check=True, stdout=subprocess.DEVNULL)
    ss.second_copy.write_language(folder, hb.WORDS[language]["idioma"])
    slot = sqlite3.connect(os.path.join(folder, "slot.mdb"))
    slot.execute("UPDATE Configuracio SET tempscanvi = 3")
    slot.commit()
    slot.close()


def case_driver(p, disk):
    """A race of teams: segment 1 (1 lap a lane) stored; the disk fills;
    segment 2 runs until the file refuses its laps; Equipo1's second pilot
    (12) takes the car through the roster, the laps go on, the segment
    ends. Once the disk is freed: 12's stint is open and 11's closed, every
    lap of Equipo1's run in segment 2 (those held before the change too)
    is 12's, segment 1's stay 11's, and no lap is lost or doubled."""
    p.go(lambda i, texts, box: None)
    p.drive(1)
    p.wait_lane_change(1)
    disk.fill()
    p.note("the disk filled")
    p.counter.countdown()
    p.pump(2.5)
    before = p.lap_count()
    sent = 0
    while sent < MAX_LAPS and p.lap_count() >= before + 4 * sent:
        sent += 1
        p.counter.laps(sent)
        p.pump(0.3)
    said = p.collect_alerts(4)
    roster = hb.open_roster(p)
    hb.raise_untitled(p, roster)
    p.click(p.button(roster, p.w["apply"]))
    p.pump(1.5)
    said += p.collect_alerts(3)
    hb.raise_untitled(p, roster)
    p.click(p.button(roster, p.w["close"]))
    p.pump(1.0)
    p.note("the roster's change made after %d laps a lane on the full disk" % sent)
    for k in range(sent + 1, sent + 3):
        p.counter.laps(k)
        p.pump(0.4)
    p.counter.end()
    p.pump(2.0)
    said += p.collect_alerts(3)
    faults = disk_faults(p, said, "segment 2 and the driver change")
    faults += told_once_faults(p, said, "segment 2 and the driver change")
    disk.free()
    p.note("the disk freed")
    p.pump(4.0)
    faults += disk_faults(p, p.collect_alerts(2), "once freed")
    stints = p.query("SELECT CodiEquip, codipilots, horasortida IS NULL FROM HistorialEquips ORDER BY Conta")
    p.note("stints: %s" % stints)
    if (1, 11, 0) not in stints or (1, 12, 1) not in stints:
        faults.append("Equipo1's stints are %s: 11's not closed or 12's not open" % stints)
    rows = p.query("SELECT CambioCarril, CodiPilot, Pilot, COUNT(*), COUNT(DISTINCT Vuelta) FROM Historial "
                   "WHERE Vuelta > 0 GROUP BY CambioCarril, CodiPilot, Pilot ORDER BY 1, 2, 3")
    p.note("laps by segment, team, driver: %s" % rows)
    want = [(0, t, t * 10 + 1, 1, 1) for t in range(1, 5)] + \
           [(1, 1, 12, sent + 2, sent + 2)] + [(1, t, t * 10 + 1, sent + 2, sent + 2) for t in range(2, 5)]
    if rows != want:
        faults.append("the laps by segment, team and driver are %s, not %s" % (rows, want))
    return faults


CASES = {"leave": (case_leave, "es"), "relaunch": (case_relaunch, "en"), "coma": (case_coma, "es"),
         "driver": (case_driver, "en")}
TEAMS = {"driver"}


def attempt(build, top, name, language, listener, keep, shots):
    folder = os.path.join(top, "%s-%s" % (name, language))
    (prepare_teams if name in TEAMS else ss.prepare)(build, folder, language)
    size = sum(os.path.getsize(os.path.join(folder, "data", f)) for f in os.listdir(os.path.join(folder, "data")))
    disk = Disk(folder, size // 1024 + 2048)
    logpath = os.path.join(top, "program.log")
    with open(logpath, "w") as log:
        shot = os.path.join(shots, "%s-%s" % (name, language)) if shots else None
        p = Program(build, folder, log, listener, language, shot)
        try:
            p.start()
            faults = CASES[name][0](p, disk)
        except Failed as e:
            faults = ["could not be driven at %s: %s" % (getattr(p, "step", "?"), e)]
        finally:
            disk.free()
            try:
                p.note("rows:\n      " + ss.rows_text(p.laps()))
                p.note("HeatRun %s" % (p.heat_run(),))
            except Exception as e:
                p.note("the race file could not be read: %s" % e)
            p.stop()
            disk.release(folder)
    if keep:
        dest = os.path.join(keep, "%s-%s" % (name, language))
        shutil.rmtree(dest, ignore_errors=True)
        shutil.copytree(folder, dest, symlinks=True)
        shutil.copy(logpath, dest)
    return faults, p.seen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--case", action="append", choices=sorted(CASES) + ["all"])
    ap.add_argument("--language", choices=("es", "en", "both"))
    ap.add_argument("--keep")
    ap.add_argument("--shots")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    names = sorted(CASES) if not a.case or "all" in a.case else a.case
    for d in (a.shots, a.keep):
        if d:
            os.makedirs(d, exist_ok=True)
    if os.getuid() != 0:
        print("full_disk.py mounts a small file system: it runs as root", flush=True)
        return 1
    if not os.environ.get("OUTSIDE_SESSION"):
        args = [os.path.join(HERE, "outside.sh"), sys.executable, os.path.abspath(__file__), "--build", build]
        args += (["--language", a.language] if a.language else [])
        for n in names:
            args += ["--case", n]
        args += (["--shots", os.path.abspath(a.shots)] if a.shots else [])
        args += (["--keep", os.path.abspath(a.keep)] if a.keep else [])
        return subprocess.run(args, env=dict(os.environ, OUTSIDE_SESSION="1")).returncode
    return ss.run_attempts(build, names, lambda name: CASES[name][1], a.language, attempt, "velkor-disk.", a.keep,
                           a.shots)


if __name__ == "__main__":
    sys.exit(main())
