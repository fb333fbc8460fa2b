#!/usr/bin/env python3
"""kalmet-cli events survives its workers. Workers are killed from outside during a run
over many files: each costs at most the file it was reading, which gets one record
"Обработка файла прервана: <signal>" instead of its events (none of the events the worker
had sent before it died); every other file has the events of an undisturbed run, in file
order; the run ends with exit code 1 and says on standard error that a worker died."""
import json
import os
import subprocess
import sys
import tempfile

from worker_kills import INTERRUPTED, KILLS, run_killing_workers

cli, gen = sys.argv[1], sys.argv[2]
failures = []


def expect(cond, what):
    if not cond:
        failures.append(what)


def by_file(text):
    """The records of each file, in the order the files come."""
    files = {}
    for line in text.splitlines():
        r = json.loads(line)
        files.setdefault(r["file"], []).append(r)
    return files


with tempfile.TemporaryDirectory() as work:
    sources = []
    for i, (protocol, kind) in enumerate([(0, "xml"), (1, "z4k"), (2, "z5k")]):
        ext = {"xml": "xml", "z4k": "Z4K", "z5k": "Z5K"}[kind]
        path = os.path.join(work, f"source{i}.{ext}")
        subprocess.run([gen, "--protocol", str(protocol), "--kind", kind, "--seed", str(50 + i),
                        "--events", "3000", "-o", path], check=True)
        sources.append(path)
    calm = subprocess.run([cli, "events", *sources, "--format", "jsonl", "--jobs", "1"],
                          capture_output=True, text=True)
    expect(calm.returncode == 0, f"undisturbed run: exit code {calm.returncode}")
    by_source = by_file(calm.stdout)
    folder = os.path.join(work, "fleet")
    os.makedirs(folder)
    baseline = {}
    for n in range(300):
        source = sources[n % len(sources)]
        path = os.path.join(folder, f"f{n:05d}{os.path.splitext(source)[1]}")
        os.link(source, path)
        baseline[path] = [dict(r, file=path) for r in by_source[source]]
    expected_files = sorted(baseline)

    code, stdout, stderr, sent = run_killing_workers(
        [cli, "events", folder, "--format", "jsonl", "--jobs", "2"], KILLS[:2])
    expect(len(sent) == 2, f"only {len(sent)} workers were killed before the run ended")
    expect(code == 1, f"killed workers: exit code {code}, expected 1")
    got = by_file(stdout)
    expect(list(got) == expected_files, f"killed workers: {len(got)} files of {len(expected_files)}, or out of order")
    interrupted = 0
    for path, records in got.items():
        error = records[0].get("error") or ""
        if error.startswith(INTERRUPTED):
            interrupted += 1
            expect(len(records) == 1 and error[len(INTERRUPTED):] in sent,
                   f"{path}: {len(records)} records, cause {error}")
        else:
            expect(records == baseline.get(path), f"{path}: differs from the undisturbed run")
    expect(interrupted <= len(sent), f"{interrupted} interrupted files for {len(sent)} kills")
    deaths = [line for line in stderr.splitlines() if "процесс чтения завершился аварийно" in line]
    expect(len(deaths) == len(sent), f"{len(deaths)} deaths told for {len(sent)} kills: {stderr}")

for f in failures:
    print("events_workers_test:", f)
print(f"events_workers_test: {'FAILED' if failures else 'ok'}")
sys.exit(1 if failures else 0)
