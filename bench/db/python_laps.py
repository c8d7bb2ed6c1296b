#!/usr/bin/env python3
"""The same durable lap inserts as bench_db, made through Python's sqlite3:
a copy of the race template in WAL mode with synchronous FULL, one committed
transaction per lap. Prints the laps per second.

    python_laps.py TEMPLATE [SECONDS]
"""
import os
import shutil
import sqlite3
import sys
import tempfile
import time


def main():
    template = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    with tempfile.TemporaryDirectory(dir=os.environ.get("VK_BENCH_DIR")) as d:
        path = os.path.join(d, "BenchPython.mdb")
        shutil.copyfile(template, path)
        con = sqlite3.connect(path, isolation_level=None)  # autocommit: one transaction per statement
        assert con.execute("PRAGMA journal_mode=WAL").fetchone()[0] == "wal"
        con.execute("PRAGMA synchronous=FULL")
        sql = ("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, CambioCarril) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)")
        lap = 0
        start = time.perf_counter()
        end = start + seconds
        while True:
            for _ in range(100):
                lap += 1
                con.execute(sql, (lap % 8 + 1, lap, lap % 8 + 1, 12345 + lap % 1000, lap * 4321, 1, 0))
            now = time.perf_counter()
            if now >= end:
                break
        con.close()
        rate = lap / (now - start)
        print(f"python sqlite3 {sqlite3.sqlite_version}: {lap} laps in {now - start:.2f} s = {rate:.0f} laps/s")


if __name__ == "__main__":
    main()
