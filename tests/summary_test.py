#!/usr/bin/env python3
"""kalmet-cli summary over a folder of generated sessions and damaged files: one record
per session in file order, the generator's facts in the records, damaged files as records
with their error (the run goes on and ends with exit code 1), JSON lines and CSV alike."""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

cli, gen = sys.argv[1], sys.argv[2]
failures = []


def expect(cond, what):
    if not cond:
        failures.append(what)


with tempfile.TemporaryDirectory() as work:
    folder = os.path.join(work, "fleet")
    os.makedirs(os.path.join(folder, "sub"))
    facts = {}
    for i, (protocol, kind) in enumerate([(0, "xml"), (1, "z4k"), (2, "z5k"), (0, "z5k"), (2, "xml")]):
        ext = {"xml": "xml", "z4k": "Z4K", "z5k": "Z5K"}[kind]
        path = os.path.join(folder, "sub" if i == 3 else "", f"s{i}.{ext}")
        subprocess.run([gen, "--protocol", str(protocol), "--kind", kind, "--seed", str(40 + i),
                        "--facts", path + ".json", "-o", path], check=True)
        facts[path] = json.load(open(path + ".json"))
    damaged = {
        os.path.join(folder, "cut.Z5K"): open(os.path.join(folder, "s2.Z5K"), "rb").read()[:60],
        os.path.join(folder, "noise.Z4K"): bytes(range(256)) * 3,
        os.path.join(folder, "empty.xml"): b"",
    }
    for path, data in damaged.items():
        open(path, "wb").write(data)
    open(os.path.join(folder, "notes.txt"), "w").write("not a session")
    missing = os.path.join(work, "absent.Z4K")
    expected_files = sorted(list(facts) + list(damaged)) + [missing]

    def run(fmt, jobs):
        r = subprocess.run([cli, "summary", folder, missing, "--format", fmt, "--jobs", str(jobs)],
                           capture_output=True, text=True)
        expect(r.returncode == 1, f"{fmt}: exit code {r.returncode}, expected 1 (files failed)")
        return r.stdout

    for jobs in (1, 3):
        records = [json.loads(line) for line in run("jsonl", jobs).splitlines()]
        expect([r["file"] for r in records] == expected_files,
               f"jsonl --jobs {jobs}: files {[r['file'] for r in records]}")
        for r in records:
            if r["file"] in facts:
                f = facts[r["file"]]
                expect(r["error"] is None, f"{r['file']}: error {r['error']}")
                for key, fact in (("protocol", "protocol"), ("version", "version"), ("well", "well"),
                                  ("cluster", "cluster"), ("field", "field"),
                                  ("starts", "start-count"), ("work_time", "work-time"),
                                  ("idle_time", "idle-time"), ("stops", "stops"),
                                  ("journal_events", "journal-events"),
                                  ("measurement_slices", "measurement-slices")):
                    expect(str(r.get(key)) == str(f[fact]), f"{r['file']}: {key} {r.get(key)} != {f[fact]}")
                expect(sum(r["stops_by_reason"].values()) == r["stops"], f"{r['file']}: stops by reason")
                expect(r["first_journal"] <= r["last_journal"], f"{r['file']}: journal span")
            else:
                expect(r["error"] and os.path.basename(r["file"]) in r["error"],
                       f"{r['file']}: error naming the file, got {r['error']}")
                expect("protocol" not in r, f"{r['file']}: fields of a session that did not open")

    rows = list(csv.DictReader(io.StringIO(run("csv", 2))))
    expect([row["file"] for row in rows] == expected_files, "csv: files")
    expect(all(bool(row["error"]) == (row["file"] not in facts) for row in rows), "csv: errors")

    usage = subprocess.run([cli, "summary", folder], capture_output=True, text=True)
    expect(usage.returncode == 2 and "--format" in usage.stderr, "no --format: usage error")
    usage = subprocess.run([cli, "summary", folder, "--format", "jsonl", "--jobs", "0"],
                           capture_output=True, text=True)
    expect(usage.returncode == 2 and "--jobs" in usage.stderr, "--jobs 0: usage error")

for f in failures:
    print("summary_test:", f)
sys.exit(1 if failures else 0)
