#!/usr/bin/env python3
"""Prints a service line's route from the floor data: every point with its rotation, in the car
controller's space and in world units, and the named locations. An aid for laying out routes.

Usage: python3 tools/print_route.py [line ...] [--data assets/Scenes/floor.json]
Without a line, every route is printed.
"""
import argparse
import json
import math
import os


def world(cars, p):
    """Car-controller space to world: scale, then the Euler turn (z, then x, then y), then the position."""
    s = cars.get("scale", 1.0)
    x, y, z = (c * s for c in p)
    ex, ey, ez = (math.radians(a) for a in cars.get("euler", [0, 0, 0]))
    x, y = x * math.cos(ez) - y * math.sin(ez), x * math.sin(ez) + y * math.cos(ez)
    y, z = y * math.cos(ex) - z * math.sin(ex), y * math.sin(ex) + z * math.cos(ex)
    x, z = x * math.cos(ey) + z * math.sin(ey), -x * math.sin(ey) + z * math.cos(ey)
    px, py, pz = cars.get("position", [0, 0, 0])
    return (x + px, y + py, z + pz)


def fmt(v):
    return "(" + ", ".join(f"{c:9.3f}" for c in v) + ")"


NAMES = [("start", "StartLoacation"), ("waitingEnded", "WaitingEndedLocation"), ("fix", "FixLocation"),
         ("spray", "SprayPaintingLoacation"), ("accessory", "AccessoryLocation"), ("speedUp", "SpeedUpLocation")]


def print_route(data, line):
    cars = data.get("cars", {})
    route = data["routes"][line]
    print(f"route {line}: {len(route['points'])} points")
    for i, pt in enumerate(route["points"]):
        tags = [label for key, label in NAMES if math.dist(pt["p"], route[key]) < 0.1]
        pair = i > 0 and math.dist(pt["p"], route["points"][i - 1]["p"]) < 0.1
        note = ", ".join(tags) + (" (second of the pair)" if pair else "")
        print(f"  {i:2d}  location {fmt(pt['p'])}  Rotaion {fmt(pt.get('r', [0, 0, 0]))}"
              f"  world {fmt(world(cars, pt['p']))}  {note}")
    for key, label in NAMES:
        print(f"  {label:24s} {fmt(route[key])}  world {fmt(world(cars, route[key]))}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("lines", nargs="*", type=int)
    ap.add_argument("--data", default=os.path.join(here, "..", "assets", "Scenes", "floor.json"))
    args = ap.parse_args()
    with open(args.data) as f:
        data = json.load(f)
    lines = args.lines or range(len(data["routes"]))
    for n, line in enumerate(lines):
        if not 0 <= line < len(data["routes"]):
            raise SystemExit(f"no route {line}: the data has {len(data['routes'])}")
        if n:
            print()
        print_route(data, line)


if __name__ == "__main__":
    main()
