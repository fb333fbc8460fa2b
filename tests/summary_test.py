#!/usr/bin/env python3
"""kalmet-cli summary over a folder of generated sessions and damaged files: one record
per session in file order, the generator's facts in the records, damaged files as records
with every field (empty) and their error (the run goes on and ends with exit code 1),
JSON lines and CSV alike; stops by reason as the pie counts them; the read-out time as
`info` prints it, without the title's "."; CSV with a header row, and with --excel
semicolons and a UTF-8 BOM."""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

cli, gen = sys.argv[1], sys.argv[2]
failures = []
FIELDS = ["file", "kind", "protocol", "version", "software", "field", "cluster", "well",
          "session_time", "starts", "work_time", "idle_time", "stops", "stops_by_reason",
          "first_journal", "last_journal", "journal_events", "graph_samples",
          "measurement_slices", "warnings", "error"]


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
                expect(list(r) == FIELDS, f"{r['file']}: fields {list(r)}")
                expect(all(r[k] is None for k in FIELDS if k not in ("file", "kind", "error")),
                       f"{r['file']}: fields of a session that did not open are empty: {r}")
        by_file = {r["file"]: r for r in records}

    # Every opened record: the fields in the documented order; the stops by reason are the
    # pie's slices (dictionary names, never the event's extended text) and add up to the
    # stops; the read-out time is info's, without a trailing ".".
    for path in facts:
        r = by_file[path]
        expect(list(r) == FIELDS, f"{path}: fields {list(r)}")
        pie = subprocess.run([cli, "pie", path, "--kind", "stops"], capture_output=True, text=True,
                             check=True).stdout.splitlines()
        slices = {}
        for line in pie[1:]:
            _, name, value = line.split("\t")
            slices[name] = slices.get(name, 0) + int(value)
        expect(r["stops_by_reason"] == slices, f"{path}: stops by reason {r['stops_by_reason']}, pie {slices}")
        expect(not any(":[" in name for name in r["stops_by_reason"]),
               f"{path}: a reason with the event's extended text: {list(r['stops_by_reason'])}")
        info = subprocess.run([cli, "info", path], capture_output=True, text=True, check=True).stdout
        info_time = [l.split(": ", 1)[1] for l in info.splitlines() if l.startswith("session-time: ")]
        expect(info_time == [r["session_time"]], f"{path}: info {info_time}, summary {r['session_time']}")
        expect(r["session_time"] and not r["session_time"].endswith("."),
               f"{path}: session time {r['session_time']!r}")

    text = run("csv", 2)
    expect(text.startswith(",".join(FIELDS) + "\n"), f"csv: header row {text[:80]!r}")
    rows = list(csv.DictReader(io.StringIO(text)))
    expect([row["file"] for row in rows] == expected_files, "csv: files")
    expect(all(bool(row["error"]) == (row["file"] not in facts) for row in rows), "csv: errors")
    expect(all(row["session_time"] == by_file[row["file"]]["session_time"] for row in rows
               if row["file"] in facts), "csv: session times")
    for row in rows:
        if row["file"] not in facts:
            expect(all(row[k] == "" for k in FIELDS if k not in ("file", "kind", "error")),
                   f"csv {row['file']}: fields of a session that did not open are empty")

    # --excel: a UTF-8 BOM, semicolons, the same cells.
    r = subprocess.run([cli, "summary", folder, missing, "--format", "csv", "--excel"],
                       capture_output=True)
    expect(r.returncode == 1, f"--excel: exit code {r.returncode}")
    expect(r.stdout.startswith(b"\xef\xbb\xbf" + ";".join(FIELDS).encode() + b"\n"),
           f"--excel: BOM and header {r.stdout[:80]!r}")
    excel_rows = list(csv.DictReader(io.StringIO(r.stdout.decode("utf-8-sig")), delimiter=";"))
    expect(excel_rows == rows, "--excel: the same cells as the plain CSV")
    usage = subprocess.run([cli, "summary", folder, "--format", "jsonl", "--excel"],
                           capture_output=True, text=True)
    expect(usage.returncode == 2 and "--excel" in usage.stderr, "--excel with jsonl: usage error")

    # The same session as ".xml" and ".Z4K": one read-out time.
    times = []
    for kind in ("xml", "z4k"):
        path = os.path.join(work, "same." + kind)
        subprocess.run([gen, "--protocol", "1", "--kind", kind, "--seed", "77", "-o", path], check=True)
        out = subprocess.run([cli, "summary", path, "--format", "jsonl"], capture_output=True,
                             text=True).stdout
        times.append(json.loads(out)["session_time"])
    expect(times[0] == times[1], f"read-out time of .xml and .Z4K: {times}")

    usage = subprocess.run([cli, "summary", folder], capture_output=True, text=True)
    expect(usage.returncode == 2 and "--format" in usage.stderr, "no --format: usage error")
    usage = subprocess.run([cli, "summary", folder, "--format", "jsonl", "--jobs", "0"],
                           capture_output=True, text=True)
    expect(usage.returncode == 2 and "--jobs" in usage.stderr, "--jobs 0: usage error")

for f in failures:
    print("summary_test:", f)
sys.exit(1 if failures else 0)
