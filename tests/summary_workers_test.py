#!/usr/bin/env python3
"""kalmet-cli summary survives its workers. Workers are killed from outside during a run
over many files (SIGKILL, SIGSEGV, SIGTERM, SIGABRT): each costs at most the file it was
reading, whose record says "Обработка файла прервана: <signal>"; every file still gets
exactly one record, in file order, the others the same record as in an undisturbed run;
the run ends with exit code 1 and says on standard error that a worker died."""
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


with tempfile.TemporaryDirectory() as work:
    # A few sessions of every protocol, each linked under many names: a run long enough to
    # kill workers in the middle of it.
    sources = []
    for i, (protocol, kind) in enumerate([(0, "xml"), (1, "z4k"), (2, "z5k"), (1, "xml"), (2, "z4k")]):
        ext = {"xml": "xml", "z4k": "Z4K", "z5k": "Z5K"}[kind]
        path = os.path.join(work, f"source{i}.{ext}")
        subprocess.run([gen, "--protocol", str(protocol), "--kind", kind, "--seed", str(60 + i),
                        "--events", "2000", "--graph-points", "1000", "-o", path], check=True)
        sources.append(path)
    # What each source gives, undisturbed.
    calm = subprocess.run([cli, "summary", *sources, "--format", "jsonl", "--jobs", "1"],
                          capture_output=True, text=True)
    expect(calm.returncode == 0, f"undisturbed run: exit code {calm.returncode}")
    by_source = {r["file"]: r for r in map(json.loads, calm.stdout.splitlines())}
    folder = os.path.join(work, "fleet")
    os.makedirs(folder)
    count = 400
    baseline = {}
    for n in range(count):
        source = sources[n % len(sources)]
        path = os.path.join(folder, f"f{n:05d}{os.path.splitext(source)[1]}")
        os.link(source, path)
        baseline[path] = dict(by_source[source], file=path)
    expected_files = sorted(baseline)

    code, stdout, stderr, sent = run_killing_workers(
        [cli, "summary", folder, "--format", "jsonl", "--jobs", "3"], KILLS)
    expect(len(sent) == len(KILLS),
           f"only {len(sent)} workers were killed before the run ended ({count} files)")
    expect(code == 1, f"killed workers: exit code {code}, expected 1")
    records = [json.loads(line) for line in stdout.splitlines()]
    expect([r["file"] for r in records] == expected_files,
           f"killed workers: {len(records)} records for {count} files, or out of order")
    interrupted = [r for r in records if (r["error"] or "").startswith(INTERRUPTED)]
    expect(len(interrupted) <= len(sent), f"{len(interrupted)} interrupted records for {len(sent)} kills")
    for r in interrupted:
        expect(r["error"][len(INTERRUPTED):] in sent, f"{r['file']}: cause {r['error']}")
        expect(all(r[k] is None for k in r if k not in ("file", "kind", "error")),
               f"{r['file']}: the interrupted record's fields are empty")
    for r in records:
        if r not in interrupted:
            expect(r == baseline.get(r["file"]), f"{r['file']}: differs from the undisturbed run")
    deaths = [line for line in stderr.splitlines() if "процесс чтения завершился аварийно" in line]
    expect(len(deaths) == len(sent), f"{len(deaths)} deaths told for {len(sent)} kills: {stderr}")
    for name in sent:
        expect(name in stderr, f"standard error does not name {name}")

for f in failures:
    print("summary_workers_test:", f)
sys.exit(1 if failures else 0)
