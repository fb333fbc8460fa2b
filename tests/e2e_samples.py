#!/usr/bin/env python3
"""End-to-end checks of session files through kalmet-cli against the facts that
kalmet-sessiongen knows it wrote.

Each check runs the CLI with a program folder of its own (links to the build's
libraries and dictionaries) so that the log it writes can be read afterwards: any log
line other than the opening line counts as an error.

usage: e2e_samples.py --cli CLI --gen GEN --program-dir DIR --samples DIR --work DIR
                      CHECK [ARG]
checks: reproducible | info FILE | journal FILE | trace FILE | setups FILE |
        graphs FILE | same-values NAME | same-journal NAME | generated CASE |
        graph-case CASE | damaged | cut | not-session | arguments | ranges |
        program-copy
"""
import argparse
import csv
import io
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys

KINDS = [("xml", "xml"), ("z4k", "Z4K"), ("z5k", "Z5K")]
OPENING_LINE = "Открытие файла "


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_equal(actual, expected, what):
    expect(actual == expected, f"{what}: got {actual!r}, expected {expected!r}")


class Runner:
    def __init__(self, args):
        self.args = args
        os.makedirs(args.work, exist_ok=True)

    def program_dir(self, tag):
        """A program folder whose Logs are ours alone."""
        # Checks run side by side: each process has folders of its own.
        folder = os.path.join(self.args.work, f"program-{tag}-{os.getpid()}")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for entry in os.listdir(self.args.program_dir):
            if entry != "Logs":
                os.symlink(os.path.abspath(os.path.join(self.args.program_dir, entry)),
                           os.path.join(folder, entry))
        return folder

    def cli(self, *argv, tag):
        folder = self.program_dir(tag)
        run = subprocess.run([self.args.cli, *argv, "--program-dir", folder],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out = run.stdout.decode("utf-8", "replace")
        err = run.stderr.decode("utf-8", "replace")
        expect(run.returncode == 0, f"kalmet-cli {' '.join(argv)}: exit {run.returncode}\n{err}")
        errors = [line for line in self.log_lines(folder) if not line[9:].startswith(OPENING_LINE)]
        shutil.rmtree(folder, ignore_errors=True)
        expect(not errors, f"kalmet-cli {' '.join(argv)} logged:\n" + "\n".join(errors))
        return out

    def run(self, *argv, tag):
        """The CLI's exit code, standard output and standard error lines."""
        folder = self.program_dir(tag)
        run = subprocess.run([self.args.cli, *argv, "--program-dir", folder],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        shutil.rmtree(folder, ignore_errors=True)
        return (run.returncode, run.stdout.decode("utf-8", "replace"),
                run.stderr.decode("utf-8", "replace").splitlines())

    @staticmethod
    def log_lines(folder):
        logs = os.path.join(folder, "Logs")
        lines = []
        if os.path.isdir(logs):
            for name in sorted(os.listdir(logs)):
                with open(os.path.join(logs, name), "rb") as f:
                    lines += f.read().decode("utf-8", "replace").splitlines()
        return [line for line in lines if line.strip()]

    def generate(self, path, protocol, kind, options, facts=True):
        argv = [self.args.gen, "--protocol", str(protocol), "--kind", kind, *options, "-o", path]
        if facts:
            argv[1:1] = ["--facts", path + ".facts.json"]
        run = subprocess.run(argv, stderr=subprocess.PIPE)
        expect(run.returncode == 0, f"{' '.join(argv)}: {run.stderr.decode()}")
        return load_facts(path + ".facts.json") if facts else None

    def sample_list(self):
        with open(os.path.join(self.args.samples, "sample-list")) as f:
            for line in f:
                if line.strip():
                    name, protocol, seed, *options = line.split()
                    yield name, int(protocol), ["--seed", seed, *options]



def run_sample_check(label, check):
    """The main of a per-sample check script: its arguments as e2e_samples.py takes them,
    then check(runner, session) on the one sample named; exit status 1 on a failure."""
    parser = argparse.ArgumentParser()
    for option in ("--cli", "--gen", "--program-dir", "--samples", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--with-journal", action="store_true")
    parser.add_argument("file")
    args = parser.parse_args()
    try:
        check(Runner(args), os.path.join(args.samples, args.file))
    except Failure as failure:
        print(f"FAILED {label} {args.file}: {failure}", file=sys.stderr)
        return 1
    return 0

def load_facts(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def facts_of(session):
    return load_facts(session + ".facts.json")


def info_fields(text):
    fields = {}
    for line in text.splitlines():
        key, _, value = line.partition(": ")
        fields[key] = value
    return fields


def journal_entries(runner, session, tag):
    out = runner.cli("journal", session, "--json", tag=tag)
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def journal_events(entries):
    return [e for e in entries if not e["graph"]]


# ---------------------------------------------------------------------------
# Checks


def check_reproducible(runner, _):
    """The checked-in samples are exactly what the generator writes for their list."""
    for name, protocol, options in runner.sample_list():
        for kind, ext in KINDS:
            fresh = os.path.join(runner.args.work, f"{name}.{ext}")
            runner.generate(fresh, protocol, kind, options)
            for suffix in ("", ".facts.json"):
                with open(fresh + suffix, "rb") as a, \
                        open(os.path.join(runner.args.samples, f"{name}.{ext}{suffix}"), "rb") as b:
                    expect(a.read() == b.read(),
                           f"samples/{name}.{ext}{suffix} differs from the generator's output "
                           "(run samples/regenerate)")


def check_info(runner, session, facts=None, tag="info"):
    facts = facts or facts_of(session)
    info = info_fields(runner.cli("info", session, tag=tag))
    expect_equal(info["protocol"], str(facts["protocol"]), "protocol")
    expect_equal(info["version"], facts["version"], "version")
    expect_equal(info["software"], facts["software"], "software")
    expect_equal(info["cluster"], facts["cluster"], "cluster")
    expect_equal(info["well"], facts["well"], "well")
    # The version-2 parser takes the journal image and its descriptor out of the table.
    expected = facts["variables"]
    if "journal-events" in info:
        expected -= 2 * facts["image-blocks"]
    expect_equal(int(info["variables"]), expected, "variables")
    expect_equal(info["measurement-slices"], str(facts["measurement-slices"]),
                 "measurement slices")
    if "journal-events" not in info:
        return  # a reader without parsers
    expect_equal(info["field"], facts["field"], "field")
    expect_equal(int(info["journal-events"]), facts["journal-events"], "journal events")
    expect_equal(int(info["trace-lines"]), facts["trace-records"], "trace lines")
    for key in ("work-time", "idle-time", "start-count"):
        expect_equal(int(info[key]), facts[key], key)
    if facts["protocol"] == 2:
        expect_equal(int(info["graph-samples"]), facts["graph-samples"], "graph samples")


def check_journal(runner, session, facts=None, tag="journal"):
    facts = facts or facts_of(session)
    entries = journal_entries(runner, session, tag)
    events = journal_events(entries)
    # A ".Z5K" journal shows its measurement slices, merged in by time; the controller's
    # graph samples stay with the archive graphs.
    graph = sum(1 for e in entries if e["graph"])
    if session.endswith(".Z5K"):
        expect_equal(graph, facts["measurement-slices"], "measurement rows of the journal")
    elif facts["protocol"] == 2:
        expect_equal(graph, facts["graph-samples"], "graph rows of the journal")
    if facts["protocol"] != 2:
        times = [e["time"] for e in entries]
        expect(times == sorted(times), "journal entries out of time order")
    by_code = {}
    for e in events:
        by_code[str(e["code"])] = by_code.get(str(e["code"]), 0) + 1
    expect_equal(by_code, facts["events-by-code"], "events by code")
    stops = [sum(1 for e in events if e["stop"] == v) for v in (1, 2, 3, 4)]
    expect_equal(stops, [facts["stops"], facts["starts"], facts["power-off"], facts["power-on"]],
                 "stops, starts, power off, power on")
    keys = [e["key"] for e in events]
    expect(len(set(keys)) == len(keys), "journal keys are not unique")
    if facts["protocol"] == 0:
        reasons = {}
        for e in events:
            if ":[" in e["name"]:
                reason = e["name"].split(":[", 1)[1].split("]", 1)[0]
                reasons[reason] = reasons.get(reason, 0) + 1
        expect_equal(reasons, facts["stop-reasons"], "stop reasons of protection trips")
    return events


def check_trace(runner, session, facts=None, tag="trace"):
    facts = facts or facts_of(session)
    out = runner.cli("trace", session, tag=tag)
    records = [line for line in out.splitlines() if line and not line.startswith("\t")]
    expect_equal(len(records), facts["trace-records"], "trace records")


def check_setups(runner, session):
    facts = facts_of(session)
    lines = set(runner.cli("setups", session, tag="setups").splitlines())
    for row in facts["setups"]:
        expect(f"{row['name']}\t{row['value']}" in lines,
               f"setup row {row['name']!r} = {row['value']!r} missing")


def same_output(runner, name, produce):
    base = os.path.join(runner.args.samples, name)
    outputs = {ext: produce(f"{base}.{ext}", ext) for _, ext in KINDS}
    for ext in ("Z4K", "Z5K"):
        expect(outputs[ext] == outputs["xml"], f"{name}.{ext} and {name}.xml differ")


def check_same_values(runner, name):
    """The three kinds of one content fill the same value table, as large as written."""
    def values(path, ext):
        out = runner.cli("values", path, tag="values-" + ext)
        expect_equal(len(out.splitlines()), facts_of(path)["variables"], path + " values")
        return out
    same_output(runner, name, values)


def check_same_journal(runner, name):
    """The three kinds of one content give the same journal events."""
    same_output(runner, name,
                lambda path, ext: journal_events(journal_entries(runner, path, "journal-" + ext)))


# Generated sessions beyond the samples: ring wrap, counter wrap, empty journals.
GENERATED = {
    # protocol, kind, options
    "v0-ring-wrap": (0, "xml", ["--seed", "21", "--events", "700"]),
    "v1-ring-wrap": (1, "z4k", ["--seed", "22", "--events", "1500"]),
    "v2-label-wrap": (2, "z4k", ["--seed", "23", "--events", "400",
                                 "--label-start", "4294967000"]),
    "v2-many-blocks": (2, "z5k", ["--seed", "24", "--events", "20000", "--graph-points", "2000"]),
    "v1-no-events": (1, "xml", ["--seed", "25", "--events", "0", "--starts", "0"]),
    "v2-no-events": (2, "xml", ["--seed", "26", "--events", "0", "--graph-points", "0"]),
}


def check_generated(runner, case):
    protocol, kind, options = GENERATED[case]
    ext = dict(KINDS)[kind]
    session = os.path.join(runner.args.work, f"{case}.{ext}")
    facts = runner.generate(session, protocol, kind, options)
    check_info(runner, session, facts, tag=case + "-info")
    if runner.args.with_journal:
        events = check_journal(runner, session, facts, tag=case + "-journal")
        check_trace(runner, session, facts, tag=case + "-trace")
        if protocol != 2:
            keys = [e["key"] for e in events]
            expect(keys == sorted(keys), "journal keys out of time order")


# ---------------------------------------------------------------------------
# Graph pages

PAGE_CHARTS = {
    "five": ["U", "I", "Cos", "T", "P"],
    "archive": ["U", "I", "Cos", "T", "P", "R", "Freq", "Custom", "Zagr", "Uout", "Vibra"],
    "hour": ["T", "P"],
    "start": ["U", "I"],
    "common": ["Common"],
}
PAGE_SERIES = {
    "five": [c + k for c in ("U", "I", "Cos", "T", "P") for k in ("max", "mid", "min")],
    "archive": ["Uab", "Ubc", "Uca", "Ia", "Ib", "Ic", "Cos", "T", "P", "R", "Freq", "Custom",
                "Zagr", "Uout", "VibraXY", "VibraZ"],
    "hour": ["T", "P"],
    "start": ["Uab", "Ubc", "Uca", "Ia", "Ib", "Ic"],
    "common": [str(n) for n in range(1, 28)],
}
# The series of each archive chart (the custom one stays empty until a custom graph fills it).
ARCHIVE_CHART_SERIES = {"U": ["Uab", "Ubc", "Uca"], "I": ["Ia", "Ib", "Ic"], "Cos": ["Cos"],
                        "T": ["T"], "P": ["P"], "R": ["R"], "Freq": ["Freq"], "Zagr": ["Zagr"],
                        "Uout": ["Uout"], "Vibra": ["VibraXY", "VibraZ"]}
BAR_STOP = {"Stop": "1", "Start": "2", "Off": "3", "On": "4"}


class GraphPage:
    """The lines of `kalmet-cli graphs`, parsed."""

    def __init__(self, text):
        self.start = None
        self.charts = []
        self.points = {}
        self.bars = []
        self.marks = []
        for line in text.splitlines():
            f = line.split("\t")
            if f[0] == "start":
                expect_equal(len(f), 4, "start line fields")
                expect(not self.charts, "the start line comes before the charts")
                self.start = (int(f[1]), int(f[2]), f[3])
            elif f[0] == "chart":
                expect(not self.points, "chart lines come before the points")
                self.charts.append((f[1], f[2]))
            elif f[0] == "point":
                expect(not self.bars and not self.marks, "points come before bars and marks")
                expect(f[3] == "gap" or float(f[3]) == float(f[3]), f"Y of {line!r}")
                self.points.setdefault(f[1], []).append((f[2], f[3]))
            elif f[0] == "bar":
                expect(f[1] in BAR_STOP, f"bar kind in {line!r}")
                self.bars.append((f[1], f[2]))
            elif f[0] == "mark":
                expect(f[2] in ("0", "1", "2", "3", "4"), f"stop value in {line!r}")
                self.marks.append((f[1], f[2], f[3]))
            else:
                raise Failure(f"unknown line {line!r}")

    def shown(self):
        return [name for name, state in self.charts if state == "shown"]


def page_applies(page, facts):
    """The graph pages a session shows: version 0 the five-minute and hourly pages; a later
    controller's ".Z5K" the measurement chart, any other file of it the archive page."""
    if page in ("five", "hour"):
        return facts["protocol"] == 0
    if page == "archive":
        return facts["protocol"] != 0 and facts["kind"] != "Z5K"
    if page == "common":
        return facts["protocol"] != 0 and facts["kind"] == "Z5K"
    return True


def graph_page(runner, session, page, tag, *options):
    return GraphPage(runner.cli("graphs", session, "--page", page, *options, tag=tag))


def bar_counts(page):
    counts = {}
    for kind, _ in page.bars:
        counts[BAR_STOP[kind]] = counts.get(BAR_STOP[kind], 0) + 1
    return counts


def check_sample_series(page, names, samples, shown, bars):
    """Each series: its samples in X order, then the line breaks of the power bars."""
    breaks = 2 * (bars.get("3", 0) + bars.get("4", 0))
    for name in names:
        points = page.points.get(name, [])
        expect(len(points) >= samples, f"series {name}: {len(points)} points, {samples} samples")
        xs = [x for x, _ in points[:samples]]
        key = (lambda x: int(x)) if xs and xs[0].lstrip("-").isdigit() else (lambda x: x)
        expect(all(key(a) < key(b) for a, b in zip(xs, xs[1:])), f"series {name} out of X order")
        extra = len(points) - samples
        if shown(name):
            expect(breaks // 2 <= extra <= breaks,
                   f"series {name}: {extra} break points for {breaks // 2} power changes")
        else:
            expect_equal(extra, 0, f"break points of the hidden series {name}")


def chart_of_series(page_name, series):
    if page_name == "five":
        return series[:-3]
    if page_name == "archive":
        return next((c for c, names in ARCHIVE_CHART_SERIES.items() if series in names), series)
    if page_name == "start":
        return series[0]
    return "Common" if page_name == "common" else series


TIME_FORMAT = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d")


def check_csv(runner, session, page_name, text, tag):
    """`graphs --format csv`: RFC 4180 bytes, a row per point line in the same order with
    the chart's name and the point's moment (none on the start page)."""
    folder = runner.program_dir(tag)
    run = subprocess.run([runner.args.cli, "graphs", session, "--page", page_name, "--format",
                          "csv", "--program-dir", folder], stdout=subprocess.PIPE)
    shutil.rmtree(folder, ignore_errors=True)
    expect_equal(run.returncode, 0, f"{page_name} csv: exit code")
    data = run.stdout
    expect(not data.startswith(b"\xef\xbb\xbf"), f"{page_name} csv: a byte order mark")
    expect(data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""),
           f"{page_name} csv: lines end in CRLF")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    expect_equal(rows[0], ["chart", "series", "x", "time", "value"], f"{page_name} csv header")
    points = [line.split("\t")[1:] for line in text.splitlines() if line.startswith("point\t")]
    expect_equal(len(rows) - 1, len(points), f"{page_name} csv rows")
    for row, (series, x, y) in zip(rows[1:], points):
        expect_equal(row[:3], [chart_of_series(page_name, series), series, x], f"{page_name} csv")
        expect_equal(row[4], "" if y == "gap" else y, f"{page_name} csv value of {row}")
        if page_name == "start":
            expect_equal(row[3], "", f"start csv time of {row}")
        elif ":" in x:  # a time page: the X's moment
            expect_equal(row[3], x[:19].replace(".", "-", 2), f"{page_name} csv time of {row}")
        else:
            expect(TIME_FORMAT.fullmatch(row[3]), f"{page_name} csv time of {row}")


def check_graph_pages(runner, session, facts, tag):
    for page_name, charts in PAGE_CHARTS.items():
        text = runner.cli("graphs", session, "--page", page_name, tag=f"{tag}-{page_name}")
        page = GraphPage(text)
        if page_applies(page_name, facts):
            check_csv(runner, session, page_name, text, f"{tag}-{page_name}-csv")
        expect_equal([name for name, _ in page.charts], charts, f"{page_name} charts")
        if not page_applies(page_name, facts):
            expect_equal(page.shown(), [], f"{page_name}: shown charts of a page not shown")
            expect(page.start is None and not page.points and not page.bars and not page.marks,
                   f"{page_name}: a page not shown prints its charts only")
            continue
        expect(set(page.points) <= set(PAGE_SERIES[page_name]), f"{page_name} series names")
        expect_equal(list(page.points), [n for n in PAGE_SERIES[page_name] if n in page.points],
                     f"{page_name} series order")
        if page_name in ("five", "archive"):
            check_sample_page(page_name, page, facts)
        elif page_name == "hour":
            check_hour_page(page, facts)
        elif page_name == "start":
            check_start_page(runner, session, page, facts, tag)
        else:
            n = facts["measurement-slices"]
            for name in PAGE_SERIES["common"]:
                expect_equal([x for x, _ in page.points.get(name, [])], [str(i) for i in range(n)],
                             f"common series {name} positions")


def check_sample_page(page_name, page, facts):
    samples = facts["graph-samples"]
    versioned = facts["protocol"] != 2
    bars = bar_counts(page)
    if page_name == "five":
        expect_equal(page.shown(), PAGE_CHARTS["five"], "five: shown charts")
        series = PAGE_SERIES["five"]
        shown = lambda name: samples > 0
    else:
        if facts["protocol"] == 1:
            expect_equal(page.shown(), facts["archive-shown"], "archive: shown charts")
        series = [n for n in PAGE_SERIES["archive"] if n != "Custom"]
        visible = set(page.shown())
        shown = lambda name: any(name in ARCHIVE_CHART_SERIES[c] for c in visible)
        expect("Custom" not in page.points, "the custom series is filled by the custom graph")
    if samples == 0:
        expect(not page.points and not page.bars and not page.marks, f"{page_name}: no samples")
        return
    check_sample_series(page, series, samples, shown, bars)
    first = series[0]
    if versioned:
        xs = [x for x, _ in page.points[first][:samples]]
        expect_equal([xs[0], xs[-1]], facts["graph-range"], f"{page_name}: sample range")
        expect_equal(bars, facts["graph-bars"], f"{page_name}: bars")
        expect_equal(len(page.marks), facts["graph-marks"], f"{page_name}: marks")
        for x, _, _ in page.marks:
            expect(facts["graph-range"][0] <= x <= facts["graph-range"][1], f"mark {x} in range")
    else:
        expect(len(page.bars) <= facts["starts"] + facts["stops"] + facts["power-on"] +
               facts["power-off"], f"{page_name}: more bars than the journal's entries")
        expect(len(page.marks) <= facts["journal-events"], f"{page_name}: marks")
    # Every power bar breaks the always measured first series: a gap and a level each.
    points = page.points[first][samples:]
    expect_equal(len(points), 2 * (bars.get("3", 0) + bars.get("4", 0)), f"{first} break points")
    expect_equal(sum(1 for _, y in points if y == "gap"), len(points) // 2, f"{first} break gaps")


def check_hour_page(page, facts):
    samples = facts["hour-samples"]
    expect_equal(page.shown(), ["T", "P"], "hour: shown charts")
    bars = bar_counts(page)
    for name in ("T", "P"):
        points = page.points.get(name, [])
        expect(len(points) >= samples, f"hour {name}: {len(points)} points, {samples} samples")
        data = points[:samples]
        expect(all(y != "gap" and 0 <= float(y) <= 200 for _, y in data), f"hour {name} values")
        xs = sorted(x for x, _ in data)
        expect_equal([xs[0], xs[-1]], facts["hour-range"], f"hour {name} range")
    expect_equal(bars, facts["hour-bars"], "hour: bars")
    expect_equal(len(page.marks), facts["hour-marks"], "hour: marks")


def check_start_page(runner, session, page, facts, tag):
    count, points = facts["start-graphs"], facts["start-points"]
    expect_equal(page.shown(), ["U", "I"], "start: shown charts")
    if count == 0:
        expect_equal(page.start, (0, 0, ""), "start line without start graphs")
        expect(not page.points, "start: no points without start graphs")
        return
    current, total, time = page.start
    expect_equal((total, time), (count, facts["start-time"]), "start: count and time")
    expect(1 <= current <= 12, f"start: current record {current}")
    for name in PAGE_SERIES["start"]:
        xs = [x for x, _ in page.points.get(name, [])]
        step = 0.02
        expect_equal(xs, ["%.3f" % (k * step) for k in range(points)], f"start {name} seconds")
    # Stepping: every filled record can be shown; the latest start is shown first.
    times = []
    for record in range(1, 13):
        code, out, err = runner.run("graphs", session, "--page", "start", "--start", str(record),
                                    tag=f"{tag}-start{record}")
        if code != 0:
            expect_equal(code, 1, f"--start {record}: exit code")
            expect(len(err) == 1 and session in err[0], f"--start {record}: {err}")
            continue
        shown = GraphPage(out).start
        expect_equal(shown[:2], (record, count), f"--start {record}: start line")
        times.append(shown[2])
    expect_equal(len(times), count, "start records that can be shown")
    stamp = lambda t: (t[6:10], t[3:5], t[0:2], t[11:])
    expect_equal(max(times, key=stamp), time, "the latest start is shown first")


def check_graphs(runner, session):
    check_graph_pages(runner, session, facts_of(session), "graphs")


# name: (protocol, kind, sessiongen options)
GRAPH_CASES = {
    # Read-outs around midnight: the first three minutes belong to the day before.
    "v0-readout-0002": (0, "xml", ["--seed", "41", "--readout", "1707523320"]),
    "v0-readout-0003": (0, "z4k", ["--seed", "42", "--readout", "1707523380"]),
    "v0-readout-000301": (0, "z5k", ["--seed", "43", "--readout", "1707523381"]),
    "v0-readout-2357": (0, "xml", ["--seed", "44", "--readout", "1707609420"]),
    # Archive years before 2004 are read four years later.
    "v1-year-2002": (1, "z4k", ["--seed", "45", "--readout", "1024142400"]),
    # All twelve start records.
    "v1-full-start-table": (1, "xml", ["--seed", "46", "--starts", "12"]),
    "v2-full-start-table": (2, "z5k", ["--seed", "47", "--starts", "12"]),
    "v1-no-graphs": (1, "xml", ["--seed", "48", "--graph-points", "0", "--starts", "0"]),
    # A million archive points (15 channels of 66667 moments).
    "v1-million-points": (1, "z4k", ["--seed", "49", "--graph-points", "66667",
                                     "--events", "2000"]),
}


def check_graph_case(runner, case):
    protocol, kind, options = GRAPH_CASES[case]
    ext = dict(KINDS)[kind]
    session = os.path.join(runner.args.work, f"{case}.{ext}")
    facts = runner.generate(session, protocol, kind, options)
    check_graph_pages(runner, session, facts, case)
    os.remove(session)


# ---------------------------------------------------------------------------
# Damaged and cut session files, the arguments, a copied program folder


def z5k_section(kind, body):
    return struct.pack("<BI", kind, len(body)) + body


def stream_record(number, data, time=0):
    return struct.pack("<HBBIH", number, 0, 0, time, len(data)) + data


def small_stream():
    """Version 3.5, protocol 2, a well name: six records."""
    return b"".join([
        stream_record(10315, b"\x03\x00"), stream_record(10316, b"\x05\x00"),
        stream_record(10317, b"\x01\x00"), stream_record(16370, b"\x02\x00"),
        stream_record(62, "Скв. 77".encode("cp1251") + b"\x00"), stream_record(9401, b"\x00" * 4)])


def slices(count):
    return b"".join(struct.pack("<II", n + 1, 1700000000 + 60 * n) + bytes(88)
                    for n in range(count))


NOT_SESSION = "Это не файл сеанса: "
XML_ONE_VALUE = ('<?xml version="1.0" encoding="windows-1251"?>\r\n<SessionReadedData '
                 'CSCSoftwareVersion="2.13.4">\r\n<Value VariableId="9999" '
                 'VariableValueTime="0 0 0 0 0 0">1</Value>\r\n')


def damaged_inputs():
    """(file name, bytes or None for a folder or a missing file, cause the user reads)."""
    noise = random.Random(12345).randbytes(4000)
    header = bytes(80)
    return [
        ("absent.xml", None, "Файл не найден"),
        ("folder.Z5K", None, "Это папка, а не файл сеанса"),
        ("s.txt", b"x", "Неизвестный тип файла «.txt»: ожидается .xml, .Z4K или .Z5K"),
        ("r.xml", b"<Other><Value/></Other>",
         NOT_SESSION + "корневой элемент «Other» вместо «SessionReadedData»"),
        ("b.xml", b"<SessionReadedData><Value",
         NOT_SESSION + "не прочитано ни одной переменной (ошибка XML в позиции "),
        ("e.xml", b"", NOT_SESSION + "ошибка XML в позиции 0: нет корневого элемента"),
        ("n.xml", noise, NOT_SESSION),
        ("u.xml", b"<?xml version='1.0' encoding='utf-8'?>\n<SessionReadedData/>",
         "Файл записан в кодировке «utf-8», ожидается «windows-1251»"),
        ("v.xml", (XML_ONE_VALUE.split("<Value")[0] + "</SessionReadedData>").encode("cp1251"),
         NOT_SESSION + "не прочитано ни одной переменной"),
        ("e.Z4K", b"", NOT_SESSION + "в нём нет ни одной записи"),
        ("n.Z4K", noise, NOT_SESSION + "данные обрываются в первой же записи"),
        ("d.Z5K", b"short", "Неверный формат заголовка"),
        ("z.Z5K", header, NOT_SESSION + "в нём нет ни одной записи"),
        ("s.Z5K", header + b"\x03\xFF\x00\x00\x00x", "Неверный размер секции"),
        ("n.Z5K", noise, ""),
    ]


def snapshot(path):
    if not os.path.isfile(path):
        return os.path.exists(path)
    with open(path, "rb") as f:
        return f.read(), os.stat(path).st_mtime_ns


def check_damaged(runner, _):
    """Each damaged input: exit 1, one Russian line naming the file and the cause on
    standard error, nothing on standard output, the file untouched."""
    folder = os.path.join(runner.args.work, "damaged")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data, cause in damaged_inputs():
        path = os.path.join(folder, name)
        if name.startswith("folder"):
            os.makedirs(path)
        elif data is not None:
            with open(path, "wb") as f:
                f.write(data)
        before = snapshot(path)
        for command in ("info", "values", "journal"):
            rc, out, err = runner.run(command, path, tag="damaged")
            where = f"{command} {name}"
            expect_equal(rc, 1, where + " exit code")
            expect_equal(out, "", where + " standard output")
            expect(len(err) == 1, f"{where}: not one line on standard error: {err!r}")
            prefix = f'Не удалось открыть файл сеанса "{path}". {cause}'
            expect(err[0].startswith(prefix) and err[0].endswith("."),
                   f"{where}: {err[0]!r} does not start with {prefix!r}")
        expect(snapshot(path) == before, f"{name} was changed")

    # A file the user may not read (the superuser reads any file: run as nobody then).
    path = os.path.join(folder, "locked.Z4K")
    with open(path, "wb") as f:
        f.write(small_stream())
    os.chmod(path, 0)
    as_user = {"user": 65534} if os.geteuid() == 0 else {}
    run = subprocess.run([runner.args.cli, "info", path], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, **as_user)
    err = run.stderr.decode("utf-8", "replace").splitlines()
    expect_equal((run.returncode, err),
                 (1, [f'Не удалось открыть файл сеанса "{path}". Нет доступа к файлу.']),
                 "locked file")


def cut_inputs():
    """(file name, bytes, warnings with {} for the path, info's measurement-slices)."""
    stream = small_stream()
    z5k = bytes(80) + z5k_section(1, stream) + z5k_section(2, slices(4))
    xml = (XML_ONE_VALUE * 1 + XML_ONE_VALUE.split("\n", 2)[2] + "</SessionReadedData>\r\n")
    records = "Файл \"{}\" обрезан: прочитано записей: {}, остальное не загружено."
    measured = "Журнал измерений файла \"{}\" обрезан: прочитано срезов: {}, остальное не загружено."
    return [
        ("c.Z4K", stream[:-2], [records.format("{}", 5)], 0),
        ("m.Z5K", z5k[:-96 - 50], [measured.format("{}", 2)], 2),
        ("d.Z5K", (bytes(80) + z5k_section(1, stream))[:80 + 5 + 30],
         [records.format("{}", 2), measured.format("{}", 0)], 0),
        ("x.xml", xml.encode("cp1251")[:-40], [records.format("{}", 1)], 0),
    ]


def check_cut(runner, _):
    """A file cut short: exit 0, the usual output for what was read, the warnings on
    standard error, the file untouched."""
    folder = os.path.join(runner.args.work, "cut")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data, warnings, measured in cut_inputs():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        before = snapshot(path)
        rc, out, err = runner.run("info", path, tag="cut")
        expect_equal(rc, 0, name + " exit code")
        expect_equal(err, [w.replace("{}", path) for w in warnings], name + " standard error")
        info = info_fields(out)
        expect_equal(info["measurement-slices"], str(measured), name + " measurement slices")
        expect(int(info["variables"]) > 0, name + ": no variables")
        expect(snapshot(path) == before, f"{name} was changed")


def stream_record_ends(body):
    """The end offset of each whole record of a value stream (fillers are no records)."""
    ends, at = [], 0
    while at + 2 <= len(body):
        if struct.unpack_from("<H", body, at)[0] == 0:
            at += 2
            continue
        if at + 10 > len(body):
            break
        at += 10 + struct.unpack_from("<H", body, at + 8)[0]
        if at > len(body):
            break
        ends.append(at)
    return ends


def z5k_stream_section(data):
    """Offset and size of the body of a container's first type-1 section."""
    at = 80
    while at + 5 <= len(data):
        kind, size = struct.unpack_from("<BI", data, at)
        if kind == 1:
            return at + 5, size
        at += 5 + size
    raise Failure("no value stream in the container")


def summary_records(runner, folder, tag):
    rc, out, err = runner.run("summary", folder, "--format", "jsonl", "--jobs", "2", tag=tag)
    expect(rc in (0, 1), f"summary exit {rc}: {err[-5:]}")
    return {os.path.basename(r["file"]): r for r in map(json.loads, out.splitlines())}


def check_not_session(runner, _):
    """200 KB of random bytes are no session, as ".Z4K", as the value stream of a ".Z5K"
    container and as ".xml"; the samples cut after any whole record still open, with the
    warning that says how many records were read (cut inside the first record: no
    session, as before)."""
    folder = os.path.join(runner.args.work, "not-session")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    rnd = random.Random(2305)
    expected = {}  # name: (opens, records read or None, warned)
    for n in range(150):
        name = f"random{n:03}.Z4K"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(rnd.randbytes(200 * 1024))
        expected[name] = (False, None, None)
    for n in range(100):
        name = f"random{n:03}.Z5K"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(80) + z5k_section(1, rnd.randbytes(200 * 1024)) + z5k_section(2, slices(3)))
        expected[name] = (False, None, None)
    for n in range(50):
        name = f"random{n:03}.xml"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(rnd.randbytes(200 * 1024))
        expected[name] = (False, None, None)

    for sample, _, _ in runner.sample_list():
        for ext in ("Z4K", "Z5K"):
            with open(os.path.join(runner.args.samples, f"{sample}.{ext}"), "rb") as f:
                data = f.read()
            start, size = (0, len(data)) if ext == "Z4K" else z5k_stream_section(data)
            ends = stream_record_ends(data[start:start + size])
            # Around each of the first records (names, time, version come first), and
            # anywhere in the stream.
            cuts = {e + d for e in ends[:12] for d in (-1, 0, 1)} | {1, 9}
            cuts |= {rnd.randrange(1, size) for _ in range(30)}
            for cut in sorted(c for c in cuts if 0 < c < size):
                name = f"{sample}-{cut}.{ext}"
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data[:start + cut])
                records = sum(1 for e in ends if e <= cut)
                # A ".Z4K" that ends less than a record number after a record is whole as
                # far as the reader can tell.
                last = max([0] + [e for e in ends if e <= cut])
                warned = ext == "Z5K" or cut - last >= 2
                expected[name] = (records > 0, records, warned)
        with open(os.path.join(runner.args.samples, f"{sample}.xml"), "rb") as f:
            data = f.read()
        first = data.index(b"</Value>") + len(b"</Value>")
        for cut in sorted({rnd.randrange(first, len(data) - 30) for _ in range(15)}):
            name = f"{sample}-{cut}.xml"
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data[:cut])
            expected[name] = (True, None, True)

    records = summary_records(runner, folder, "not-session")
    expect_equal(sorted(records), sorted(expected), "summary records")
    cut_text = "Файл \"{}\" обрезан: прочитано записей: {}, остальное не загружено."
    for name, (opens, count, warned) in sorted(expected.items()):
        r = records[name]
        path = os.path.join(folder, name)
        error = r.get("error") or ""
        if not opens:
            prefix = f'Не удалось открыть файл сеанса "{path}". Это не файл сеанса'
            expect(error.startswith(prefix), f"{name} opened or failed otherwise: {error!r}")
            continue
        expect_equal(error, "", name + " error")
        warnings = r.get("warnings") or []
        if warned:
            expect(warnings and "обрезан" in warnings[0], f"{name}: warnings {warnings!r}")
        else:
            expect_equal(warnings, [], name + " warnings")
        if count is not None and warned:
            expect_equal(warnings[0], cut_text.format(path, count), name + " warning")
    shutil.rmtree(folder, ignore_errors=True)


def check_arguments(runner, _):
    """--help, wrong values, unknown and foreign options: one line each, exit 2."""
    sample = os.path.join(runner.args.samples, "ksu-v2-pump.Z5K")
    rc, out, err = runner.run("--help", tag="arguments")
    expect_equal(rc, 0, "--help exit code")
    expect(not err and "КЛЮЧ" in out and "Коды выхода" in out and "journal ФАЙЛ" in out,
           "--help: " + out)
    rc, out2, _ = runner.run("journal", sample, "--help", tag="arguments")
    expect(rc == 0 and out2 == out, "journal --help")
    wrong = [
        (["journal", sample, "--mode", "bad"], "неверное значение параметра --mode: \"bad\""),
        (["journal", sample, "--order=up"], "неверное значение параметра --order: \"up\""),
        (["journal", sample, "--from", "12.03.2024"], "неверное значение параметра --from"),
        (["journal", sample, "--to", "$12G"], "неверное значение параметра --to"),
        (["journal", sample, "--mode"], "у параметра --mode нет значения"),
        (["journal", sample, "--json=1"], "параметр --json пишется без значения"),
        (["graphs", sample, "--page", "common", "--format", "xml"],
         "неверное значение параметра --format: \"xml\""),
        (["info", sample, "--bogus"], "неизвестный параметр --bogus"),
        (["info", sample, "-x"], "неизвестный параметр -x"),
        (["info", sample, "--mode", "all"], "команда не принимает параметр --mode"),
        (["info"], "не указан файл сеанса"),
        (["info", sample, sample], "ожидается один файл сеанса"),
        (["dictionary", sample], "команда не принимает файлов"),
        (["frobnicate"], "неизвестная команда \"frobnicate\""),
        # Any option given twice, in either spelling.
        (["graphs", sample, "--page", "five", "--page", "hour"], "параметр --page указан дважды"),
        (["journal", sample, "--mode", "all", "--mode=events"], "параметр --mode указан дважды"),
        # An option of another page would be passed over in silence.
        (["graphs", sample, "--page", "five", "--start", "2"],
         "параметр --start относится к --page start"),
        (["graphs", sample, "--page", "start", "--custom", "x"],
         "параметр --custom относится к --page archive"),
        (["graphs", sample, "--page", "hour", "--from", "2024"],
         "параметр --from относится к --page five или archive"),
    ]
    # A workbook is written only under an .xlsx name.
    for name in ("a.csv", "book", "a.xlsx.txt"):
        target = os.path.join(runner.args.work, name)
        wrong.append((["export", sample, "--journal", "-o", target],
                      f"неверное значение параметра --output: \"{target}\" (ожидается файл книги "
                      "с расширением .xlsx)"))
    for argv, message in wrong:
        rc, out, err = runner.run(*argv, tag="arguments")
        where = " ".join(argv[:1] + argv[2:])
        expect_equal(rc, 2, where + " exit code")
        expect(out == "" and len(err) == 1 and message in err[0], f"{where}: {err!r}")
    for name in ("a.csv", "book", "a.xlsx.txt"):
        expect(not os.path.exists(os.path.join(runner.args.work, name)), name + " was written")
    # Accepted; a bound that selects nothing says so (a time on a protocol-2 session).
    for bound in ("2024", "2024.02.19 12:2", "$0000000000000A", "$ffff"):
        rc, _, err = runner.run("journal", sample, "--from", bound, tag="arguments")
        expect(rc == 0 and all(line.startswith("kalmet-cli journal: в диапазоне ключей нет")
                               for line in err), f"--from {bound}: {err!r}")


def elf_runpath(path):
    out = subprocess.run(["readelf", "-d", path], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode()
    paths = [line.split("[", 1)[1].rstrip("]") for line in out.splitlines()
             if "(RUNPATH)" in line or "(RPATH)" in line]
    return paths, "(RPATH)" in out


def check_ranges(runner, _):
    """--from/--to that select nothing: exit 0, nothing on standard output, one line on
    standard error saying why in the terms of the session's keys; a range that selects
    something says nothing."""
    times = os.path.join(runner.args.samples, "ksu-v1-pump.Z4K")
    records = os.path.join(runner.args.samples, "ksu-v2-pump.Z4K")
    keys = {path: [e["key"] for e in journal_entries(runner, path, "ranges")]
            for path in (times, records)}
    first, last = keys[times][0], keys[times][-1]
    # Two neighbours whose times differ before the milliseconds.
    i = next(i for i, k in enumerate(keys[times][:-1]) if k[:19] != keys[times][i + 1][:19])
    left, right = keys[times][i], keys[times][i + 1]
    head = "в диапазоне ключей нет ни одной записи: "
    cases = [
        (times, ["--from", "2099"], f"последняя запись сеанса — «{last}», а --from «2099» позже неё"),
        (times, ["--to", "2001.01.01"],
         f"первая запись сеанса — «{first}», а --to «2001.01.01» раньше неё"),
        (times, ["--from", "2024.02", "--to", "2024.01"], "--from «2024.02» больше, чем --to «2024.01»"),
        (times, ["--to", "$1"], "ключи записей этого сеанса — время «гггг.мм.дд чч:мм:сс.ззз» "
                                f"(например, «{first}»), а --to «$1» — номер записи"),
        (records, ["--from", "2024.01.01"], "ключи записей этого сеанса — «$» и номер записи "
                                            f"(например, «{keys[records][0]}»), а --from "
                                            "«2024.01.01» — время"),
        (times, ["--from", left[:19] + ".999", "--to", right[:19]],
         f"между соседними записями «{left}» и «{right}» других нет"),
    ]
    for session, bounds, cause in cases:
        for command in (["journal", session], ["graphs", session, "--page", "archive"],
                        ["export", session, "--journal", "-o",
                         os.path.join(runner.args.work, "ranges.xlsx")]):
            if command[0] == "graphs" and "между" in cause:
                continue  # graph samples may lie between two journal entries
            rc, out, err = runner.run(*command, *bounds, tag="ranges")
            where = " ".join(command[:1] + bounds)
            expect_equal(rc, 0, where + " exit code")
            line = f"kalmet-cli {command[0]}: {head}"
            if command[0] == "graphs":
                # The graph samples are a list of their own, with ends of their own.
                expect(len(err) == 1 and err[0].startswith(line), f"{where}: {err!r}")
                continue
            if command[0] == "journal":
                expect_equal(out, "", where + " standard output")
            expect_equal(err, [line + cause], where + " standard error")
    rc, out, err = runner.run("journal", times, "--from", first[:10], "--to", last, tag="ranges")
    expect(rc == 0 and out and not err, f"a range with entries: {err!r}")


def check_program_copy(runner, _):
    """A copy of the program folder runs on its own libraries: RUNPATH is $ORIGIN only,
    and the copy works while the build tree's folder is hidden (or, where hiding is not
    allowed, loads nothing from it)."""
    source = os.path.abspath(runner.args.program_dir)
    copy = os.path.abspath(os.path.join(runner.args.work, "program-copy"))
    shutil.rmtree(copy, ignore_errors=True)
    os.makedirs(copy)
    for entry in os.listdir(source):
        if entry in ("Logs", "Kalmet.ini"):
            continue
        src = os.path.join(source, entry)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(copy, entry))
        else:
            shutil.copy2(src, os.path.join(copy, entry))
    for entry in sorted(os.listdir(copy)):
        path = os.path.join(copy, entry)
        with open(path, "rb") if os.path.isfile(path) else open(os.devnull, "rb") as f:
            if f.read(4) != b"\x7fELF":
                continue
        paths, rpath = elf_runpath(path)
        expect(paths == ["$ORIGIN"] and not rpath, f"{entry}: RUNPATH {paths}, RPATH {rpath}")

    sample = os.path.join(runner.args.samples, "ksu-v2-pump.Z5K")
    shots = os.path.join(runner.args.work, "program-copy-shots")
    shutil.rmtree(shots, ignore_errors=True)
    commands = [[os.path.join(copy, "kalmet-cli"), "dictionary"],
                [os.path.join(copy, "kalmet-cli"), "info", sample]]
    if os.path.exists(os.path.join(copy, "kalmet")):
        commands.append([os.path.join(copy, "kalmet"), "--screenshot", shots, sample])
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LD_DEBUG="libs")
    env.pop("LD_LIBRARY_PATH", None)
    empty = os.path.abspath(os.path.join(runner.args.work, "program-copy-empty"))
    os.makedirs(empty, exist_ok=True)
    hidden = subprocess.run(["unshare", "--mount", "--", "mount", "--bind", empty, source],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    for argv in commands:
        if hidden:
            # A mount namespace of its own where the build's program folder is empty.
            script = 'mount --bind "$0" "$1" && shift && exec "$@"'
            argv = ["unshare", "--mount", "--", "sh", "-c", script, empty, source, *argv]
        run = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        err = run.stderr.decode("utf-8", "replace")
        expect_equal(run.returncode, 0, " ".join(argv) + " exit code\n" + err[-2000:])
        loaded = [line.split("calling init:", 1)[1].strip() for line in err.splitlines()
                  if "calling init:" in line]
        expect(any(path.startswith(copy) for path in loaded), "nothing loaded from the copy")
        from_build = [path for path in loaded if path.startswith(source + os.sep)]
        expect(not from_build, "loaded from the build tree: " + ", ".join(from_build))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--cli", "--gen", "--program-dir", "--samples", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--with-journal", action="store_true",
                        help="the CLI has the journal and trace subcommands")
    parser.add_argument("check")
    parser.add_argument("arg", nargs="?")
    args = parser.parse_args()
    checks = {
        "reproducible": check_reproducible,
        "info": check_info,
        "journal": check_journal,
        "trace": check_trace,
        "setups": check_setups,
        "graphs": check_graphs,
        "graph-case": check_graph_case,
        "same-values": check_same_values,
        "same-journal": check_same_journal,
        "generated": check_generated,
        "damaged": check_damaged,
        "cut": check_cut,
        "not-session": check_not_session,
        "arguments": check_arguments,
        "ranges": check_ranges,
        "program-copy": check_program_copy,
    }
    runner = Runner(args)
    argument = args.arg
    if args.check in ("info", "journal", "trace", "setups", "graphs"):
        argument = os.path.join(args.samples, args.arg)
    try:
        checks[args.check](runner, argument)
    except Failure as failure:
        print(f"FAILED {args.check} {args.arg or ''}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
