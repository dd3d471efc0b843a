#!/usr/bin/env python3
"""Writes assets/Scenes/floor.json: the service station's layout, routes and decorations.

The station is seen from the front (the camera stands at -z looking up the floor). Cars come in on the
entrance road along the top edge, every line flows towards the camera: the four upper bays take their
cars straight off the entrance road and release them into the central driveway; the four lower bays take
theirs from the driveway (reached by the side road on the left) and release them onto the bottom road.
Both the driveway and the bottom road lead off the floor to the right (the exits).

World units: a car is about 2 long. Routes are written in the car controller's local space, which is the
world turned so that its x-y plane is the floor and scaled up by CARS_UNITS (see README.md).
Run: python3 tools/gen_floor.py  (rewrites the file; the game never runs this).
"""
import json
import math
import os

CARS_UNITS = 20.0  # car-controller units per world unit
BAY_X = [-4.5, -1.5, 1.5, 4.5]
BAY_W = 3.0

ENTRY_Z = 27.2      # entrance road centre
SIDE_X = -8.2       # side road centre (feeds the lower bays)
DRIVE_UP_Z = 1.0    # driveway lane taking the upper bays out
DRIVE_LOW_Z = -1.0  # driveway lane bringing cars to the lower bays
BOTTOM_Z = -27.4    # bottom road centre
OFF_LEFT = -12.5
OFF_RIGHT = 12.5

# Along each lane, from its mouth: queue slots, barrier, stops, speed-up (z relative to the lane's top).
# The queue fills the lane from just inside its mouth down to the barrier, one slot per car length and a
# little: QUEUE_SLOTS is what a lane shows, and the largest "car_queue_capacity" of the tables is held to it
# (tools/gen_tables.py, and a test of the shipped data).
QUEUE_SLOTS = 5
SLOT_GAP = 2.5
QUEUE_TOP = 1.0  # the last slot, from the lane's top
# The room a car keeps to the car ahead on its line: more than the longest car (2.4), less than SLOT_GAP.
CAR_SPACING = 2.45


def upper_lane(top):
    return {
        # in driving order, the head last
        "slots": [top - QUEUE_TOP - SLOT_GAP * k for k in range(QUEUE_SLOTS)],
        "barrier": top - QUEUE_TOP - SLOT_GAP * (QUEUE_SLOTS - 1) - 1.25,
        "fix": top - 13.6,
        "paint": top - 17.6,
        "parts": top - 21.4,
        "speedUp": top - 23.6,
    }


UPPER = upper_lane(25.6)   # upper bays span z 25.6 .. 2.0
LOWER = upper_lane(-2.0)   # lower bays span z -2.0 .. -25.6


def local(p):
    x, y, z = p
    return [round(x * CARS_UNITS, 3), round(-z * CARS_UNITS, 3), round(y * CARS_UNITS, 3)]


def heading(a, b):
    dx, dz = b[0] - a[0], b[2] - a[2]
    return round(math.degrees(math.atan2(-dx, -dz)), 3) + 0.0


def route(world_points, marks):
    pts = []
    rot = None
    for i, p in enumerate(world_points):
        if i + 1 < len(world_points) and i == 0:
            rot = heading(p, world_points[1])
        elif i > 0 and math.dist(p, world_points[i - 1]) > 1e-6:
            rot = heading(world_points[i - 1], p)
        pts.append({"p": local(p), "r": [0.0, 0.0, rot]})
    out = {"points": pts}
    for k, v in marks.items():
        out[k] = local(v)
    return out


def line_route(x, upper):
    lane = UPPER if upper else LOWER
    W = lambda z: (x, 0.0, z)
    pts = [(OFF_LEFT, 0.0, ENTRY_Z)]
    if upper:
        pts.append((x, 0.0, ENTRY_Z))
    else:
        pts += [(SIDE_X, 0.0, ENTRY_Z), (SIDE_X, 0.0, DRIVE_LOW_Z), (x, 0.0, DRIVE_LOW_Z)]
    slots = [W(z) for z in lane["slots"]]
    pts += slots[:-1]
    head = slots[-1]
    pts += [head, head]
    for stop in ("fix", "paint", "parts"):
        pts += [W(lane[stop]), W(lane[stop])]
    speed = W(lane["speedUp"])
    pts.append(speed)
    out_z = DRIVE_UP_Z if upper else BOTTOM_Z
    pts += [(x, 0.0, out_z), (x + 1.2, 0.0, out_z), (OFF_RIGHT, 0.0, out_z)]
    return route(pts, {
        "start": pts[0], "waitingEnded": head, "fix": W(lane["fix"]), "spray": W(lane["paint"]),
        "accessory": W(lane["parts"]), "speedUp": speed,
    })


def bay(x, upper):
    lane = UPPER if upper else LOWER
    top = 25.6 if upper else -2.0
    r = lambda z: round(z, 3)
    return {
        "position": [x, 0.0, r(top - 11.8)], "yaw": 0.0, "width": BAY_W, "length": 23.6,
        "head": [x, 0.0, r(lane["slots"][-1])], "slots": [[x, 0.0, r(z)] for z in lane["slots"]],
        "barrier": [x, 0.0, r(lane["barrier"])], "fix": [x, 0.0, r(lane["fix"])],
        "paint": [x, 0.0, r(lane["paint"])], "parts": [x, 0.0, r(lane["parts"])],
    }


def decal(pos, size, color, yaw=0.0, sprite="", order=-50, alpha=1.0):
    d = {"position": [pos[0], 0.0, pos[1]], "size": list(size), "color": color, "order": order}
    if yaw:
        d["yaw"] = yaw
    if sprite:
        d["sprite"] = sprite
    if alpha != 1.0:
        d["alpha"] = alpha
    return d


def box(name, pos, size, color, yaw=0.0, shape="box"):
    b = {"name": name, "position": list(pos), "size": list(size), "color": color}
    if yaw:
        b["yaw"] = yaw
    if shape != "box":
        b["shape"] = shape
    return b


def decorations():
    decals, boxes = [], []
    ASPHALT, LINE, YELLOW = "#3a3f47", "#f2f2ea", "#f5c531"
    # Outside ground, the station slab, the roads.
    # Plain grass around the textured ground out to 300 units, so that a wide window zoomed out never sees
    # past the ground's edge. A ring, not one sheet under it, so nothing is drawn twice; its colour is the
    # textured grass as drawn (tint times texture); each strip reaches half a unit under the textured grass.
    FAR, GX, GZ, LAP = 300.0, 45.0, 55.0, 0.5
    for x, z, w, d in ((0, (GZ - LAP + FAR) / 2, 2 * FAR, FAR - GZ + LAP),
                       (0, -(GZ - LAP + FAR) / 2, 2 * FAR, FAR - GZ + LAP),
                       ((GX - LAP + FAR) / 2, 0, FAR - GX + LAP, 2 * GZ),
                       (-(GX - LAP + FAR) / 2, 0, FAR - GX + LAP, 2 * GZ)):
        decals.append(decal((x, z), (w, d), "#3f7a1f", order=-130))
    decals.append(decal((0, 0), (90, 110), "#7fae5a", order=-120, sprite="Images/floor/grass"))
    decals.append(decal((-0.5, 0.5), (21.0, 58.0), "#d9d6cf", order=-100, sprite="Images/floor/concrete"))
    # The two long roads, each from its left end to its right end (x): the entrance road across the whole
    # top, the bottom road from the lower bays' mouths to off the floor on the right.
    roads = ((ENTRY_Z, -(OFF_RIGHT + 2), OFF_RIGHT + 2), (BOTTOM_Z, -6.2, OFF_RIGHT + 4))
    decals.append(decal((0, ENTRY_Z), (2 * OFF_RIGHT + 4, 3.0), ASPHALT, order=-95))
    decals.append(decal((SIDE_X, (ENTRY_Z + DRIVE_LOW_Z) / 2), (3.0, ENTRY_Z - DRIVE_LOW_Z + 3.0), ASPHALT,
                        order=-95))
    decals.append(decal((0.5 * (SIDE_X - 1.5 + OFF_RIGHT + 4), 0), (OFF_RIGHT + 4 - SIDE_X + 1.5, 4.2), ASPHALT,
                        order=-95))
    decals.append(decal((0.5 * (-6.2 + OFF_RIGHT + 4), BOTTOM_Z), (OFF_RIGHT + 4 + 6.2, 3.0), ASPHALT,
                        order=-95))
    # Road markings: dashed centre of the driveway, edge lines, arrows, in and out.
    x = SIDE_X + 1.0
    while x < OFF_RIGHT + 3:
        decals.append(decal((x, 0), (1.0, 0.12), LINE, order=-60))
        x += 2.0
    # Edge lines along each road, as long as its asphalt (not on over the grass past its end).
    for z, left, right in roads:
        for off in (-1.4, 1.4):
            decals.append(decal(((left + right) / 2, z + off), (right - left, 0.1), LINE, order=-60))
    arrow = "Images/floor/arrow"
    for ax in (-12.5, -9.5):
        decals.append(decal((ax, ENTRY_Z), (1.0, 1.5), LINE, yaw=90, sprite=arrow, order=-55))
    decals.append(decal((SIDE_X, 14.0), (1.0, 1.5), LINE, yaw=180, sprite=arrow, order=-55))
    decals.append(decal((SIDE_X, 6.0), (1.0, 1.5), LINE, yaw=180, sprite=arrow, order=-55))
    for ax in (8.5, 11.5):
        for z in (0.0, BOTTOM_Z):
            decals.append(decal((ax, z), (1.0, 1.5), LINE, yaw=90, sprite=arrow, order=-55))
    decals.append(decal((-12.5, ENTRY_Z + 2.6), (3.0, 1.5), "#ffffff", sprite="Images/floor/sign_in", order=-55))
    decals.append(decal((11.5, 3.0), (3.0, 1.5), "#ffffff", sprite="Images/floor/sign_out", order=-55))
    decals.append(decal((11.5, BOTTOM_Z - 2.6), (3.0, 1.5), "#ffffff", sprite="Images/floor/sign_out", order=-55))
    # Yellow lane dividers between the bays and the zebra at the bay mouths.
    for top in (25.6, -2.0):
        for lx in (-6.0, -3.0, 0.0, 3.0, 6.0):
            decals.append(decal((lx, top - 11.8), (0.14, 23.6), YELLOW, order=-60))
        for bx in BAY_X:
            decals.append(decal((bx, top - 0.5), (2.6, 0.8), "#ffffff", sprite="Images/floor/zebra", order=-58))
            decals.append(decal((bx, top - 23.1), (2.6, 0.8), "#ffffff", sprite="Images/floor/zebra", order=-58))
    # The queue lane in every bay: one outlined waiting area from the last slot to the head, with a short
    # tick between each two places, so a full queue reads as one line of cars.
    for lane in (UPPER, LOWER):
        first, head = lane["slots"][0], lane["slots"][-1]
        span = first - head + SLOT_GAP
        mid = (first + head) / 2
        for bx in BAY_X:
            for side in (-1.15, 1.15):
                decals.append(decal((bx + side, mid), (0.12, span), LINE, order=-58))
            for z in lane["slots"][:-1]:
                for side in (-1.0, 1.0):
                    decals.append(decal((bx + side, z - SLOT_GAP / 2), (0.3, 0.1), LINE, order=-58))
    # Office with its forecourt, tyre stacks, oil drums and a compressor; low walls round the slab.
    boxes.append(box("Office", (-8.3, 1.2, -14.0), (3.2, 2.4, 9.0), "#e9e4da"))
    boxes.append(box("OfficeRoof", (-8.3, 2.5, -14.0), (3.6, 0.2, 9.4), "#d04a3a"))
    boxes.append(box("OfficeWindow", (-6.68, 1.3, -14.0), (0.05, 1.0, 6.0), "#8fd3f0"))
    boxes.append(box("OfficeDoor", (-6.68, 0.8, -18.8), (0.06, 1.6, 1.0), "#5a6f8a"))
    for i, tz in enumerate((-6.0, -8.5, -21.5, -24.0)):
        for level in range(3):
            boxes.append(box(f"Tyres{i}_{level}", (-9.2, 0.2 + level * 0.32, tz), (0.9, 0.3, 0.9), "#26282b",
                             shape="cylinder"))
    for i, (dx, dz) in enumerate(((7.7, 22.0), (8.4, 22.0), (7.7, 22.7), (7.7, -10.0), (8.4, -10.0))):
        boxes.append(box(f"Drum{i}", (dx, 0.45, dz), (0.6, 0.9, 0.6), "#2f6fb5" if i % 2 else "#c8402f",
                         shape="cylinder"))
    boxes.append(box("Compressor", (8.1, 0.5, 12.0), (1.0, 1.0, 1.6), "#d9a521"))
    boxes.append(box("WallRight_top", (9.6, 0.3, 14.3), (0.3, 0.6, 22.6), "#b8b2a6"))
    boxes.append(box("WallRight_low", (9.6, 0.3, -13.7), (0.3, 0.6, 22.6), "#b8b2a6"))
    boxes.append(box("WallLeft_low", (-10.8, 0.3, -14.0), (0.3, 0.6, 26.0), "#b8b2a6"))
    for i, (tx, tz) in enumerate(((-14, 18), (-14, 8), (-14, -4), (-14, -16), (14, 18), (14, 8), (14, -12),
                                   (14, -20), (-4, 33), (4, 33), (-4, -33), (4, -33))):
        boxes.append(box(f"TreeTrunk{i}", (tx, 0.5, tz), (0.35, 1.0, 0.35), "#7a5333", shape="cylinder"))
        boxes.append(box(f"Tree{i}", (tx, 1.6, tz), (2.0, 1.6, 2.0), "#3f8f3a", shape="cylinder"))
    return decals, boxes


# The floating drink bottle flies a closed figure of eight over the station, clear of the roofs (world).
BOTTLE_PATH = {
    "anchors": [[-6.0, 3.5, 14.0], [0.0, 4.5, 17.0], [6.0, 3.5, 12.0], [4.0, 4.0, 3.0], [-4.5, 3.5, -4.0],
                [-6.0, 4.0, -13.0], [0.0, 4.5, -17.0], [6.0, 3.5, -12.0], [4.5, 4.0, -4.0], [-4.0, 3.5, 4.0]],
    "closed": True,
    "end": "loop",
    "speed": 5.0,
}


def main():
    routes = [line_route(x, True) for x in BAY_X] + [line_route(x, False) for x in BAY_X]
    bays = [bay(x, True) for x in BAY_X] + [bay(x, False) for x in BAY_X]
    decals, boxes = decorations()
    data = {
        "camera": {
            "focus": [-1.5, 0.0, -3.0], "euler": [52.0, 0.0, 0.0], "fieldOfView": 55.0, "distance": 46.0,
            "scaleFactor": 2.0, "minDistance": 12.0, "maxDistance": 70.0,
            "xMin": -7.0, "xMax": 7.0, "zMin": -24.0, "zMax": 24.0,
        },
        "cars": {"position": [0.0, 0.0, 0.0], "euler": [-90.0, 0.0, 0.0], "scale": 1.0 / CARS_UNITS,
                 "spacing": CAR_SPACING * CARS_UNITS},
        "floor": {"centre": [-0.5, 0.0, 0.5], "size": [21.0, 58.0]},
        "routes": routes,
        "bays": bays,
        "decals": decals,
        "boxes": boxes,
        "bottlePath": BOTTLE_PATH,
    }
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "assets", "Scenes", "floor.json")
    with open(out, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print(f"wrote {os.path.normpath(out)}: {len(routes)} routes, {len(decals)} decals, {len(boxes)} boxes")


if __name__ == "__main__":
    main()
