#!/usr/bin/env python3
"""Fault-injection sweep over the save's system calls, with strace's inject=.

    tools/reliability/fault_sweep.py [--binary build/wrenchworks] [--frames 90] [--limit 0]

A data directory with a sound save and backup is made first. A traced dry run (strace -f -y) lists every
call of openat, read, write, fsync, rename, link, unlink and close that the main thread makes on a file of
the data directory (the load at start) and that any other thread makes on the save's files (the saves,
which the save writer's thread puts on disk). Then, for each such call and each
error that call can meet (EIO everywhere; ENOSPC for write and fsync; EMFILE and EACCES for openat; EXDEV
and EPERM for link), the game runs twice from a fresh copy of the directory: once with exactly that
invocation failing (-e inject=SYSCALL:error=E:when=N, a transient fault) and once with it and every later
call of that syscall failing (when=N+, a lasting fault). strace counts per syscall and per thread, so
the N-th call of every thread fails: the main thread's and the writer's faults are each met.

After each run: "info" or "info.bak" must be a sound save, no file may be set aside as damaged (every file
there was sound), and the run must end by itself. The report counts the runs, those in which the game went
on with saving off, and those in which the last save failed (and the player was told). Exit code 1 when
any run broke a rule.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import ROOT, damaged_names, game_env, run_game, sound_save  # noqa: E402

SYSCALLS = ["openat", "read", "write", "fsync", "rename", "link", "unlink", "close"]
ERRORS = {"openat": ["EIO", "EMFILE", "EACCES"], "write": ["EIO", "ENOSPC"], "fsync": ["EIO", "ENOSPC"],
          "link": ["EIO", "EXDEV", "EPERM"]}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "wrenchworks"))
    ap.add_argument("--frames", type=int, default=90)
    ap.add_argument("--limit", type=int, default=0, help="stop after this many injected runs (0: all)")
    a = ap.parse_args()
    if not shutil.which("strace"):
        print("fault sweep: strace not found (apt-get install strace)")
        return 2

    work = tempfile.mkdtemp(prefix="ww-faults-")
    seed_dir = os.path.join(work, "seed")
    rc, out = run_game(a.binary, seed_dir, 120)
    rc, out = run_game(a.binary, seed_dir, 120)  # a second run leaves info and info.bak
    if sound_save(os.path.join(seed_dir, "info")) is None or sound_save(os.path.join(seed_dir, "info.bak")) is None:
        print("fault sweep: could not make a sound save to start from")
        return 1

    # The dry run: which invocations (per syscall and thread) touch the data directory (main thread) or the
    # save's files (any thread).
    dry = os.path.join(work, "dry")
    shutil.copytree(seed_dir, dry)
    trace = os.path.join(work, "trace.txt")
    subprocess.run(["strace", "-f", "-qq", "-y", "-e", "trace=" + ",".join(SYSCALLS), "-o", trace, a.binary,
                    "--headless", "--frames", str(a.frames), "--seed", "1", "--data-dir", dry], env=game_env(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    line_re = re.compile(r"^(\d+)\s+(\w+)\((.*)$")
    with open(trace) as f:
        calls = [m.groups() for m in map(line_re.match, f) if m]
    main_pid = calls[0][0] if calls else None
    save_file = os.path.join(dry, "") + "/info"  # the game names its files directory + "//" + name
    writers = {pid for pid, call, rest in calls if pid != main_pid and save_file in rest}
    counts, targets = {}, []
    for pid, call, rest in calls:
        if call not in SYSCALLS or (pid != main_pid and pid not in writers):
            continue
        counts[(pid, call)] = counts.get((pid, call), 0) + 1
        if dry in rest and (call, counts[(pid, call)]) not in targets:
            targets.append((call, counts[(pid, call)]))
    runs = failures = saving_off = save_failed = 0
    jobs = [(call, n, err, when) for call, n in targets for err in ERRORS.get(call, ["EIO"])
            for when in (str(n), f"{n}+")]
    for call, n, err, when in jobs:
        if True:
            if a.limit and runs >= a.limit:
                break
            runs += 1
            d = os.path.join(work, f"run{runs}")
            shutil.copytree(seed_dir, d)
            try:
                rc, out = run_game(a.binary, d, a.frames, timeout=60,
                                   prefix=["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                                           "-e", f"inject={call}:error={err}:when={when}"])
            except subprocess.TimeoutExpired:
                print(f"{call} #{when} {err}: the run did not end")
                failures += 1
                continue
            info = sound_save(os.path.join(d, "info"))
            bak = sound_save(os.path.join(d, "info.bak"))
            problems = []
            if info is None and bak is None:
                problems.append("no sound save left")
            if os.path.exists(os.path.join(d, "info")) and info is None:
                problems.append("'info' is not a sound save")
            if damaged_names(d):
                problems.append("set aside as damaged: " + ", ".join(damaged_names(d)))
            if "saving is off" in out:
                saving_off += 1
            if "could not be saved" in out or "save: cannot" in out:
                save_failed += 1
            if problems:
                failures += 1
                print(f"{call} #{when} {err}: " + "; ".join(problems))
            shutil.rmtree(d, ignore_errors=True)
    print(f"fault sweep: {len(targets)} save-related calls "
          f"({', '.join(f'{c} {sum(1 for t in targets if t[0] == c)}' for c in SYSCALLS)}), {runs} injected runs, "
          f"{failures} broke a rule; saving went off in {saving_off}, a save failed in {save_failed}")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
