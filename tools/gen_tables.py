#!/usr/bin/env python3
"""Generates the three balance tables of Wrenchworks from the formulas below.

    python3 tools/gen_tables.py            # writes assets/Json/{main_table,Secondary_table,exp}.json
    python3 tools/gen_tables.py --check    # fails when the committed files differ from the formulas

The design and its reasoning are in assets/Json/README.md; tools/balance_sim.py plays the tables.
Standard library only. Amounts are exact fractions wherever the exponent is whole; the few fractional powers
and the two decimal columns use double precision and are rounded (amounts to three significant digits,
seconds to two decimals), so the output is the same on every machine.
"""

import argparse
import json
import math
import pathlib
import sys
from fractions import Fraction

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT_DIR = ROOT / "assets" / "Json"

# --- shape of the station -------------------------------------------------------------------------------
MACHINES = 8
STAGES = 3  # 0 fixing, 1 painting, 2 adding parts; slot = 3 * machine + stage, dev_location = slot + 1
MAX_STAGE_LEVEL = 3
MAIN_ROWS = 73  # the bar stops at level 72; row 72 (level 73) is never selected
MAIN_MAX_LEVEL = 72
SECONDARY_ROWS = 21  # manager level 20 needs a row count above 20
FACILITY_MAX_LEVEL = 20  # the row of level 20 costs 0: "Max"
EXP_ROWS = 120

# --- main table -------------------------------------------------------------------------------------------
PRICE_START = 10  # coins of one stage at price level 1
PRICE_GROWTH = Fraction(105, 100)  # per price level
PRICE_COST_START = 12
# Cost growth per level, as phases: (first level, growth per level from it on).
PRICE_COST_GROWTH = [(1, Fraction(123, 100))]
SPEED_START = Fraction(5)  # seconds of a stage at speed level 1
SPEED_END = Fraction(1)  # seconds at speed level 72
SPEED_COST_START = 25
SPEED_COST_GROWTH = [(1, Fraction(122, 100))]
EQUIP_COST_START = 40
# The equipment: steep while it builds the floor (every level opens or doubles a stage), gentle through the
# third generation (a level adds a fiftieth to the pay), steep again for the last twelve, the long goal.
EQUIP_COST_GROWTH = [(1, Fraction(125, 100)), (48, Fraction(112, 100)), (60, Fraction(150, 100))]

# --- secondary table --------------------------------------------------------------------------------------
FREQ_TIME_START = Fraction(1)  # seconds between spawn chances at frequency level 1
FREQ_TIME_END = Fraction(2, 100)  # at level 20
# A facility level costs what a price level of a comparable stage of the game costs: level f + 1 of a
# facility costs SCALE x (the price-upgrade cost of main level OFFSET + STEP x f). The facilities that the
# player level unlocks later start further along the curve.
#                   SCALE            OFFSET  STEP
FACILITY_COSTS = {
    "queue": (Fraction(1, 2), 2, Fraction(7, 2)),
    "freq": (Fraction(1), 3, Fraction(7, 2)),
    "drinks": (Fraction(1), 8, Fraction(33, 10)),
    "wc": (Fraction(3, 2), 12, Fraction(32, 10)),
    "store": (Fraction(2), 16, Fraction(3)),
}
# Cars that can wait per machine, by queue level. Every waiting car has a place of its own in its bay's queue
# lane, and a lane holds QUEUE_SLOTS of tools/gen_floor.py (5): the last level is the most the floor shows,
# and the queue is "Max" from there on.
QUEUE_CAPACITY = [4, 5]
DRINKS_SHARE = Fraction(3, 10)  # drinks coins ~ this share of the stage price at the matching main level
WC_STEP = 5  # percent of the price per washroom level
STORE_STEP = Fraction(3, 2)  # shown percent per shop level
MANAGER_HIRE_DIAMONDS = 50
# Minutes of absence the manager covers at manager levels 2..20, and the diamonds to go from each level
# to the next (levels 2..19).
MANAGER_MINUTES = [120, 150, 180, 240, 300, 360, 420, 480, 540, 600, 660, 720, 840, 960, 1080, 1200, 1320,
                   1380, 1440]
MANAGER_UPGRADE_DIAMONDS = [20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 250]

# --- experience -------------------------------------------------------------------------------------------
# experience needed at player level n = EXP_START + EXP_LINEAR * (n - 1) + EXP_SQUARE * (n - 1)^2
#                                       + EXP_CUBE * (n - 1)^3
EXP_START = 100
EXP_LINEAR = 60
EXP_SQUARE = 10
EXP_CUBE = Fraction(3, 10)  # the late levels: a full floor runs many stages a second


def round_half_up(x: Fraction) -> int:
    return math.floor(x + Fraction(1, 2))


def nice(x: Fraction) -> int:
    """Rounds to three significant digits, so a price tag reads like a price (1.23k, not 1.2347k)."""
    n = round_half_up(x)
    if n < 1000:
        return n
    scale = 10 ** (len(str(n)) - 3)
    return round_half_up(Fraction(n, scale)) * scale


def frac_pow(base: Fraction, exponent: int) -> Fraction:
    return base**exponent


def float_text(x: Fraction, decimals: int) -> float:
    """A decimal with a fixed number of digits, e.g. 4.78; JSON writes it as its shortest text."""
    return round_half_up(x * 10**decimals) / 10**decimals


def phased_growth(phases: list, x) -> Fraction:
    """The factor of level x + 1 over level 1 when each level from phases' level on grows by its factor.

    phases is a list of (first level, growth per level) in rising order, the first at level 1."""
    out = Fraction(1)
    whole = True
    total = 1.0
    for i, (start, growth) in enumerate(phases):
        end = phases[i + 1][0] if i + 1 < len(phases) else None
        lo = start - 1
        hi = x if end is None else min(x, end - 1)
        n = hi - lo
        if n <= 0:
            continue
        if n == int(n):
            out *= frac_pow(growth, int(n))
            total *= float(growth) ** float(n)
        else:
            whole = False
            total *= float(growth) ** float(n)
    return out if whole else Fraction(total).limit_denominator(10**12)


def geometric_amounts(start: int, growth, count: int) -> list:
    """start x the growth to level i + 1 (one factor, or phases as in phased_growth), rounded to three
    significant digits and kept strictly rising."""
    phases = growth if isinstance(growth, list) else [(1, growth)]
    out = []
    for i in range(count):
        v = max(1, nice(start * phased_growth(phases, i)))
        if out and v <= out[-1]:
            v = out[-1] + 1
        out.append(v)
    return out


def equipment_order() -> list:
    """Stage slots (0..23) raised by equipment levels 2..72, in order.

    A new game starts with machine 0's fixing stage at level 1. First every line is built, one line after
    the other: fixing opens the line, then painting, then adding parts, so a new line opens every third
    level. Then the whole floor gets its second generation of machines in the same order, then its third.
    """
    order = []
    for target in range(1, MAX_STAGE_LEVEL + 1):
        for machine in range(MACHINES):
            for stage in range(STAGES):
                if target == 1 and machine == 0 and stage == 0:
                    continue  # already built in a new game
                order.append(machine * STAGES + stage)
    assert len(order) == MAIN_MAX_LEVEL - 1
    return order


def speed_time(level: int) -> float:
    """Stage seconds: geometric from 5 s at level 1 to 1 s at level 72, two decimals, never below 1 s."""
    steps = MAIN_MAX_LEVEL - 1
    t = float(SPEED_START) * (float(SPEED_END / SPEED_START)) ** (min(level - 1, steps) / steps)
    return max(float(SPEED_END), round(t, 2))


def price_curve(level: Fraction) -> Fraction:
    """The stage price of the main table at a (possibly fractional) level."""
    whole = math.floor(level)
    rest = float(level - whole)
    return PRICE_START * frac_pow(PRICE_GROWTH, whole - 1) * \
        Fraction(float(PRICE_GROWTH) ** rest).limit_denominator(10**9)


def main_rows() -> list:
    prices = geometric_amounts(PRICE_START, PRICE_GROWTH, MAIN_ROWS)
    price_costs = geometric_amounts(PRICE_COST_START, PRICE_COST_GROWTH, MAIN_ROWS)
    speed_costs = geometric_amounts(SPEED_COST_START, SPEED_COST_GROWTH, MAIN_ROWS)
    equip_costs = geometric_amounts(EQUIP_COST_START, EQUIP_COST_GROWTH, MAIN_ROWS)
    order = equipment_order()
    rows = []
    for i in range(MAIN_ROWS):
        level = i + 1
        if level == 1:
            location = 1  # machine 0's fixing stage, already built when the game starts
        elif level <= MAIN_MAX_LEVEL:
            location = order[level - 2] + 1
        else:
            location = 0  # the closing row: no machine stage
        rows.append({
            "id": level,
            "lv": level,
            "per_price": str(prices[i]),
            "update_per_price": str(price_costs[i]),
            "device_use_time_sec": speed_time(level),
            "time_update_price": str(speed_costs[i]),
            "device_level": level,
            "dev_update_price": str(equip_costs[i]),
            "dev_location": location,
        })
    return rows


def price_cost_curve(level: Fraction) -> Fraction:
    """The price-upgrade cost curve of the main table at a (possibly fractional) level, as a Fraction."""
    phases = PRICE_COST_GROWTH if isinstance(PRICE_COST_GROWTH, list) else [(1, PRICE_COST_GROWTH)]
    return PRICE_COST_START * phased_growth(phases, level - 1)


def facility_costs(name: str, levels: int = FACILITY_MAX_LEVEL) -> list:
    scale, offset, step = FACILITY_COSTS[name]
    costs = []
    for f in range(levels - 1):
        v = nice(scale * price_cost_curve(offset + step * f))
        if costs and v <= costs[-1]:
            v = costs[-1] + 1
        costs.append(v)
    return costs + [0] * (SECONDARY_ROWS - len(costs))


def secondary_rows() -> list:
    queue = facility_costs("queue", len(QUEUE_CAPACITY))
    freq = facility_costs("freq")
    drinks = facility_costs("drinks")
    wc = facility_costs("wc")
    store = facility_costs("store")
    rows = []
    top = FACILITY_MAX_LEVEL - 1
    for i in range(SECONDARY_ROWS):
        r = min(i, top)  # the row past the maximum repeats the maximum
        freq_time = float(FREQ_TIME_START) * float(FREQ_TIME_END / FREQ_TIME_START) ** (r / top)
        freq_time = round(freq_time, 2)
        _, d_offset, d_step = FACILITY_COSTS["drinks"]
        drinks_coins = 0 if r == 0 else round_half_up(DRINKS_SHARE * price_curve(d_offset + d_step * (r - 1)))
        if i == 0:
            manager_minutes, manager_price = 0, MANAGER_HIRE_DIAMONDS
        elif i <= len(MANAGER_MINUTES):
            manager_minutes = MANAGER_MINUTES[i - 1]
            manager_price = MANAGER_UPGRADE_DIAMONDS[i - 1] if i - 1 < len(MANAGER_UPGRADE_DIAMONDS) else 0
        else:
            manager_minutes, manager_price = MANAGER_MINUTES[-1], 0
        rows.append({
            "id": i + 1,
            "car_queue_capacity": QUEUE_CAPACITY[min(i, len(QUEUE_CAPACITY) - 1)],
            "queue_update": str(queue[i]),
            "car_frequency": round_half_up(Fraction(100) * FREQ_TIME_START / Fraction(str(freq_time))),
            "car_freq_time": freq_time,
            "car_freq_update": str(freq[i]),
            "floating_gifts_extra_price": drinks_coins,
            "floating_gifts_update": str(drinks[i]),
            "store_speed_extra_add": float_text(STORE_STEP * r, 1),
            "store_price": str(store[i]),
            "wc_speed_extra_add": WC_STEP * r,
            "wc_price": str(wc[i]),
            "manager_time": manager_minutes,
            "manager_price_diamond": manager_price,
        })
    return rows


def exp_rows() -> list:
    rows = []
    prev = 0
    for i in range(EXP_ROWS):
        v = nice(Fraction(EXP_START + EXP_LINEAR * i + EXP_SQUARE * i * i) + EXP_CUBE * i**3)
        v = max(v, prev + 1)
        prev = v
        rows.append({"id": i + 1, "exp": str(v)})
    return rows


def render(rows: list) -> str:
    """One row per line, so a change to the design shows as a readable diff."""
    lines = [json.dumps(r, separators=(", ", ": ")) for r in rows]
    return "[\n  " + ",\n  ".join(lines) + "\n]\n"


def tables() -> dict:
    return {
        "main_table.json": render(main_rows()),
        "Secondary_table.json": render(secondary_rows()),
        "exp.json": render(exp_rows()),
    }


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed files instead")
    parser.add_argument("--out", type=pathlib.Path, default=OUT_DIR)
    args = parser.parse_args()
    stale = []
    for name, text in tables().items():
        path = args.out / name
        if args.check:
            if not path.exists() or path.read_text() != text:
                stale.append(name)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    if stale:
        print("out of date: " + ", ".join(stale) + " (run tools/gen_tables.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
