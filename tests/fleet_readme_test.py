#!/usr/bin/env python3
"""The SQLite example of the README's section "Анализ парка", run as it stands on a folder
of generated read-outs (one well read out twice, a damaged file): the files that did not
open, and the stops by well and reason counted as `journal --json` has them for the month
of the example and, with the month widened to the whole journal, as `kalmet-cli pie`
counts them per session."""
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

cli, gen, readme = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def expect(cond, what):
    if not cond:
        failures.append(what)


def example():
    text = open(readme, encoding="utf-8").read()
    section = text.split("\n## Анализ парка\n", 1)[1].split("\n## ", 1)[0]
    return re.search(r"```sh\n(.*?)```", section, re.S).group(1)


def run_example(script, work):
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(cli)) + os.pathsep + os.environ["PATH"])
    r = subprocess.run(["bash", "-c", script], cwd=work, env=env, capture_output=True, text=True)
    expect(r.returncode == 0, f"example: exit code {r.returncode}: {r.stderr}")
    tables, rows = [], None
    for line in r.stdout.splitlines():
        cells = line.split("\t")
        if cells[0] in ("file", "field"):
            rows = []
            tables.append((cells, rows))
        else:
            rows.append(cells)
    return tables


def stop_reason(name):
    return name.split(":", 1)[0]


script = example()
month = re.findall(r"time >= '(\d{4}-\d\d-\d\d)' AND time < '(\d{4}-\d\d-\d\d)'", script)
expect(len(month) == 1, f"example: the month's bounds {month}")
first, last = month[0] if month else ("", "")

with tempfile.TemporaryDirectory() as work:
    folder = os.path.join(work, "Зачитки")
    os.makedirs(os.path.join(folder, "повторно"))
    sessions = []
    for i, (protocol, kind) in enumerate([(0, "z4k"), (1, "xml"), (2, "z5k"), (1, "z4k")]):
        ext = {"xml": "xml", "z4k": "Z4K", "z5k": "Z5K"}[kind]
        path = os.path.join(folder, f"w{i}.{ext}")
        subprocess.run([gen, "--protocol", str(protocol), "--kind", kind, "--seed", str(90 + i),
                        "--events", "400", "-o", path], check=True)
        sessions.append(path)
    # The same read-out again, as a second visit to the well would give it.
    shutil.copy(sessions[1], os.path.join(folder, "повторно"))
    damaged = os.path.join(folder, "повреждён.Z4K")
    open(damaged, "wb").write(bytes(range(256)) * 2)

    # What each session has: its well and its stops with their time and reason.
    wells = {}
    stops = collections.Counter()
    pie = collections.Counter()
    for path in sessions:
        info = dict(line.split(": ", 1) for line in
                    subprocess.run([cli, "info", path], capture_output=True, text=True).stdout.splitlines()
                    if ": " in line)
        well = (info["field"], info["cluster"], info["well"])
        expect(well not in wells, f"{path}: the well of {wells.get(well)}")
        wells[well] = path
        journal = subprocess.run([cli, "journal", path, "--json"], capture_output=True, text=True).stdout
        for line in journal.splitlines():
            e = json.loads(line)
            day = e["time"][:10].replace(".", "-")
            if e["stop"] == 1 and not e["graph"] and first <= day < last:
                stops[well + (stop_reason(e["name"]),)] += 1
        out = subprocess.run([cli, "pie", path, "--kind", "stops"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            kind, *cells = line.split("\t")
            if kind == "slice":
                pie[well + (cells[0],)] += int(cells[1])
    expect(sum(stops.values()) > 0, f"no stops in {first}..{last}")

    def check(tables, expected, label):
        expect([cells for cells, _ in tables] == [["file", "error"], ["field", "cluster", "well", "reason", "stops"]],
               f"{label}: tables {[cells for cells, _ in tables]}")
        if len(tables) != 2:
            return
        failed = [row[0] for row in tables[0][1]]
        expect(failed == ["Зачитки/повреждён.Z4K"], f"{label}: read-outs that did not open {failed}")
        got = collections.Counter({tuple(row[:4]): int(row[4]) for row in tables[1][1]})
        expect(len(got) == len(tables[1][1]), f"{label}: a well and reason twice")
        expect(got == expected, f"{label}: stops\n{sorted(got.items())}\n-- expected --\n{sorted(expected.items())}")

    check(run_example(script, work), stops, f"{first}..{last}")
    whole = script.replace(f"'{first}'", "'0000-01-01'").replace(f"'{last}'", "'9999-12-31'")
    check(run_example(whole, work), pie, "the whole journal")

for f in failures:
    print("fleet_readme_test:", f)
print(f"fleet_readme_test: {'FAILED' if failures else 'ok'}")
sys.exit(1 if failures else 0)
