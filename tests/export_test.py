#!/usr/bin/env python3
"""kalmet-cli export: the workbooks of the bundled samples read back with openpyxl and
set against `kalmet-cli journal` / `kalmet-cli setups`, the command's errors, and the
targets and faults every output survives (output_faults.py).

usage: export_test.py CLI SAMPLES WORK SESSIONGEN
"""
import datetime
import os
import shutil
import subprocess
import sys

import openpyxl
from openpyxl.utils import get_column_letter

import output_faults

CLI, SAMPLES, WORK, GEN = sys.argv[1:5]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*argv):
    return subprocess.run([CLI, *argv], capture_output=True, text=True)


def export(sample, out, *options):
    r = run("export", os.path.join(SAMPLES, sample), *options, "-o", out)
    check(r.returncode == 0, f"{sample} {options}: exit {r.returncode}: {r.stderr}")
    return openpyxl.load_workbook(out).worksheets[0]


def journal_lines(sample, *options):
    r = run("journal", os.path.join(SAMPLES, sample), *options)
    check(r.returncode == 0, f"journal {sample}: {r.stderr}")
    return r.stdout.splitlines()


def number_of(text):
    try:
        return float(text.strip().replace(",", "."))
    except ValueError:
        return None


def check_time(cell, text, what):
    """A journal time: a date cell that shows the journal's text."""
    check(isinstance(cell.value, datetime.datetime)
          and cell.value.strftime("%d.%m.%Y %H:%M:%S") == text
          and cell.number_format == "dd.mm.yyyy hh:mm:ss",
          f"{what}: {cell.value!r} ({cell.number_format}) for {text!r}")


def check_journal(sample, *options):
    """Every sheet row against the CLI's journal lines (the same rows and texts)."""
    what = f"{sample} {' '.join(options)}"
    out = os.path.join(WORK, sample + "".join(options).replace("-", "_") + ".xlsx")
    ws = export(sample, out, "--journal", *options)
    lines = journal_lines(sample, *options)
    z5k = sample.endswith(".Z5K")
    n = 28 if z5k else 20
    check(ws.freeze_panes == "B3", f"{what}: panes {ws.freeze_panes}")
    check(ws.page_setup.orientation == "landscape", f"{what}: orientation")
    check(ws["A2"].value == " Время", f"{what}: A2 {ws['A2'].value!r}")
    check(ws["B1"].value == "Месторождение:" and ws["I1"].font.b, f"{what}: row 1")
    merges = {str(m) for m in ws.merged_cells.ranges}
    check(ws.max_row == len(lines) + 2, f"{what}: {ws.max_row} rows for {len(lines)} lines")
    for i, line in enumerate(lines):
        r = i + 3
        fields = line.split("\t")
        if fields[0] == "":  # a value line
            want = "       " + fields[1]
            got = ws.cell(r, 2).value
            check(got == want, f"{what}: B{r} {got!r} != {want!r}")
            check(f"B{r}:{get_column_letter(n)}{r}" in merges, f"{what}: merge of row {r}")
        elif len(fields) == 2:  # an event
            check_time(ws.cell(r, 1), fields[0], f"{what}: A{r}")
            check(ws.cell(r, 2).value == fields[1], f"{what}: B{r} {ws.cell(r, 2).value!r}")
            check(f"B{r}:{get_column_letter(n)}{r}" in merges, f"{what}: merge of row {r}")
        else:  # a sample
            check_time(ws.cell(r, 1), fields[0], f"{what}: A{r}")
            for c, text in enumerate(fields[1:], start=2):
                got = ws.cell(r, c).value
                want = number_of(text) if "." not in text else None
                if want is not None:
                    check(isinstance(got, (int, float)) and abs(got - want) < 1e-9,
                          f"{what}: {get_column_letter(c)}{r} {got!r} for {text!r}")
                else:
                    check(got == (text or None), f"{what}: {get_column_letter(c)}{r} {got!r}")
        if failures:
            break
    return ws


def faults(sample):
    def run_export(session, target, program_dir=None):
        extra = ["--program-dir", program_dir] if program_dir else []
        return run("export", session, "--journal", "-o", target, *extra)

    def start_export(session, target):
        return output_faults.start([CLI, "export", session, "--journal", "-o", target])

    def valid(path):
        try:
            return openpyxl.load_workbook(path).worksheets[0]["A2"].value == " Время"
        except Exception:
            return False

    t = output_faults.Faults("export", run_export, start_export, valid, "", ".xlsx",
                             os.path.join(WORK, "faults"), check)
    output_faults.refuses_the_session(t, sample)
    output_faults.survives_the_target(t, sample)
    output_faults.reads_what_it_is_given(t, sample, os.path.dirname(CLI))
    # A journal long enough to be stopped in the middle (200,000 sheet rows).
    big = os.path.join(WORK, "big.xml")
    subprocess.run([GEN, "--protocol", "1", "--kind", "xml", "--events", "20000",
                    "--graph-points", "100000", "-o", big], check=True)
    output_faults.stops_on_signals(t, big)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    for sample in ("ksu-v0-pump.xml", "ksu-v1-pump.xml", "ksu-v2-pump.Z4K", "ksu-v1-pump.Z5K"):
        check_journal(sample)
    check_journal("ksu-v1-pump.xml", "--mode", "stops", "--order", "oldest")
    check_journal("ksu-v2-pump.xml", "--mode", "events", "--from", "$000000000000010",
                  "--to", "$000000000000080")

    # Setup page 1 against `kalmet-cli setups`.
    sample = os.path.join(SAMPLES, "ksu-v1-pump.xml")
    ws = export("ksu-v1-pump.xml", os.path.join(WORK, "setups.xlsx"), "--setups", "1")
    pages = run("setups", sample).stdout.split("== ")[1:]
    rows = pages[0].splitlines()[1:]
    check(ws.freeze_panes == "A3", f"setups: panes {ws.freeze_panes}")
    check(ws["A1"].value.startswith("Месторождение: "), "setups: A1")
    check(ws["A2"].value == "Название переменной" and ws["B2"].value == "Значение", "setups: A2")
    for i, line in enumerate(rows):
        r = i + 3
        if line.startswith("# "):
            check(ws.cell(r, 1).value == line[2:] and ws.cell(r, 1).font.b,
                  f"setups: heading A{r}")
        else:
            name, value = line.split("\t")
            check(ws.cell(r, 1).value == (name or None), f"setups: A{r}")
            got = ws.cell(r, 2).value
            want = number_of(value) if "." not in value else None
            check(got == want if want is not None else got == (value or None),
                  f"setups: B{r} {got!r} for {value!r}")
            check(ws.cell(r, 2).alignment.horizontal == "right", f"setups: B{r} alignment")

    # Errors: wrong arguments (2), a file that cannot be written (1, nothing left).
    out = os.path.join(WORK, "e.xlsx")
    for argv, code in (((sample, "--journal"), 2),
                       ((sample, "--journal", "--setups", "1", "-o", out), 2),
                       ((sample, "-o", out), 2),
                       ((sample, "--setups", "0", "-o", out), 2),
                       ((sample, "--setups", "x", "-o", out), 2),
                       ((sample, "--setups", "99", "-o", out), 2),
                       ((sample, "--setups", "1", "--mode", "all", "-o", out), 2),
                       ((sample, "--journal", "--mode", "some", "-o", out), 2),
                       ((sample, "--journal", "-o", os.path.join(WORK, "no", "j.xlsx")), 1)):
        r = run("export", *argv)
        check(r.returncode == code, f"export {argv}: exit {r.returncode}, expected {code}")
        check(len(r.stderr.strip().splitlines()) == 1, f"export {argv}: stderr {r.stderr!r}")
    check(not os.path.exists(out), "a refused export wrote a file")
    r = run("export", sample, "--journal", "-o", os.path.join(WORK, "no", "j.xlsx"))
    check("no/j.xlsx" in r.stderr and "Не удалось записать файл" in r.stderr, r.stderr)

    faults(sample)

    for f in failures[:20]:
        print("FAIL:", f)
    return 1 if failures else 0


sys.exit(main())
