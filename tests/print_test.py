#!/usr/bin/env python3
"""kalmet --print PAGE -o OUT.pdf|OUT.png|OUT.svg [--copies N] FILE on the offscreen
platform: the PDFs' page size, orientation, page count and texts (pdfinfo, pdftotext), the
graph sheets' legends, footer and vector text, PNG and SVG by the extension, the refusals,
and the targets and faults every output survives (output_faults.py).

usage: print_test.py KALMET SAMPLES WORK SESSIONGEN
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

import output_faults

KALMET, SAMPLES, WORK, GEN = sys.argv[1:5]
ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def kalmet(*argv):
    return subprocess.run([KALMET, *argv], capture_output=True, text=True, env=ENV, timeout=120)


def info(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", out).group(1))
    w, h = map(float, re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", out).groups())
    return pages, w, h


def text(pdf):
    return subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout


def words(pdf):
    """The words of page 1 with the size of their text in points: the smaller side of the
    box (pdftotext -bbox), so that a turned axis title counts by its height too."""
    out = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"],
                         capture_output=True, text=True).stdout
    found = re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                        r'yMax="([\d.]+)">([^<]*)</word>', out)
    return [(m.group(5), min(float(m.group(3)) - float(m.group(1)),
                             float(m.group(4)) - float(m.group(2)))) for m in found]


def check_graph_sheet(page, pdf, legend):
    """Legends of data series only, titled as the page titles them; the footer; the chart
    texts are text at sizes a sheet can hold (no picture, no font scaled by the printer)."""
    t = text(pdf)
    for title in legend:
        check(title in t, f"{page}: legend {title!r} missing")
    for placeholder in ("Start", "Stop", "Points", "Graph", "Zagr", "Uout", "VibraXY"):
        check(placeholder not in t, f"{page}: {placeholder!r} on the sheet")
    check("стр. 1 из 1" in t and "Напечатано: " in t, f"{page}: footer")
    heights = [h for word, h in words(pdf)]
    check(len(heights) > 30, f"{page}: {len(heights)} words of text on the sheet")
    check(heights and max(heights) < 20, f"{page}: text {max(heights or [0])} pt high")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG")
    return struct.unpack(">II", head[16:24])


def printed(page, sample, *options, ext=".pdf"):
    pdf = os.path.join(WORK, f"{page.replace(':', '_')}-{sample}{''.join(options)}{ext}")
    r = kalmet("--print", page, "-o", pdf, *options, os.path.join(SAMPLES, sample))
    check(r.returncode == 0, f"{page} {sample}: exit {r.returncode}: {r.stderr}")
    return pdf if r.returncode == 0 else None


def faults(sample):
    def run_print(session, target, program_dir=None):
        argv = [os.path.join(program_dir, "kalmet") if program_dir else KALMET,
                "--print", "journal", "-o", target, session]
        try:
            return subprocess.run(argv, capture_output=True, text=True, env=ENV, timeout=120)
        except subprocess.TimeoutExpired:
            # A box waiting for a click no one makes.
            return subprocess.CompletedProcess(argv, None, "", "no end in 120 s")

    def start_print(session, target):
        return output_faults.start([KALMET, "--print", "journal", "-o", target, session],
                                   env=ENV)

    def valid(path):
        r = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
        return r.returncode == 0 and "Pages:" in r.stdout

    t = output_faults.Faults("print", run_print, start_print, valid, "kalmet: ", ".pdf",
                             os.path.join(WORK, "faults"), check)
    output_faults.refuses_the_session(t, sample)
    output_faults.survives_the_target(t, sample)
    output_faults.reads_what_it_is_given(t, sample, os.path.dirname(KALMET))
    # A journal report of about 1,500 A3 pages, long enough to be stopped in the middle.
    big = os.path.join(WORK, "big.xml")
    subprocess.run([GEN, "--protocol", "1", "--kind", "xml", "--events", "20000",
                    "--graph-points", "100000", "-o", big], check=True)
    output_faults.stops_on_signals(t, big)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)

    # The journal: A3 landscape, the header, the titles and the page number on every page.
    pdf = printed("journal", "ksu-v1-pump.Z5K")
    if pdf:
        pages, w, h = info(pdf)
        check(abs(w - 1190.55) < 2 and abs(h - 841.89) < 2, f"journal: {w} x {h}")
        t = text(pdf)
        check(t.count("Журнал событий") == pages, "journal: header on every page")
        check(t.count("Скважина: Скважина 281") == pages, "journal: well on every page")
        # The title of the time column stands alone on its line ("Время до пуска" does not).
        check(t.splitlines().count("Время") == pages, "journal: column titles on every page")
        check(all(f"стр. {n} из {pages}" in t for n in range(1, pages + 1)),
              "journal: page numbers")
        check("Uab" in t and "Виб.Z" in t and "Прямое" in t, "journal: titles and values")
        check("Изменение параметра с компьютера" in t, "journal: events")
        two = printed("journal", "ksu-v1-pump.Z5K", "--copies", "2")
        if two:
            check(info(two)[0] == 2 * pages, "journal: two copies")

    # A setup page: A4 portrait, fixed-width lines.
    pdf = printed("setups:1", "ksu-v1-pump.xml")
    if pdf:
        pages, w, h = info(pdf)
        check(abs(w - 595.28) < 2 and abs(h - 841.89) < 2, f"setups: {w} x {h}")
        t = text(pdf)
        check(t.startswith("Уставки"), "setups: header")
        check("Месторождение: Кедровое," in t and "Название переменной" in t, "setups: titles")

    # The pie as shown: one A4 landscape sheet.
    pdf = printed("pie", "ksu-v1-pump.xml")
    if pdf:
        pages, w, h = info(pdf)
        check(pages == 1 and w > h, f"pie: {pages} pages, {w} x {h}")

    # Graph pages: one landscape sheet under the header line, two with --copies 2.
    for page, sample, title in (("five", "ksu-v0-pump.xml", "Графики 5 мин."),
                                ("hour", "ksu-v0-pump.xml", "Графики 1 ч"),
                                ("archive", "ksu-v1-pump.xml", "Графики истории"),
                                ("start", "ksu-v1-pump.xml", "Пусковой график от")):
        pdf = printed(page, sample)
        if pdf:
            pages, w, h = info(pdf)
            check(pages == 1 and w > h, f"{page}: {pages} pages, {w} x {h}")
            t = text(pdf)
            check(title in t and "Месторождение: " in t, f"{page}: header {t[:200]!r}")
            if page == "archive":
                check_graph_sheet(page, pdf, ("Uab", "Ubc", "Ia", "Tдв", "Загр.", "Uвых",
                                              "Виб.XY", "Виб.Z"))
            if page == "five":
                check_graph_sheet(page, pdf, ("Max", "Ср.", "Min"))
    pdf = printed("archive", "ksu-v2-pump.Z4K")
    if pdf:
        check_graph_sheet("archive v2", pdf, ("Uab", "Cos", "Rиз", "Fout"))
    pdf = printed("pie", "ksu-v1-pump.xml")
    if pdf:
        check("Скважина: Скважина 281" in text(pdf) and "стр. 1 из 1" in text(pdf),
              "pie: header and footer")

    # PNG and SVG by the extension: the graph pages and the pie; the journal and the setups
    # only as PDF; any other extension refused.
    for page, sample in (("archive", "ksu-v2-pump.Z4K"), ("pie", "ksu-v1-pump.xml"),
                         ("start", "ksu-v1-pump.xml")):
        png = printed(page, sample, ext=".PNG")
        if png:
            w, h = png_size(png)
            check(w >= 1600 and w > h, f"{page} png: {w} x {h}")
        svg = printed(page, sample, ext=".svg")
        if svg:
            root = ET.parse(svg).getroot()
            ns = "{http://www.w3.org/2000/svg}"
            texts = "".join("".join(e.itertext()) for e in root.iter(ns + "text"))
            check("Месторождение:" in texts and "стр. 1 из 1" in texts, f"{page} svg: {texts[:200]!r}")
            if page != "pie":
                check(not list(root.iter(ns + "image")), f"{page} svg: a picture in it")
                check("Uab" in texts, f"{page} svg: legend texts")
    sample = os.path.join(SAMPLES, "ksu-v1-pump.xml")
    for page, out in (("journal", "j.png"), ("setups:1", "s.svg"), ("archive", "a.jpg"),
                      ("archive", "a"), ("nothing", "n.png")):
        r = kalmet("--print", page, "-o", os.path.join(WORK, out), sample)
        said = [line for line in r.stderr.splitlines() if line.startswith("kalmet: ")]
        check(r.returncode == 2 and len(said) == 1, f"{page} {out}: exit {r.returncode}: {r.stderr}")
        check(not os.path.exists(os.path.join(WORK, out)), f"{page} {out}: written")
    link = os.path.join(WORK, "link.png")
    os.symlink(sample, link)
    r = kalmet("--print", "archive", "-o", link, sample)
    check(r.returncode == 2 and f'"{sample}"' in r.stderr, f"png over the session: {r.stderr}")

    pdf = printed("hour", "ksu-v0-pump.xml", "--copies", "2")
    if pdf:
        check(info(pdf)[0] == 2, "hour: two copies")

    # The measurement chart of a later controller's ".Z5K": one sheet under its title.
    pdf = printed("common", "ksu-v1-pump.Z5K")
    if pdf:
        pages, w, h = info(pdf)
        check(pages == 1 and w > h, f"common: {pages} pages, {w} x {h}")
        t = text(pdf)
        check("Журнал измерений" in t and "Скважина: Скважина 281" in t, f"common: {t[:200]!r}")

    # Pages the session does not show: the archive page of a ".Z5K" (whose caption the
    # measurement chart carries), the measurement chart of a version-0 session.
    for page, sample in (("five", "ksu-v1-pump.xml"), ("archive", "ksu-v1-pump.Z5K"),
                         ("common", "ksu-v0-pump.Z5K")):
        r = kalmet("--print", page, "-o", os.path.join(WORK, "hidden.pdf"),
                   os.path.join(SAMPLES, sample))
        check(r.returncode == 1 and "не показывается" in r.stderr,
              f"hidden page {page} {sample}: {r.stderr}")

    # Refusals: an unknown page, a setup page the session lacks, no output, a bad count,
    # a missing file; the graph pages until they are built.
    sample = os.path.join(SAMPLES, "ksu-v1-pump.xml")
    out = os.path.join(WORK, "refused.pdf")
    for argv, code in ((("--print", "nothing", "-o", out, sample), 1),
                       (("--print", "setups:40", "-o", out, sample), 1),
                       (("--print", "journal", sample), 2),
                       (("--print", "journal", "-o", out, "--copies", "0", sample), 2),
                       (("--print", "journal", "-o", out, os.path.join(WORK, "none.xml")), 1)):
        r = kalmet(*argv)
        check(r.returncode == code, f"{argv}: exit {r.returncode}, expected {code}")
        check("kalmet: " in r.stderr, f"{argv}: no message: {r.stderr}")
    check(not os.path.exists(out), "a refused print wrote a file")

    faults(sample)

    for f in failures[:20]:
        print("FAIL:", f)
    return 1 if failures else 0


sys.exit(main())
