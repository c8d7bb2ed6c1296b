#!/usr/bin/env python3
"""What the indexes of Historial cost a lap and what they save the reads.

Each set of indexes gets a fresh file in WAL mode (as a race file is
opened), a race of LAPS laps of 40 pilots written one commit a lap with the
log never copied back (so that the log's growth per lap shows what one lap
writes), then the reads of the live classification (the look-ups of
LapFigures, each on the index it names when that index is there) and the
whole-heat delete.

    historial_indexes.py [LAPS]
"""
import os
import sqlite3
import sys
import tempfile
import time

P, M, K, V, T, L, TT = "CodiPilot", "Manga", "CambioCarril", "Vuelta", "Tiempo", "Carril", "tiempototal"
ALL = {
    "heat_pilot_lane": [M, P, L],
    "segment_lap": [P, M, K, V, T],
    "segment_best": [P, M, K, T],
    "segment_latest": [P, M, K, TT, T],
    "lane_lap": [P, M, L, V, T],
    "race_best": [P, T],
    "hand_rows": [V],
}
READS = [
    ("segment_lap", "SELECT Vuelta FROM Historial {ix} WHERE CodiPilot = ? AND Manga = ? AND CambioCarril = ? "
                    "AND Tiempo > 0 ORDER BY Vuelta DESC LIMIT 1", lambda p: (p, 1, 0)),
    ("segment_best", "SELECT Tiempo FROM Historial {ix} WHERE CodiPilot = ? AND Manga = ? AND CambioCarril = ? "
                     "AND Tiempo > 0 AND Tiempo <> 9999999 ORDER BY Tiempo LIMIT 1", lambda p: (p, 1, 0)),
    ("segment_latest", "SELECT tiempototal FROM Historial {ix} WHERE CodiPilot = ? AND Manga = ? AND CambioCarril = ? "
                       "AND Tiempo > 0 AND tiempototal IS NOT NULL ORDER BY tiempototal DESC LIMIT 1", lambda p: (p, 1, 0)),
    ("lane_lap", "SELECT Vuelta FROM Historial {ix} WHERE CodiPilot = ? AND Manga = ? AND Carril = ? AND Tiempo > 0 "
                 "ORDER BY Vuelta DESC LIMIT 1", lambda p: (p, 1, p)),
    ("race_best", "SELECT Tiempo FROM Historial {ix} WHERE CodiPilot = ? AND Tiempo > 0 AND Tiempo <> 9999999 "
                  "ORDER BY Tiempo LIMIT 1", lambda p: (p,)),
    ("hand_rows", "SELECT CodiPilot, CambioCarril, Vuelta FROM Historial {ix} WHERE Vuelta <= 0 AND Tiempo > 0", None),
]


def run(names, laps):
    with tempfile.TemporaryDirectory(dir=os.environ.get("VK_BENCH_DIR")) as d:
        path = os.path.join(d, "Carrera.mdb")
        con = sqlite3.connect(path, isolation_level=None)
        con.execute("CREATE TABLE Historial (CodiPilot INTEGER, Pilot INTEGER, Carril SMALLINT, Manga SMALLINT, "
                    "CambioCarril SMALLINT, Vuelta INTEGER, Tiempo INTEGER, tiempototal INTEGER)")
        for n in names:
            con.execute("CREATE INDEX ix_%s ON Historial (%s)" % (n, ", ".join(ALL[n])))
        assert con.execute("PRAGMA journal_mode=WAL").fetchone()[0] == "wal"
        con.execute("PRAGMA synchronous=OFF")
        con.execute("PRAGMA wal_autocheckpoint=0")
        con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        ins = "INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, CambioCarril) VALUES (?,?,?,?,?,?,?)"
        t0 = time.perf_counter()
        for i in range(laps):
            con.execute(ins, (i % 40 + 1, i // 40 + 1, i % 40 + 1, 2000 + i % 50, i * 50, 1, (i // 4000) % 4))
        write_s = time.perf_counter() - t0
        wal = os.path.getsize(path + "-wal")
        con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        reads = {}
        for name, sql, args in READS:
            ix = ("INDEXED BY ix_%s" % name) if name in names else ""
            q = sql.format(ix=ix)
            rounds = 40 if args else 3
            t0 = time.perf_counter()
            for r in range(rounds):
                if args:
                    con.execute(q, args(r % 40 + 1)).fetchall()
                else:
                    con.execute(q).fetchall()
            reads[name] = (time.perf_counter() - t0) / rounds * 1e6
        con.execute("BEGIN")
        t0 = time.perf_counter()
        con.execute("DELETE FROM Historial WHERE Manga = ?", (2,))  # a heat without rows: the look-up alone
        reads["heat_delete"] = (time.perf_counter() - t0) * 1e6
        con.execute("ROLLBACK")
        con.close()
        return write_s / laps * 1e6, wal / laps, reads


def main():
    laps = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    sets = [
        ("all seven", list(ALL)),
        ("without heat_pilot_lane", [n for n in ALL if n != "heat_pilot_lane"]),
        ("none", []),
    ]
    for label, names in sets:
        us, wal, reads = run(names, laps)
        print("%-24s %6.1f us/lap  %6.1f KB of log/lap" % (label, us, wal / 1024))
        print("    reads (us): " + "  ".join("%s %.0f" % (k, v) for k, v in reads.items()))


if __name__ == "__main__":
    main()
