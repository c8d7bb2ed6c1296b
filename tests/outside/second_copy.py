#!/usr/bin/python3
"""A second velkor2002 started in the working folder of one that runs a race,
both the program as shipped, driven from outside through the accessibility
bus as repeat_and_leave.py drives it.

The first opens the race ("PANTALLA CARRERA", GO!!: the race screen on its
heat, lapsim on COM1). The second must show one box that says the program
already runs in this folder, naming the folder and the first's process, in
the folder's language; it must not have opened slot.mdb, a race file or the
port meanwhile; after OK it ends (exit code 1) and the first runs on.

  second_copy.py --build BUILD [--language 1|2]... [--keep DIR]

Both languages run on one display and one set of buses (outside.sh), as
repeat_and_leave.py runs its attempts. Prints one line per language and
exits 1 when one failed. --keep keeps a picture
of the screen with the box (box-LANGUAGE.png) and the programs' logs.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import a11y
import repeat_and_leave as ral
from repeat_and_leave import Failed

HERE = os.path.dirname(os.path.abspath(__file__))
SLOW = ral.SLOW

EXPECTED = {1: "Velkor 2002 ya se está ejecutando en esta carpeta de trabajo",
            2: "Velkor 2002 is already running in this working folder"}


def write_language(folder, idioma):
    """Velkor2002.dat: record 1 of 100 bytes, the text behind its length."""
    text = str(idioma).encode()
    record = struct.pack("<H", len(text)) + text
    with open(os.path.join(folder, "Velkor2002.dat"), "wb") as f:
        f.write(record + b"\0" * (100 - len(record)))


def open_files(pid):
    out = []
    fds = "/proc/%d/fd" % pid
    for fd in os.listdir(fds) if os.path.isdir(fds) else []:
        try:
            out.append(os.readlink(os.path.join(fds, fd)))
        except OSError:
            pass
    return out


def box_texts(w):
    texts = []
    a11y.walk(w, lambda o, d: texts.append((a11y._safe(o.get_role_name, ""), a11y._safe(o.get_name, "") or "")),
              limit=200)
    return texts


# The captions the first program is driven by, in each language.
CAPTIONS = {1: {"tab": "Carreras", "open": "PANTALLA CARRERA", "screen": "Carrera", "repeat": "Repetir Manga"},
            2: {"tab": "Races", "open": "SCREEN Race", "screen": "Race", "repeat": "Repeat Heat"}}


class FirstProgram(ral.Attempt):
    """The first program: the race opened ("PANTALLA CARRERA") and its race
    screen up on the heat (GO!!)."""

    def up(self, idioma):
        c = CAPTIONS[idioma]
        self.start()
        self.app = a11y.find_app("Velkor 2002", timeout=120 * SLOW, pid=self.proc.pid)
        ral.Atspi.set_timeout(int(25000 * SLOW), 30000)
        if self.app is None:
            raise Failed("the first is not on the accessibility bus; listed: %s" % a11y.listed())
        self.step = "open"
        self.press(self.wait(c["tab"], "page tab", timeout=120))
        self.pump(0.3)
        self.press(self.wait(c["open"], "push button"))
        self.step = "GO!!"
        self.press(self.wait("GO!!", "push button", window=ral.in_main), returns=False)
        self.wait(c["repeat"], "push button", window=lambda n, r: n == c["screen"])
        self.pump(1.0)


def attempt(build, folder, logpath, idioma, keep, listener):
    """The verdict of one language: "ok" or what went wrong."""
    with open(logpath, "w") as log:
        first = FirstProgram(build, folder, log, listener)
        second = None
        try:
            first.up(idioma)
            first.step = "the second program"
            slot = os.path.realpath(os.path.join(folder, "slot.mdb"))
            race = os.path.realpath(os.path.join(folder, "data", "CARRERA.mdb"))
            device = os.path.realpath(os.path.join(folder, "COM1"))
            held = open_files(first.proc.pid)
            if slot not in held or device not in held:
                raise Failed("the first holds neither slot.mdb nor the port: %s" % held)

            env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
            second = subprocess.Popen([os.path.join(build, "velkor2002")], cwd=folder, env=env, stdout=log,
                                      stderr=log)
            app = a11y.find_app("Velkor 2002", timeout=120 * SLOW, pid=second.pid)
            if app is None:
                raise Failed("the second is not on the bus (%s); listed: %s" % (
                    "running" if second.poll() is None else "exit %s" % second.poll(), a11y.listed()))
            box = None
            end = time.monotonic() + 60 * SLOW
            while box is None and time.monotonic() < end:
                for w in a11y.windows(app):
                    if a11y._safe(w.get_role_name, "") in ("alert", "dialog") and ral.showing(w):
                        box = w
                if box is None:
                    first.pump(0.2)
                    a11y._safe(app.clear_cache)
            if box is None:
                raise Failed("the second shows no box; windows: %s" % [
                    (a11y._safe(w.get_role_name, ""), a11y._safe(w.get_name, "")) for w in a11y.windows(app)])
            first.pump(0.5)
            texts = box_texts(box)
            said = "\n".join(t for r, t in texts if r == "label" and t)
            if keep:
                subprocess.run(["import", "-window", "root", os.path.join(keep, "box-%d.png" % idioma)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
                with open(os.path.join(keep, "box-%d.txt" % idioma), "w") as f:
                    f.write(said + "\n")
            problems = []
            if EXPECTED[idioma] not in said:
                problems.append("the box says %r" % said)
            if os.path.realpath(folder) not in said:
                problems.append("the box does not name the folder %s" % folder)
            if str(first.proc.pid) not in said:
                problems.append("the box does not name the process %d" % first.proc.pid)
            # While its box is up, the second holds nothing of the folder.
            mine = [f for f in open_files(second.pid)
                    if f.startswith(os.path.realpath(folder) + "/") or f == device]
            if mine:
                problems.append("the second holds %s" % mine)
            if problems:
                raise Failed("; ".join(problems))

            ok = a11y.find(box, None, "push button")
            if ok is None:
                raise Failed("no button in the box")
            first.press(ok, returns=False)
            try:
                code = second.wait(60 * SLOW)
            except subprocess.TimeoutExpired:
                raise Failed("the second did not end after OK")
            if code != 1:
                raise Failed("the second ended with %d" % code)
            if not first.alive():
                raise Failed("the first ended")
            held = open_files(first.proc.pid)
            if slot not in held or device not in held:
                raise Failed("the first let go of slot.mdb or the port: %s" % held)
            if race not in held:
                raise Failed("the first let go of its race file: %s" % held)
            return "ok"
        except Failed as e:
            return "failed at %s: %s" % (getattr(first, "step", "start"), e)
        finally:
            if second is not None and second.poll() is None:
                second.kill()
                second.wait()
            first.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--language", type=int, action="append", choices=(1, 2))
    ap.add_argument("--keep", help="folder that keeps the pictures of the box and the logs")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    keep = os.path.abspath(a.keep) if a.keep else None
    if not os.environ.get("OUTSIDE_SESSION"):
        # The run's one display and buses: the script again, inside them.
        here = os.path.join(HERE, "outside.sh")
        os.execve(here, [here, sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                  dict(os.environ, OUTSIDE_SESSION="1"))

    if not a11y.wait_for_display(60 * SLOW):
        print("the display %s never took a client" % os.environ.get("DISPLAY"), flush=True)
        return 1
    top = tempfile.mkdtemp(prefix="velkor-second.")
    listener = a11y.Listener()
    failures = 0
    try:
        for idioma in a.language or [1, 2]:
            folder = os.path.join(top, "folder-%d" % idioma)
            subprocess.run([sys.executable, os.path.join(HERE, "prepare_race.py"), os.path.join(build, "velkor-setup"),
                            folder, "--lanes", "4", "--heats", "1", "--fresh", "--name", "CARRERA"], check=True)
            write_language(folder, idioma)
            logpath = os.path.join(top, "programs-%d.log" % idioma)
            if keep:
                os.makedirs(keep, exist_ok=True)
            verdict = attempt(build, folder, logpath, idioma, keep, listener)
            if verdict != "ok":
                failures += 1
            if keep and os.path.exists(logpath):
                shutil.copy(logpath, keep)
            print("language %d: %s" % (idioma, verdict), flush=True)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
