#!/usr/bin/env python3
"""End-to-end check of the pie through `kalmet-cli pie` against the simulator's facts:
the title carries the start count, the work kind the working and idle seconds, the
stops kind one slice per stop reason with the number of motor stops of its code.

usage: e2e_pie.py --cli CLI --gen GEN --program-dir DIR --samples DIR --work DIR FILE
"""
import sys

from e2e_samples import run_sample_check, expect, expect_equal, facts_of

TITLE = "Кол-во пусков двигателя"


def pie_lines(runner, session, kind):
    out = runner.cli("pie", session, "--kind", kind, tag=f"pie-{kind}")
    lines = [line.split("\t") for line in out.splitlines()]
    expect(lines and lines[0][0] == "title" and len(lines[0]) == 2, f"no title line: {out!r}")
    slices = []
    for fields in lines[1:]:
        expect(len(fields) == 3 and fields[0] == "slice", f"not a slice line: {fields!r}")
        expect(fields[2].isdigit(), f"slice value not an integer: {fields!r}")
        slices.append((fields[1], int(fields[2])))
    return lines[0][1], slices


def check_pie(runner, session):
    facts = facts_of(session)
    starts = facts["start-count"]
    title = f"{TITLE}: {starts}" if starts else ""

    got_title, work = pie_lines(runner, session, "work")
    expect_equal(got_title, title, "title of the work kind")
    expected = [("Работа: ", facts["work-time"])]
    if facts["idle-time"]:
        expected.append(("Простой: ", facts["idle-time"]))
    expect_equal(len(work), len(expected), f"work slices {work!r}")
    for (name, value), (prefix, seconds) in zip(work, expected):
        expect(name.startswith(prefix) and "сут." in name, f"slice name {name!r}")
        expect_equal(value, seconds, f"value of {name!r}")

    got_title, stops = pie_lines(runner, session, "stops")
    expect_equal(got_title, title, "title of the stops kind")
    by_code = facts["stops-by-code"]
    expect_equal(sorted(v for _, v in stops), sorted(by_code.values()), f"stop slices {stops!r}")
    expect_equal(sum(v for _, v in stops), facts["stops"], "stops in the pie")
    names = [n for n, _ in stops]
    expect(all(names) and len(set(names)) == len(names), f"slice names {names!r}")


def main():
    return run_sample_check("pie", check_pie)


if __name__ == "__main__":
    sys.exit(main())
