#!/usr/bin/env python3
"""The soak: COUNT generated sessions of every kind (protocols 0-2 as ".xml", ".Z4K" and
".Z5K", every tenth one damaged: cut short, random bytes, empty, bytes overwritten) opened
one after another
  - by one window process (soak_window), visiting every page after each open: its resident
    memory before the first open and after the reported opens;
  - by one `kalmet-cli summary --jobs 1` process (all files through one worker): under a
    sanitizer build its LeakSanitizer checks the worker and the parent at their ends.
Fails on a crash, a leak, Qt objects that pile up in the window (the first session opened
again after open 10 and at the end must show with as many) or a missing record, never on
a time. Prints the figures: the
memory after each reported open, its growth per open beside the first open's size, and
the processor time (user + system) and minor page faults of each run beside the plain
summary's over the same files.

usage: soak_test.py --gen SESSIONGEN --count N [--window SOAK_WINDOW] [--cli KALMET_CLI]
                    [--floor-cli KALMET_CLI] [--work DIR] [--report 1,10,100,1000]
  --work DIR keeps the sessions there (written again only when COUNT changes)."""
import argparse
import concurrent.futures
import json
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile

KINDS = [(p, k) for p in (0, 1, 2) for k in ("xml", "z4k", "z5k")]
EXT = {"xml": "xml", "z4k": "Z4K", "z5k": "Z5K"}


def generate(gen, folder, count):
    """Writes the sessions; returns their paths, sorted."""
    stamp = os.path.join(folder, ".count")
    if os.path.exists(stamp) and open(stamp).read() == str(count):
        return sorted(os.path.join(folder, f) for f in os.listdir(folder) if not f.startswith("."))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)

    def one(n):
        rng = random.Random(n)
        protocol, kind = KINDS[n % len(KINDS)]
        path = os.path.join(folder, f"s{n:05d}-p{protocol}.{EXT[kind]}")
        subprocess.run([gen, "--protocol", str(protocol), "--kind", kind, "--seed", str(n),
                        "--events", str(rng.randint(20, 600)),
                        "--graph-points", str(rng.randint(0, 400)),
                        "--starts", str(rng.randint(0, 12)),
                        "--slices", str(rng.randint(0, 150)), "-o", path], check=True)
        if n % 10 == 9:  # damaged
            data = open(path, "rb").read()
            how = (n // 10) % 4
            if how == 0:
                data = data[:rng.randint(1, max(1, len(data) - 1))]
            elif how == 1:
                data = rng.randbytes(rng.randint(1, 64 * 1024))
            elif how == 2:
                data = b""
            else:
                at = rng.randint(0, max(0, len(data) - 64))
                data = data[:at] + rng.randbytes(64) + data[at + 64:]
            open(path, "wb").write(data)
        return path

    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        paths = list(pool.map(one, range(count)))
    open(stamp, "w").write(str(count))
    return sorted(paths)


def run(cmd, **kw):
    """Runs cmd; its result with the processor time (s) and minor faults of the child."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run(cmd, capture_output=True, text=True, **kw)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    r.cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    r.minflt = after.ru_minflt - before.ru_minflt
    return r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--gen", required=True)
    ap.add_argument("--count", type=int, required=True)
    ap.add_argument("--window")
    ap.add_argument("--cli")
    ap.add_argument("--floor-cli")
    ap.add_argument("--work")
    ap.add_argument("--report", default="1,10,100,1000")
    a = ap.parse_args()
    failures = []
    temp = None if a.work else tempfile.TemporaryDirectory()
    work = a.work or temp.name
    files = generate(a.gen, os.path.join(work, "sessions"), a.count)
    folder = os.path.dirname(files[0])
    print(f"soak: {len(files)} sessions in {folder}")
    floor = None
    if a.floor_cli:
        floor = run([a.floor_cli, "summary", folder, "--format", "jsonl", "--jobs", "1"])
        print(f"floor: kalmet-cli summary --jobs 1: cpu {floor.cpu:.2f} s "
              f"({floor.cpu / len(files) * 1e3:.1f} ms a file), minor faults {floor.minflt}")

    if a.window:
        r = run([a.window, folder, "--report", a.report])
        if r.returncode != 0:
            failures.append(f"soak_window ended with {r.returncode}: {r.stderr[-2000:]}")
        rss = {}
        for line in r.stdout.splitlines():
            f = line.split()
            if f[:2] == ["rss_kb", "before"]:
                rss[0] = int(f[2])
            elif f[:2] == ["rss_kb", "open"]:
                rss[int(f[2])] = int(f[3])
            elif f[0] == "objects":
                print(f"window: Qt objects with the first session, opened again after open 10: "
                      f"{f[2]}, at the end: {f[4]}")
                if f[2] != f[4]:
                    failures.append(f"the window's objects pile up: {f[2]} after open 10, {f[4]} at the end")
            elif f[0] == "opens":
                print(f"window: {f[1]} opens, {f[3]} message boxes (failed opens)")
                if int(f[1]) != len(files):
                    failures.append(f"soak_window opened {f[1]} of {len(files)} files")
        for n in sorted(rss):
            print(f"window: resident memory {'before the first open' if n == 0 else f'after open {n}'}: "
                  f"{rss[n] / 1024:.1f} MB")
        if 0 in rss and 1 in rss:
            first = rss[1] - rss[0]
            print(f"window: the first open's size: {first / 1024:.1f} MB")
            opens = sorted(n for n in rss if n > 1)
            for lo, hi in zip([1] + opens, opens):
                growth = (rss[hi] - rss[lo]) / (hi - lo)
                ratio = growth / first if first > 0 else float("nan")
                print(f"window: growth per open, opens {lo}-{hi}: {growth:.1f} KB "
                      f"({ratio:.4f} of the first open's size)")
        line = f"window: cpu {r.cpu:.2f} s ({r.cpu / len(files) * 1e3:.1f} ms an open), minor faults {r.minflt}"
        if floor:
            line += f"; {r.cpu / floor.cpu:.1f} times the summary's cpu, {r.minflt / max(floor.minflt, 1):.1f} times its faults"
        print(line)

    if a.cli:
        r = run([a.cli, "summary", folder, "--format", "jsonl", "--jobs", "1"])
        records = [json.loads(l) for l in r.stdout.splitlines()]
        if r.returncode not in (0, 1):
            failures.append(f"summary ended with {r.returncode}: {r.stderr[-2000:]}")
        if [x["file"] for x in records] != files:
            failures.append(f"summary: {len(records)} records for {len(files)} files")
        for marker in ("LeakSanitizer", "AddressSanitizer", "runtime error:",
                       "процесс чтения завершился аварийно"):
            if marker in r.stderr:
                failures.append(f"summary: {marker} on standard error: {r.stderr[-3000:]}")
        damaged = sum(1 for x in records if x["error"])
        print(f"summary --jobs 1: {len(records)} records, {damaged} with an error, "
              f"cpu {r.cpu:.2f} s, minor faults {r.minflt}; standard error clean of leaks and deaths")

    for f in failures:
        print("soak_test:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
