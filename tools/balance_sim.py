#!/usr/bin/env python3
"""Plays the Wrenchworks balance tables with a simple player and reports the pacing.

    python3 tools/balance_sim.py              # summary over several seeds
    python3 tools/balance_sim.py --seeds 40   # more seeds, steadier medians

The model follows the game's own rules for what the tables drive:
  * a spawn chance every car_freq_time seconds (rounded up to the 0.02 s fixed step), 13.33 % each, while
    some built line has room: fewer cars waiting than the queue row's capacity and its spawn point clear (the
    car before it has driven a car's length on, SPAWN_CLEAR); one car is asked for at a time (its copy comes
    a frame later); a new car joins the line with room that has the fewest waiting cars, the earliest on
    ties;
  * every stop takes one car at a time and every stage lasts device_use_time_sec of the speed row; a car
    that has finished a stage waits on its stop until the next built stop is free; every stage pays
    ((price * (wc + bonus + 100)) / 100 + drinks) * stage level and 10 + bonus / 10 experience;
  * the player levels up as soon as experience is full (taking the plain level-up coins) and buys the
    cheapest affordable upgrade once a second; facilities unlock at player levels 5, 10 and 15;
  * offline income as the manager computes it.
What the scenes decide (driving times along the routes) is a parameter below. The player never taps and never
watches adverts, so the figures are a floor: tapping and buffs make everything come sooner.
"""

import argparse
import heapq
import random
import statistics
import struct
import sys
from collections import deque
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import gen_tables  # noqa: E402

DRIVE_IN = 4.0  # seconds from the spawn point to the queue head
MOVE_UP = 0.7  # seconds to move up one queue slot
DRIVE_STOP = 1.0  # seconds from one stop to the next
SPAWN_CHANCE = 1333  # out of 10000
FIXED_STEP = 0.02
FRAME = 1 / 60  # a new car's copy arrives a frame after it is asked for
SPAWN_CLEAR = 25 / 60  # seconds until a new car has driven a route's spacing (49 units at 2 a frame)


def f32(x: float) -> float:
    return struct.unpack("f", struct.pack("f", x))[0]


def trunc10(x: float) -> int:
    """Single-precision x * 10 truncated, as the game computes it."""
    return int(f32(f32(x) * 10.0))


class Tables:
    def __init__(self):
        self.main = gen_tables.main_rows()
        self.sec = gen_tables.secondary_rows()
        self.exp = [int(r["exp"]) for r in gen_tables.exp_rows()]

    @staticmethod
    def pick(rows, level):
        # level L reads row L - 1 while L is below the row count; otherwise a blank row
        return rows[level - 1] if 1 <= level < len(rows) else None


class Car:
    __slots__ = ("kind", "head_time", "line")

    def __init__(self, kind, line):
        self.kind = kind
        self.line = line
        self.head_time = None


class Line:
    def __init__(self):
        self.waiting = deque()
        self.stops = [None, None, None]  # the car on each stop (driving to it, in its stage, or done)
        self.done = [False, False, False]  # the car on the stop has finished its stage
        self.busy_since = None  # a car has been in a stage since then
        self.in_stage = 0
        self.busy_time = 0.0
        self.spawned_at = -1e9  # when its last new car appeared on its spawn point


class Game:
    def __init__(self, tables: Tables, seed: int, policy: str = "full"):
        self.t = tables
        self.policy = policy  # "full", "bar" (the upgrade bar only) or "cheapest" (the cheapest offer first)
        self.rng = random.Random(seed)
        self.now = 0.0
        self.money = 0
        self.earned = 0  # coins paid by stages, whatever was bought with them
        self.exp = 0
        self.diamonds = 100
        self.level = 1
        self.price_lv = self.speed_lv = self.equip_lv = 1
        self.fac = {"queue": 1, "freq": 1, "drinks": 1, "wc": 1, "store": 1}
        self.manager = 1
        self.kinds = [0, 1, 2, 3]
        self.stage = [0] * 24
        self.stage[0] = 1
        self.lines = [Line() for _ in range(gen_tables.MACHINES)]
        self.events = []
        self.seq = 0
        self.log = []  # (time, what)
        self.first_price_upgrade = None
        self.request_open_until = 0.0
        # diamonds at the start: hire the manager, unlock the two car kinds of the first map
        if policy != "bar":
            self.spend_diamonds()
        self.schedule(0.0, "spawn", None)
        self.schedule(1.0, "player", None)

    # --- table access -------------------------------------------------------------------------------
    def main_row(self, level):
        return self.t.pick(self.t.main, level)

    def sec_row(self, level):
        return self.t.pick(self.t.sec, level)

    def price(self):
        r = self.main_row(self.price_lv)
        return int(r["per_price"]) if r else 0

    def speed(self):
        r = self.main_row(self.speed_lv)
        return r["device_use_time_sec"] if r else 0.0

    def built(self, m):
        return any(self.stage[3 * m + s] > 0 for s in range(3))

    def capacity(self):
        row = self.sec_row(self.fac["queue"])
        return min(gen_tables.QUEUE_CAPACITY[-1], row["car_queue_capacity"]) if row else 4

    # --- events -------------------------------------------------------------------------------------
    def schedule(self, at, kind, data):
        self.seq += 1
        heapq.heappush(self.events, (at, self.seq, kind, data))

    def run_until(self, end):
        while self.events and self.events[0][0] <= end:
            at, _, kind, data = heapq.heappop(self.events)
            self.now = at
            getattr(self, "on_" + kind)(data)
        self.now = end

    def has_room(self, m):
        line = self.lines[m]
        return self.built(m) and len(line.waiting) < self.capacity() and \
            self.now >= line.spawned_at + SPAWN_CLEAR

    def on_spawn(self, _):
        row = self.sec_row(self.fac["freq"])
        freq = row["car_freq_time"] if row else 0.0
        steps = max(1, -int(-(f32(freq) / FIXED_STEP - 1e-6) // 1))
        if self.now >= self.request_open_until and any(self.has_room(m) for m in range(len(self.lines))):
            if self.rng.randint(1, 10000) <= SPAWN_CHANCE:
                self.request_open_until = self.now + FRAME
                self.schedule(self.now + FRAME, "arrive", None)
        self.schedule(self.now + steps * FIXED_STEP, "spawn", None)

    def on_arrive(self, _):
        best = None
        for m in range(len(self.lines)):
            if self.has_room(m) and (best is None or len(self.lines[m].waiting) < len(self.lines[best].waiting)):
                best = m
        if best is None:
            return
        line = self.lines[best]
        line.spawned_at = self.now
        car = Car(self.rng.choice(self.kinds), best)
        line.waiting.append(car)
        if len(line.waiting) == 1:
            car.head_time = self.now + DRIVE_IN
            self.schedule(car.head_time, "head", best)

    def first_stop(self, m):
        return next((s for s in range(3) if self.stage[3 * m + s] >= 1), None)

    def next_stop(self, m, s):
        return next((n for n in range(s + 1, 3) if self.stage[3 * m + n] >= 1), None)

    def on_head(self, m):
        line = self.lines[m]
        first = self.first_stop(m)
        if first is None or line.stops[first] is not None or not line.waiting:
            return
        car = line.waiting[0]
        if car.head_time is None or car.head_time > self.now + 1e-9:
            return
        line.waiting.popleft()
        line.stops[first] = car
        line.done[first] = False
        self.schedule(self.now + DRIVE_STOP, "stage_start", (m, first))
        if line.waiting:
            nxt = line.waiting[0]
            nxt.head_time = self.now + MOVE_UP
            self.schedule(nxt.head_time, "head", m)

    def on_stage_start(self, data):
        m, s = data
        line = self.lines[m]
        if line.in_stage == 0:
            line.busy_since = self.now
        line.in_stage += 1
        self.schedule(self.now + self.speed(), "stage_end", (m, s))

    def pay(self, car, stage):
        level = self.stage[3 * car.line + stage]
        bonus = 10 * (1 + car.kind // 2 - 1) if car.kind % 2 == 1 else 0
        wc_row = self.sec_row(self.fac["wc"])
        drinks_row = self.sec_row(self.fac["drinks"])
        w = wc_row["wc_speed_extra_add"] if wc_row else 0
        g = drinks_row["floating_gifts_extra_price"] if drinks_row else 0
        coins = ((self.price() * (w + bonus + 100)) // 100 + g) * level
        self.money += coins
        self.earned += coins
        self.exp += (bonus * 10 + 1000) // 100

    def on_stage_end(self, data):
        m, s = data
        line = self.lines[m]
        car = line.stops[s]
        line.in_stage -= 1
        if line.in_stage == 0:
            line.busy_time += self.now - line.busy_since
        self.pay(car, s)
        line.done[s] = True
        self.advance(m)

    def advance(self, m):
        """Moves finished cars on, last stop first, as far as the stops ahead are free."""
        line = self.lines[m]
        for s in (2, 1, 0):
            car = line.stops[s]
            if car is None or not line.done[s]:
                continue
            n = self.next_stop(m, s)
            if n is None:
                line.stops[s] = None  # drives off the floor
            elif line.stops[n] is None:
                line.stops[s] = None
                line.stops[n] = car
                line.done[n] = False
                self.schedule(self.now + DRIVE_STOP, "stage_start", (m, n))
        first = self.first_stop(m)
        if first is not None and line.stops[first] is None and line.waiting:
            head = line.waiting[0]
            if head.head_time is not None and head.head_time <= self.now + 1e-9:
                self.on_head(m)

    # --- the player ---------------------------------------------------------------------------------
    def base_reward(self):
        s = trunc10(self.speed())
        return 300 * self.price() * self.equip_lv // s // 10 if s >= 1 else 0

    def spend_diamonds(self):
        hire = self.sec_row(self.manager)["manager_price_diamond"]
        if self.manager == 1 and self.diamonds >= hire:
            self.diamonds -= hire
            self.manager += 1
        for kind, price in ((4, 20), (5, 30)):
            if kind not in self.kinds and self.diamonds >= price:
                self.diamonds -= price
                self.kinds.append(kind)

    def offers(self):
        out = []
        for name, attr, col in (("price", "price_lv", "update_per_price"), ("speed", "speed_lv", "time_update_price"),
                                ("equip", "equip_lv", "dev_update_price")):
            lv = getattr(self, attr)
            if lv < gen_tables.MAIN_MAX_LEVEL:
                cost = int(self.main_row(lv)[col])
                if self.money >= cost:
                    out.append((cost, name))
        gates = {"queue": 0, "freq": 0, "drinks": 5, "wc": 10, "store": 15}
        cols = {"queue": "queue_update", "freq": "car_freq_update", "drinks": "floating_gifts_update",
                "wc": "wc_price", "store": "store_price"}
        for name, gate in gates.items():
            row = self.sec_row(self.fac[name])
            cost = int(row[cols[name]]) if row else 0
            if self.level >= gate and cost != 0 and self.money > cost:
                out.append((cost, name))
        return out

    def buy(self, cost, name):
        self.money -= cost
        if name == "price":
            self.price_lv += 1
            if self.first_price_upgrade is None:
                self.first_price_upgrade = self.now
        elif name == "speed":
            self.speed_lv += 1
        elif name == "equip":
            self.equip_lv += 1
            loc = self.main_row(self.equip_lv)["dev_location"] - 1
            if 0 <= loc < 24:
                self.stage[loc] += 1
        else:
            self.fac[name] += 1
        self.log.append((self.now, name))

    def on_player(self, _):
        while True:
            need = self.t.pick(self.t.exp, self.level)
            if need is None or self.exp < need:
                break
            self.exp -= need
            self.money += self.base_reward()
            self.level += 1
        if self.policy == "cheapest":
            while True:
                offers = self.offers()
                if not offers:
                    break
                self.buy(*min(offers))
        else:
            # As tools/autoplay.py plays: the bar's three cards once a second, in their order; the full
            # player also taps every facility row once every ten seconds.
            wanted = ["price", "speed", "equip"]
            if self.policy == "full" and int(self.now) % 10 == 0:
                wanted += ["queue", "freq", "drinks", "wc", "store"]
            for name in wanted:
                offer = next((o for o in self.offers() if o[1] == name), None)
                if offer:
                    self.buy(*offer)
        self.schedule(self.now + 1.0, "player", None)

    # --- away ---------------------------------------------------------------------------------------
    def offline_income(self, seconds_away):
        if self.manager < 2 or seconds_away <= 100:
            return 0
        s = trunc10(self.speed())
        if s < 1:
            return 0
        store = self.sec_row(self.fac["store"])["store_speed_extra_add"]
        k = int(f32(f32(f32(store) * 10.0) + 1000.0))
        minutes_cap = self.sec_row(self.manager)["manager_time"]
        minutes = minutes_cap if seconds_away / 60 > minutes_cap else int(seconds_away // 60)
        per_car = self.price() * (self.sec_row(self.fac["wc"])["wc_speed_extra_add"] + 100) // 100 + \
            self.sec_row(self.fac["drinks"])["floating_gifts_extra_price"]
        # The shop multiplies (K over 1000): more shop, more income while away.
        return minutes * 60 * per_car * 1 * k * 10 // (s * 1000) // 10

    def away(self, seconds):
        """The game is closed: the floor stops, the manager's income is collected on return."""
        self.money += self.offline_income(seconds)
        shift = seconds
        self.events = [(at + shift, seq, kind, data) for at, seq, kind, data in self.events]
        heapq.heapify(self.events)
        self.now += shift

    def snapshot(self):
        return {
            "price": self.price_lv, "speed": self.speed_lv, "equip": self.equip_lv, "level": self.level,
            "freq": self.fac["freq"], "drinks": self.fac["drinks"], "wc": self.fac["wc"],
            "store": self.fac["store"], "queue": self.fac["queue"], "money": self.money,
            "lines": sum(1 for m in range(8) if self.built(m)),
        }


def checkpoints(seed, tables, marks, policy="full"):
    g = Game(tables, seed, policy)
    out = {}
    for mark in marks:
        g.run_until(mark)
        out[mark] = g.snapshot()
    return g, out


def line_busy_time(line, now):
    return line.busy_time + (now - line.busy_since if line.in_stage > 0 else 0.0)


def pacing(seed, tables, policy, hours):
    """The figures tools/autoplay.py measures on the real game, from the model."""
    g = Game(tables, seed, policy)
    start = {}  # line -> (time, busy time) from which its share is counted
    end = hours * 3600
    step = 10.0
    t = 0.0
    eq60 = eq72 = None
    while t < end:
        t += step
        g.run_until(t)
        for m in range(8):
            if t >= 3600 and g.built(m) and m not in start:
                start[m] = (t, line_busy_time(g.lines[m], t))
        if eq60 is None and g.equip_lv >= 60:
            eq60 = t
        if eq72 is None and g.equip_lv >= 72:
            eq72 = t
            break
    busy = {m: (line_busy_time(g.lines[m], g.now) - b0) / max(1e-9, g.now - t0) for m, (t0, b0) in start.items()}
    times = [when for when, _ in g.log]
    early = [x for x in times if x <= 900]
    gaps = [b - a for a, b in zip([0.0] + early, early)]
    before60 = [x for x in times if eq60 is None or x <= eq60]
    long_gaps = [b - a for a, b in zip([0.0] + before60, before60)]
    return {
        "first": times[0] if times else None,
        "first_minute": sum(1 for x in times if x <= 60),
        "median_gap_15": statistics.median(gaps) if gaps else None,
        "longest_before_60": max(long_gaps) / 60 if long_gaps else None,
        "eq60_h": eq60 / 3600 if eq60 else None,
        "eq72_h": eq72 / 3600 if eq72 else None,
        "busy_min": min(busy.values()) if busy else None,
        "busy": busy,
    }


DAILY_DIAMONDS = 40  # sign-in (35 a day over its cycle of eight) and the daily free spin, roughly
# One day of a casual player: three sessions, the manager covering the breaks (seconds).
CASUAL_DAY = [(30 * 60, 4 * 3600), (30 * 60, 6 * 3600), (30 * 60, 24 * 3600 - 90 * 60 - 10 * 3600)]


def casual_days(seed, tables, days):
    """Snapshots after each day of casual play, with the night's manager income and an active minute."""
    g = Game(tables, seed)
    out = []
    for _ in range(days):
        g.diamonds += DAILY_DIAMONDS
        upgrade = g.sec_row(g.manager)["manager_price_diamond"] if g.manager < 20 else 0
        while g.manager < 20 and upgrade and g.diamonds >= upgrade:
            g.diamonds -= upgrade
            g.manager += 1
            upgrade = g.sec_row(g.manager)["manager_price_diamond"]
        breaks = []
        for play, gap in CASUAL_DAY:
            earned = g.earned
            g.run_until(g.now + play)
            active_minute = (g.earned - earned) * 60 // play
            before = g.money
            g.away(gap)
            breaks.append(g.money - before)
        snap = g.snapshot()
        snap["manager"] = g.manager
        snap["night"] = breaks[-1]
        snap["active_minute"] = active_minute
        out.append(snap)
    return out


def label(seconds):
    return f"{seconds // 3600} h" if seconds >= 3600 else f"{seconds // 60} min"


def manager_payback(seed, tables):
    """A first day of three 30-minute sessions: what the manager brought while away, and what its 50
    diamonds would have brought as the first map's two car kinds (kind 5 earns 20 % more a stage, kind 4
    nothing more, drawn among the unlocked kinds: the mean bonus goes from 10/4 to 30/6 percent)."""
    g = Game(tables, seed)
    offline, earned = 0, 0
    for play, gap in CASUAL_DAY:
        before = g.earned
        g.run_until(g.now + play)
        earned += g.earned - before
        money = g.money
        g.away(gap)
        offline += g.money - money
    gain = (100 + 30 / 6) / (100 + 10 / 4) - 1
    return offline, gain * earned, earned / 90


def fmt(v, unit="", digits=0):
    return "-" if v is None else f"{v:.{digits}f}{unit}"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", type=int, default=8)
    parser.add_argument("--hours", type=float, default=48, help="longest play to simulate")
    parser.add_argument("--days", type=int, default=0, help="days of casual play to simulate")
    args = parser.parse_args()
    tables = Tables()
    for policy in ("bar", "full"):
        rows = [pacing(seed, tables, policy, args.hours) for seed in range(1, args.seeds + 1)]

        def med(key):
            vals = [r[key] for r in rows if r[key] is not None]
            return statistics.median(vals) if vals else None
        print(f"{policy:4} (median of {args.seeds}): first purchase {fmt(med('first'), ' s')}, "
              f"{fmt(med('first_minute'))} in the first minute, median wait (15 min) "
              f"{fmt(med('median_gap_15'), ' s', 1)}, longest wait before equipment 60 "
              f"{fmt(med('longest_before_60'), ' min', 1)}, equipment 60 at {fmt(med('eq60_h'), ' h', 1)}, "
              f"72 at {fmt(med('eq72_h'), ' h', 1)}, least busy line after 1 h "
              f"{fmt(med('busy_min') and 100 * med('busy_min'), ' %')}")
    pays = [manager_payback(seed, tables) for seed in range(1, args.seeds + 1)]
    off = statistics.median(p[0] for p in pays)
    cars = statistics.median(p[1] for p in pays)
    minute = statistics.median(p[2] for p in pays)
    print(f"manager, first casual day (3 x 30 min): {off:.0f} coins while away ({off / max(1, minute):.0f} "
          f"minutes of active play) against {cars:.0f} for two car kinds")
    marks = [600, 3600, 24 * 3600]
    keys = ["level", "price", "speed", "equip", "lines", "freq", "queue", "drinks", "wc", "store"]
    results = {m: [] for m in marks}
    for seed in range(1, args.seeds + 1):
        _, out = checkpoints(seed, tables, marks)
        for m in marks:
            results[m].append(out[m])
    for m in marks:
        med = {k: statistics.median(s[k] for s in results[m]) for k in keys}
        print(f"full, after {label(m):>6} of play: " + ", ".join(f"{k} {med[k]:g}" for k in keys))
    if args.days:
        print("casual play, 3 sessions of 30 min a day, manager covering the breaks:")
        for day, snap in enumerate(casual_days(1, tables, args.days), start=1):
            print(f"  day {day}: " + ", ".join(f"{k} {snap[k]}" for k in ["level", "price", "speed", "equip",
                                                                           "freq", "manager"]) +
                  f"; night's manager income {snap['night']} = "
                  f"{snap['night'] / max(1, snap['active_minute']):.0f} minutes of active play")
    return 0


if __name__ == "__main__":
    sys.exit(main())
