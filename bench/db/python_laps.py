#!/usr/bin/env python3
"""The same durable lap inserts as bench_db, made through Python's sqlite3:
a copy of the race template in WAL mode with synchronous FULL, one committed
transaction per lap.

    python_laps.py TEMPLATE [SECONDS]
        prints the laps per second of Python's sqlite3
    python_laps.py TEMPLATE SECONDS BENCH_DB ROUNDS
        alternates ROUNDS times between bench_db (the recordset path and the
        statement path) and Python, so that both meet the same disk load, and
        prints the median of each
"""
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time


def python_rate(template, seconds):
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
            for _ in range(50):
                lap += 1
                con.execute(sql, (lap % 8 + 1, lap, lap % 8 + 1, 12345 + lap % 1000, lap * 4321, 1, 0))
            now = time.perf_counter()
            if now >= end:
                break
        con.close()
        return lap / (now - start)


def bench_rates(bench, seconds):
    out = subprocess.run([bench, f"--benchmark_min_time={seconds}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    rates = {}
    for b in json.loads(out)["benchmarks"]:
        name = b["name"].split("/")[0]
        rates[name] = b["laps_per_s"]
    return rates


def main():
    template = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    if len(sys.argv) <= 3:
        print(f"python sqlite3 {sqlite3.sqlite_version}: {python_rate(template, seconds):.0f} laps/s")
        return
    bench, rounds = sys.argv[3], int(sys.argv[4])
    runs = {"python sqlite3": []}
    for _ in range(rounds):
        for name, rate in bench_rates(bench, seconds).items():
            runs.setdefault(name, []).append(rate)
        runs["python sqlite3"].append(python_rate(template, seconds))
    for name, rates in runs.items():
        shown = " ".join(f"{r:.0f}" for r in rates)
        print(f"{name:28s} median {statistics.median(rates):7.0f} laps/s   (rounds: {shown})")


if __name__ == "__main__":
    main()
