#!/usr/bin/env python3
"""kalmet-cli events over a folder of samples, generated sessions and damaged files: the
records of every session in the order summary lists the files, each session's journal
events as `journal --json` gives them (graph samples left out), the names as summary reads
them; a damaged file as one record with its error (the run goes on, exit code 1); JSON
lines and CSV alike, with one worker and with several."""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

cli, gen, samples = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []
FIELDS = ["file", "field", "cluster", "well", "key", "time", "code", "name", "stop", "ex", "error"]


def expect(cond, what):
    if not cond:
        failures.append(what)


def run(*args):
    return subprocess.run([cli, *args], capture_output=True, text=True)


def expected_events(path, names):
    """The records of one session from `journal --json` and the names summary read."""
    r = run("journal", path, "--json")
    assert r.returncode == 0, f"journal {path}: {r.stderr}"
    records = []
    for line in r.stdout.splitlines():
        e = json.loads(line)
        if e["graph"]:
            continue
        date, clock = e["time"].split(" ")
        records.append({
            "file": path, **names, "key": e["key"], "time": date.replace(".", "-") + " " + clock,
            "code": e["code"], "name": e["name"], "stop": e["stop"],
            "ex": [{k: x[k] for k in ("name", "text", "ed")} for x in e.get("ex", []) if x["name"]],
        })
    return records


def as_csv_row(record):
    """A JSON record as the CSV row writes it."""
    row = {k: "" if record.get(k) is None else str(record[k]) for k in FIELDS}
    if isinstance(record.get("ex"), list):
        row["ex"] = "; ".join(f"{x['name']}={x['text']}" + (f" {x['ed']}" if x["ed"] else "")
                              for x in record["ex"])
    return row


with tempfile.TemporaryDirectory() as work:
    folder = os.path.join(work, "fleet")
    os.makedirs(os.path.join(folder, "sub"))
    for sample in ("ksu-v0-pump.xml", "ksu-v1-pump.Z5K", "ksu-v2-pump.Z4K"):
        shutil.copy(os.path.join(samples, sample), folder)
    for i, (protocol, kind) in enumerate([(0, "z4k"), (1, "xml"), (2, "z5k")]):
        ext = {"xml": "xml", "z4k": "Z4K", "z5k": "Z5K"}[kind]
        path = os.path.join(folder, "sub" if i == 1 else "", f"g{i}.{ext}")
        subprocess.run([gen, "--protocol", str(protocol), "--kind", kind, "--seed", str(70 + i),
                        "--events", "300", "-o", path], check=True)
    # A session without events gives no record and no error.
    subprocess.run([gen, "--protocol", "1", "--kind", "z4k", "--seed", "80", "--events", "0",
                    "-o", os.path.join(folder, "quiet.Z4K")], check=True)
    damaged = {
        "noise.Z4K": bytes(range(256)) * 3,
        "empty.xml": b"",
        "cut.Z5K": open(os.path.join(folder, "ksu-v1-pump.Z5K"), "rb").read()[:60],
    }
    for name, data in damaged.items():
        open(os.path.join(folder, name), "wb").write(data)
    open(os.path.join(folder, "notes.txt"), "w").write("not a session")
    missing = os.path.join(work, "absent.Z4K")

    # The files and names as summary lists them.
    r = run("summary", folder, missing, "--format", "jsonl", "--jobs", "1")
    sessions = [json.loads(line) for line in r.stdout.splitlines()]
    expected = []
    for s in sessions:
        if s["error"]:
            expected.append({"file": s["file"], "error": s["error"]})
        else:
            names = {k: s[k] for k in ("field", "cluster", "well")}
            expected += expected_events(s["file"], names)
    opened = [s["file"] for s in sessions if not s["error"]]
    expect(len(opened) == 7 and len(sessions) == 11, f"summary: {len(opened)} of {len(sessions)} opened")

    for jobs in (1, 3):
        r = run("events", folder, missing, "--format", "jsonl", "--jobs", str(jobs))
        expect(r.returncode == 1, f"jsonl --jobs {jobs}: exit code {r.returncode}, expected 1")
        got = [json.loads(line) for line in r.stdout.splitlines()]
        expect(all(list(g) == FIELDS[:-1] for g in got if g.get("error") is None),
               f"jsonl --jobs {jobs}: fields of an event record")
        expect(all(list(g) == FIELDS for g in got if g.get("error") is not None),
               f"jsonl --jobs {jobs}: fields of an error record")
        for g, e in zip(got, expected):
            if "error" in e:
                expect(g["file"] == e["file"] and g["error"] and os.path.basename(e["file"]) in g["error"]
                       and all(g[k] is None for k in FIELDS[1:-1]),
                       f"jsonl --jobs {jobs}: error record {g}")
            else:
                expect(g == e, f"jsonl --jobs {jobs}: {g}\n-- expected --\n{e}")
        expect(len(got) == len(expected), f"jsonl --jobs {jobs}: {len(got)} records, expected {len(expected)}")

    r = run("events", folder, missing, "--format", "csv", "--jobs", "2")
    expect(r.returncode == 1, f"csv: exit code {r.returncode}")
    expect(not r.stdout.startswith("\ufeff"), "csv: a byte order mark")
    expect(r.stdout.splitlines()[0] == ",".join(FIELDS), f"csv: header {r.stdout.splitlines()[0]}")
    rows = list(csv.DictReader(io.StringIO(r.stdout)))
    expect(len(rows) == len(expected), f"csv: {len(rows)} rows, expected {len(expected)}")
    for row, e in zip(rows, expected):
        if "error" in e:
            expect(row["file"] == e["file"] and row["error"]
                   and all(row[k] == "" for k in FIELDS[1:-1]), f"csv: error row {row}")
        else:
            expect(row == as_csv_row(e), f"csv: {row}\n-- expected --\n{as_csv_row(e)}")

    # Sessions only: exit code 0, nothing on standard error.
    r = run("events", *opened, "--format", "csv")
    expect(r.returncode == 0 and r.stderr == "", f"sessions only: {r.returncode} {r.stderr!r}")
    expect(len(r.stdout.splitlines()) == 1 + sum("error" not in e for e in expected), "sessions only: rows")

    for args, option in ((("events", folder), "--format"),
                         (("events", folder, "--format", "xml"), "--format"),
                         (("events", folder, "--format", "csv", "--jobs", "0"), "--jobs"),
                         (("events", "--format", "csv"), None)):
        r = run(*args)
        expect(r.returncode == 2 and r.stdout == "", f"{args}: exit code {r.returncode}")
        expect(option is None or option in r.stderr, f"{args}: stderr {r.stderr!r}")
    empty = os.path.join(work, "nothing")
    os.makedirs(empty)
    r = run("events", empty, "--format", "jsonl")
    expect(r.returncode == 1 and r.stdout == "" and len(r.stderr.splitlines()) == 1,
           f"empty folder: {r.returncode} {r.stderr!r}")

for f in failures:
    print("events_test:", f)
print(f"events_test: {'FAILED' if failures else 'ok'}")
sys.exit(1 if failures else 0)
