#!/usr/bin/python3
"""The program as shipped, driven from outside the way an operator drives it,
with the mouse: each control is clicked (xdotool) in the middle of where the
accessibility bridge says it shows on the screen, while an assistive tool
reads every window; a new process each attempt, in a working folder that
prepare_race.py makes. Only a control that shows nowhere on the screen is
pressed through its accessible action. Scenarios:
- repeat-leave: a race that has run its heats is opened with "PANTALLA
  CARRERA", GO!! (above 8 lanes the 40-panel screen opens), "Repetir Manga" /
  "Sí", then "Opciones" / "Salir carrera" / "Sí";
- windows: the same with the 8-lane interface screen, the standings
  ("Resumida") and the classification open through the repeat and the leave;
- practice: a practice's GO!!, its statistics, its screen closed, twice;
- cycles: GO!!, repeat and leave again and again in one process.
Each attempt ends with "Salir" / "Sí", and the program must end by itself.
Between the steps the client reads the whole tree of every window, and it
listens to the bridge's events as a screen reader does.

All the attempts of a run share one display, one session bus and one
accessibility bus with its registry (outside.sh starts them, and the script
runs itself there), and the same clients: this one, which drives and listens,
and the readers. So they are as a desktop session keeps them all day while
the program is started and left many times, and the bus has served every
earlier process and client when the next one starts. Prints one line per
attempt and a last line "attempts N crashes C failures F"; exits 1 when a
process died of a signal, hung or could not be driven.

  repeat_and_leave.py --build BUILD --attempts N [--scenario S] [--lanes L]
                      [--model M] [--practice] [--readers R] [--keep DIR]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import a11y
from a11y import Atspi

HERE = os.path.dirname(os.path.abspath(__file__))
# A command the program runs under (valgrind, say), and how much longer
# every wait then is.
WRAP = os.environ.get("OUTSIDE_WRAP", "").split()
SLOW = float(os.environ.get("OUTSIDE_SLOW", "1"))
# Where the mouse pointer rests during the attempt ("x,y"), if not where the
# display put it.
POINTER = os.environ.get("OUTSIDE_POINTER", "")


class Failed(Exception):
    pass


class Attempt:
    def __init__(self, build, folder, log, listener):
        self.listener = listener
        self.build = build
        self.folder = folder
        self.log = log
        self.events = 0
        self.lapsim = None
        self.proc = None
        self.clicks = 0
        self.pressed = 0

    # -- the processes
    def start(self):
        com1 = os.path.join(self.folder, "COM1")
        self.lapsim = subprocess.Popen([os.path.join(self.build, "lapsim"), "--link", com1, "--listen"],
                                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        end = time.monotonic() + 60 * SLOW
        while not os.path.islink(com1):
            if time.monotonic() > end:
                raise Failed("lapsim made no link")
            time.sleep(0.05)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.proc = subprocess.Popen(WRAP + [os.path.join(self.build, "velkor2002")], cwd=self.folder, env=env,
                                     stdout=self.log, stderr=self.log,
                                     preexec_fn=lambda: __import__("resource").setrlimit(
                                         __import__("resource").RLIMIT_CORE, (-1, -1)))

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.lapsim is not None:
            try:
                self.lapsim.stdin.close()
            except Exception:
                pass
            try:
                self.lapsim.wait(5)
            except subprocess.TimeoutExpired:
                self.lapsim.kill()
                self.lapsim.wait()

    def alive(self):
        return self.proc.poll() is None

    # -- the client
    def pump(self, seconds):
        """Lets the bridge's events reach the listener for a while."""
        end = time.monotonic() + seconds
        ctx = a11y.GLib.MainContext.default()
        while time.monotonic() < end:
            while ctx.pending():
                ctx.iteration(False)
            if not self.alive():
                return
            time.sleep(0.01)

    def read(self):
        if self.alive():
            a11y.read_all(self.app, limit=6000)

    def wait(self, name, role, timeout=60, window=None):
        end = time.monotonic() + timeout * SLOW
        polls = 0
        while time.monotonic() < end:
            if not self.alive():
                raise Failed("died")
            o = a11y.find(self.app, name, role, window=window)
            if o is not None:
                return o
            self.pump(0.1)
            polls += 1
            if polls % 20 == 0:
                # The client's copy of the tree may have missed an event on
                # a loaded machine: read it afresh now and then.
                a11y._safe(self.app.clear_cache)
        raise Failed("no %s %r; windows: %s" % (role, name, self.describe()))

    def press(self, o, returns=True):
        """Presses o; a press that opens a modal box answers only when the box
        closes, so it is not waited for."""
        if not returns:
            Atspi.set_timeout(300, 30000)
        try:
            a11y.press(o)
        except Exception:
            if returns and self.alive():
                raise
        finally:
            Atspi.set_timeout(int(25000 * SLOW), 30000)

    def click(self, o):
        """Clicks o with the mouse, in the middle of its extents on the
        screen, as the operator does; an object that shows nowhere on the
        screen is pressed through its accessible action instead. Returns at
        once: a click that opens a modal box is not waited for."""
        # The operator brings the control's window to the front first (the
        # virtual display has no window manager to do it on the first click):
        # the 40-panel screen opens over the race screen.
        top, parent = o, a11y._safe(o.get_parent)
        while parent is not None and a11y._safe(parent.get_role_name, "") != "application":
            top, parent = parent, a11y._safe(parent.get_parent)
        title = a11y._safe(top.get_name, "")
        if title:
            import re
            import xclose
            for w in xclose.window_ids("^%s$" % re.escape(title)):
                subprocess.run(["xdotool", "windowraise", str(w)], check=False)

        def extents():
            e = a11y._safe(lambda: o.get_extents(Atspi.CoordType.SCREEN))
            return None if e is None else (e.x, e.y, e.width, e.height)
        # A window just shown may still be moved into the screen's room:
        # the place is taken once it holds still.
        ext = extents()
        for _ in range(20):
            self.pump(0.15 * SLOW)
            now = extents()
            if now == ext:
                break
            ext = now
        if ext is None or ext[2] <= 0 or ext[3] <= 0 or ext[0] < 0 or ext[1] < 0 \
                or ext[0] + ext[2] > 1024 or ext[1] + ext[3] > 768:
            self.pressed += 1
            return self.press(o, returns=False)
        x, y = ext[0] + ext[2] // 2, ext[1] + ext[3] // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=False)
        self.clicks += 1

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(keys), check=False)

    def run(self, steps):
        self.start()
        # A sanitized build on a loaded machine may take a while to show.
        self.app = a11y.find_app("Velkor 2002", timeout=120 * SLOW, pid=self.proc.pid)
        Atspi.set_timeout(int(25000 * SLOW), 30000)
        if self.app is None:
            raise Failed("not on the accessibility bus (process %d, %s); listed: %s; windows: %s" % (
                self.proc.pid, "running" if self.alive() else "ended", a11y.listed(), self.describe()))
        if POINTER:
            # Where the operator's mouse rests: over a lane panel, say.
            subprocess.run(["xdotool", "mousemove"] + POINTER.split(","), check=False)
        self.pump(0.5)
        self.read()
        for name, step in steps:
            self.step = name
            t0 = time.monotonic()
            step(self)
            t1 = time.monotonic()
            self.pump(0.2)
            self.read()
            if os.environ.get("OUTSIDE_SHOTS"):
                # A picture of the screen after each step.
                shot = os.path.join(os.environ["OUTSIDE_SHOTS"], "%s.png" % name.replace(" ", "_").replace("!", ""))
                subprocess.run(["import", "-window", "root", shot], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, check=False)
            if os.environ.get("OUTSIDE_TIMES"):
                print("  %s: step %.1f s, read %.1f s, events %d" % (name, t1 - t0, time.monotonic() - t1,
                                                                   self.listener.count), file=sys.stderr)
        return self.finish()

    def finish(self):
        """Closes the program as the operator does: Salir, Sí."""
        self.step = "Salir"
        salir = self.wait("Salir", "push button", window=in_main)
        self.click(salir)
        si = self.wait("Sí", "push button", window=in_alert)
        self.click(si)
        try:
            return self.proc.wait(60 * SLOW)
        except subprocess.TimeoutExpired:
            raise Failed("did not end; windows: %s" % self.describe())

    def describe(self):
        """The program's windows and what its boxes say, for a failure; the
        screen is kept beside the program's log."""
        out = []
        subprocess.run(["import", "-window", "root", os.path.join(self.folder, "screen.png")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        try:
            for w in a11y.windows(self.app):
                texts = []
                if a11y._safe(w.get_role_name, "") in ("alert", "dialog"):
                    a11y.walk(w, lambda o, d: texts.append(a11y._safe(o.get_name, "") or ""), limit=200)
                out.append("%s %r %s" % (a11y._safe(w.get_role_name, ""), a11y._safe(w.get_name, ""),
                                         [t for t in texts if t][:6]))
        except Exception as e:
            out.append("unreadable: %s" % e)
        return "; ".join(out) or "none"


# Questions a teardown may ask on its way, answered "Sí" as the operator
# does: the 8-lane interface screen asks before it lets the race go.
FOLLOW_UPS = ("Se cerrarán todas las pantallas de carrera",)


def showing(o):
    st = a11y._safe(o.get_state_set)
    return st is not None and st.contains(Atspi.StateType.SHOWING)


def open_boxes(a):
    return [w for w in a11y.windows(a.app)
            if a11y._safe(w.get_role_name, "") in ("alert", "dialog") and showing(w)]


def answer_follow_ups(a, done, timeout=60, quiet=1.0):
    """Answers "Sí" to the questions a teardown asks on its way until `done()`
    has held with no box open for `quiet` seconds: however long a loaded
    machine takes to ask."""
    end = time.monotonic() + timeout * SLOW
    settled = None
    while time.monotonic() < end:
        boxes = open_boxes(a)
        for w in boxes:
            texts = []
            a11y.walk(w, lambda o, d: texts.append(a11y._safe(o.get_name, "") or ""))
            if any(t.startswith(f) for t in texts for f in FOLLOW_UPS):
                si = a11y.find(w, "Sí", "push button")
                if si is not None:
                    a.click(si)
        if not boxes and done():
            settled = settled or time.monotonic()
            if time.monotonic() - settled >= quiet * SLOW:
                return
        else:
            settled = None
        a.pump(0.2)
    raise Failed("did not settle; windows: %s" % a.describe())


def window_named(a, name):
    return any(a11y._safe(w.get_name, "") == name and showing(w) for w in a11y.windows(a.app))


def in_alert(name, role):
    return role in ("alert", "dialog")


def in_race_screen(name, role):
    return name == "Carrera"


def in_main(name, role):
    return name == "Velkor 2002"


def open_race(a):
    # The first control after the start: a sanitized build on a loaded
    # machine may still be filling the bridge's tree.
    a.click(a.wait("Carreras", "page tab", timeout=120))
    a.pump(0.3)
    a.click(a.wait("PANTALLA CARRERA", "push button"))
    a.wait("GO!!", "push button", window=in_main)


def go(a):
    a.click(a.wait("GO!!", "push button", window=in_main))
    a.wait("Repetir Manga", "push button", window=in_race_screen)
    a.pump(1.0)


def repeat_heat(a):
    a.click(a.wait("Repetir Manga", "push button", window=in_race_screen))
    a.click(a.wait("Sí", "push button", window=in_alert))
    answer_follow_ups(a, lambda: True)
    a.wait("Repetir Manga", "push button", window=in_race_screen)
    a.pump(0.5)


def leave_race(a):
    a.click(a.wait("Opciones", "push button", window=in_race_screen))
    a.pump(0.4)
    # The options menu opens where the mouse is: its entry "Salir carrera",
    # clicked where the bridge shows it; a bridge that does not list the
    # menu leaves the keyboard (the menu has it: its last entry).
    try:
        item = a.wait("Salir carrera", "menu item", timeout=5)
    except Failed:
        item = None
    if item is not None:
        a.click(item)
    else:
        a.key("Up", "Return")
    a.click(a.wait("Sí", "push button", window=in_alert))
    answer_follow_ups(a, lambda: not window_named(a, "Carrera"))


def open_windows(a):
    """The standings ("Resumida") and the classification (the first
    "Imprimir" of the second row) beside the race screen."""
    a.click(a.wait("Resumida", "push button", window=in_race_screen))
    a.pump(0.5)
    a.click(a.wait("Imprimir", "push button", window=in_race_screen))
    a.pump(1.0)


def practice_go(a):
    """The practice panel's plan ("Automático") and its GO!!: the practice
    screen opens with a lane panel a lane."""
    a.click(a.wait("Automático", "radio button", window=in_main))
    a.pump(0.5)
    a.click(a.wait("GO!!", "push button", window=in_main))
    a.wait("Entrenamientos", None, window=lambda n, r: n == "Entrenamientos")
    a.pump(1.0)


def practice_stats(a):
    a.click(a.wait("Estadística general", "push button", window=in_main))
    a.pump(1.0)


def practice_leave(a):
    """The practice screen's close box, as the desktop sends it."""
    import xclose
    for w in xclose.window_ids("^Entrenamientos"):
        xclose.close(w)
    answer_follow_ups(a, lambda: not window_named(a, "Entrenamientos"))


def cycles(n):
    steps = [("open", open_race)]
    for k in range(n):
        steps += [("GO!! %d" % k, go), ("Repetir Manga %d" % k, repeat_heat), ("Salir carrera %d" % k, leave_race)]
    return steps


SCENARIOS = {
    "cycles": cycles(int(os.environ.get("OUTSIDE_CYCLES", "20"))),
    "repeat-leave": [("open", open_race), ("GO!!", go), ("Repetir Manga", repeat_heat),
                     ("Salir carrera", leave_race)],
    "leave": [("open", open_race), ("GO!!", go), ("Salir carrera", leave_race)],
    "practice": [("open", open_race), ("GO!!", practice_go), ("statistics", practice_stats),
                 ("close", practice_leave), ("GO!! again", practice_go), ("close again", practice_leave)],
    "windows": [("open", open_race), ("GO!!", go), ("windows", open_windows), ("Repetir Manga", repeat_heat),
                ("windows again", open_windows), ("Salir carrera", leave_race)],
}


def death(code):
    """A fault of the program's own, or an end sent from outside."""
    return "killed by" if -code in (signal.SIGTERM, signal.SIGKILL, signal.SIGINT, signal.SIGHUP) else "crash"


def one_attempt(build, folder, logpath, scenario, listener):
    """One attempt on the run's display and buses: the verdict, "ok" or what
    went wrong."""
    with open(logpath, "w") as log:
        attempt = Attempt(build, folder, log, listener)
        verdict = "ok"
        try:
            code = attempt.run(SCENARIOS[scenario])
            if code < 0:
                verdict = "%s %s at exit" % (death(code), signal.Signals(-code).name)
            elif code != 0:
                verdict = "exit %d" % code
        except Failed as e:
            code = attempt.proc.poll() if attempt.proc else None
            step = getattr(attempt, "step", "start")
            log.flush()
            no_display = "could not connect to display" in open(logpath).read()
            if code is not None and code < 0 and not (step == "start" and no_display):
                verdict = "%s %s at %s" % (death(code), signal.Signals(-code).name, step)
            else:
                verdict = "failed at %s: %s" % (step, e)
        finally:
            attempt.stop()
    return verdict


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--attempts", type=int, default=50)
    ap.add_argument("--lanes", type=int, default=10)
    ap.add_argument("--model", default="Korvat 200", help="the lap counter model of the general parameters")
    ap.add_argument("--practice", action="store_true", help="the folder holds a practice instead of a race")
    ap.add_argument("--scenario", default="repeat-leave", choices=sorted(SCENARIOS))
    ap.add_argument("--readers", type=int, default=1,
                    help="further clients that read every window again and again meanwhile")
    ap.add_argument("--keep", help="folder that keeps the logs and cores of failed attempts")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    if not os.environ.get("OUTSIDE_SESSION"):
        # The run's one display and buses: the script again, inside them.
        here = os.path.join(HERE, "outside.sh")
        os.execve(here, [here, sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                  dict(os.environ, OUTSIDE_SESSION="1"))

    top = tempfile.mkdtemp(prefix="velkor-outside.")
    template = os.path.join(top, "template")
    subprocess.run([sys.executable, os.path.join(HERE, "prepare_race.py"), os.path.join(build, "velkor-setup"),
                    template, "--lanes", str(a.lanes), "--model", a.model] + (["--practice"] if a.practice else []), check=True)
    if not a11y.wait_for_display(60 * SLOW):
        print("the display %s never took a client" % os.environ.get("DISPLAY"), flush=True)
        return 1
    crashes = 0
    failures = 0
    # The clients of the whole run: the readers read every window of each
    # process in turn, and this one listens to the bridge's events. One
    # listener for the run: a listener made anew for each attempt stays
    # registered, so that each event of the program was read once more for
    # every attempt before it, and the attempts slowed down until the client
    # failed to drive them (the bus itself does not slow down).
    readers = [subprocess.Popen([sys.executable, os.path.join(HERE, "a11y.py"), "read-forever", "Velkor 2002"],
                                stderr=subprocess.DEVNULL) for _ in range(a.readers)]
    listener = a11y.Listener()
    try:
        for n in range(1, a.attempts + 1):
            folder = os.path.join(top, "attempt")
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(template, folder, symlinks=True)
            logpath = os.path.join(top, "program.log")
            started = time.monotonic()
            verdict = one_attempt(build, folder, logpath, a.scenario, listener)
            if verdict.startswith("crash"):
                crashes += 1
            elif verdict != "ok":
                failures += 1
            print("attempt %d: %s (%.0f s)" % (n, verdict, time.monotonic() - started), flush=True)
            if verdict != "ok" and a.keep:
                dest = os.path.join(a.keep, "attempt-%d" % n)
                os.makedirs(dest, exist_ok=True)
                if os.path.exists(logpath):
                    shutil.copy(logpath, dest)
                for f in os.listdir(folder):
                    if f.startswith("core") or f == "screen.png":
                        shutil.move(os.path.join(folder, f), dest)
    finally:
        for r in readers:
            r.kill()
            r.wait()
        shutil.rmtree(top, ignore_errors=True)
    print("attempts %d crashes %d failures %d" % (a.attempts, crashes, failures), flush=True)
    return 1 if crashes or failures else 0


if __name__ == "__main__":
    sys.exit(main())
