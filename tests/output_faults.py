"""What every output of the command line (`kalmet-cli export`, `kalmet --print`) must
survive, shared by export_test.py and print_test.py: the session file given as the target
(its path, a hard link, a symbolic link), a full disk, a read-only disk, a folder as the
target, a symbolic link as the target (written through), a session that is gone, a
Dictionary file that cannot be read, and SIGINT/SIGTERM/SIGHUP in the middle. Each
failure is one Russian line naming the file and the cause, and the target's folder holds
afterwards exactly what it held before.

The disks are tmpfs mounts made by the test (CI runs as root); where mounting is not
allowed those cases are skipped with a message.
"""
import contextlib
import os
import shutil
import signal
import subprocess
import time


class Faults:
    """run(input, target, program_dir=None) -> CompletedProcess runs the output;
    valid(path) says whether a written file is a whole output; `prefix` starts the
    program's own lines on standard error; `ext` is the target's extension."""

    def __init__(self, name, run, start, valid, prefix, ext, work, check):
        self.name, self.run, self.start, self.valid = name, run, start, valid
        self.prefix, self.ext, self.work, self.check = prefix, ext, work, check

    def lines(self, r):
        return [l for l in r.stderr.splitlines() if l.startswith(self.prefix)]

    def one_line(self, what, r, code, *words):
        self.check(r.returncode == code,
                   f"{self.name} {what}: exit {r.returncode}, expected {code}: {r.stderr}")
        lines = self.lines(r)
        self.check(len(lines) == 1, f"{self.name} {what}: lines {lines}")
        for w in words:
            self.check(all(w in l for l in lines[:1]), f"{self.name} {what}: {w!r} not in {lines}")


def start(argv, **kw):
    """A program started with SIGINT, SIGTERM and SIGHUP at their default actions, as a
    terminal would start it, whatever the test runner ignores."""
    def defaults():
        for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(s, signal.SIG_DFL)
    return subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            preexec_fn=defaults, **kw)


def program_copy(program_dir, copy):
    """The program folder again (hard links where the disk allows), without its logs and
    settings, for a test that breaks it."""
    def link(src, dst):
        try:
            os.link(src, dst)
        except OSError:
            shutil.copy2(src, dst)
    shutil.copytree(program_dir, copy, symlinks=True, copy_function=link,
                    ignore=shutil.ignore_patterns("Logs", "Kalmet.ini"))


def snapshot(folder):
    """Every name in the folder (hidden ones too) with its bytes or link target."""
    out = {}
    for n in sorted(os.listdir(folder)):
        p = os.path.join(folder, n)
        if os.path.islink(p):
            out[n] = "-> " + os.readlink(p)
        elif os.path.isdir(p):
            out[n] = "<dir>"
        else:
            with open(p, "rb") as f:
                out[n] = f.read()
    return out


@contextlib.contextmanager
def tmpfs(path, kb, readonly=False, fill=None):
    """A tmpfs of `kb` KB at path, holding `fill` (name -> bytes), remounted read-only
    when asked. Yields False when it could not be mounted."""
    os.makedirs(path, exist_ok=True)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={kb}k,mode=0777", "tmpfs", path],
                       capture_output=True, text=True)
    if r.returncode != 0:
        print(f"SKIP {path}: tmpfs not mounted ({r.stderr.strip() or 'not allowed'})")
        yield False
        return
    try:
        for name, data in (fill or {}).items():
            with open(os.path.join(path, name), "wb") as f:
                f.write(data)
        if readonly:
            subprocess.run(["mount", "-o", "remount,ro", path], check=True)
        yield True
    finally:
        subprocess.run(["umount", "-l", path])


def refuses_the_session(t, sample):
    """The session as the target under its own name, a hard link and a symbolic link:
    exit 2, one line naming both, nothing written."""
    folder = os.path.join(t.work, "self")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    session = os.path.join(folder, "S" + os.path.splitext(sample)[1])
    shutil.copy(sample, session)
    os.link(session, os.path.join(folder, "hard" + t.ext))
    os.symlink(os.path.basename(session), os.path.join(folder, "link" + t.ext))
    before = snapshot(folder)
    for target in (session, os.path.join(folder, "hard" + t.ext),
                   os.path.join(folder, "link" + t.ext)):
        r = t.run(session, target)
        t.one_line(f"target {os.path.basename(target)}", r, 2, f'"{target}"', f'"{session}"')
        t.check(snapshot(folder) == before, f"{t.name} {target}: the folder changed")


def survives_the_target(t, sample):
    """A folder, a full disk, a read-only disk; a symbolic link written through."""
    folder = os.path.join(t.work, "targets")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    target = os.path.join(folder, "dir" + t.ext)
    os.makedirs(target)
    r = t.run(sample, target)
    t.one_line("folder target", r, 1, f'"{target}"', "Это папка, а не файл")

    # Through a symbolic link: the file it names is replaced, the link stays.
    real = os.path.join(folder, "real" + t.ext)
    with open(real, "wb") as f:
        f.write(b"old")
    link = os.path.join(folder, "link" + t.ext)
    os.symlink("real" + t.ext, link)
    r = t.run(sample, link)
    t.check(r.returncode == 0, f"{t.name} through a link: exit {r.returncode}: {r.stderr}")
    t.check(os.path.islink(link) and os.readlink(link) == "real" + t.ext,
            f"{t.name}: the link was replaced")
    t.check(t.valid(real), f"{t.name}: the linked file was not written")
    t.check(sorted(os.listdir(folder)) == sorted(["dir" + t.ext, "real" + t.ext, "link" + t.ext]),
            f"{t.name} through a link: {os.listdir(folder)}")

    old = {"out" + t.ext: b"earlier output", "other.txt": b"kept"}
    disk = os.path.join(t.work, "disk")
    for what, kb, ro, cause in (("full disk", 16, False, "Нет места на диске"),
                                ("read-only disk", 64, True, "Диск доступен только для чтения")):
        with tmpfs(disk, kb, ro, old) as mounted:
            if not mounted:
                continue
            out = os.path.join(disk, "out" + t.ext)
            r = t.run(sample, out)
            t.one_line(what, r, 1, f'"{out}"', cause)
            t.check(snapshot(disk) == old, f"{t.name} {what}: {list(snapshot(disk))}")


def reads_what_it_is_given(t, sample, program_dir):
    """A session gone before it is read; a Dictionary file that cannot be read (a folder in
    its place, which stops root too): exit 1, one line naming the file and the cause, no
    target written."""
    folder = os.path.join(t.work, "inputs")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    out = os.path.join(folder, "out" + t.ext)
    gone = os.path.join(folder, "gone.xml")
    r = t.run(gone, out)
    t.one_line("session gone", r, 1, f'"{gone}"', "Файл не найден")
    t.check(not os.path.exists(out), f"{t.name} session gone: a target was written")

    copy = os.path.join(folder, "program")
    program_copy(program_dir, copy)
    broken = os.path.join(copy, "Dictionary", "Dictionary", "VocFormat.xml")
    os.remove(broken)
    os.makedirs(broken)
    r = t.run(sample, out, copy)
    t.one_line("unreadable dictionary", r, 1, "VocFormat.xml")
    t.check(not os.path.exists(out), f"{t.name} unreadable dictionary: a target was written")


def stops_on_signals(t, big_session):
    """Stopped while it writes: the program ends by the signal at once, its temporary
    file is removed and the earlier target is left as it was."""
    folder = os.path.join(t.work, "signals")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    out = os.path.join(folder, "out" + t.ext)
    with open(out, "wb") as f:
        f.write(b"earlier output")
    before = snapshot(folder)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        p = t.start(big_session, out)
        deadline = time.time() + 120
        # Once its temporary file is there, the output is under way.
        while time.time() < deadline and p.poll() is None and len(os.listdir(folder)) < 2:
            time.sleep(0.005)
        busy = p.poll() is None and len(os.listdir(folder)) == 2
        t.check(busy, f"{t.name} {sig.name}: no output under way ({os.listdir(folder)})")
        p.send_signal(sig)
        try:
            p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            t.check(False, f"{t.name} {sig.name}: did not stop at once")
        if busy:
            t.check(p.returncode == -sig, f"{t.name} {sig.name}: exit {p.returncode}")
        t.check(snapshot(folder) == before, f"{t.name} {sig.name}: left {list(snapshot(folder))}")
