#!/usr/bin/env python3
"""Fails on an include in viewer/ that runs from a lower folder to a higher one.

The folders of viewer/ from the bottom up; a file may include from its own level and
from the levels below it:

  model < session < dictionaries < journal < graphs < parsers < output < engine < shell

- engine is viewer/engine.* and viewer/tests/.
- graphs/widgets/ and output/print/ are Qt code that shows the engine's data: they count
  as shell, so that they may use the engine but no engine code may use them.
- The runtime helpers session/date_time.h, session/delphi_text.h and session/big_block.h
  (dates, text comparison and formatting, large blocks) count below model: the record
  model's keys are times and texts and its store is made of large blocks. They include
  nothing else of viewer/, which this check keeps so.
- A file's tests/, fuzz/ and bench/ folders count as the file's folder.
- Includes from outside viewer/ (common/, the libraries' headers, the system) are below
  every level and not checked.
- Below shell no file includes Qt.

Usage: check_include_layers.py VIEWER_DIR. Prints one line per wrong include,
"<file>:<line>: ..." and exits with 1; exits with 0 when there is none.
"""

import pathlib
import re
import sys

LEVELS = ["model", "session", "dictionaries", "journal", "graphs", "parsers", "output",
          "engine", "shell"]
RANK = {name: i for i, name in enumerate(LEVELS)}
RUNTIME = {"session/date_time.h", "session/delphi_text.h", "session/big_block.h"}
RUNTIME_RANK = -1
SHELL_LEVEL_FOLDERS = ("graphs/widgets/", "output/print/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT = re.compile(r"^(Q[A-Za-z]+|qcustomplot\.h)(/|$)")


def level_of(rel: str):
    """The level name and rank of a path relative to viewer/, or None outside the levels."""
    if rel in RUNTIME:
        return "runtime helpers", RUNTIME_RANK
    if rel.startswith(SHELL_LEVEL_FOLDERS):
        return "shell", RANK["shell"]
    first, _, rest = rel.partition("/")
    if not rest:
        return ("engine", RANK["engine"]) if first.startswith("engine.") else None
    if first == "tests":
        return "engine", RANK["engine"]
    if first in RANK:
        return first, RANK[first]
    return None


def resolve(viewer: pathlib.Path, source: pathlib.Path, target: str):
    """The included file relative to viewer/, or None for a file outside it."""
    for base in (viewer, source.parent):
        candidate = (base / target).resolve()
        if candidate.is_file():
            try:
                return candidate.relative_to(viewer).as_posix()
            except ValueError:
                return None
    return None


def check(viewer: pathlib.Path):
    problems = []
    for source in sorted(viewer.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        rel = source.relative_to(viewer).as_posix()
        own = level_of(rel)
        if own is None:
            continue
        own_name, own_rank = own
        text = source.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, target = m.groups()
            where = f"viewer/{rel}:{number}"
            if bracket == "<":
                if own_rank < RANK["shell"] and QT.match(target):
                    problems.append(f"{where}: <{target}> is Qt, which only the shell level "
                                    f"uses ({rel} is {own_name})")
                continue
            included = resolve(viewer, source, target)
            if included is None:
                continue
            other = level_of(included)
            if other is None:
                continue
            other_name, other_rank = other
            if other_rank > own_rank:
                problems.append(f"{where}: \"{target}\" runs up from {own_name} to {other_name} "
                                f"(order: {' < '.join(LEVELS)})")
    return problems


def main():
    if len(sys.argv) != 2:
        print("usage: check_include_layers.py VIEWER_DIR", file=sys.stderr)
        return 2
    viewer = pathlib.Path(sys.argv[1]).resolve()
    problems = check(viewer)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
