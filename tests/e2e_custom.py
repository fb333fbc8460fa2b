#!/usr/bin/env python3
"""End-to-end check of a custom graph through `kalmet-cli graphs --page archive --custom`
against the simulator's facts: the underload setting rebuilt from the parameter changes
of the journal, at Debug 1 (event points and the two end points) and Debug 0 (completed
over every archive sample). A later controller's ".Z5K" shows no archive page: its custom
chart stays hidden.

usage: e2e_custom.py --cli CLI --gen GEN --program-dir DIR --samples DIR --work DIR FILE
"""
import math
import sys

from e2e_samples import run_sample_check, expect, expect_equal, facts_of

GRAPH = "Уставка защиты от недогруза"
VARIABLE = {1: "10001", 2: "10001"}


def custom_points(runner, session, debug, shown="shown"):
    out = runner.cli("graphs", session, "--page", "archive", "--custom", GRAPH,
                     "--debug", str(debug), tag=f"custom-{debug}")
    points, state = [], None
    for line in out.splitlines():
        fields = line.split("\t")
        if fields[:2] == ["chart", "Custom"]:
            state = fields[2]
        if fields[:2] == ["point", "Custom"]:
            points.append((fields[2], math.nan if fields[3] == "gap" else float(fields[3])))
    expect_equal(state, shown, "the custom chart")
    return points


def steps(points):
    """The values drawn, gaps left out, repeats of the same value merged."""
    out = []
    for _, y in points:
        if not math.isnan(y) and (not out or out[-1] != y):
            out.append(y)
    return out


def check_custom(runner, session):
    facts = facts_of(session)
    check_unknown_name(runner, session)
    if facts["kind"] == "Z5K":
        # A later controller's ".Z5K" shows the measurement chart instead of the archive
        # page: the custom chart stays hidden and empty.
        expect_equal(custom_points(runner, session, 1, "hidden"), [], "custom points")
        return
    changes = facts["setting-changes"].get(VARIABLE[facts["protocol"]], [])
    expect(changes, "the sample has no change of the underload setting")
    expected = [float(changes[0][0])] + [float(new) for _, new in changes]
    # The values merge where a change keeps the value.
    expected = [v for i, v in enumerate(expected) if i == 0 or expected[i - 1] != v]

    # Debug 1: two points per event (before, after) and per end point (one side a gap).
    points = custom_points(runner, session, 1)
    expect_equal(steps(points), expected, "values of the custom graph at Debug 1")
    expect(len(points) % 2 == 0, "points come in pairs")
    events = len(points) // 2 - sum(1 for _, y in points if math.isnan(y))
    expect_equal(events, len(changes), "event points at Debug 1")

    # Debug 0: the same steps, and a value at every point after the first.
    points0 = custom_points(runner, session, 0)
    expect_equal(steps(points0), expected, "values of the custom graph at Debug 0")
    expect(all(not math.isnan(y) for _, y in points0[1:]), "a gap after the first point")
    expect(len(points0) >= 2 * facts["graph-samples"], "a point at every sample")


def check_unknown_name(runner, session):
    # A name no graph has: wrong arguments, one line naming the option.
    code, out, err = runner.run("graphs", session, "--page", "archive", "--custom", "Нет такого",
                                tag="custom-unknown")
    expect_equal(code, 2, "exit code for an unknown graph")
    expect(len(err) == 1 and "--custom" in err[0] and not out, f"output {out!r} {err!r}")


def main():
    return run_sample_check("custom", check_custom)


if __name__ == "__main__":
    sys.exit(main())
