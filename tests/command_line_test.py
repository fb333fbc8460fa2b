#!/usr/bin/env python3
"""The command lines of kalmet, kalmet-cli and kalmet-sessiongen: help, refused arguments,
and the one check of a session file that every way of opening one makes.

usage: command_line_test.py --kalmet KALMET --cli CLI --gen GEN --samples DIR --work DIR
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

FAILURES = []


def expect(condition, message):
    if not condition:
        FAILURES.append(message)


# What Qt's offscreen platform says on standard error, which is none of ours.
QT_NOISE = ("QStandardPaths: ", "This plugin does not support")


def run(argv, env=None):
    r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=120)
    err = [line for line in r.stderr.decode("utf-8", "replace").splitlines()
           if not line.startswith(QT_NOISE)]
    return r.returncode, r.stdout.decode("utf-8", "replace"), err


def check_help(args):
    """--help prints the usage on standard output and exits 0, the window's without a
    display and before anything else is read."""
    bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY",
                                                              "QT_QPA_PLATFORM")}
    for argv, head, env in (([args.kalmet, "--help"], "Использование: kalmet", bare),
                            ([args.kalmet, "x.Z4K", "-h"], "Использование: kalmet", bare),
                            ([args.gen, "--help"], "usage: kalmet-sessiongen", None),
                            ([args.gen, "--protocol", "1", "--help"], "usage: kalmet-sessiongen",
                             None)):
        rc, out, err = run(argv, env)
        where = " ".join(os.path.basename(a) for a in argv)
        expect(rc == 0 and out.startswith(head) and not err,
               f"{where}: exit {rc}, {out[:60]!r}, {err!r}")
    rc, out, _ = run([args.kalmet, "--help"], bare)
    for option in ("--print", "--copies", "--screenshot", "-o ФАЙЛ.pdf", "--output", "setups:N"):
        expect(option in out, f"kalmet --help does not name {option}")


def check_refused(args, sample):
    """Wrong arguments of the window: one line naming the option, exit 2, no window."""
    pdf = os.path.join(args.work, "refused.pdf")
    cases = [
        ([args.kalmet, "--print", "journal", "--bogus", "-o", pdf, sample],
         "kalmet: неизвестный параметр --bogus"),
        ([args.kalmet, "--bogus", sample], "kalmet: неизвестный параметр --bogus"),
        ([args.kalmet, "--print", "journal", "-o", pdf, "--print", "pie", sample],
         "kalmet: параметр --print указан дважды"),
        ([args.kalmet, "--print", "journal", "-o", pdf, "--output", pdf, sample],
         "kalmet: параметр --output указан дважды"),
        ([args.kalmet, sample, sample], "kalmet: ожидается один файл сеанса, а дано 2"),
        ([args.kalmet, "--screenshot"], "kalmet: у параметра --screenshot нет значения"),
        ([args.gen, "--protocol", "1", "--protocol", "2"],
         "kalmet-sessiongen: --protocol given twice"),
    ]
    for argv, line in cases:
        rc, out, err = run(argv)
        where = " ".join(os.path.basename(a) for a in argv)
        expect(rc == 2 and out == "" and err == [line], f"{where}: exit {rc}, {err!r}")
    expect(not os.path.exists(pdf), "a refused --print wrote its PDF")


def check_one_file_check(args):
    """A folder named like a session, a missing file and a file of another type: the same
    line from the window's --print, every subcommand that reads a file, and summary."""
    folder = os.path.join(args.work, "file-check")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "x.xml"))
    with open(os.path.join(folder, "s.txt"), "w") as f:
        f.write("x")
    cases = [
        ("x.xml", "Это папка, а не файл сеанса"),
        ("absent.Z4K", "Файл не найден"),
        ("nonexistent", "Файл не найден"),
        ("s.txt", "Неизвестный тип файла «.txt»: ожидается .xml, .Z4K или .Z5K"),
    ]
    out_pdf = os.path.join(folder, "out.pdf")
    out_xlsx = os.path.join(folder, "out.xlsx")
    for name, cause in cases:
        path = os.path.join(folder, name)
        line = f'Не удалось открыть файл сеанса "{path}". {cause}.'
        commands = [["info"], ["values"], ["journal"], ["trace"], ["setups"], ["pie"],
                    ["graphs", "--page", "start"], ["export", "--journal", "-o", out_xlsx]]
        for command in commands:
            argv = [args.cli, command[0], path, *command[1:]]
            rc, out, err = run(argv)
            expect(rc == 1 and out == "" and err == [line],
                   f"kalmet-cli {command[0]} {name}: exit {rc}, {err!r}")
        if name != "x.xml":  # summary searches a folder for sessions
            rc, out, err = run([args.cli, "summary", path, "--format", "jsonl"])
            records = [json.loads(r) for r in out.splitlines()]
            expect(rc == 1 and len(records) == 1 and records[0]["error"] == line,
                   f"summary {name}: exit {rc}, {out!r}, {err!r}")
        rc, out, err = run([args.kalmet, "--print", "journal", "-o", out_pdf, path])
        expect(rc == 1 and err == ["kalmet: " + line], f"kalmet --print {name}: exit {rc}, {err!r}")
    expect(not os.path.exists(out_pdf) and not os.path.exists(out_xlsx), "an output was written")
    shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--kalmet", "--cli", "--gen", "--samples", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    check_help(args)
    check_refused(args, os.path.join(args.samples, "ksu-v1-pump.Z4K"))
    check_one_file_check(args)
    for failure in FAILURES:
        print("FAILED " + failure, file=sys.stderr)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
