#!/usr/bin/python3
"""Prepares a working folder for the program driven from outside: the folder
velkor-setup makes, then a race by pilots that has run its heats.

  prepare_race.py SETUP_TOOL FOLDER [--lanes N] [--heats H] [--name NAME]
                  [--first-code C] [--change LIST] [--fresh [--teams]]

The race NAME (default "DIEZ") has N lanes (default 10), lane change
1,...,N (or LIST), N*H pilots (codes C to C+N*H-1, C 1 by default, all of
them in slot.mdb), a plan of H
heats of N seats, the current heat H, every heat "Terminada", and for each
heat a few laps per pilot in Historial and a result row in General.
With --teams (a race that has not run, --fresh) the race is one of teams
(kind 2, "Resistencia por equipos a tiempo"): the codes are teams
("Equipo<code>"), each of two pilots coded <code>1 and <code>2, the first
of whom has the car (his stint open in HistorialEquips).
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
    ap.add_argument("--teams", action="store_true", help="a race of teams of two pilots (with --fresh)")
    a = ap.parse_args()
    if a.teams and not a.fresh:
        ap.error("--teams makes a race that has not run: add --fresh")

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
    drivers = {c: [c * 10 + 1, c * 10 + 2] if a.teams else [c] for c in range(first, first + pilots)}
    for c, codes in drivers.items():
        if a.teams:
            slot.execute("INSERT INTO Equips (Codi, NomEquip) VALUES (?, ?)", (c, "Equipo%d" % c))
        for d in codes:
            slot.execute("INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (?, ?, ?, 'Club')",
                         (d, "Pilot%d" % d, "Apellido%d" % d))
    slot.execute("INSERT INTO Curses (NomCursa, Pista, Data, TipusCursa, Carrils, Pilot) "
                 "VALUES (?, 'Pista', ?, ?, ?, 1)",
                 (a.name, datetime.date.today().isoformat(), "6" if a.practice else "2" if a.teams else "0", lanes))
    slot.commit()
    slot.close()

    if a.practice:
        path = os.path.join(a.folder, "data", a.name + ".mdb")
        shutil.copyfile(os.path.join(a.folder, "bases", "entrena.mdb"), path)
        race = sqlite3.connect(path)
        return finish(race, first, pilots, 0)

    path = os.path.join(a.folder, "data", a.name + ".mdb")
    shutil.copyfile(os.path.join(a.folder, "bases", "CarreraVET.mdb" if a.teams else "carreravpt.mdb"), path)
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
                         (ordre, h, code, "Equipo%d" % code if a.teams else "Pilot%d" % code,
                          "" if a.teams else "Apellido%d" % code))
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
    if a.teams:
        return finish_teams(race, drivers)
    return finish(race, first, pilots, 1)


def finish(race, first, pilots, enmanga):
    """The race's pilots (Enmanga as given), and the file closed."""
    for c in range(first, first + pilots):
        race.execute("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (?, ?, ?, ?)",
                     (c, "Pilot%d" % c, "Apellido%d" % c, enmanga))
    race.commit()
    race.close()
    return 0


def finish_teams(race, drivers):
    """The race's teams and their pilots; each team's first pilot has the
    car from a quarter of an hour ago (an open stint)."""
    since = (datetime.datetime.now() - datetime.timedelta(minutes=15)).isoformat(timespec="seconds")
    for team, codes in drivers.items():
        race.execute("INSERT INTO EquipsCursa (Codi, Nom, Enmanga) VALUES (?, ?, 1)", (team, "Equipo%d" % team))
        for d in codes:
            race.execute("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga, CodiEquip, NomEquip) "
                         "VALUES (?, ?, ?, 1, ?, ?)", (d, "Pilot%d" % d, "Apellido%d" % d, team, "Equipo%d" % team))
        race.execute("INSERT INTO HistorialEquips (CodiEquip, codipilots, horaentrada) VALUES (?, ?, ?)",
                     (team, codes[0], since))
    race.commit()
    race.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
