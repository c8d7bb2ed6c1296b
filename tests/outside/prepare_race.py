#!/usr/bin/python3
"""Prepares a working folder for the program driven from outside: the folder
velkor-setup makes, then a race by pilots that has run its heats.

  prepare_race.py SETUP_TOOL FOLDER [--lanes N] [--heats H] [--name NAME]
                  [--first-code C] [--change LIST]

The race NAME (default "DIEZ") has N lanes (default 10), lane change
1,...,N (or LIST), N*H pilots (codes C to C+N*H-1, C 1 by default, all of
them in slot.mdb), a plan of H
heats of N seats, the current heat H, every heat "Terminada", and for each
heat a few laps per pilot in Historial and a result row in General.
"""
import argparse
import datetime
import os
import shutil
import sqlite3
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("setup")
    ap.add_argument("folder")
    ap.add_argument("--lanes", type=int, default=10)
    ap.add_argument("--heats", type=int, default=3)
    ap.add_argument("--name", default="DIEZ")
    ap.add_argument("--model", default="Korvat 200")
    ap.add_argument("--fresh", action="store_true",
                    help="the race's heats are planned and none has run (current heat 1)")
    ap.add_argument("--practice", action="store_true",
                    help="a practice (kind Entrenamientos) of N*H pilots instead of a race")
    ap.add_argument("--first-code", type=int, default=1, help="the first pilot's code (the others follow)")
    ap.add_argument("--change", help="the lane-change list (default 1,...,N,)")
    a = ap.parse_args()

    if os.path.exists(a.folder):
        shutil.rmtree(a.folder)
    subprocess.run([a.setup, a.folder], check=True, stdout=subprocess.DEVNULL)
    lanes, heats = a.lanes, a.heats
    pilots = lanes * heats
    first = a.first_code

    slot = sqlite3.connect(os.path.join(a.folder, "slot.mdb"))
    slot.execute("UPDATE Configuracio SET contavoltes = ?", (a.model,))
    slot.execute("INSERT INTO Clubs (Codi, NomClub) VALUES (1, 'Club')")
    slot.execute("INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Pista', ?)", (lanes,))
    for c in range(first, first + pilots):
        slot.execute("INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (?, ?, ?, 'Club')",
                     (c, "Pilot%d" % c, "Apellido%d" % c))
    slot.execute("INSERT INTO Curses (NomCursa, Pista, Data, TipusCursa, Carrils, Pilot) "
                 "VALUES (?, 'Pista', ?, ?, ?, 1)",
                 (a.name, datetime.date.today().isoformat(), "6" if a.practice else "0", lanes))
    slot.commit()
    slot.close()

    if a.practice:
        path = os.path.join(a.folder, "data", a.name + ".mdb")
        shutil.copyfile(os.path.join(a.folder, "bases", "entrena.mdb"), path)
        race = sqlite3.connect(path)
        return finish(race, first, pilots, 0)

    path = os.path.join(a.folder, "data", a.name + ".mdb")
    shutil.copyfile(os.path.join(a.folder, "bases", "carreravpt.mdb"), path)
    race = sqlite3.connect(path)
    change = a.change if a.change is not None else ",".join(str(k) for k in range(1, lanes + 1)) + ","
    race.execute("UPDATE Config SET CambioCarril = ?, CambioCarrilActual = 0, mangaactual = ?, totalmangas = ?, "
                 "nummangas = ?, crono = 0, CarrilCrono = 1, Repeticion = 1, agrupacions = 0, NumAgrupacions = 0, "
                 "MangaAuto = 1, mangaman = 0", (change, 1 if a.fresh else heats, heats, heats))
    for k in range(1, lanes + 1):
        race.execute('ALTER TABLE General ADD COLUMN "TVueltas%d" LONG INTEGER' % k)
        race.execute('ALTER TABLE General ADD COLUMN "Carril%d" BYTE' % k)
        race.execute('ALTER TABLE General ADD COLUMN "Tiempo%d" LONG INTEGER' % k)
    race.execute('ALTER TABLE General ADD COLUMN "Pasada" INTEGER')
    race.execute("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')")
    ordre = 0
    for h in range(1, heats + 1):
        if not a.fresh:
            race.execute("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (?, 'Terminada')", (h,))
        for seat in range(lanes):
            code = first + (h - 1) * lanes + seat
            race.execute("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (?, ?, ?, ?, ?)",
                         (ordre, h, code, "Pilot%d" % code, "Apellido%d" % code))
            ordre += 1
            if a.fresh:
                continue
            # Two laps on each lane of the rotation.
            total, clock = 0, 0
            for segment in range(lanes):
                lane = (seat + segment) % lanes + 1
                for lap in range(1, 3):
                    t = 9999999 if lap == 1 else 5000 + code * 10
                    clock += 5000
                    race.execute("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, "
                                 "Tiempo, tiempototal) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                 (code, code, lane, h, segment, lap, t, clock))
                    total += 1
            cols = ["CodiPilot", "TotalVueltas", "Coma", "Pasada"]
            vals = [code, total, 3, h]
            for k in range(1, lanes + 1):
                cols += ["TVueltas%d" % k, "Carril%d" % k, "Tiempo%d" % k]
                vals += [2, k, 5000 + code * 10]
            race.execute("INSERT INTO General (%s) VALUES (%s)" % (
                ", ".join('"%s"' % c for c in cols), ", ".join("?" * len(vals))), vals)
    return finish(race, first, pilots, 1)


def finish(race, first, pilots, enmanga):
    """The race's pilots (Enmanga as given), and the file closed."""
    for c in range(first, first + pilots):
        race.execute("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (?, ?, ?, ?)",
                     (c, "Pilot%d" % c, "Apellido%d" % c, enmanga))
    race.commit()
    race.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
