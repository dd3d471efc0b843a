#!/usr/bin/env python3
"""Damaged-save corpus: mutations of a sound save, each loaded by the game (meant for the sanitizer build).

    tools/reliability/save_corpus.py [--binary build-san/wrenchworks] [--write-corpus] [--jobs 3]

The mutations (about 250, the same every time) are byte-level (truncations, flipped and inserted bytes, a
NUL and garbage after the object, a second object), field-level (every key dropped, every value replaced by
values of other types and by out-of-range numbers, huge amounts, long texts, deep nesting) and whole-file
(empty, binary, other JSON). Each one is put as "info" in a fresh data directory and the game runs 20 frames
headless. Rules: the run ends with exit code 0 and no sanitizer report; afterwards "info" is a sound save;
a file set aside as damaged holds exactly the mutation's bytes; no mutation is both repaired and set aside.
The report counts loaded-as-is, repaired and set-aside files. --write-corpus also writes the mutations to
tests/fuzz/corpus/fuzz_save/, where they seed the save fuzzer (tools/fuzz_smoke.sh).
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import ROOT, SAVE_KEYS, damaged_names, run_game, sound_save  # noqa: E402

BASE = {"senceLevel": 1, "currentExp": "123456", "currentLevel": 7, "currenPriceLevel": 8, "speedLevel": 9,
        "equipLevel": 5, "lineUpCount": 4, "EquipConut": 1, "currentMoney": "98765432109876543210",
        "currentDiamond": 55, "CarLevelInfo": {str(i): (1 if i < 5 else 0) for i in range(10)},
        "queueUpLevel": 3, "car_frequencyLevel": 2, "gifts_extra_priceLevel": 2, "store_speed_extraLevel": 1,
        "wc_speed_extraLevel": 1, "managerLevel": 2, "isFirstLoad": 1, "TodayIsRolling": "2026:12:24:9:0:0",
        "isPraised": False, "MachineLevels": [2, 1, 0, 1] + [0] * 20, "lastQuitTime": 1797930000,
        "LastFetchFreeDiamondTime": 0, "guildIndex": 12}


def dump(obj):
    return (json.dumps(obj, separators=(",", ":"), ensure_ascii=False) + "\n").encode("utf-8")


def mutations():
    rng = random.Random(16)
    good = dump(BASE)
    out = []

    def add(name, data):
        out.append((name, data if isinstance(data, bytes) else dump(data)))

    for cut in (0, 1, 2, 10, len(good) // 3, len(good) // 2, len(good) - 3, len(good) - 2):
        add(f"truncated-{cut}", good[:cut])
    for i in range(40):
        b = bytearray(good)
        pos = rng.randrange(len(b))
        b[pos] ^= 1 << rng.randrange(8)
        add(f"bitflip-{i}", bytes(b))
    for i in range(20):
        b = bytearray(good)
        pos = rng.randrange(len(b))
        b[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 6)))
        add(f"inserted-{i}", bytes(b))
    add("nul-garbage", good + b"\0garbage")
    add("nul-bytes", good + b"\0" * 8)
    add("garbage", good + b"garbage")
    add("two-objects", good + good)
    add("crlf", good.replace(b"\n", b"\r\n"))
    add("spaces-after", good + b"   \n\n")
    add("empty", b"")
    add("binary", bytes(rng.randrange(256) for _ in range(300)))
    add("array", [1, 2, 3])
    add("string", "info")
    add("other-object", {"volume": 3})
    add("deep-nesting", ("[" * 5000 + "]" * 5000).encode())
    for key in SAVE_KEYS:
        rec = dict(BASE)
        del rec[key]
        add(f"no-{key}", rec)
    odd_values = [None, True, "x", "", -1, 0, 2147483648, -2147483649, 1.5, 1e308, [], {}, "9" * 200000,
                  "-" + "9" * 5000, "1e5", " 7", "+7", "0x10"]
    for key in SAVE_KEYS:
        for v in rng.sample(odd_values, 5):
            rec = dict(BASE)
            rec[key] = v
            add(f"{key}={str(v)[:12]}", rec)
    for entry in (4, -1, 99, "x", None):
        rec = dict(BASE)
        rec["MachineLevels"] = list(BASE["MachineLevels"])
        rec["MachineLevels"][3] = entry
        add(f"machine-entry-{entry}", rec)
    for length in (0, 23, 25, 1000):
        rec = dict(BASE)
        rec["MachineLevels"] = [1] * length
        add(f"machine-list-{length}", rec)
    for kinds in ([str(i) for i in range(4, 10)], ["0"], [str(i) for i in range(10)]):
        rec = dict(BASE)
        rec["CarLevelInfo"] = {k: v for k, v in BASE["CarLevelInfo"].items() if k not in kinds}
        add(f"cars-without-{kinds[0]}-{len(kinds)}", rec)
    rec = dict(BASE)
    rec["CarLevelInfo"] = dict(BASE["CarLevelInfo"], **{"64": 1, "-1": 2, "01": 3, "x": 1})
    add("cars-odd-kinds", rec)
    rec = dict(BASE)
    rec["TodayIsRolling"] = "\ud800".encode("utf-8", "surrogatepass").decode("latin-1") * 100
    add("rolling-odd-text", rec)
    add("duplicate-key", good[:-2] + b',"currentDiamond":-5}\n')
    return out


def check(binary, name, data):
    d = tempfile.mkdtemp(prefix="ww-corpus-")
    try:
        with open(os.path.join(d, "info"), "wb") as f:
            f.write(data)
        rc, out = run_game(binary, d, 20, timeout=300)
        problems = []
        if rc != 0:
            problems.append(f"exit code {rc}")
        for marker in ("runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer"):
            if marker in out:
                problems.append("sanitizer: " + next(l for l in out.splitlines() if marker in l)[:160])
        if sound_save(os.path.join(d, "info")) is None:
            problems.append("no sound save afterwards")
        aside = damaged_names(d)
        repaired = "save file info: " in out
        if aside:
            with open(os.path.join(d, aside[0]), "rb") as f:
                if f.read() != data:
                    problems.append("the file set aside is not the file as it was")
        if aside and repaired:
            problems.append("both repaired and set aside")
        kind = "set aside" if aside else ("repaired" if repaired else "loaded as is")
        return name, kind, problems
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build-san", "wrenchworks"))
    ap.add_argument("--write-corpus", action="store_true")
    ap.add_argument("--jobs", type=int, default=3)
    a = ap.parse_args()
    muts = mutations()
    if a.write_corpus:
        corpus = os.path.join(ROOT, "tests", "fuzz", "corpus", "fuzz_save")
        os.makedirs(corpus, exist_ok=True)
        for i, (name, data) in enumerate(muts):
            if len(data) <= 64 * 1024:  # the fuzzer's seeds stay small
                with open(os.path.join(corpus, f"{i:03d}"), "wb") as f:
                    f.write(data)
    kinds, failures = {}, 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for name, kind, problems in pool.map(lambda m: check(a.binary, *m), muts):
            kinds[kind] = kinds.get(kind, 0) + 1
            if problems:
                failures += 1
                print(f"{name}: " + "; ".join(problems))
    print(f"save corpus: {len(muts)} mutations with {os.path.relpath(a.binary, ROOT)}: "
          + ", ".join(f"{v} {k}" for k, v in sorted(kinds.items())) + f"; {failures} broke a rule")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
