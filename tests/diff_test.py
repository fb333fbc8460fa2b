#!/usr/bin/env python3
"""kalmet-cli diff on the samples and on simulator sessions whose setups differ (other seeds,
other protocol versions, a file cut short): its output and exit code, derived from what
`kalmet-cli setups` lists for each file; and its answers to files it cannot read."""
import os
import subprocess
import sys
import tempfile

cli, gen, samples = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def expect(cond, what):
    if not cond:
        failures.append(what)


def run(*args):
    return subprocess.run([cli, *args], capture_output=True, text=True)


def setups(path):
    """The pages of `setups`: (title, [(name, value)]), headings left out."""
    r = run("setups", path)
    assert r.returncode == 0, f"setups {path}: {r.stderr}"
    pages = []
    for line in r.stdout.splitlines():
        if line.startswith("== "):
            pages.append((line[3:], []))
        elif not line.startswith("# "):
            name, value = line.split("\t", 1)
            pages[-1][1].append((name, value))
    return pages


def numbered(items, key):
    """Each item with its key and how many items of that key came before it."""
    seen = {}
    out = []
    for item in items:
        k = key(item)
        out.append(((k, seen.get(k, 0)), item))
        seen[k] = seen.get(k, 0) + 1
    return out


def expected_diff(a, b, show_all):
    pages_b = dict(numbered(b, lambda p: p[0]))
    matched = set()
    pairs = []
    for key, page in numbered(a, lambda p: p[0]):
        other = pages_b.get(key)
        if other is not None:
            matched.add(key)
        pairs.append((page[0], page[1], other[1] if other else []))
    pairs += [(p[0], [], p[1]) for key, p in numbered(b, lambda p: p[0]) if key not in matched]
    out, differs = [], False
    for title, ea, eb in pairs:
        entries_b = dict(numbered(eb, lambda e: e[0]))
        used = set()
        lines = []
        for key, (name, value) in numbered(ea, lambda e: e[0]):
            if key in entries_b:
                used.add(key)
                other = entries_b[key][1]
                if other != value:
                    lines.append(f"~\t{name}\t{value}\t{other}")
                elif show_all:
                    lines.append(f"=\t{name}\t{value}")
            else:
                lines.append(f"-\t{name}\t{value}")
        lines += [f"+\t{n}\t{v}" for key, (n, v) in numbered(eb, lambda e: e[0]) if key not in used]
        page_differs = any(not line.startswith("=") for line in lines)
        differs |= page_differs
        if show_all or page_differs:
            out += [f"== {title}"] + lines
    return "".join(line + "\n" for line in out), differs


def check_pair(a, b, label):
    sa, sb = setups(a), setups(b)
    for show_all in (False, True):
        text, differs = expected_diff(sa, sb, show_all)
        r = run("diff", a, b, *(["--all"] if show_all else []))
        what = f"{label}{' --all' if show_all else ''}"
        expect(r.stdout == text, f"{what}: output\n{r.stdout}\n-- expected --\n{text}")
        expect(r.returncode == (1 if differs else 0), f"{what}: exit code {r.returncode}")
    return differs


with tempfile.TemporaryDirectory() as work:
    def generate(name, protocol, kind, seed):
        path = os.path.join(work, name)
        subprocess.run([gen, "--protocol", str(protocol), "--kind", kind, "--seed", str(seed),
                        "-o", path], check=True)
        return path

    # The three kinds of one sample hold the same setups (a version-0 ".xml" names its
    # software by the document's attribute, the binary kinds by the version numbers).
    for sample in ("ksu-v0-pump", "ksu-v1-pump", "ksu-v2-pump"):
        xml = os.path.join(samples, sample + ".xml")
        for ext in ("Z4K", "Z5K"):
            differs = check_pair(xml, os.path.join(samples, f"{sample}.{ext}"), f"{sample} xml/{ext}")
            expect(differs == (sample == "ksu-v0-pump"), f"{sample} xml/{ext}: differs {differs}")
    # Other versions: pages and entries of one side only, both ways round.
    v1, v2 = (os.path.join(samples, f"ksu-v{p}-pump.Z4K") for p in (1, 2))
    v0 = os.path.join(samples, "ksu-v0-pump.xml")
    for a, b, label in ((v1, v2, "v1/v2"), (v2, v1, "v2/v1"), (v0, v1, "v0/v1")):
        expect(check_pair(a, b, label), f"{label}: no difference found")

    # The same version from other seeds: changed values.
    s1, s2 = generate("s1.xml", 1, "xml", 11), generate("s2.Z5K", 1, "z5k", 12)
    expect(check_pair(s1, s2, "seeds 11/12"), "seeds 11/12: no difference found")
    t1, t2 = generate("t1.Z4K", 2, "z4k", 21), generate("t2.xml", 2, "xml", 22)
    expect(check_pair(t1, t2, "protocol 2 seeds"), "protocol 2 seeds: no difference found")
    # A file cut short lacks the setups past the cut (a warning, no failure).
    data = open(t1, "rb").read()
    for fraction in (0.5, 0.9):
        cut = os.path.join(work, f"cut{fraction}.Z4K")
        open(cut, "wb").write(data[: int(len(data) * fraction)])
        check_pair(t1, cut, f"cut at {fraction}")
        check_pair(cut, t1, f"cut at {fraction}, reversed")

    # Files that cannot be read and wrong arguments: exit code 2, one line on stderr.
    noise = os.path.join(work, "noise.Z4K")
    open(noise, "wb").write(bytes(range(256)) * 4)
    missing = os.path.join(work, "absent.xml")
    for args, named in (((s1, missing), missing), ((noise, s1), noise), ((s1,), None),
                        ((s1, s2, "--mode", "all"), None), ((s1, s2, s1), None)):
        r = run("diff", *args)
        expect(r.returncode == 2, f"diff {args}: exit code {r.returncode}")
        expect(r.stdout == "", f"diff {args}: output {r.stdout!r}")
        lines = r.stderr.splitlines()
        expect(len(lines) == 1, f"diff {args}: stderr {r.stderr!r}")
        if named:
            expect(os.path.basename(named) in r.stderr, f"diff {args}: file not named: {r.stderr!r}")

for f in failures:
    print("diff_test:", f)
print(f"diff_test: {'FAILED' if failures else 'ok'}")
sys.exit(1 if failures else 0)
