#!/usr/bin/python3
"""An operator's boxes over a running heat, and a heat's counts, in the
program as shipped, driven from outside as repeat_and_leave.py drives it:
the controls clicked with the mouse where the accessibility bridge shows
them, the cells of a grid typed into, the lap counter a pseudo-terminal
linked as COM1 that sends lapsim's frames a piece at a time
(counter_pty.py). Each scenario runs on a race of 2 lanes by pilots 101
and 102 (seat 1, seat 2; teams 1 and 2 where it says so) that
prepare_race.py makes, in Castilian (es) or
English (en), and reads the race file afterwards: every lap row's heat
(Manga), segment (CambioCarril), lane (Carril), pilot (CodiPilot), driver
(Pilot, in a race of teams) and run (Run); that no heat result (General)
was written, as no scenario accepts a coma; and what the windows show
where it says so.

Scenarios:
- manual-during-segment: "Mod. Man." opened on the heat just loaded (the
  tool is off while a segment runs), lane 2 typed (Total 5, "2.950" on lap
  3) while the counter runs segment 1 (3 laps a lane) and ends it; "Aceptar",
  "Yes" at once, and in a second attempt 12 s later, after the lane change.
  The answer would replace laps the counter drove after the box opened: it
  is refused, one box says the counter started heat 1 (lane change 1), and
  the driven laps stay.
- manual-over-start: "Mod. Man." opened after the lane change, lane 2 typed;
  the counter starts segment 2 and 2 laps a lane come (a second attempt:
  the laps with no countdown); "Aceptar", "Sí". The answer is refused: one
  box says the counter started heat 1 (lane change 2), nothing typed is
  stored, and the driven laps stay (segment 2's with run 2).
- coma-over-start: "Finalizar Manga" after the lane change; while the coma
  panel shows, the counter starts segment 2 and 2 laps a lane come;
  "Aceptar la coma". One box says the counter started heat 1 (lane change
  2), the panel closes, no result is written, every lap stays in heat 1
  where it was driven.
- correction-then-void: "Vuelta +" typed for lane 1 (pilot 101) during
  segment 1 and left open; the counter aborts (A7); the abort's question
  comes over the box. Answered "Sí", "Sí" (the run's laps erased):
  "Aceptar" in the box is refused, one box says the laps of heat 1 (lane
  change 1) were voided, no hand row is stored, and the rerun's 2 laps a
  lane are all the race screen counts. Answered "No" (a second attempt):
  the seats go to segment 2, the lap is stored in segment 1 under 101 with
  the aborted run's number, and counts (3 and 2).
- driver-change-after-relaunch: a race of teams, Equipo1 (11 at the wheel,
  12) and Equipo2 (21, 22). Segment 1, 2 laps a lane, ended (A4); the
  program killed (-9) before the lane change and started again, "GO!!",
  its question "La manga 1 se dejó al terminar su cambio de carril 1 ..."
  answered "No"; "Resumida" > "Cambio Piloto": Equipo1, pilot 12,
  "Aplicar cambios desde inicio cambio de carril" on, "Aplicar". No box;
  segment 1's laps keep Historial.Pilot 11 and 21, 12's stint is open, and
  segment 2's laps (Equipo1 on lane 2) carry 12.
- hand-laps-after-relaunch: list 1,2,. Segment 1, 2 laps a lane; segment 2,
  lap 1 a lane, "Vuelta +" lane 2 count 2 (pilot 101), "Vuelta -" lane 1
  (pilot 102); the program killed (-9) and started again, "GO!!"; lap 2 a
  lane. The race screen, the standings ("T. vueltas") and Resum agree: 6
  and 3; the lane grid keeps the "+"/"-" marks.
- take-back-totals: segment 1, 2 laps a lane, "+2" for 101 and "-1" for 102;
  the lane change, "Cambio de carril anterior"; the counter starts segment
  1 again and sends 3 laps a lane. The race screen, the standings and the
  race file agree: 5 and 2.
- third-pass-segment: "Repetir pasadas" 3 on the race's one heat (heats 1,
  2 and 3 its passes). Heats 1 and 2: 5 laps a pilot in each segment, the
  coma accepted, "Siguiente Manga"; heat 3: 2 laps a lane. Resum's
  VoltesParcials and the standings' segment "Nº Vueltas" say 2 for both,
  not the earlier passes' laps added.
- panels-after-corrections: segment 1, 2 laps a lane; "Resumida" shows the
  40-panel screen; "Vuelta +" lane 1, "Vuelta -" lane 2. Without another
  lap of the counter the panels show 3 and 1, as the race screen, the
  standings, Resum and the race file do.
- no-back-in-first-segment: "Cambio de carril anterior" on the heat just
  loaded, and after segment 1's end before the lane change: refused, one box
  each; the heat then runs both segments, and every lap's CambioCarril is
  0 or 1.
- practice-minute-lap: a practice; lane 1's laps 1 to 3, the third of
  1:02.034: the practice panel's lap list reads "  3 1.02.034".
- driver-change-refused-then-again: a race of teams; segment 1 running,
  "Resumida" > "Cambio Piloto", Equipo1 and 12 chosen; the counter ends
  segment 1 and starts segment 2; "Aplicar" is refused, its box saying to
  press it again; "Aplicar" again, nothing else changed, goes through:
  12's stint opens and Equipo1's segment 2 laps carry 12.
- relaunched-run-goes-on: a race of teams; segment 1 started, lap 1 a lane,
  the program killed (-9) and started again, "GO!!"; a box opened there;
  the counter sends lap 2 a lane with no countdown; then the box answered.
  "Mod. Man." (variant manual) is refused, its box saying the counter went
  on with the heat; the roster's driver change (driver) applies with no
  box; "Repetir Carril" (repeat-lane) is refused as gone on, never told of
  a start. Every driven lap stays.
- windows-close-together: "Korvat INTERFACE", 4 lanes: GO!! shows the race
  screen and the 8-lane screen. "Salir carrera" > "Sí" (variant menu), or
  the race screen's close box (close-box): the question "Se cerrarán todas
  las pantallas de carrera, quiere continuar?" comes once; "No" keeps every
  window; the second time "Sí" closes them all together.
- no-eight-lane-screen: "Korvat INTERFACE", 10 lanes, the counter a
  four-port unit (code 4) whose laps feed an 8-lane screen of their port:
  after its laps there is no 8-lane screen, and "Salir carrera" > "Sí" asks
  nothing more.

  heat_boxes.py --build BUILD --scenario NAME [--scenario NAME]...
                [--language es|en|both] [--keep DIR] [--shots DIR]

Without --language each scenario runs in its own language of CI (the
table below, alternating); --language both runs both. All the scenarios of
a run share one display and one set of buses (outside.sh). Prints one
line per scenario, language and attempt, what was seen (the rows, the boxes
with their texts), and exits 1 when one failed. With --shots, the screen is
pictured as each box answered with its only button shows (the refusals),
and where a scenario shows what it checks (NAME-LANGUAGE[-VARIANT]-WHAT.png:
the standings, the 40 panels, the practice panels, the windows and the
question of closing them). OUTSIDE_DISPLAY=N runs on display :N;
OUTSIDE_WRAP runs the program under a command (valgrind's memcheck), with
OUTSIDE_SLOW stretching every wait.
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

import a11y
import counter_pty
import repeat_and_leave as ral
import second_copy
from a11y import Atspi
from repeat_and_leave import Failed

HERE = os.path.dirname(os.path.abspath(__file__))
SLOW = ral.SLOW
RACE = "DOS"
NO_TIME = 9999999

# The captions the operator reads, in each language ("Mod. Man.", "Vuelta +"
# and "Vuelta -" keep their design captions; the manual entry box has one
# language), and the boxes that refuse an answer the heat has moved past (%d
# the lane change, counted from 1).
WORDS = {
    "es": dict(idioma=1, tab="Carreras", open="PANTALLA CARRERA", screen="Carrera", repeat="Repetir Manga", yes="Sí",
               no="No", finish="Finalizar Manga", back="Cambio de carril anterior", accept="Aceptar",
               coma="Aceptar la coma", standings="Clasificación provisional", laps_word="T. vueltas",
               total="Total vueltas:", quantity="Cantidad", cancel="Cancelar",
               started="El cuenta vueltas ha dado la salida en la manga 1 (cambio de carril %d) mientras se esperaba "
                       "la respuesta: no se ha hecho nada, y la manga sigue como la lleva el cuenta vueltas.",
               voided="Las vueltas de la manga 1 (cambio de carril %d) se han anulado mientras se esperaba la "
                      "respuesta: no se ha hecho nada.",
               left="La manga 1 se dejó al terminar su cambio de carril 1,", summary="Resumida",
               change_driver="Cambio Piloto", teams="Equipos", drivers="Pilotos Equipo", apply="Aplicar",
               close="Cerrar", from_start="Aplicar cambios desde inicio cambio de carril",
               options="Opciones", close_all="Se cerrarán todas las pantallas de carrera, quiere continuar?",
               no_previous="La manga 1 está en su primer cambio de carril: no hay un cambio de carril anterior al "
                           "que volver, y los pilotos siguen en sus carriles.",
               went_on="El cuenta vueltas ha seguido con la manga 1 (cambio de carril %d) mientras se esperaba la "
                       "respuesta: no se ha hecho nada, y la manga sigue como la lleva el cuenta vueltas.",
               again=' Pulse "Aplicar" de nuevo para hacerlo en la manga tal como está ahora.',
               started_word="ha dado la salida", repeat_lane="Repetir Carril", next_heat="Siguiente Manga",
               segment_laps="Nº Vueltas", automatic="Automático", practice="Entrenamientos"),
    "en": dict(idioma=2, tab="Races", open="SCREEN Race", screen="Race", repeat="Repeat Heat", yes="Yes", no="No",
               finish="Finish Heat", back="Lane Previous", accept="Accept", coma="Accept the section",
               standings="Clasification provisional", laps_word="T. Laps", total="Total laps:", quantity="Quantity",
               cancel="Cancel",
               started="The lap counter started heat 1 (lane change %d) while the answer was awaited: nothing was "
                       "done, and the heat goes on as the lap counter runs it.",
               voided="The laps of heat 1 (lane change %d) were voided while the answer was awaited: nothing was "
                      "done.",
               left="Heat 1 was left at the end of its lane change 1,", summary="Resumida",
               change_driver="Change Pilot", teams="Teams", drivers="Team Drivers", apply="Add driver",
               close="Close", from_start="Apply changes from start changing lanes",
               options="Options", close_all="They will close all the race screens, Do you want continue?",
               no_previous="Heat 1 is in its first lane change: there is no previous lane change to go back to, and "
                           "the drivers stay on their lanes.",
               went_on="The lap counter went on with heat 1 (lane change %d) while the answer was awaited: nothing "
                       "was done, and the heat goes on as the lap counter runs it.",
               again=' Press "Add driver" again to do it in the heat as it is now.',
               started_word="started heat", repeat_lane="Repeat Lane", next_heat="Next Heat",
               segment_laps="Laps Num.", automatic="Automatic", practice="Trainning"),
}
MANUAL = "Entrada de datos manual"


class Program(ral.Attempt):
    """The program in a prepared folder, the counter on its COM1; killed and
    started again in the same folder when the scenario says so."""

    def __init__(self, build, folder, log, listener, words, shots=None, lanes=2, code=2):
        super().__init__(build, folder, log, listener)
        self.w = words
        # The counter's frames carry its model code (2 "Korvat 200", 8
        # "Korvat INTERFACE", 4 a four-port unit).
        self.counter = counter_pty.Counter(folder, lanes, model=code)
        self.seen = []
        # Where each box collect_alerts answers is pictured first (the whole
        # screen, PNG), and the pictures taken.
        self.shots = shots
        self.pictures = []

    def start(self):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        # Under a command of OUTSIDE_WRAP (valgrind's memcheck, say) when
        # one is given, as repeat_and_leave.py runs it.
        self.proc = subprocess.Popen(ral.WRAP + [os.path.join(self.build, "velkor2002")], cwd=self.folder, env=env,
                                     stdout=self.log, stderr=self.log)
        self.app = a11y.find_app("Velkor 2002", timeout=120 * SLOW, pid=self.proc.pid)
        Atspi.set_timeout(int(25000 * SLOW), 30000)
        if self.app is None:
            raise Failed("not on the accessibility bus; listed: %s" % a11y.listed())
        self.pump(0.5)

    def stop(self):
        super().stop()
        self.counter.close()

    def kill(self):
        """kill -9, as a power cut or a crash leaves the program."""
        self.proc.kill()
        self.proc.wait()
        self.note("killed (-9)")

    def note(self, text):
        self.seen.append(text)

    def picture(self):
        """The whole screen, as the operator sees it now, into the shots'
        folder (when there is one)."""
        if not self.shots:
            return
        self.pump(0.8)
        path = "%s-%d.png" % (self.shots, len(self.pictures) + 1)
        subprocess.run(["import", "-window", "root", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=False)
        self.pictures.append(path)
        self.note("screen pictured: %s" % path)

    # -- the race screen
    def in_screen(self, name, role):
        return name == self.w["screen"]

    def tool(self, name):
        return self.wait(name, "push button", window=self.in_screen)

    def enabled(self, o):
        st = a11y._safe(o.get_state_set)
        return st is not None and st.contains(Atspi.StateType.SENSITIVE)

    def click_tool(self, name):
        o = self.tool(name)
        end = time.monotonic() + 20 * SLOW
        while not self.enabled(o):
            if time.monotonic() > end:
                raise Failed("the tool %r stays off; windows: %s" % (name, self.describe()))
            self.pump(0.2)
        self.click(o)

    def open_race(self, boxes_answer=None):
        """"PANTALLA CARRERA" and "GO!!": the race screen on heat 1. Boxes the
        start shows are noted and answered `boxes_answer` (a button name);
        returns their texts."""
        self.step = "open"
        said = []
        self.click(self.wait(self.w["tab"], "page tab", timeout=120))
        self.pump(0.3)
        self.click(self.wait(self.w["open"], "push button"))
        self.click(self.wait("GO!!", "push button", window=ral.in_main))
        end = time.monotonic() + 60 * SLOW
        while time.monotonic() < end:
            if a11y.find(self.app, self.w["repeat"], "push button", window=self.in_screen) is not None \
                    and not self.boxes():
                break
            for title, texts, box in self.boxes():
                self.note("box at GO!!: %s %s -> %s" % (title, texts, boxes_answer))
                if boxes_answer is None:
                    raise Failed("a box at GO!!: %s" % texts)
                said.append(texts)
                self.click(self.button(box, boxes_answer))
                self.pump(1.0)
            self.pump(0.3)
        self.pump(1.0)
        return said

    # -- boxes
    def boxes(self):
        out = []
        for w in a11y.windows(self.app):
            if a11y._safe(w.get_role_name, "") in ("alert", "dialog") and ral.showing(w):
                texts = []
                a11y.walk(w, lambda o, d: texts.append(a11y._safe(o.get_name, "") or ""), limit=200)
                out.append((a11y._safe(w.get_name, ""), [t for t in texts if t], w))
        return out

    def box_titled(self, title, timeout=20):
        end = time.monotonic() + timeout * SLOW
        while time.monotonic() < end:
            for t, texts, w in self.boxes():
                if t == title:
                    return w
            self.pump(0.2)
        raise Failed("no box %r; windows: %s" % (title, self.describe()))

    def alert_saying(self, text, timeout=20):
        """The message box whose texts hold `text`."""
        end = time.monotonic() + timeout * SLOW
        while time.monotonic() < end:
            for t, texts, w in self.boxes():
                if any(text in x for x in texts):
                    return w
            self.pump(0.2)
        raise Failed("no box saying %r; windows: %s" % (text, self.describe()))

    def button(self, box, name):
        b = a11y.find(box, name, "push button")
        if b is None:
            raise Failed("no button %r in the box" % name)
        return b

    def answer_alert(self, name, timeout=20):
        """Answers the message box (an alert) with button `name`; returns its
        texts."""
        end = time.monotonic() + timeout * SLOW
        while time.monotonic() < end:
            for t, texts, w in self.boxes():
                if a11y._safe(w.get_role_name, "") == "alert":
                    self.note("box %r: %s -> %s" % (t, [x for x in texts if x not in (t, "Sí", "No", "Yes", "OK")],
                                                   name))
                    self.click(self.button(w, name))
                    self.pump(0.8)
                    return texts
            self.pump(0.2)
        raise Failed("no message box to answer %r; windows: %s" % (name, self.describe()))

    def answer_all(self, name, quiet=1.5, timeout=30):
        """Answers every message box that shows until none has for `quiet`
        seconds: with button `name` where the box has it, else its only
        button. Returns the boxes' texts."""
        said = []
        end = time.monotonic() + timeout * SLOW
        calm = time.monotonic()
        while time.monotonic() < end and time.monotonic() - calm < quiet * SLOW:
            for t, texts, w in self.boxes():
                if a11y._safe(w.get_role_name, "") != "alert":
                    continue
                b = a11y.find(w, name, "push button") or a11y.find(w, None, "push button")
                label = a11y._safe(b.get_name, "") if b is not None else "?"
                said.append(" ".join(texts))
                self.note("box %r: %s -> %s" % (t, [x for x in texts if x not in (t, label)], label))
                if b is not None:
                    self.click(b)
                self.pump(0.8)
                calm = time.monotonic()
            self.pump(0.2)
        return said

    def collect_alerts(self, seconds):
        """Message boxes that show within `seconds`, each answered with its
        first button (OK), their texts noted."""
        said = []
        end = time.monotonic() + seconds * SLOW
        while time.monotonic() < end:
            for t, texts, w in self.boxes():
                if a11y._safe(w.get_role_name, "") == "alert":
                    said.append(" ".join(texts))
                    self.note("box %r: %s" % (t, texts))
                    self.picture()
                    b = a11y.find(w, None, "push button")
                    if b is not None:
                        self.click(b)
                    self.pump(0.8)
            self.pump(0.2)
        return said

    # -- grids and fields
    def cells(self, root):
        out = []
        a11y.walk(root, lambda o, d: out.append(o) if a11y._safe(o.get_role_name, "") == "table cell" else None)
        return out

    def centre(self, o):
        e = o.get_extents(Atspi.CoordType.SCREEN)
        return e.x + e.width // 2, e.y + e.height // 2

    def type_cell(self, cell, text):
        """A double click on the cell opens its editor; the text, Enter."""
        x, y = self.centre(cell)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "2", "1"], check=False)
        self.pump(0.3)
        subprocess.run(["xdotool", "type", "--delay", "50", text], check=False)
        self.key("Return")
        self.pump(0.3)

    def type_field(self, field, text):
        """A click in the field, all of it selected, the text; again if the
        field does not show it (a box shown again may still be moving into
        place when the first click comes)."""
        for _ in range(3):
            self.pump(0.5)
            x, y = self.centre(field)
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=False)
            self.pump(0.3)
            self.key("ctrl+a", "BackSpace")
            subprocess.run(["xdotool", "type", "--delay", "50", text], check=False)
            self.pump(0.3)
            if self.field_text(field).strip() == text:
                return

    # -- the manual entry and the lap correction
    def open_manual(self):
        self.click_tool("Mod. Man.")
        return self.box_titled(MANUAL)

    def type_manual_lane2(self, box):
        """Lane 2: Total 5, "2.950", fast lap 3."""
        c = self.cells(box)
        # Rows of 4 cells: lane, total, fast lap time, fast lap number.
        self.type_cell(c[5], "5")
        self.type_cell(c[6], "2.950")
        self.type_cell(c[7], "3")
        typed = [a11y._safe(x.get_name, "") for x in c[4:8]]
        if typed != ["2", "5", "2.950", "3"]:
            raise Failed("the manual entry shows %s for lane 2" % typed)

    def open_correction(self, tool, lane, count):
        """"Vuelta +" or "Vuelta -": the lane and the quantity typed; the box
        left open (returned)."""
        # The box's title is the tool's sign ten times ("++++++++++").
        title = ("+" if tool.endswith("+") else "-") * 10
        box = None
        for _ in range(3):
            self.click_tool(tool)
            end = time.monotonic() + 6 * SLOW
            while box is None and time.monotonic() < end:
                for t, texts, w in self.boxes():
                    if a11y._safe(w.get_role_name, "") == "dialog" and t == title:
                        box = w
                self.pump(0.2)
            if box is not None:
                break
        if box is None:
            raise Failed("no correction box; windows: %s" % self.describe())
        # The box is shown again for each correction: its objects are read
        # afresh, not from the client's cache of the last showing.
        self.pump(0.5)
        # The display has no window manager to keep a box above the window
        # it belongs to: a window the program raises meanwhile (the race
        # screen, as the 40-panel screen gives way to it) would cover it.
        # The operator's desktop keeps it in front; so does this.
        import re
        import xclose
        for wid in xclose.window_ids("^%s$" % re.escape(title)):
            subprocess.run(["xdotool", "windowraise", str(wid)], check=False)
        self.pump(0.3)
        a11y._safe(box.clear_cache)
        fields = []
        a11y.walk(box, lambda o, d: fields.append(o) if a11y._safe(o.get_role_name, "") == "text" else None)
        # The quantity's field is named "Cantidad"; the lane's by the prompt
        # above it ("Entre el carril en el que sumar una vuelta.").
        by_name = {a11y._safe(f.get_name, ""): f for f in fields}
        count_field = by_name.get(self.w["quantity"])
        others = [f for n, f in by_name.items() if n != self.w["quantity"]]
        lane_field = others[0] if len(others) == 1 else None
        if lane_field is None or count_field is None:
            raise Failed("the correction box's fields are %s" % sorted(by_name))
        self.type_field(lane_field, str(lane))
        self.type_field(count_field, str(count))
        typed = [self.field_text(lane_field).strip(), self.field_text(count_field).strip()]
        if typed != [str(lane), str(count)]:
            subprocess.run(["import", "-window", "root", os.path.join(self.folder, "screen.png")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            raise Failed("the correction box shows lane %r, quantity %r" % tuple(typed))
        return box

    def correct(self, tool, lane, count):
        """A correction typed and accepted; the box, which stays open for
        the next one, closed with "Cancelar"."""
        box = self.open_correction(tool, lane, count)
        self.click(self.button(box, self.w["accept"]))
        self.pump(1.0)
        self.collect_alerts(1)
        if ral.showing(box):
            self.click(self.button(box, self.w["cancel"]))
            self.pump(1.0)

    def field_text(self, field):
        t = a11y._safe(field.get_text_iface)
        if t is None:
            return ""
        n = a11y._safe(lambda: Atspi.Text.get_character_count(t), 0) or 0
        return a11y._safe(lambda: Atspi.Text.get_text(t, 0, n), "") or ""

    # -- the team roster ("Cambio Piloto")
    def roster(self, timeout=20):
        """The roster box: the dialog with the tick "Aplicar cambios desde
        inicio cambio de carril"."""
        end = time.monotonic() + timeout * SLOW
        while time.monotonic() < end:
            for t, texts, w in self.boxes():
                if self.w["from_start"] in texts:
                    return w
            self.pump(0.2)
        raise Failed("no roster; windows: %s" % self.describe())

    def choose_cell(self, box, grid, text):
        """A click on the cell that shows `text` in the grid named `grid`."""
        table = a11y.find(box, grid, "table")
        if table is None:
            raise Failed("no grid %r in the roster" % grid)
        end = time.monotonic() + 10 * SLOW
        while time.monotonic() < end:
            a11y._safe(table.clear_cache)
            cell = next((c for c in self.cells(table) if a11y._safe(c.get_name, "") == text), None)
            if cell is not None:
                self.click(cell)
                self.pump(0.8)
                return
            self.pump(0.3)
        raise Failed("no %r in the grid %r: %s" % (text, grid, [a11y._safe(c.get_name, "") for c in
                                                                 self.cells(table)]))

    # -- the race file
    def query(self, sql, args=()):
        c = sqlite3.connect(os.path.join(self.folder, "data", RACE + ".mdb"), timeout=10)
        try:
            return c.execute(sql, args).fetchall()
        finally:
            c.close()

    def laps(self):
        """Every lap row: (Manga, CambioCarril, Carril, CodiPilot, Pilot, Run,
        Vuelta, Tiempo), in the order stored."""
        return self.query("SELECT Manga, CambioCarril, Carril, CodiPilot, Pilot, Run, Vuelta, Tiempo FROM Historial "
                          "ORDER BY rowid")

    def heat_run(self):
        r = self.query("SELECT Manga, CambioCarril, Run, VoidRun, Aborted, Ended, Running FROM HeatRun")
        return r[0] if r else None

    def wait_db(self, what, check, timeout=30):
        end = time.monotonic() + timeout * SLOW
        while time.monotonic() < end:
            if check():
                return
            self.pump(0.2)
        raise Failed("%s never came: rows %s, HeatRun %s" % (what, self.laps(), self.heat_run()))

    def lap_count(self):
        return self.query("SELECT COUNT(*) FROM Historial WHERE Vuelta > 0")[0][0]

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
        self.wait_db("%d laps a lane" % laps, lambda: self.lap_count() >= before + self.counter.lanes * laps)
        if end:
            self.counter.end()
            self.wait_db("the end", lambda: (self.heat_run() or (0,) * 7)[5] == 1)

    def wait_lane_change(self, segment):
        """The lane change the end armed (the club's time after the end)."""
        self.wait_db("the lane change to segment %d" % segment,
                     lambda: (self.heat_run() or (0, -9))[1] == segment and self.heat_run()[5] == 0, timeout=40)
        self.pump(1.0)

    # -- what the windows show
    def screen_totals(self):
        """The race screen's "Total vueltas:" of each seat, in seat order."""
        screen = a11y.find(self.app, "Carriles" if self.w["idioma"] == 1 else "Lanes", "table", window=self.in_screen)
        if screen is None:
            raise Failed("no lane grid")
        names = [a11y._safe(c.get_name, "") or "" for c in self.cells(screen)]
        out = []
        for i, n in enumerate(names):
            if n.startswith(self.w["total"]):
                out.append(n[len(self.w["total"]):].split()[0] if n[len(self.w["total"]):].split() else "")
        return out, names


def prepare(build, folder, language, change, teams=False, lanes=2, model="Korvat 200", passes=1, practice=False):
    """The race of pilots 101 and 102, or of teams 1 and 2 (pilots 11 and 12,
    21 and 22); with `lanes`, pilots 101 on; with `passes`, "Repetir
    pasadas" that many; with `practice`, a practice of those pilots."""
    subprocess.run([sys.executable, os.path.join(HERE, "prepare_race.py"), os.path.join(build, "velkor-setup"), folder,
                    "--lanes", str(lanes), "--heats", "1", "--fresh", "--name", RACE,
                    "--first-code", "1" if teams else "101", "--change", change, "--model", model] +
                   (["--teams"] if teams else []) + (["--practice"] if practice else []),
                   check=True, stdout=subprocess.DEVNULL)
    if passes > 1:
        c = sqlite3.connect(os.path.join(folder, "data", RACE + ".mdb"))
        c.execute("UPDATE Config SET Repeticion = ?", (passes,))
        c.commit()
        c.close()
    second_copy.write_language(folder, WORDS[language]["idioma"])


def rows_text(rows):
    return "\n      ".join("Manga %s CambioCarril %s Carril %s CodiPilot %s Pilot %s Run %s Vuelta %s Tiempo %s" % r
                           for r in rows)


# -- the scenarios: each takes the program up and returns the faults found

def manual_during_segment(p, late):
    p.open_race()
    box = p.open_manual()
    p.note("Mod. Man. open on the heat just loaded (the tool is off from the countdown on)")
    p.counter.countdown()
    p.pump(2.5)
    p.counter.laps(1)
    p.pump(0.6)
    p.type_manual_lane2(box)
    for k in (2, 3):
        p.counter.laps(k)
        p.pump(0.6)
    p.wait_db("3 laps a lane", lambda: p.lap_count() >= 6)
    p.counter.end()
    p.wait_db("the end", lambda: (p.heat_run() or (0,) * 7)[5] == 1 or (p.heat_run() or (0, 0))[1] == 1)
    if late:
        p.pump(12)
        p.note("HeatRun 12 s after the end: %s" % (p.heat_run(),))
    p.click(p.button(box, "Aceptar"))
    p.answer_alert(p.w["yes"])
    said = p.collect_alerts(3)
    if not late:
        p.wait_lane_change(1)
    # The box was opened for segment 1 before the counter ran it: the answer
    # would replace laps driven since, and is refused and told.
    faults = told_once(said, p.w["started"] % 1)
    if ral.showing(box):
        faults.append("the manual entry box is still open")
    # (CambioCarril, Carril, CodiPilot, Run, Vuelta): the 3 laps a lane of
    # run 1 as driven, and no row typed by hand.
    want = [(0, 1, 101, 1, k) for k in (1, 2, 3)] + [(0, 2, 102, 1, k) for k in (1, 2, 3)]
    got = sorted(((r[1], r[2], r[3], r[5], r[6]) for r in p.laps()), key=repr)
    if got != sorted(want, key=repr):
        faults.append("the laps are %s, not the driven ones %s" % (got, want))
    hand = p.query("SELECT CambioCarril, Carril, Vuelta, Tiempo FROM Historial WHERE Vuelta <= 0 OR Vuelta > 3 OR Tiempo = 2950")
    if hand:
        faults.append("a typed row was stored: %s" % hand)
    return faults + no_result(p)


def no_result(p):
    """The faults when the race file holds a heat's result (General): no
    scenario gets its heat to an accepted coma."""
    general = p.query("SELECT CodiPilot, TotalVueltas, Coma FROM General ORDER BY CodiPilot")
    p.note("General: %s" % general)
    return ["the heat's result was written: General %s" % general] if general else []


def told_once(said, text):
    """The faults when the boxes `said` are not this one box."""
    if len(said) != 1 or text not in said[0]:
        return ["the boxes said %s, not only %r" % (said, text)]
    return []


def manual_over_start(p, countdown):
    p.open_race()
    p.drive(2)
    p.wait_lane_change(1)
    box = p.open_manual()
    p.type_manual_lane2(box)
    p.note("Mod. Man. open on segment 2's seats, lane 2 typed; the counter %s" %
           ("starts segment 2 (A1 A2 A3)" if countdown else "sends laps with no countdown"))
    p.drive(2, countdown=countdown, end=False)
    p.click(p.button(box, "Aceptar"))
    p.answer_alert(p.w["yes"])
    said = p.collect_alerts(3)
    faults = told_once(said, p.w["started"] % 2)
    if ral.showing(box):
        faults.append("the manual entry box is still open")
    # Segment 1 as driven (run 1), segment 2's 2 laps a lane (run 2) with the
    # seats swapped, and no row typed by hand.
    want = sorted([(0, 1, 101, 1, k) for k in (1, 2)] + [(0, 2, 102, 1, k) for k in (1, 2)] +
                  [(1, 1, 102, 2, k) for k in (1, 2)] + [(1, 2, 101, 2, k) for k in (1, 2)], key=repr)
    got = sorted(((r[1], r[2], r[3], r[5], r[6]) for r in p.laps()), key=repr)
    if got != want:
        faults.append("the laps are %s, not the driven ones %s" % (got, want))
    hand = p.query("SELECT CambioCarril, Carril, Vuelta, Tiempo FROM Historial WHERE Vuelta <= 0 OR Tiempo = 2950")
    if hand:
        faults.append("a typed row was stored: %s" % hand)
    if any(r[0] != 1 for r in p.laps()):
        faults.append("a lap is stored outside heat 1")
    return faults + no_result(p)


def coma_over_start(p, _):
    p.open_race()
    p.drive(2)
    p.wait_lane_change(1)
    p.click_tool(p.w["finish"])
    # "Finalizar Manga" may ask first.
    p.pump(1.0)
    p.answer_all(p.w["yes"])
    coma = p.wait(p.w["coma"], "push button", window=p.in_screen)
    p.note("the coma panel shows; the counter starts segment 2, 2 laps a lane")
    p.counter.countdown()
    p.pump(2.5)
    for k in (1, 2):
        p.counter.laps(k)
        p.pump(0.6)
    p.pump(2.0)
    p.note("stored while the coma panel shows: %s" % (p.laps()[4:],))
    p.click(coma)
    p.pump(1.0)
    said = p.collect_alerts(3)
    faults = told_once(said, p.w["started"] % 2)
    p.pump(1.0)
    if ral.showing(coma):
        faults.append("the coma panel still shows")
    faults += no_result(p)
    heat1 = sorted(((r[1], r[2], r[3], r[5], r[6]) for r in p.laps() if r[6] > 0), key=repr)
    want = sorted([(0, 1, 101, 1, k) for k in (1, 2)] + [(0, 2, 102, 1, k) for k in (1, 2)] +
                  [(1, 2, 101, 2, k) for k in (1, 2)] + [(1, 1, 102, 2, k) for k in (1, 2)], key=repr)
    if heat1 != want or any(r[0] != 1 for r in p.laps()):
        faults.append("the laps are %s, not %s in heat 1" % (heat1, want))
    return faults


def correction_then_void(p, repeat):
    p.open_race()
    p.drive(2, end=False)
    box = p.open_correction("Vuelta +", 1, 1)
    p.note("Vuelta + typed for lane 1 (pilot 101), quantity 1, left open; the counter aborts (A7)")
    p.counter.abort()
    faults = []
    if repeat:
        # The abort's question comes over the box: repeat the lane, erase its
        # laps.
        p.answer_alert(p.w["yes"], timeout=30)
        p.answer_alert(p.w["yes"], timeout=20)
        p.pump(1.0)
        p.wait_db("the run's laps erased", lambda: p.lap_count() == 0, timeout=20)
        p.click(p.button(box, p.w["accept"]))
        p.pump(1.0)
        faults += told_once(p.collect_alerts(3), p.w["voided"] % 1)
        hand = p.query("SELECT Manga, CambioCarril, Carril, CodiPilot, Run, Vuelta FROM Historial WHERE Vuelta <= 0")
        if hand:
            faults.append("a hand row was stored: %s" % hand)
        # The counter runs segment 1 again: its 2 laps a lane (run 2), and none
        # more; nothing of run 1 is left.
        p.drive(2, end=False)
        p.pump(1.5)
        want = {101: 2, 102: 2}
        rows = [(r[1], r[2], r[3], r[5], r[6]) for r in p.laps()]
        driven = sorted([(0, 1, 101, 2, k) for k in (1, 2)] + [(0, 2, 102, 2, k) for k in (1, 2)], key=repr)
        if sorted(rows, key=repr) != driven or any(r[0] != 1 for r in p.laps()):
            faults.append("the rows are %s, not the rerun's %s in heat 1" % (rows, driven))
    else:
        # "No": the aborted run's laps stay and the seats go to segment 2; the
        # lap typed for that run is stored with it and counts.
        p.answer_alert(p.w["no"], timeout=30)
        p.wait_db("the lane change to segment 2", lambda: (p.heat_run() or (0, -9))[1] == 1, timeout=20)
        p.click(p.button(box, p.w["accept"]))
        p.pump(1.0)
        said = p.collect_alerts(3)
        if said:
            faults.append("boxes said %s" % said)
        hand = p.query("SELECT Manga, CambioCarril, Carril, CodiPilot, Run, Vuelta FROM Historial WHERE Vuelta <= 0")
        if hand != [(1, 0, 1, 101, 1, 0)]:
            faults.append("the hand rows are %s, not lane 1's lap of run 1 [(1, 0, 1, 101, 1, 0)]" % hand)
        # The aborted run's laps stay where they were driven.
        rows = [(r[1], r[2], r[3], r[5], r[6]) for r in p.laps() if r[6] > 0]
        driven = sorted([(0, 1, 101, 1, k) for k in (1, 2)] + [(0, 2, 102, 1, k) for k in (1, 2)], key=repr)
        if sorted(rows, key=repr) != driven or any(r[0] != 1 for r in p.laps()):
            faults.append("the driven rows are %s, not run 1's %s in heat 1" % (rows, driven))
        want = {101: 3, 102: 2}
    if ral.showing(box):
        p.click(p.button(box, p.w["cancel"]))
        p.pump(1.0)
    screen, _ = p.screen_totals()
    p.note("race screen Total vueltas (seat order 101, 102): %s" % screen)
    if screen != [str(want[101]), str(want[102])]:
        faults.append("the race screen shows %s, not %s" % (screen, [want[101], want[102]]))
    return faults + no_result(p)


def driver_change_after_relaunch(p, _):
    """The team race of Equipo1 (pilots 11, 12; 11 has the car) and Equipo2
    (21, 22; 21 has it)."""
    p.open_race()
    p.drive(2)
    p.note("segment 1 ended: HeatRun %s" % (p.heat_run(),))
    p.kill()
    p.start()
    said = p.open_race(boxes_answer=p.w["no"])
    faults = []
    if len(said) != 1 or not any(x.startswith(p.w["left"]) for x in said[0]):
        faults.append("GO!! showed %s, not only the question %r..." % (said, p.w["left"]))
    p.note("HeatRun after the answer: %s" % (p.heat_run(),))
    p.click_tool(p.w["summary"])
    p.click(p.wait(p.w["change_driver"], "push button", timeout=30))
    roster = p.roster()
    p.choose_cell(roster, p.w["teams"], "Equipo1")
    p.choose_cell(roster, p.w["drivers"], "12")
    tick = a11y.find(roster, p.w["from_start"], "check box")
    st = a11y._safe(tick.get_state_set) if tick is not None else None
    if st is None or not st.contains(Atspi.StateType.CHECKED):
        faults.append("the tick %r is not on" % p.w["from_start"])
    p.note("%s: Equipo1, 12, %r on; %s" % (p.w["change_driver"], p.w["from_start"], p.w["apply"]))
    p.click(p.button(roster, p.w["apply"]))
    p.pump(1.5)
    said = p.collect_alerts(2)
    if said:
        faults.append("boxes said %s" % said)
    p.click(p.button(roster, p.w["close"]))
    p.pump(1.0)
    stints = p.query("SELECT CodiEquip, codipilots FROM HistorialEquips WHERE horasortida IS NULL ORDER BY CodiEquip")
    p.note("open stints: %s" % stints)
    if stints != [(1, 12), (2, 21)]:
        faults.append("the open stints are %s, not [(1, 12), (2, 21)]" % stints)
    by_stint = ("SELECT Manga, CambioCarril, Carril, CodiPilot, Pilot, Run, COUNT(*) FROM Historial WHERE Vuelta > 0 "
                "GROUP BY Manga, CambioCarril, Carril, CodiPilot, Pilot, Run ORDER BY Manga, CambioCarril, Carril")
    ended = p.query(by_stint)
    p.note("segment 1 after the change (Manga, CambioCarril, Carril, team, Pilot, Run, laps): %s" % ended)
    if ended != [(1, 0, 1, 1, 11, 1, 2), (1, 0, 2, 2, 21, 1, 2)]:
        faults.append("segment 1's laps are %s, not 11's and 21's as driven" % ended)
    # The next start: segment 2, Equipo1 on lane 2 with its new driver.
    p.drive(2)
    rows = p.query(by_stint)
    p.note("after segment 2: %s" % rows)
    want = [(1, 0, 1, 1, 11, 1, 2), (1, 0, 2, 2, 21, 1, 2), (1, 1, 1, 2, 21, 2, 2), (1, 1, 2, 1, 12, 2, 2)]
    if rows != want:
        faults.append("the laps are %s, not %s" % (rows, want))
    hand = p.query("SELECT CambioCarril, Carril, Vuelta FROM Historial WHERE Vuelta <= 0")
    if hand:
        faults.append("hand rows were stored: %s" % hand)
    return faults + no_result(p)


def hand_laps_after_relaunch(p, _):
    p.open_race()
    p.drive(2)
    p.wait_lane_change(1)
    p.drive(1, end=False)
    for tool, lane, count in (("Vuelta +", 2, 2), ("Vuelta -", 1, 1)):
        p.correct(tool, lane, count)
    before, names = p.screen_totals()
    p.note("race screen before the kill: %s; marks %s" % (before, grid_marks(names)))
    p.kill()
    p.start()
    p.open_race(boxes_answer=p.w["yes"])
    p.drive(1, countdown=False, end=False, first=2)
    p.pump(2.0)
    return counts(p, {101: 6, 102: 3}, marks=True)


def take_back_totals(p, _):
    p.open_race()
    p.drive(2, end=False)
    for tool, lane, count in (("Vuelta +", 1, 2), ("Vuelta -", 2, 1)):
        p.correct(tool, lane, count)
    p.counter.end()
    p.wait_lane_change(1)
    p.click_tool(p.w["back"])
    p.pump(1.0)
    p.answer_all(p.w["yes"])
    p.wait_db("the lane change taken back", lambda: (p.heat_run() or (0, -9))[1] == 0)
    p.drive(3, end=False)
    p.pump(2.0)
    return counts(p, {101: 5, 102: 2}, marks=False)


def counts(p, want, marks):
    """The heat's totals per pilot on the race screen, the standings and
    Resum, and in the race file."""
    faults = []
    # A segment the counter ran again counts the laps of its last run; the
    # hand rows (Vuelta 0 a lap added, below 0 one taken) count whatever
    # run they carry.
    stored = dict(p.query(
        "SELECT CodiPilot, SUM(CASE WHEN Vuelta = 0 THEN 1 WHEN Vuelta < 0 THEN -1 "
        "WHEN Run = (SELECT MAX(h.Run) FROM Historial h WHERE h.Manga = Historial.Manga AND "
        "h.CambioCarril = Historial.CambioCarril AND h.CodiPilot = Historial.CodiPilot AND h.Vuelta > 0) THEN 1 "
        "ELSE 0 END) FROM Historial GROUP BY CodiPilot"))
    p.note("rows:\n      " + rows_text(p.laps()))
    screen, names = p.screen_totals()
    p.note("race screen Total vueltas (seat order 101, 102): %s" % screen)
    resum = p.query("SELECT CodiEquip, VoltesTotals FROM Resum ORDER BY CodiEquip")
    p.note("Resum.VoltesTotals: %s" % resum)
    if [str(want[101]), str(want[102])] != screen:
        faults.append("race screen shows %s, not %s" % (screen, [want[101], want[102]]))
    if dict(resum) != want:
        faults.append("Resum gives %s, not %s" % (dict(resum), want))
    if {k: stored.get(k) for k in want} != want:
        faults.append("the race file counts %s, not %s" % (stored, want))
    standings = standings_totals(p)
    p.note("standings %s: %s" % (p.w["laps_word"], standings))
    if standings != want:
        faults.append("the standings show %s, not %s" % (standings, want))
    if marks:
        marked = grid_marks(names)
        p.note("lane grid marks: %s" % marked)
        if not marked:
            faults.append("the lane grid shows no +/- mark")
    return faults


def grid_marks(names):
    """The lane grid's cells that carry a hand correction's mark ("+1", "-1")."""
    return [n for n in names if "+" in n or n.strip().startswith("-")]


def standings_totals(p):
    """"Clasificación provisional": each pilot's laps in the standings."""
    p.click_tool(p.w["standings"])
    p.pump(3.0)
    out = {}
    for w in a11y.windows(p.app):
        if a11y._safe(w.get_name, "") in (p.w["screen"], "Velkor 2002"):
            continue
        # The totals' grid: position, pilot, laps.
        total = a11y.find(w, "TDBTotal", "table")
        if total is None:
            continue
        names = [a11y._safe(c.get_name, "") or "" for c in p.cells(total)]
        for i, n in enumerate(names):
            for code in (101, 102):
                if n.endswith("(%d)" % code) and i + 1 < len(names) and names[i + 1].strip().isdigit():
                    out[code] = int(names[i + 1])
    return out


# -- more of what the windows show

def grid(table):
    """A grid as the bridge reads it: its column titles and its rows of cell
    texts."""
    t = a11y._safe(table.get_table_iface)
    if t is None:
        return [], []
    a11y._safe(table.clear_cache)
    nr = a11y._safe(lambda: Atspi.Table.get_n_rows(t), 0) or 0
    nc = a11y._safe(lambda: Atspi.Table.get_n_columns(t), 0) or 0
    heads = [a11y._safe(lambda: Atspi.Table.get_column_description(t, c), "") or "" for c in range(nc)]
    rows = []
    for r in range(nr):
        cells = [a11y._safe(lambda: Atspi.Table.get_accessible_at(t, r, c)) for c in range(nc)]
        rows.append([(a11y._safe(x.get_name, "") or "") if x is not None else "" for x in cells])
    return heads, rows


def showing_windows(p):
    """The titles of the program's windows that show now."""
    a11y._safe(p.app.clear_cache)
    return sorted(a11y._safe(w.get_name, "") or "" for w in a11y.windows(p.app) if ral.showing(w))


def shot(p, name):
    """The whole screen into the shots' folder as NAME (when there is one)."""
    if not p.shots:
        return
    p.pump(1.0)
    path = "%s-%s.png" % (p.shots, name)
    subprocess.run(["import", "-window", "root", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)
    p.pictures.append(path)
    p.note("screen pictured: %s" % path)


def segment_standings(p):
    """"Clasificación provisional": each pilot's laps of the running segment
    ("Nº Vueltas" under "Carril Actual"), by the pilot's code. The
    standings stay open (a picture may follow)."""
    p.click_tool(p.w["standings"])
    p.pump(3.0)
    out, seen = {}, []
    for w in a11y.windows(p.app):
        if a11y._safe(w.get_name, "") in (p.w["screen"], "Velkor 2002") or not ral.showing(w):
            continue
        tables = []
        a11y.walk(w, lambda o, d: tables.append(o) if a11y._safe(o.get_role_name, "") == "table" else None)
        for table in tables:
            name = a11y._safe(table.get_name, "") or ""
            if not name.startswith("TDBGen"):
                continue
            heads, rows = grid(table)
            seen.append((name, heads, rows))
    # The splits show the same rows: the pilot in one, his segment's laps
    # (the second "Nº Vueltas", after "C.") in another.
    pilots = None
    for name, heads, rows in seen:
        for r in rows:
            for code in (101, 102):
                if any(c.strip().endswith("(%d)" % code) for c in r):
                    pilots = pilots or {}
                    pilots[rows.index(r)] = code
    for name, heads, rows in seen:
        cols = [i for i, h in enumerate(heads) if h.strip() == p.w["segment_laps"]]
        lane = [i for i, h in enumerate(heads) if h.strip() in ("C.", "L.")]
        seg = [c for c in cols if lane and c > lane[0]]
        if seg and pilots:
            for k, code in pilots.items():
                if k < len(rows):
                    out[code] = rows[k][seg[0]].strip()
    p.note("standings grids: %s" % [(n, h, r) for n, h, r in seen])
    return out


def heat_of_record(p):
    return (p.heat_run() or (0,))[0]


def finish_heat(p):
    """"Finalizar Manga", its questions "Sí", "Aceptar la coma": the heat's
    result written."""
    p.click_tool(p.w["finish"])
    p.pump(1.0)
    p.answer_all(p.w["yes"])
    coma = p.wait(p.w["coma"], "push button", window=p.in_screen)
    p.click(coma)
    p.pump(1.5)
    p.answer_all(p.w["yes"])


def next_heat(p, heat):
    p.click_tool(p.w["next_heat"])
    p.pump(1.0)
    p.answer_all(p.w["yes"])
    p.wait_db("heat %d loaded" % heat, lambda: heat_of_record(p) == heat or
              p.query("SELECT mangaactual FROM Config")[0][0] == heat, timeout=40)
    p.pump(2.0)


def third_pass(p, _):
    """Heats 1 and 2 (passes 1 and 2) with 5 laps a pilot in each segment,
    then heat 3 with 2 laps a lane: the segment counts heat 3's laps only."""
    p.open_race()
    for heat in (1, 2):
        p.drive(5)
        p.wait_lane_change(1)
        p.drive(5)
        p.pump(3.0)
        finish_heat(p)
        p.note("heat %d finished: General %s" % (heat, p.query("SELECT CodiPilot, TotalVueltas, Pasada FROM General")))
        next_heat(p, heat + 1)
    p.drive(2, end=False)
    p.pump(3.0)
    faults = []
    resum = p.query("SELECT CodiEquip, VoltesParcials, VoltesTotals FROM Resum ORDER BY CodiEquip")
    p.note("Resum (CodiEquip, VoltesParcials, VoltesTotals): %s" % resum)
    if {r[0]: r[1] for r in resum} != {101: 2, 102: 2}:
        faults.append("Resum.VoltesParcials is %s, not 2 and 2" % resum)
    heat3 = p.query("SELECT CodiPilot, COUNT(*) FROM Historial WHERE Manga = 3 AND Vuelta > 0 GROUP BY CodiPilot")
    p.note("heat 3's laps: %s" % heat3)
    if dict(heat3) != {101: 2, 102: 2}:
        faults.append("heat 3 holds %s laps, not 2 and 2" % heat3)
    seg = segment_standings(p)
    p.note("standings %s of the segment: %s" % (p.w["segment_laps"], seg))
    if seg != {101: "2", 102: "2"}:
        faults.append("the standings' segment %s shows %s, not 2 and 2" % (p.w["segment_laps"], seg))
    shot(p, "standings")
    return faults


def inter32_panels(p):
    """The 40-panel screen's panels that show a pilot: by code, the texts of
    its labels in the panel's order."""
    out = {}
    for w in a11y.windows(p.app):
        if (a11y._safe(w.get_name, "") or "") in (p.w["screen"], "Velkor 2002") or not ral.showing(w):
            continue
        a11y._safe(w.clear_cache)
        labels = []
        a11y.walk(w, lambda o, d: labels.append(o) if a11y._safe(o.get_role_name, "") == "label" else None,
                  limit=8000)
        by_parent = {}
        for l in labels:
            parent = a11y._safe(l.get_parent)
            key = id(parent) if parent is None else (a11y._safe(lambda: parent.get_index_in_parent()), 
                                                     a11y._safe(lambda: p.centre(parent)))
            by_parent.setdefault(key, []).append(l)
        for key, ls in by_parent.items():
            texts = [a11y._safe(l.get_name, "") or "" for l in ls]
            for code in (101, 102):
                if any(t.strip() == "Pilot%d" % code or t.strip().startswith("Apellido%d" % code) or
                       t.strip() == str(code) for t in texts):
                    out[code] = [(a11y._safe(l.get_name, "") or "", tuple(p.centre(l))) for l in ls if ral.showing(l)]
    return out


def panel_counts(panels):
    """(race laps, segment laps) each panel shows: the green count left of
    the lane's number, and the magenta count below that number."""
    out = {}
    for code, labels in panels.items():
        nums = [(t.strip(), xy) for t, xy in labels if t.strip().lstrip("-").isdigit()]
        if len(nums) < 3:
            out[code] = None
            continue
        race = min(nums, key=lambda n: n[1][0])[0]
        segment = max(nums, key=lambda n: n[1][1])[0]
        out[code] = (int(race), int(segment))
    return out


def panels_after_corrections(p, _):
    p.open_race()
    p.drive(2, end=False)
    p.click_tool("Resumida")
    p.pump(3.0)
    before = inter32_panels(p)
    faults = []
    want = {101: 2, 102: 2}
    for tool, lane, count in (("Vuelta +", 1, 1), ("Vuelta -", 2, 1)):
        p.correct(tool, lane, count)
        want[100 + lane] += count if tool.endswith("+") else -count
        # The race screen came in front for its tool: the 40 panels again,
        # at once (no lap of the counter comes between).
        p.click_tool("Resumida")
        p.pump(1.5)
        after = inter32_panels(p)
        shot(p, "panels-after-%s" % ("plus" if tool.endswith("+") else "minus"))
        faults += panel_faults(p, before, after, dict(want))
        before = after
    return counts(p, {101: 3, 102: 1}, marks=False) + faults


def panel_faults(p, before, after, want):
    """The panels' (race laps, segment laps) against `want`, by pilot; both
    changed from `before`; Resum's VoltesParcials the same."""
    faults = []
    now, then = panel_counts(after), panel_counts(before)
    p.note("40 panels (race laps, segment laps): before %s, after %s" % (then, now))
    for code, n in want.items():
        if now.get(code) != (n, n):
            faults.append("the 40-panel screen's panel of %d shows %s, not (%d, %d)" % (code, now.get(code), n, n))
    resum = p.query("SELECT CodiEquip, VoltesParcials FROM Resum ORDER BY CodiEquip")
    p.note("Resum.VoltesParcials: %s" % resum)
    if dict(resum) != want:
        faults.append("Resum.VoltesParcials is %s, not %s" % (resum, want))
    return faults


def no_back_in_first_segment(p, _):
    p.open_race()
    faults = []
    p.click_tool(p.w["back"])
    said = p.collect_alerts(3)
    faults += told_once(said, p.w["no_previous"])
    p.drive(2)
    if (p.heat_run() or (0, -9))[1] == 0 and p.enabled(p.tool(p.w["back"])):
        p.note("segment 1 ended, the lane change not yet taken: %s again" % p.w["back"])
        p.click_tool(p.w["back"])
        said = p.collect_alerts(3)
        if (p.heat_run() or (0, -9))[1] == 0:
            faults += told_once(said, p.w["no_previous"])
    p.wait_lane_change(1)
    p.drive(2)
    rows = [(r[1], r[2], r[3], r[6]) for r in p.laps()]
    bad = [r for r in rows if r[0] not in (0, 1)]
    if bad:
        faults.append("laps outside the rotation's lane changes: %s" % bad)
    want = sorted([(0, 1, 101, k) for k in (1, 2)] + [(0, 2, 102, k) for k in (1, 2)] +
                  [(1, 2, 101, k) for k in (1, 2)] + [(1, 1, 102, k) for k in (1, 2)])
    if sorted(rows) != want:
        faults.append("the laps are %s, not %s" % (sorted(rows), want))
    return faults + no_result(p)


def practice_minute_lap(p, _):
    """A practice on 2 lanes: lane 1's laps 1 to 3, the third of 1:02.034."""
    p.click(p.wait(p.w["tab"], "page tab", timeout=120))
    p.pump(0.3)
    p.click(p.wait(p.w["open"], "push button"))
    p.click(p.wait(p.w["automatic"], "radio button", window=ral.in_main))
    p.pump(0.5)
    p.click(p.wait("GO!!", "push button", window=ral.in_main))
    title = p.w["practice"]
    p.wait(title, None, window=lambda n, r: n in ("Entrenamientos", "Trainning"))
    p.pump(2.0)
    p.answer_all(p.w["yes"], quiet=1.0, timeout=5)
    p.counter.countdown()
    p.pump(2.5)
    f = p.counter.frames
    for lap, ms in ((1, 5123), (2, 5234), (3, 62034)):
        p.counter._send(f.lap(1, lap, ms), "lap %d of lane 1 (%d ms)" % (lap, ms))
        p.pump(1.0)
    p.pump(2.0)
    items = []
    for w in a11y.windows(p.app):
        a11y._safe(w.clear_cache)
        a11y.walk(w, lambda o, d: items.append(a11y._safe(o.get_name, "") or "")
                  if a11y._safe(o.get_role_name, "") in ("list item", "table cell") else None, limit=8000)
    lines = [t for t in items if t.strip().startswith(("1 ", "2 ", "3 "))]
    p.note("lap lists' lines: %s" % lines)
    shot(p, "practice")
    want = "  3 1.02.034"
    return [] if want in lines else ["no lap line %r among %s" % (want, lines)]


def open_roster(p):
    """"Resumida" > "Cambio Piloto": the team roster, Equipo1 and its pilot
    12 chosen."""
    p.click_tool("Resumida")
    p.click(p.wait(p.w["change_driver"], "push button", timeout=30))
    roster = p.roster()
    p.choose_cell(roster, p.w["teams"], "Equipo1")
    p.choose_cell(roster, p.w["drivers"], "12")
    return roster


def raise_untitled(p, box):
    """Brings a window with no title (the roster) in front: the display has
    no window manager to keep it above the windows the program raises
    meanwhile, as the operator's desktop does. The X window is the
    program's whose place and size are the box's."""
    e = box.get_extents(Atspi.CoordType.SCREEN)
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.proc.pid)], capture_output=True,
                         text=True).stdout.split()
    for wid in out:
        g = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True).stdout
        v = dict(line.split("=", 1) for line in g.split() if "=" in line)
        try:
            x, y, w, h = (int(v[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            continue
        if abs(w - e.width) <= 2 and abs(h - e.height) <= 2 and abs(x - e.x) <= 40 and abs(y - e.y) <= 40:
            subprocess.run(["xdotool", "windowraise", wid], check=False)
    p.pump(0.5)


def open_stints(p):
    return p.query("SELECT CodiEquip, codipilots FROM HistorialEquips WHERE horasortida IS NULL ORDER BY CodiEquip")


def driver_change_refused_then_again(p, _):
    p.open_race()
    p.drive(2, end=False)
    roster = open_roster(p)
    p.note("roster open on segment 1, Equipo1 and 12 chosen; the counter ends segment 1 and starts segment 2")
    p.counter.end()
    p.wait_lane_change(1)
    p.counter.countdown()
    p.pump(3.0)
    raise_untitled(p, roster)
    p.click(p.button(roster, p.w["apply"]))
    p.pump(1.0)
    said = p.collect_alerts(3)
    faults = []
    if len(said) != 1 or p.w["again"].strip() not in said[0]:
        faults.append("the first %r showed %s, not one refusal that says %r" % (p.w["apply"], said, p.w["again"]))
    if open_stints(p) != [(1, 11), (2, 21)]:
        faults.append("the refused change changed the stints: %s" % open_stints(p))
    p.note("%s again, nothing else changed" % p.w["apply"])
    raise_untitled(p, roster)
    p.click(p.button(roster, p.w["apply"]))
    p.pump(1.5)
    said = p.collect_alerts(2)
    if said:
        faults.append("the second %r showed %s" % (p.w["apply"], said))
    raise_untitled(p, roster)
    p.click(p.button(roster, p.w["close"]))
    p.pump(1.0)
    stints = open_stints(p)
    p.note("open stints: %s" % stints)
    if stints != [(1, 12), (2, 21)]:
        faults.append("the open stints are %s, not [(1, 12), (2, 21)]" % stints)
    p.drive(2, countdown=False)
    by_stint = ("SELECT CambioCarril, Carril, CodiPilot, Pilot, COUNT(*) FROM Historial WHERE Vuelta > 0 "
                "GROUP BY CambioCarril, Carril, CodiPilot, Pilot ORDER BY CambioCarril, Carril")
    rows = p.query(by_stint)
    p.note("laps by segment, lane, team, driver: %s" % rows)
    if (1, 2, 1, 12, 2) not in rows or any(r[0] == 0 and r[3] == 12 for r in rows):
        faults.append("the laps are %s: Equipo1's segment 2 laps are not 12's, or segment 1's moved" % rows)
    return faults + no_result(p)


def relaunched_run_goes_on(p, what):
    """Segment 1 started, lap 1 a lane, the program killed and started
    again; a box opened on the heat as GO!! leaves it; the counter sends lap
    2 a lane with no countdown; the box answered."""
    p.open_race()
    p.drive(1, end=False)
    p.kill()
    p.start()
    said = p.open_race(boxes_answer=p.w["yes"])
    p.note("HeatRun after GO!!: %s; boxes %s" % (p.heat_run(), said))
    faults = []
    if what == "manual":
        box = p.open_manual()
        p.type_manual_lane2(box)
    elif what == "driver":
        roster = open_roster(p)
    else:
        p.click_tool(p.w["repeat_lane"])
        p.alert_saying("", timeout=10)
    p.note("the counter sends lap 2 a lane, no countdown")
    before = p.lap_count()
    p.counter.laps(2)
    p.wait_db("lap 2 a lane", lambda: p.lap_count() >= before + 2)
    p.pump(1.0)
    if what == "manual":
        p.click(p.button(box, "Aceptar"))
        p.answer_alert(p.w["yes"])
        said = p.collect_alerts(3)
        faults += told_once(said, p.w["went_on"] % 1)
    elif what == "driver":
        raise_untitled(p, roster)
        p.click(p.button(roster, p.w["apply"]))
        p.pump(1.5)
        said = p.collect_alerts(2)
        if said:
            faults.append("the driver change showed %s" % said)
        p.click(p.button(roster, p.w["close"]))
        p.pump(1.0)
        stints = open_stints(p)
        p.note("open stints: %s" % stints)
        if stints != [(1, 12), (2, 21)]:
            faults.append("the open stints are %s, not [(1, 12), (2, 21)]" % stints)
    else:
        said = p.answer_all(p.w["yes"], quiet=2.0)
        faults += [("a false start told: %s" % x) for x in said if p.w["started_word"] in x]
        if not any(p.w["went_on"] % 1 in x for x in said):
            faults.append("the boxes said %s, not %r" % (said, p.w["went_on"] % 1))
    rows = [(r[1], r[2], r[3], r[6]) for r in p.laps() if r[6] > 0]
    want = sorted([(0, 1, 1, k) for k in (1, 2)] + [(0, 2, 2, k) for k in (1, 2)])
    if sorted(rows) != want:
        faults.append("the laps are %s, not %s" % (sorted(rows), want))
    if what == "manual":
        hand = p.query("SELECT CambioCarril, Carril, Vuelta, Tiempo FROM Historial WHERE Vuelta <= 0 OR Tiempo = 2950")
        if hand:
            faults.append("a typed row was stored: %s" % hand)
    return faults + no_result(p)


def leave_asks(p, how, close_answer):
    """The run's windows asked to close: "Opciones" > "Salir carrera" and
    its "Sí", or the race screen's close box. Every box is answered, the
    question of closing all the race screens with `close_answer`, the rest
    "Sí"; returns the texts."""
    if how == "menu":
        p.click_tool(p.w["options"])
        p.pump(0.5)
        try:
            item = p.wait("Salir carrera", "menu item", timeout=5)
        except Failed:
            item = None
        if item is not None:
            p.click(item)
        else:
            p.key("Up", "Return")
    else:
        import xclose
        for w in xclose.window_ids("^%s$" % p.w["screen"]):
            xclose.close(w)
    said = []
    end = time.monotonic() + 20 * SLOW
    calm = time.monotonic()
    while time.monotonic() < end and time.monotonic() - calm < 3.0 * SLOW:
        for t, texts, w in p.boxes():
            if a11y._safe(w.get_role_name, "") != "alert":
                continue
            text = " ".join(texts)
            answer = close_answer if p.w["close_all"] in text else p.w["yes"]
            b = a11y.find(w, answer, "push button") or a11y.find(w, None, "push button")
            label = a11y._safe(b.get_name, "") if b is not None else "?"
            said.append(text)
            p.note("box %r: %s -> %s" % (t, [x for x in texts if x not in (t, label)], label))
            if p.w["close_all"] in text:
                shot(p, "question-%s" % close_answer)
            p.click(b)
            p.pump(1.0)
            calm = time.monotonic()
        p.pump(0.2)
    p.pump(1.5)
    return said


EIGHT = "KorvatINTERFACE - 1"


def windows_close_together(p, how):
    p.open_race()
    p.pump(2.0)
    shown = showing_windows(p)
    p.note("showing: %s" % shown)
    shot(p, "windows")
    faults = []
    if p.w["screen"] not in shown or EIGHT not in shown:
        faults.append("GO!! shows %s, not the race screen and %r" % (shown, EIGHT))
    said = leave_asks(p, how, p.w["no"])
    asked = [x for x in said if p.w["close_all"] in x]
    if len(asked) != 1:
        faults.append("the question %r came %d times: %s" % (p.w["close_all"], len(asked), said))
    shown_after = showing_windows(p)
    p.note("showing after No: %s" % shown_after)
    for name in (p.w["screen"], EIGHT):
        if name not in shown_after:
            faults.append("%r closed on No" % name)
    said = leave_asks(p, how, p.w["yes"])
    asked = [x for x in said if p.w["close_all"] in x]
    if len(asked) != 1:
        faults.append("the second time the question came %d times: %s" % (len(asked), said))
    shown_end = showing_windows(p)
    p.note("showing after Sí: %s" % shown_end)
    for name in (p.w["screen"], EIGHT, "Interface"):
        if name in shown_end:
            faults.append("%r stays after Sí" % name)
    if not p.alive():
        faults.append("the program ended")
    return faults


def no_eight_lane_screen(p, _):
    p.open_race()
    p.pump(2.0)
    p.note("the counter (a four-port unit, code 4) starts segment 1 and sends lap 1 on each of 10 lanes")
    p.drive(1, end=False)
    p.pump(2.0)
    every = sorted(a11y._safe(w.get_name, "") or "" for w in a11y.windows(p.app))
    p.note("windows (shown or not): %s; showing: %s" % (every, showing_windows(p)))
    shot(p, "windows")
    faults = []
    if any(n.startswith("KorvatINTERFACE") for n in every):
        faults.append("an 8-lane screen was made: %s" % every)
    p.counter.end()
    p.wait_db("the end", lambda: (p.heat_run() or (0,) * 7)[5] == 1)
    said = leave_asks(p, "menu", p.w["yes"])
    if any(p.w["close_all"] in x for x in said):
        faults.append("leaving asked %r" % p.w["close_all"])
    if len(said) != 1:
        faults.append("leaving showed %s, not only its own question" % said)
    shown = showing_windows(p)
    p.note("showing after leaving: %s" % shown)
    if p.w["screen"] in shown or "Interface" in shown:
        faults.append("%s stay after leaving" % shown)
    return faults


SCENARIOS = {
    "manual-during-segment": (manual_during_segment, "1,2", [False, True], "en"),
    "manual-over-start": (manual_over_start, "1,2", [True, False], "es"),
    "coma-over-start": (coma_over_start, "1,2", [None], "en"),
    "correction-then-void": (correction_then_void, "1,2", [True, False], "es"),
    "hand-laps-after-relaunch": (hand_laps_after_relaunch, "1,2,", [None], "en"),
    "take-back-totals": (take_back_totals, "1,2", [None], "es"),
    "driver-change-after-relaunch": (driver_change_after_relaunch, "1,2", [None], "en"),
    "third-pass-segment": (third_pass, "1,2", [None], "es"),
    "panels-after-corrections": (panels_after_corrections, "1,2", [None], "en"),
    "no-back-in-first-segment": (no_back_in_first_segment, "1,2", [None], "es"),
    "practice-minute-lap": (practice_minute_lap, "1,2", [None], "en"),
    "driver-change-refused-then-again": (driver_change_refused_then_again, "1,2", [None], "es"),
    "relaunched-run-goes-on": (relaunched_run_goes_on, "1,2", ["manual", "driver", "repeat-lane"], "en"),
    "windows-close-together": (windows_close_together, "1,2,3,4", ["menu", "close-box"], "es"),
    "no-eight-lane-screen": (no_eight_lane_screen, "1,2,3,4,5,6,7,8,9,10", [None], "en"),
}
# The scenarios on a race of teams.
TEAMS = {"driver-change-after-relaunch", "driver-change-refused-then-again", "relaunched-run-goes-on"}
# The race's shape where it is not 2 lanes on a "Korvat 200": lanes, the
# model of the general parameters and the code its frames carry, passes, a
# practice.
SHAPES = {
    "third-pass-segment": dict(passes=3),
    "practice-minute-lap": dict(practice=True),
    "windows-close-together": dict(lanes=4, model="Korvat INTERFACE", code=8),
    # A four-port unit's frames feed the 8-lane screen of their port: a race
    # of more than 8 lanes has none.
    "no-eight-lane-screen": dict(lanes=10, model="Korvat INTERFACE", code=4),
}


def attempt(build, top, name, language, variant, listener, keep, shots):
    run, change, _, _ = SCENARIOS[name]
    folder = os.path.join(top, "%s-%s" % (name, language))
    shape = dict(SHAPES.get(name, {}))
    code = shape.pop("code", 2)
    prepare(build, folder, language, change, teams=name in TEAMS, **shape)
    logpath = os.path.join(top, "program.log")
    with open(logpath, "w") as log:
        shot = None
        if shots:
            shot = os.path.join(shots, "%s-%s%s" % (name, language, "" if variant is None else "-%s" % variant))
        p = Program(build, folder, log, listener, WORDS[language], shot, lanes=shape.get("lanes", 2), code=code)
        try:
            p.start()
            faults = run(p, variant)
            p.note("rows:\n      " + rows_text(p.laps()))
        except Failed as e:
            faults = ["could not be driven at %s: %s" % (getattr(p, "step", "?"), e)]
            try:
                p.note("rows:\n      " + rows_text(p.laps()))
            except Exception:
                pass
        finally:
            p.stop()
    if keep:
        dest = os.path.join(keep, "%s-%s-%s" % (name, language, variant))
        shutil.rmtree(dest, ignore_errors=True)
        shutil.copytree(folder, dest, symlinks=True)
        shutil.copy(logpath, dest)
    return faults, p.seen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--scenario", action="append", choices=sorted(SCENARIOS) + ["all"])
    ap.add_argument("--language", choices=("es", "en", "both"))
    ap.add_argument("--keep", help="folder that keeps each attempt's working folder and the program's log")
    ap.add_argument("--shots", help="folder that keeps a picture of the screen as each box the scenario answers "
                                    "with its only button shows (NAME-LANGUAGE[-VARIANT]-N.png)")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    if a.shots:
        os.makedirs(a.shots, exist_ok=True)
    if not os.environ.get("OUTSIDE_SESSION"):
        here = os.path.join(HERE, "outside.sh")
        os.execve(here, [here, sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                  dict(os.environ, OUTSIDE_SESSION="1"))
    if not a11y.wait_for_display(60 * SLOW):
        print("the display %s never took a client" % os.environ.get("DISPLAY"), flush=True)
        return 1
    top = tempfile.mkdtemp(prefix="velkor-boxes.")
    why = counter_pty.check_against_lapsim(os.path.join(build, "lapsim"), top)
    if why:
        print(why, flush=True)
        return 1
    names = sorted(SCENARIOS) if not a.scenario or "all" in a.scenario else a.scenario
    listener = a11y.Listener()
    failures = 0
    try:
        for name in names:
            languages = ["es", "en"] if a.language == "both" else [a.language or SCENARIOS[name][3]]
            for language in languages:
                for variant in SCENARIOS[name][2]:
                    started = time.monotonic()
                    faults, seen = attempt(build, top, name, language, variant, listener, a.keep,
                                          a.shots and os.path.abspath(a.shots))
                    verdict = "ok" if not faults else "FAILED: " + "; ".join(faults)
                    print("%s %s%s: %s (%.0f s)" % (name, language, "" if variant is None else " %s" % variant,
                                                   verdict, time.monotonic() - started), flush=True)
                    for s in seen:
                        print("    " + s, flush=True)
                    failures += bool(faults)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("%d passed, %d failed" % (sum(len(SCENARIOS[n][2]) for n in names) * (2 if a.language == "both" else 1)
                                    - failures, failures), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
