"""Killing the worker processes of a fleet command (summary, events) from outside while it
runs, shared by the tests that check that a dead worker costs one file, never the run."""
import os
import signal
import subprocess
import threading
import time

# The signals a worker is killed with and how the run names them.
KILLS = [(signal.SIGKILL, "принудительное завершение (SIGKILL)"),
         (signal.SIGSEGV, "нарушение доступа к памяти (SIGSEGV)"),
         (signal.SIGTERM, "запрос завершения (SIGTERM)"),
         (signal.SIGABRT, "аварийная остановка (SIGABRT)")]
INTERRUPTED = "Обработка файла прервана: "


def children(parent):
    """The process ids whose parent is parent."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = open(f"/proc/{entry}/stat").read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == parent and fields[0] != "Z":
            found.append(int(entry))
    return sorted(found)


def run_killing_workers(args, kills):
    """Runs args, kills one of its workers with each of kills in turn (each once the
    previous victim is gone, so that all die within a fraction of the run, however fast
    the build) and waits for the end. Returns (exit code, stdout, stderr, names of the
    signals sent)."""
    # A sanitizer build would answer SIGSEGV itself; the test wants the signal's own end.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":handle_segv=0"
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    streams = {}
    readers = [threading.Thread(target=lambda n=n, s=s: streams.__setitem__(n, s.read()))
               for n, s in (("stdout", proc.stdout), ("stderr", proc.stderr))]
    for t in readers:
        t.start()
    sent = []
    deadline = time.monotonic() + 120
    for sig, name in kills:
        while proc.poll() is None and time.monotonic() < deadline:
            workers = children(proc.pid)
            if not workers:
                time.sleep(0.005)
                continue
            victim = workers[len(sent) % len(workers)]
            try:
                os.kill(victim, sig)
            except ProcessLookupError:
                continue
            sent.append(name)
            while victim in children(proc.pid) and time.monotonic() < deadline:
                time.sleep(0.005)
            break
    proc.wait()
    for t in readers:
        t.join()
    return proc.returncode, streams["stdout"].decode(), streams["stderr"].decode(), sent
