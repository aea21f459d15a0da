#!/usr/bin/env python3
"""Writes the generated parts of the game world into assets/templates/world/.

The game scene instances these templates (see assets/scenes/Game.json and the world map in
assets/README.md); everything placed by rule lives here: the city's blocks, sidewalks,
crossings with traffic lights and street lamps, the roads along their centre lines with lamps,
the height-field terrain (mountains with the canyon, hills), the forest, the coast with the sea,
harbour, container yard and ships, the military base, the ambient traffic, and the centre
lines of the roads and shipping lane as path templates that levels can use.

The output is the same on every run (fixed seeds, rounded numbers), in the compact form of
tools/scenefmt.py.

  tools/worldgen.py            rewrite the generated files
  tools/worldgen.py --check    exit 1 and name every generated file that differs from its rules
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenefmt  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "templates", "world")

# ---------------------------------------------------------------------------------------------
# The map (see assets/README.md): metres, x east, z north, y up.

CITY_BLOCKS = [300 + 90 * k for k in range(6)]            # block centres along x and z
CITY_STREETS = [255] + [345 + 90 * k for k in range(6)]   # street centre lines along x and z
CITY_EDGE = (207, 893)                                    # the ring road's inner edge
STREET_WIDTH = 26
BLOCK_HALF = 32
DOWNTOWN = (525, 525)

# Blocks that hold no generated buildings: landmarks stand there (Game.json's "Landmarks"),
# or parks and a square.
LANDMARK_BLOCKS = {(300, 300): "Hospital", (570, 570): "TowerA", (660, 390): "TowerB"}
PARK_BLOCKS = [(390, 390), (480, 750)]
SQUARE_BLOCK = (750, 750)

RING = dict(x0=200, z0=200, x1=900, z1=900, radius=60, width=14)
HIGHWAY = dict(z=-450, x0=-1400, x1=1000, width=20)
LINK_ROADS = {
    "LinkRoad": [(900, -440), (900, 260)],       # highway to the ring road's east side
    "AirfieldRoad": [(-100, -440), (-100, -282)],  # highway to the airfield's south end
    "BaseRoad": [(-900, -460), (-900, -905)],    # highway to the military base
    "YardRoad": [(800, -460), (800, -505)],      # highway to the container yard
}
LINK_WIDTH = 12

LAKE = dict(x=-500, z=520, rx=170, rz=130)
MOUNTAINS = dict(x0=-1450, x1=-800, z0=-650, z1=650)
CANYON = dict(x=-1100, floor=36, z0=-600, z1=600)
FOREST = dict(x0=-1400, x1=-200, z0=700, z1=1400)
SOUTH_HILLS = dict(x0=-600, x1=600, z0=-1450, z1=-700)
BASE = dict(x0=-1300, x1=-800, z0=-1300, z1=-900, apron=(-1050, -1100, 60))
YARD = dict(x0=650, x1=950, z0=-700, z1=-500, drop=(700, 900, -680, -620),
            # Kept open for the cargo level: its containers stand in a row at z -540, its finish
            # pad at (930, -590).
            clear=[(690, 890, -560, -520), (905, 955, -615, -565)])
# Roofs stay at or below this, and their 6.6 m beacons below 90 m, so that flights crossing the
# city at 95 m clear them.
MAX_BUILDING = 80
HARBOUR = dict(x0=950, x1=1050, z0=-900, z1=-200)
COAST_X = 1050
SEA_Y = 0.2

# ---------------------------------------------------------------------------------------------
# Helpers


def r(v, digits=2):
    """A number as written: rounded, whole numbers without a decimal point."""
    v = round(float(v), digits)
    if v == 0:
        return 0
    return int(v) if v == int(v) else v


def vec(*values, digits=2):
    return [r(v, digits) for v in values]


def renderer(mesh, size, color, shadows=True, **extra):
    c = {"type": "MeshRenderer", "mesh": mesh, "size": vec(*size), "color": color}
    c.update(extra)
    if not shadows:
        c["castShadows"] = False
    return c


def box(name, pos, size, color, collider=False, shadows=True, rot=None, **extra):
    o = {"name": name, "position": vec(*pos)}
    if rot:
        o["rotation"] = vec(*rot)
    o["components"] = [renderer("Box", size, color, shadows, **extra)]
    if collider:
        o["components"].append({"type": "BoxCollider", "size": vec(*size)})
    return o


def instance(template, pos, name=None, yaw=None, scale=None, overrides=None):
    o = {"template": "world/" + template}
    if name:
        o["name"] = name
    o["position"] = vec(*pos)
    if yaw:
        o["rotation"] = [0, r(yaw % 360, 1), 0]
    if scale:
        o["scale"] = vec(*scale)
    if overrides:
        o["overrides"] = overrides
    return o


def group(name, children, comment=None, **extra):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    o.update(extra)
    o["children"] = children
    return o


def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))


def inside(x, z, x0, x1, z0, z1, margin=0):
    return x0 - margin <= x <= x1 + margin and z0 - margin <= z <= z1 + margin


class Noise:
    """Smooth value noise on a grid of random values (deterministic per seed)."""

    def __init__(self, seed, cell):
        self.seed = seed
        self.cell = cell
        self.values = {}

    def at(self, i, j):
        key = (i, j)
        if key not in self.values:
            h = ((i * 73856093) ^ (j * 19349663) ^ (self.seed * 83492791)) & 0xFFFFFFFF
            self.values[key] = random.Random(h).random()
        return self.values[key]

    def __call__(self, x, z):
        fx, fz = x / self.cell, z / self.cell
        i, j = math.floor(fx), math.floor(fz)
        tx, tz = fx - i, fz - j
        sx, sz = tx * tx * (3 - 2 * tx), tz * tz * (3 - 2 * tz)
        a = self.at(i, j) + (self.at(i + 1, j) - self.at(i, j)) * sx
        b = self.at(i, j + 1) + (self.at(i + 1, j + 1) - self.at(i, j + 1)) * sx
        return a + (b - a) * sz


def smoothstep(e0, e1, v):
    t = min(max((v - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------------------------------------
# Paths: centre lines of roads and the shipping lane, as point lists.


def arc(cx, cz, radius, a0, a1, step_deg):
    """Points on an arc from angle a0 to a1 (degrees, 0 = +x, 90 = +z), ends included."""
    n = max(1, int(math.ceil(abs(a1 - a0) / step_deg)))
    return [(cx + radius * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
             cz + radius * math.sin(math.radians(a0 + (a1 - a0) * k / n))) for k in range(n + 1)]


def line(p0, p1, step):
    n = max(1, int(math.ceil(math.dist(p0, p1) / step)))
    return [(p0[0] + (p1[0] - p0[0]) * k / n, p0[1] + (p1[1] - p0[1]) * k / n) for k in range(n + 1)]


def rounded_rect(x0, z0, x1, z1, radius, straight_step, arc_step):
    """A closed loop, anticlockwise seen from above (east along the south side first)."""
    def side(p0, p1):
        return line(p0, p1, straight_step)[:-1] if math.dist(p0, p1) > 1e-6 else []

    pts = []
    pts += side((x0 + radius, z0), (x1 - radius, z0))
    pts += arc(x1 - radius, z0 + radius, radius, -90, 0, arc_step)[:-1]
    pts += side((x1, z0 + radius), (x1, z1 - radius))
    pts += arc(x1 - radius, z1 - radius, radius, 0, 90, arc_step)[:-1]
    pts += side((x1 - radius, z1), (x0 + radius, z1))
    pts += arc(x0 + radius, z1 - radius, radius, 90, 180, arc_step)[:-1]
    pts += side((x0, z1 - radius), (x0, z0 + radius))
    pts += arc(x0 + radius, z0 + radius, radius, 180, 270, arc_step)[:-1]
    return pts


def offset(points, distance, closed):
    """The line `distance` to the right of the direction of travel."""
    out = []
    n = len(points)
    for i, (x, z) in enumerate(points):
        a = points[(i - 1) % n] if closed or i > 0 else points[i]
        b = points[(i + 1) % n] if closed or i < n - 1 else points[i]
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz) or 1
        # Right of (dx, dz) seen from above, with x east and z north, is (dz, -dx).
        out.append((x + dz / length * distance, z - dx / length * distance))
    return out


def ring_centre(straight_step=60, arc_step=15):
    return rounded_rect(RING["x0"], RING["z0"], RING["x1"], RING["z1"], RING["radius"], straight_step, arc_step)


def highway_centre(step=100):
    return line((HIGHWAY["x0"], HIGHWAY["z"]), (HIGHWAY["x1"], HIGHWAY["z"]), step)


SHIP_LANE = dict(x0=1170, x1=1370, z0=-1300, z1=1300)


def ship_lane(step=200):
    w = SHIP_LANE
    radius = (w["x1"] - w["x0"]) / 2
    return rounded_rect(w["x0"], w["z0"], w["x1"], w["z1"], radius, step, 15)


def base_loop(step=40):
    ax, az, half = BASE["apron"]
    return rounded_rect(ax - half - 25, az - half - 25, ax + half + 25, az + half + 25, 20, step, 15)


def rotated(points, start):
    return points[start:] + points[:start]


def path_template(name, points, y, comment):
    return {
        "comment": comment,
        "name": name,
        "children": [{"name": "P%d" % i, "position": vec(x, y, z)} for i, (x, z) in enumerate(points)],
    }


# ---------------------------------------------------------------------------------------------
# Terrain: one height function for the whole world; patches sample it.


RIDGES = Noise(11, 140)
BUMPS = Noise(12, 55)
HILLS = Noise(13, 160)


def mountain_height(x, z):
    m = MOUNTAINS
    if not inside(x, z, m["x0"], m["x1"], m["z0"], m["z1"]):
        return 0.0
    # Peaks up to 250 m in the middle of the range, falling to the plain at its edges.
    edge = min(x - m["x0"], m["x1"] - x, z - m["z0"], m["z1"] - z)
    h = (40 + 190 * RIDGES(x, z) ** 1.6 + 30 * BUMPS(x, z)) * smoothstep(0, 80, edge)
    # The canyon: a flat floor 60 m wide at y 0 between walls that climb to 150 m, blending
    # into the range further out.
    c = CANYON
    along = smoothstep(c["z0"] - 50, c["z0"], z) * (1 - smoothstep(c["z1"], c["z1"] + 50, z))
    if along > 0:
        d = abs(x - c["x"])
        wall = (115 + 45 * BUMPS(x * 0.7 + 500, z * 0.7)) * smoothstep(0, 60, edge)
        near = 0.0 if d <= c["floor"] else wall * smoothstep(c["floor"], c["floor"] + 14, d)
        far = smoothstep(c["floor"] + 14, c["floor"] + 100, d)
        h = h * (1 - along) + (near * (1 - far) + h * far) * along
    # Flat where roads pass, with 30 m to spare: the highway and the base road.
    h *= smoothstep(HIGHWAY["width"] / 2 + 30, HIGHWAY["width"] / 2 + 110, abs(z - HIGHWAY["z"]))
    if z < HIGHWAY["z"]:
        h *= smoothstep(LINK_WIDTH / 2 + 30, LINK_WIDTH / 2 + 110, abs(x - LINK_ROADS["BaseRoad"][0][0]))
    return h


def forest_height(x, z):
    # Hills up to 60 m along the forest's north edge, up to the world's wall.
    f = FOREST
    x0, x1 = f["x0"] - 20, f["x1"] + 20
    if not inside(x, z, x0, x1, 1100, 1500):
        return 0.0
    foot = 1080 + 90 * BUMPS(x, 4000)
    north = smoothstep(foot, foot + 260, z)
    edge = smoothstep(0, 120, min(x - x0, x1 - x))
    return (20 + 45 * HILLS(x, z)) * north * edge


def south_height(x, z):
    # Low rolling hills in the south of the plain; its northern part (z -900..-700) is farmland.
    s = SOUTH_HILLS
    if not inside(x, z, s["x0"], s["x1"], -1500, -900):
        return 0.0
    edge = smoothstep(0, 120, min(x - s["x0"], s["x1"] - x, -900 - z))
    v = HILLS(x + 3000, z)
    return max(0.0, (v - 0.4)) * 60 * edge


def height(x, z):
    """Ground height of the world at (x, z); 0 on the plains where levels play."""
    return max(mountain_height(x, z), forest_height(x, z), south_height(x, z))


def terrain_patch(name, x0, z0, size, resolution, fn, color, surface):
    # Sampled heights, a metre lower: the field meets the ground where the slopes begin, and on
    # the plain it lies under the ground, so the flat ground shows and no two surfaces fight at
    # y 0 (nor does a thin skirt of terrain show around the foot of a hill).
    heights = []
    for j in range(resolution):
        for i in range(resolution):
            x = x0 + size * i / (resolution - 1)
            z = z0 + size * j / (resolution - 1)
            heights.append(r(max(fn(x, z) - 1.0, -0.4), 1))
    centre = (x0 + size / 2, z0 + size / 2)
    return {
        "name": name,
        "position": vec(centre[0], 0, centre[1]),
        "components": [{"type": "MeshRenderer", "mesh": "Terrain", "size": [r(size), 1, r(size)], "color": color,
                        "castShadows": False, "surface": surface, "resolution": resolution, "heights": heights}],
        "children": [{"name": "Collider", "position": [r(-size / 2), 0, r(-size / 2)],
                      "components": [{"type": "TerrainCollider", "columns": resolution, "rows": resolution,
                                      "size": [r(size), 1, r(size)], "heights": heights}]}],
    }


def terrain():
    patches = []
    m = MOUNTAINS
    half = (m["z1"] - m["z0"]) / 2
    patches.append(terrain_patch("MountainsSouth", m["x0"], m["z0"], half, 54, mountain_height, "#9a8f7c", "Rock"))
    patches.append(terrain_patch("MountainsNorth", m["x0"], m["z0"] + half, half, 54, mountain_height, "#9a8f7c", "Rock"))
    patches.append(terrain_patch("ForestHillsWest", -1420, 880, 620, 32, forest_height, "#55843e", "Grass"))
    patches.append(terrain_patch("ForestHillsEast", -800, 880, 620, 32, forest_height, "#55843e", "Grass"))
    patches.append(terrain_patch("SouthHillsWest", -600, -1500, 600, 31, south_height, "#7d9a4e", "Grass"))
    patches.append(terrain_patch("SouthHillsEast", 0, -1500, 600, 31, south_height, "#7d9a4e", "Grass"))
    return group("Terrain", patches,
                 "Height fields: the mountains with the canyon along x = -1100, the hills at the forest's north edge "
                 "and the southern hills; flat (just under the ground) wherever levels play.")


# ---------------------------------------------------------------------------------------------
# The city


PALETTE = ["#b8c2cc", "#c9b79c", "#a7b4c2", "#d6d0c4", "#9fb0a6", "#c4a898", "#b0aab8", "#dcd6cc", "#8fa1b3"]
GLASS = ["#6f93b5", "#5f86a8", "#7aa0a0"]
BRICK = ["#a4583f", "#b36b4c", "#8f4b3a", "#c08062", "#9a6a50", "#b8a07a"]
# The old town: brick houses in the blocks of the city's north-west corner.
OLD_TOWN = (300, 750)
OLD_TOWN_RADIUS = 200


def building(name, x, z, w, d, h, color, surface="Office"):
    """A building of world/Building; its walls are drawn as `surface` (Glass, Office, Brick, Shed)."""
    return instance("Building", (x, 0, z), name=name, scale=(w, h, d),
                    overrides={"Body": {"components": {"MeshRenderer": {"color": color, "surface": surface}}}})


def roof_details(rng, name, x, z, w, d, h, beacon):
    """What stands on a flat roof: a water tank on legs, vents and a lift's machine room. Scenery
    without colliders, kept to the roof's edges (a beacon takes the north-east corner)."""
    out = []
    if w < 14 or d < 14:
        return out
    far = 450
    sx, sz = rng.choice([-1, 1]), rng.choice([-1, 1])
    if beacon and (sx, sz) == (1, 1):
        sx = -1
    if rng.random() < 0.7:
        tx, tz = x + sx * (w / 2 - 4.5), z + sz * (d / 2 - 4.5)
        out.append({"name": name + "Tank", "position": vec(tx, h + 2.6, tz),
                    "components": [renderer("Cylinder", (3.4, 2.6, 3.4), "#8a6a4a", segments=10, drawDistance=far)],
                    "children": [{"name": "Lid", "position": [0, 1.7, 0],
                                  "components": [renderer("Cone", (3.6, 0.8, 3.6), "#6e5440", False, segments=10,
                                                          drawDistance=far)]},
                                 {"name": "Legs", "position": [0, -2, 0],
                                  "components": [renderer("Box", (2.4, 1.4, 2.4), "#4c4f54", False,
                                                          drawDistance=far)]}]})
    # The lift's machine room near the middle, vents along one side.
    mx, mz = x + rng.uniform(-0.15, 0.15) * w, z + rng.uniform(-0.15, 0.15) * d
    out.append(box(name + "Machine", (mx, h + 1.4, mz), (5, 2.8, 4), "#9a9ea4", drawDistance=far))
    for k in range(rng.choice([1, 2, 3])):
        vx = x - sx * (w / 2 - 3) + (k * 3.2 - 3) * (1 if w > d else 0)
        vz = z - sz * (d / 2 - 3) + (k * 3.2 - 3) * (0 if w > d else 1)
        out.append(box(name + "Vent%d" % k, (vx, h + 0.6, vz), (2, 1.2, 2), "#7c8086", shadows=False,
                       drawDistance=far))
    return out


def block_buildings(rng, cx, cz):
    """The buildings of one block, kept within 32 m of its centre, as (x, z, w, d, h, colour,
    surface): glass towers downtown, offices around them, brick in the old town."""
    dist = math.dist((cx, cz), DOWNTOWN)
    old = math.dist((cx, cz), OLD_TOWN) < OLD_TOWN_RADIUS
    top = max(18.0, 86 - dist * 0.16)
    layout = rng.choice(["quad", "quad", "pair", "pair", "single", "tower"])
    out = []

    def height():
        return r(min(max(10.0, top * rng.uniform(0.35, 1.0)), MAX_BUILDING), 0)

    def color(tall):
        return rng.choice(GLASS) if tall and rng.random() < 0.6 else rng.choice(PALETTE)

    if layout == "quad":
        for k, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            if rng.random() < 0.12:
                continue
            w, d = rng.choice([22, 24, 26]), rng.choice([22, 24, 26])
            h = height()
            out.append((cx + sx * 16, cz + sz * 16, w, d, h, color(h > 45)))
    elif layout == "pair":
        along_x = rng.random() < 0.5
        for sgn in (-1, 1):
            h = height()
            if along_x:
                out.append((cx, cz + sgn * 16, 58, 24, h, color(h > 45)))
            else:
                out.append((cx + sgn * 16, cz, 24, 58, h, color(h > 45)))
    elif layout == "single":
        out.append((cx, cz, 56, 56, r(rng.uniform(12, 22), 0), rng.choice(PALETTE)))
    else:
        h = r(min(max(top, 40) * rng.uniform(0.9, 1.15), MAX_BUILDING), 0)
        out.append((cx, cz, 34, 34, h, rng.choice(GLASS)))
        out.append((cx - 22, cz + 22, 16, 16, r(h * 0.3, 0), rng.choice(PALETTE)))
    # The old town's walls are brick, in shades of their own (picked by place: the buildings
    # themselves, drawn from rng, stay where and as tall as they were).
    surfaces = []
    for x, z, w, d, h, c in out:
        if old:
            c = BRICK[int(x * 7 + z * 13) % len(BRICK)]
        surfaces.append((x, z, w, d, h, c, "Brick" if old else "Glass" if c in GLASS else "Office"))
    return surfaces


def city():
    rng = random.Random(1501)
    blocks, pads, kerbs, beacons, parks, extras = [], [], [], [], [], []
    people = 0
    for bx in CITY_BLOCKS:
        for bz in CITY_BLOCKS:
            key = (bx, bz)
            pads.append(box("Pad%d_%d" % (bx, bz), (bx, 0.125, bz), (64, 0.25, 64), "#a9adb1", shadows=False,
                            surface="Paving"))
            # Kerbs: a lighter stone edge around the pavement.
            for side, (kx, kz, kw, kd) in enumerate([(0, 31.8, 64.2, 0.4), (0, -31.8, 64.2, 0.4),
                                                     (31.8, 0, 0.4, 63.2), (-31.8, 0, 0.4, 63.2)]):
                kerbs.append(box("Kerb%d_%d_%d" % (bx, bz, side), (bx + kx, 0.135, bz + kz), (kw, 0.27, kd), "#d2d4d6",
                                 shadows=False, drawDistance=600))
            if key in LANDMARK_BLOCKS:
                continue
            if key in PARK_BLOCKS:
                parks.append(park(rng, bx, bz))
                continue
            if key == SQUARE_BLOCK:
                parks.append(square(bx, bz))
                continue
            children = []
            # Roof details from a generator of their own: the buildings stay as they were.
            roofs = random.Random(bx * 1009 + bz)
            for i, (x, z, w, d, h, c, surface) in enumerate(block_buildings(rng, bx, bz)):
                children.append(building("B%d" % i, x, z, w, d, h, c, surface))
                if h >= 55:
                    beacons.append(instance("RoofBeacon", (x + w / 2 - 3, h, z + d / 2 - 3),
                                            name="Beacon%d_%d_%d" % (bx, bz, i)))
                children += roof_details(roofs, "B%dRoof" % i, x, z, w, d, h, h >= 55)
            blocks.append(group("Block%d_%d" % (bx, bz), children))

    # The streets' asphalt in tiles a block wide: only the tiles near the camera take shadows.
    streets = []
    cut = [CITY_EDGE[0] + (CITY_EDGE[1] - CITY_EDGE[0]) * k / 7 for k in range(8)]
    for i, (x0, x1) in enumerate(zip(cut, cut[1:])):
        for j, (z0, z1) in enumerate(zip(cut, cut[1:])):
            streets.append(box("Asphalt%d_%d" % (i, j), ((x0 + x1) / 2, 0.05, (z0 + z1) / 2), (x1 - x0, 0.1, z1 - z0),
                               "#4a4e54", shadows=False, surface="Asphalt"))
    # Centre lines of the streets between the crossings.
    spans = []
    edges = [CITY_EDGE[0]] + [s for c in CITY_STREETS for s in (c - STREET_WIDTH / 2, c + STREET_WIDTH / 2)] + [CITY_EDGE[1]]
    for a, b in zip(edges[0::2], edges[1::2]):
        spans.append((a, b))
    for s in CITY_STREETS:
        for a, b in spans:
            streets.append(box("LineX%d_%d" % (s, a), (s, 0.11, (a + b) / 2), (0.3, 0.02, b - a - 4), "#e8dc9a",
                               shadows=False, drawDistance=500))
            streets.append(box("LineZ%d_%d" % (s, a), ((a + b) / 2, 0.11, s), (b - a - 4, 0.02, 0.3), "#e8dc9a",
                               shadows=False, drawDistance=500))
            # White lines along both edges of the carriageway, short of the crossings.
            for e, off in enumerate((-(STREET_WIDTH / 2 - 1.2), STREET_WIDTH / 2 - 1.2)):
                streets.append(box("EdgeX%d_%d_%d" % (s, a, e), (s + off, 0.11, (a + b) / 2), (0.2, 0.02, b - a - 8),
                                   "#e4e6e6", shadows=False, drawDistance=350))
                streets.append(box("EdgeZ%d_%d_%d" % (s, a, e), ((a + b) / 2, 0.11, s + off), (b - a - 8, 0.02, 0.2),
                                   "#e4e6e6", shadows=False, drawDistance=350))

    crossings = []
    for sx in CITY_STREETS[1:-1]:
        for sz in CITY_STREETS[1:-1]:
            crossings.append(instance("TrafficLights", (sx, 0.1, sz), name="Crossing%d_%d" % (sx, sz),
                                      overrides={"": {"components": {"TrafficLightControl": {
                                          "lightTime": r(rng.uniform(7, 10), 1)}}}}))

    lamps = []
    for bx in CITY_BLOCKS:
        for bz in CITY_BLOCKS:
            # Two corners of every block, the arm reaching over the street beside it.
            lamps.append(instance("StreetLamp", (bx + 30.5, 0.25, bz + 30.5), name="Lamp%d_%dNE" % (bx, bz), yaw=90))
            lamps.append(instance("StreetLamp", (bx - 30.5, 0.25, bz - 30.5), name="Lamp%d_%dSW" % (bx, bz), yaw=270))

    return group("City", [
        group("Streets", streets),
        group("Sidewalks", pads),
        group("Kerbs", kerbs),
        group("Blocks", blocks),
        group("Parks", parks),
        group("Beacons", beacons),
        group("Crossings", crossings),
        group("StreetLamps", lamps),
    ], "Blocks on a 90 m grid (centres at 300 + 90k) with 26 m streets along x and z = 255 and 345 + 90k; "
       "the hospital and the two towers of Game.json's Landmarks stand in their own blocks.")


def park(rng, cx, cz):
    children = [box("Lawn", (cx, 0.27, cz), (60, 0.04, 60), "#5f9a45", shadows=False, surface="Grass"),
                box("PathX", (cx, 0.3, cz), (60, 0.03, 4), "#c9b991", shadows=False, surface="Sand"),
                box("PathZ", (cx, 0.3, cz), (4, 0.03, 60), "#c9b991", shadows=False, surface="Sand"),
                {"name": "Fountain", "position": vec(cx, 0.6, cz),
                 "components": [renderer("Cylinder", (8, 0.7, 8), "#bfc4c8")],
                 "children": [{"name": "Pool", "position": [0, 0.36, 0],
                               "components": [renderer("Cylinder", (7, 0.05, 7), "#4f9ad8", False,
                                                       emissive="#0a2440", surface="Water")]}]}]
    for i in range(14):
        while True:
            x, z = rng.uniform(-27, 27), rng.uniform(-27, 27)
            if abs(x) > 5 and abs(z) > 5 and math.hypot(x, z) > 8:
                break
        s = rng.uniform(0.8, 1.2)
        children.append(instance("LeafTree", (cx + x, 0.25, cz + z), name="Tree%d" % i, yaw=rng.uniform(0, 360),
                                 scale=(s, s, s)))
    for i, (x, z) in enumerate([(6, 3), (-7, -4), (3, -9)]):
        children.append(instance("Person", (cx + x, 0.3, cz + z), name="Visitor%d" % i))
    return group("Park%d_%d" % (cx, cz), children)


def square(cx, cz):
    return group("Square%d_%d" % (cx, cz), [
        box("Paving", (cx, 0.27, cz), (62, 0.04, 62), "#cbbfa8", shadows=False, surface="Paving"),
        {"name": "Monument", "position": vec(cx, 4, cz), "components": [renderer("Cylinder", (2.4, 8, 2.4), "#d8d2c4")],
         "children": [{"name": "Top", "position": [0, 4.8, 0], "components": [renderer("Sphere", (3, 3, 3), "#c8a040")]}]},
        instance("Billboard", (cx - 20, 0.25, cz + 20), name="Billboard"),
        instance("Person", (cx + 8, 0.3, cz - 6), name="Visitor0"),
        instance("Person", (cx - 9, 0.3, cz + 4), name="Visitor1"),
    ])


# ---------------------------------------------------------------------------------------------
# Roads outside the city


def road_pieces(points, closed, width, template, name, y=0):
    """Pieces from point to point; on bends each piece is lengthened so the outer edge closes."""
    n = len(points)
    pieces = []
    last = n if closed else n - 1
    for i in range(last):
        a, b = points[i], points[(i + 1) % n]
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz)
        turn = 0.0
        if closed or 0 < i < n - 2:
            c = points[(i + 2) % n]
            p = points[(i - 1) % n]
            t0 = math.atan2(dz, dx)
            t1 = math.atan2(c[1] - b[1], c[0] - b[0])
            tp = math.atan2(a[1] - p[1], a[0] - p[0])
            turn = max(abs(math.remainder(t1 - t0, math.tau)), abs(math.remainder(t0 - tp, math.tau)))
        extra = width * math.tan(turn / 2)
        pieces.append(instance(template, ((a[0] + b[0]) / 2, y, (a[1] + b[1]) / 2), name="%s%d" % (name, i),
                               yaw=yaw_of(dx, dz), scale=(width, 1, length + extra)))
    return pieces


def roadside_lamps(points, closed, side, spacing, name, yaw_offset=0):
    """Lamps `side` metres to the right of the line, every `spacing` metres, arms over the road."""
    lamps = []
    n = len(points)
    travelled, next_at = 0.0, spacing / 2
    for i in range(n if closed else n - 1):
        a, b = points[i], points[(i + 1) % n]
        seg = math.dist(a, b)
        while next_at <= travelled + seg:
            t = (next_at - travelled) / seg
            x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            dx, dz = (b[0] - a[0]) / seg, (b[1] - a[1]) / seg
            px, pz = x + dz * side, z - dx * side
            # The arm (+z of the lamp) reaches over the road, away from the side it stands on.
            arm = (-dz, dx) if side > 0 else (dz, -dx)
            lamps.append(instance("StreetLamp", (px, 0, pz), name="%s%d" % (name, len(lamps)),
                                  yaw=yaw_of(*arm) + yaw_offset))
            next_at += spacing
        travelled += seg
    return lamps


def roads():
    ring = ring_centre(24, 6)
    highway = highway_centre(24)
    children = [group("RingRoad", road_pieces(ring, True, RING["width"], "RoadPiece", "Piece")),
                group("Highway", road_pieces(highway, False, HIGHWAY["width"], "HighwayPiece", "Piece"))]
    for name, (p0, p1) in LINK_ROADS.items():
        children.append(group(name, road_pieces(line(p0, p1, 24), False, LINK_WIDTH, "RoadPiece", "Piece")))
    lamps = roadside_lamps(ring_centre(60, 15), True, -(RING["width"] / 2 + 2), 55, "Ring")
    lamps += roadside_lamps(highway, False, HIGHWAY["width"] / 2 + 2, 80, "Highway")
    lamps += roadside_lamps(line(*LINK_ROADS["LinkRoad"], 24), False, LINK_WIDTH / 2 + 2, 70, "Link")
    children.append(group("RoadLamps", lamps))
    signs = [instance("Billboard", (160, 0, 400), name="BillboardRing", yaw=90),
             instance("Billboard", (-250, 0, -490), name="BillboardHighway"),
             instance("Billboard", (560, 0, -490), name="BillboardYard")]
    children.append(group("Billboards", signs))
    return group("Roads", children,
                 "The ring road (14 m) around the city, the highway (20 m) along z = -450 and the link roads, in "
                 "pieces along their centre lines (world/path_*), with lamps along them.")


# ---------------------------------------------------------------------------------------------
# Forest and trees


def clear_of_roads(x, z, margin):
    if abs(z - HIGHWAY["z"]) < HIGHWAY["width"] / 2 + margin and HIGHWAY["x0"] - margin < x < HIGHWAY["x1"] + margin:
        return False
    for p0, p1 in LINK_ROADS.values():
        if min(p0[0], p1[0]) - LINK_WIDTH - margin < x < max(p0[0], p1[0]) + LINK_WIDTH + margin and \
                min(p0[1], p1[1]) - margin < z < max(p0[1], p1[1]) + margin:
            return False
    if inside(x, z, RING["x0"], RING["x1"], RING["z0"], RING["z1"], RING["width"] / 2 + margin):
        return False
    return True


def forest():
    rng = random.Random(2202)
    trees = []
    f = FOREST
    # Dense on the forest's plain and up its hills, thinning towards the lake and the airfield side.
    attempts = 0
    cell = {}
    while len(trees) < 1400 and attempts < 40000:
        attempts += 1
        x, z = rng.uniform(f["x0"], f["x1"]), rng.uniform(f["z0"], f["z1"] - 20)
        if ((x - LAKE["x"]) / (LAKE["rx"] + 60)) ** 2 + ((z - LAKE["z"]) / (LAKE["rz"] + 60)) ** 2 < 1:
            continue
        # Densest in the west, thinning out towards the airfield side.
        density = 1.0 if x < -500 else 0.55
        if rng.random() > density:
            continue
        key = (int(x // 20), int(z // 20))
        near = [t for dx in (-1, 0, 1) for dz in (-1, 0, 1) for t in cell.get((key[0] + dx, key[1] + dz), [])]
        if any((x - t[0]) ** 2 + (z - t[1]) ** 2 < 100 for t in near):
            continue
        cell.setdefault(key, []).append((x, z))
        trees.append((x, z))
    # The forest floor, darker than the meadows, in overlapping patches along its edge.
    out = []
    for i, (x0, z0, x1, z1) in enumerate([(-1400, 700, -500, 1400), (-500, 760, -200, 1400), (-1300, 680, -700, 720)]):
        out.append(box("Floor%d" % i, ((x0 + x1) / 2, 0.04, (z0 + z1) / 2), (x1 - x0, 0.04, z1 - z0), "#4e7d3a",
                       shadows=False, surface="Grass"))
    for i, (x, z) in enumerate(trees):
        s = rng.uniform(0.8, 1.35)
        kind = "Pine" if rng.random() < 0.75 else "LeafTree"
        out.append(instance(kind, (x, max(height(x, z), 0), z), name="Tree%d" % i, yaw=rng.uniform(0, 360),
                            scale=(s, s * rng.uniform(0.9, 1.2), s)))
    # Groves on the plains: along the lake, near the airfield's west side, between the fields.
    groves = [(-330, 250, 40, 10), (-250, 620, 45, 12), (-700, 300, 60, 14), (-420, -150, 50, 10),
              (-300, -700, 70, 16), (350, -300, 60, 12), (520, -1000, 60, 10), (-450, -1000, 70, 12),
              (150, 1150, 90, 20), (600, 1150, 90, 18), (975, 650, 35, 8), (-1250, 1050, 60, 10)]
    for gi, (gx, gz, radius, count) in enumerate(groves):
        for k in range(count):
            a, d = rng.uniform(0, math.tau), radius * math.sqrt(rng.random())
            x, z = gx + math.cos(a) * d, gz + math.sin(a) * d
            if not clear_of_roads(x, z, 12):
                continue
            s = rng.uniform(0.7, 1.2)
            kind = "LeafTree" if rng.random() < 0.6 else "Pine"
            out.append(instance(kind, (x, max(height(x, z), 0), z), name="Grove%d_%d" % (gi, k),
                                yaw=rng.uniform(0, 360), scale=(s, s, s)))
    masts = [instance("RadioMast", (-900, height(-900, 1320), 1320), name="MastForest"),
             instance("RadioMast", (-1250, height(-1250, 200), 200), name="MastMountain"),
             instance("RadioMast", (300, height(300, -1250), -1250), name="MastSouth")]
    return group("Forest", out + masts,
                 "The forest (x -1400..-200, z 700..1400) with hills at its north edge, groves on the plains "
                 "and radio masts on the heights.")


# ---------------------------------------------------------------------------------------------
# Coast: beach, sea, harbour, container yard, ships


def coast():
    rng = random.Random(3303)
    h = HARBOUR
    beach_n = box("BeachNorth", (COAST_X + 5, 0.15, (h["z1"] + 1500) / 2), (50, 0.3, 1500 - h["z1"]), "#dcc98f",
                  shadows=False, surface="Sand")
    beach_s = box("BeachSouth", (COAST_X + 5, 0.15, (h["z0"] - 1500) / 2), (50, 0.3, 1500 + h["z0"]), "#dcc98f",
                  shadows=False, surface="Sand")
    sea = []
    # The sea's surface and its water: touching it destroys the helicopter. One surface off the
    # beaches, one reaching the quay wall along the harbour.
    # The water is drawn as one surface off the beaches and the strip between it and the quay (its
    # rim foams: the strip's own surface stops where the open sea's begins).
    for name, x0, z0, z1 in [("Sea", COAST_X + 30, -1500, 1500), ("Sea", h["x1"] + 2, h["z0"], h["z1"])]:
        x1 = 1500
        cx = (x0 + x1) / 2
        water = {"type": "MeshRenderer", "mesh": "Box", "size": vec(x1 - x0, 0.02, z1 - z0), "color": "#2f6fa8",
                 "emissive": "#06182c", "castShadows": False, "surface": "Water"}
        o = {"name": name, "position": vec(cx, SEA_Y, (z0 + z1) / 2),
             "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, -1.5, 0],
                             "size": vec(x1 - x0, 3, z1 - z0)},
                            {"type": "WaterDamage"}]}
        if x0 < COAST_X + 30:
            # Only the strip by the quay: the open sea's surface covers the rest.
            strip = COAST_X + 30 - x0
            water["size"] = vec(strip + 1, 0.02, z1 - z0)
            o["children"] = [{"name": "Surface", "position": vec(x0 + (strip + 1) / 2 - cx, 0, 0),
                              "components": [water]}]
        else:
            o["components"].insert(0, water)
        sea.append(o)
    harbour = [box("Quay", ((h["x0"] + h["x1"]) / 2, 0.2, (h["z0"] + h["z1"]) / 2),
                   (h["x1"] - h["x0"], 0.4, h["z1"] - h["z0"]), "#a3a39b", collider=True, shadows=False,
                   surface="Paving"),
               box("QuayEdge", (h["x1"] - 0.6, 0.5, (h["z0"] + h["z1"]) / 2), (1.2, 0.2, h["z1"] - h["z0"]),
                   "#e0c040", shadows=False)]
    for i, z in enumerate([-820, -700, -580, -460, -340]):
        harbour.append(instance("Crane", (h["x1"] - 10, 0.4, z), name="Crane%d" % i, yaw=90))
    for i, z in enumerate([-860, -760, -640, -300, -240]):
        w = rng.choice([30, 36])
        harbour.append(building("Warehouse%d" % i, h["x0"] + 22, z, 36, w, r(rng.uniform(9, 14), 0),
                                rng.choice(["#b5a58a", "#9aa0a8", "#a88a6a"]), "Shed"))
    harbour.append(instance("Ship", (h["x1"] + 12, 0, -520), name="BerthedShip"))
    harbour += [instance("Person", (h["x1"] - 4, 0.4, -545), name="Docker0"),
                instance("Person", (h["x1"] - 6, 0.4, -690), name="Docker1")]

    y = YARD
    yard = [box("Asphalt", ((y["x0"] + y["x1"]) / 2, 0.06, (y["z0"] + y["z1"]) / 2), (y["x1"] - y["x0"], 0.12,
                                                                                      y["z1"] - y["z0"]),
                "#5d6066", shadows=False, surface="Asphalt")]
    dx0, dx1, dz0, dz1 = y["drop"]
    yard.append(box("DropArea", ((dx0 + dx1) / 2, 0.13, (dz0 + dz1) / 2), (dx1 - dx0, 0.02, dz1 - dz0), "#6a6e74",
                    shadows=False))
    k = 0
    for x in range(y["x0"] + 20, y["x1"] - 10, 22):
        for z in range(y["z0"] + 16, y["z1"] - 10, 16):
            if inside(x, z, dx0, dx1, dz0, dz1, 12) or rng.random() < 0.25:
                continue
            if any(inside(x, z, *rect, 6) for rect in y["clear"]):
                continue
            yard.append(instance("ContainerStack", (x, 0.12, z), name="Stack%d" % k, yaw=rng.choice([0, 180])))
            k += 1

    ships = []
    lane = ship_lane()
    for i, (template, start, speed) in enumerate([("Ship", 0, 4), ("Tanker", len(lane) // 2, 3),
                                                   ("Ship", len(lane) // 4, 5)]):
        pts = rotated(lane, start)
        ship = instance(template, (pts[0][0], 0, pts[0][1]), name="Sailing%s%d" % (template, i))
        ship["components"] = [{"type": "PathFollower", "speed": speed, "loop": True,
                               "points": [vec(x, 0, z) for x, z in pts]}]
        # Its wake: water that foams behind the stern (drawn over the sea, no collider).
        stern, beam = (49, 20) if template == "Tanker" else (28, 14)
        length = 60 + 12 * speed
        ship["children"] = [{"name": "Wake", "position": vec(0, SEA_Y + 0.05, -stern - length / 2 + 4),
                             "components": [{"type": "MeshRenderer", "mesh": "Box",
                                             "size": vec(beam * 3.2, 0.02, length), "color": "#2f6fa8",
                                             "emissive": "#06182c", "castShadows": False, "surface": "Wake"}]}]
        ships.append(ship)
    beach = [beach_n, beach_s]
    for i, (x, z) in enumerate([(COAST_X + 10, 300), (COAST_X + 14, 312), (COAST_X + 8, -1100)]):
        beach.append(instance("Person", (x, 0.3, z), name="Bather%d" % i))
    return group("Coast", [group("Beach", beach), group("SeaSurfaces", sea), group("Harbour", harbour),
                           group("ContainerYard", yard), group("Ships", ships)],
                 "The beach along x = 1050, the sea (surfaces named \"Sea\" whose trigger and WaterDamage destroy the "
                 "helicopter), "
                 "the harbour with quays, cranes and a berthed ship, the container yard and ships sailing the lane "
                 "around x = 1250 (world/path_ShipLane).")


# ---------------------------------------------------------------------------------------------
# Military base


def military_base():
    b = BASE
    ax, az, half = b["apron"]
    children = [box("Concrete", ((b["x0"] + b["x1"]) / 2, 0.06, (b["z0"] + b["z1"]) / 2),
                    (b["x1"] - b["x0"], 0.12, b["z1"] - b["z0"]), "#8e9085", shadows=False, surface="Asphalt"),
                box("TankApron", (ax, 0.13, az), (2 * half, 0.02, 2 * half), "#a2a497", shadows=False,
                    surface="Asphalt")]
    # Fences around the base, with a gate where the base road comes in.
    gate = LINK_ROADS["BaseRoad"][0][0]
    fence = []
    for name, (x0, z0, x1, z1) in [("North", (b["x0"], b["z1"], b["x1"], b["z1"])),
                                   ("South", (b["x0"], b["z0"], b["x1"], b["z0"])),
                                   ("West", (b["x0"], b["z0"], b["x0"], b["z1"])),
                                   ("East", (b["x1"], b["z0"], b["x1"], b["z1"]))]:
        if name == "North":
            for i, (a, c) in enumerate([(x0, gate - 12), (gate + 12, x1)]):
                fence.append(box("Fence%s%d" % (name, i), ((a + c) / 2, 1.5, z0), (c - a, 3, 0.3), "#5a6050",
                                 collider=True, shadows=False))
        else:
            size = (abs(x1 - x0) + 0.3, 3, abs(z1 - z0) + 0.3)
            fence.append(box("Fence" + name, ((x0 + x1) / 2, 1.5, (z0 + z1) / 2), size, "#5a6050", collider=True,
                             shadows=False))
    children.append(group("Fences", fence))
    loop = base_loop(12)
    children.append(group("TankRoad", road_pieces(loop, True, 10, "RoadPiece", "Piece", y=0.1)))
    hangars = [instance("Hangar", (-1230, 0.12, -980), name="Hangar0", yaw=180),
               instance("Hangar", (-1230, 0.12, -1040), name="Hangar1", yaw=90),
               instance("Hangar", (-880, 0.12, -1230), name="Hangar2", yaw=0)]
    children.append(group("Hangars", hangars))
    towers = []
    for i, (x, z) in enumerate([(b["x0"] + 8, b["z0"] + 8), (b["x1"] - 8, b["z0"] + 8), (b["x0"] + 8, b["z1"] - 8),
                                (b["x1"] - 8, b["z1"] - 8)]):
        towers.append(group("Watchtower%d" % i, [
            box("Legs", (x, 4, z), (2.4, 8, 2.4), "#6d6a5a", collider=True),
            box("Hut", (x, 9.2, z), (4, 2.4, 4), "#7f7a66", collider=True),
        ]))
    children.append(group("Watchtowers", towers))
    children.append(instance("RadioMast", (-860, 0.12, -960), name="Mast"))
    for i, (x, z) in enumerate([(-900, -1000), (-910, -1010), (-895, -1020)]):
        children.append(box("Bunker%d" % i, (x, 1.2, z), (8, 2.4, 5), "#6b6e5c", collider=True))
    # Barracks in rows along the west side, fuel tanks in the south-east, a helipad and
    # parked lorries by the gate.
    rng = random.Random(6606)
    barracks = []
    for i, z in enumerate(range(-1260, -1100, 32)):
        barracks.append(building("Barracks%d" % i, -1255, z, 40, 14, r(rng.uniform(6, 8), 0),
                                 rng.choice(["#8a8a6a", "#7f8466", "#93907a"]), "Shed"))
    children.append(group("Barracks", barracks))
    tanks = []
    for i, (x, z) in enumerate([(-860, -1250), (-860, -1215), (-830, -1250), (-830, -1215)]):
        tanks.append({"name": "FuelTank%d" % i, "position": vec(x, 4.1, z),
                      "components": [renderer("Cylinder", (14, 8, 14), "#c8c8b8", segments=12),
                                     {"type": "BoxCollider", "size": [12, 8, 12]}]})
    children.append(group("FuelTanks", tanks))
    children.append(group("Helipad", [
        # Raised like the airfield's pads: its top (0.3) stands clear of the ground under it.
        {"name": "BaseHelipad", "position": vec(-930, 0.2, -1060),
         "components": [renderer("Cylinder", (16, 0.2, 16), "#3b4b5c", False),
                        {"type": "BoxCollider", "size": [16, 0.2, 16]}]},
        box("BarA", (-932, 0.31, -1060), (1.2, 0.02, 7), "#ffffff", shadows=False),
        box("BarB", (-928, 0.31, -1060), (1.2, 0.02, 7), "#ffffff", shadows=False),
        box("BarC", (-930, 0.31, -1060), (3, 0.02, 1.2), "#ffffff", shadows=False),
    ]))
    lorries = []
    for i in range(4):
        x, z = -940 + i * 6, -930
        lorries.append(group("Lorry%d" % i, [
            box("Cab", (x, 1.7, z + 3.3), (2.4, 2.2, 2.2), "#5d6448", collider=True),
            box("Load", (x, 2, z - 1), (2.5, 3, 6.4), "#6b7152", collider=True),
        ]))
    children.append(group("Lorries", lorries))
    return group("MilitaryBase", children,
                 "Flat concrete (x -1300..-800, z -1300..-900) with fences, hangars, watchtowers and the tank road "
                 "loop (world/path_BaseLoop) around the open apron at (-1050, -1100).")


# ---------------------------------------------------------------------------------------------
# Farmland on the southern plain


def farmland():
    rng = random.Random(4404)
    s = SOUTH_HILLS
    fields = []
    colors = ["#a8a04a", "#8fa848", "#c8b060", "#7a9a40", "#b09a58"]
    k = 0
    for x in range(s["x0"] + 40, s["x1"] - 60, 110):
        for z in range(s["z0"] + 60, s["z1"] - 40, 110):
            cx, cz = x + 50, z + 50
            if south_height(cx, cz) > 0.3 or rng.random() < 0.3:
                continue
            fields.append(box("Field%d" % k, (cx, 0.08, cz), (96, 0.08, 96), rng.choice(colors), shadows=False,
                              surface="Field"))
            k += 1
    houses = []
    for i, (x, z) in enumerate([(-380, -780), (140, -820), (420, -760)]):
        houses.append(group("Farm%d" % i, [
            box("House", (x, 3, z), (12, 6, 9), "#e6dcc8", collider=True),
            box("Roof", (x, 6.6, z), (13, 1.2, 10), "#9a3e2c"),
            box("Barn", (x + 16, 4, z + 4), (10, 8, 16), "#a8402e", collider=True),
        ]))
    return group("Farmland", fields + houses, "Fields and farms on the plain between the southern hills.")


# ---------------------------------------------------------------------------------------------
# Ambient traffic


CAR_COLORS = ["#c83a32", "#2f6fb8", "#e8e8e8", "#303438", "#e0b030", "#3a8a4a", "#8a3aa8", "#d86a2a"]


def traffic():
    rng = random.Random(5505)
    cars = []
    lanes = []
    ring = ring_centre(40, 15)
    lanes.append(("RingCw", list(reversed(offset(ring, -3.5, True))), True, 4))
    lanes.append(("RingCcw", offset(ring, 3.5, True), True, 4))
    hw = highway_centre(100)
    east = offset(hw, 5, False)
    west = offset(list(reversed(hw)), 5, False)
    # The highway's two directions joined at its ends into one loop per lane pair.
    hw_loop = east + west
    lanes.append(("Highway", hw_loop, True, 7))
    for name, pts, closed, count in lanes:
        for i in range(count):
            start = (len(pts) * i) // count
            p = rotated(pts, start)
            truck = rng.random() < 0.2
            template = "Truck" if truck else "Car"
            speed = r(rng.uniform(9, 12) if truck else rng.uniform(12, 18), 1)
            c = instance(template, (p[0][0], 0.1, p[0][1]), name="%s%d" % (name, i))
            c["overrides"] = {"": {"components": {"PathFollower": {
                "speed": speed, "points": [vec(x, 0.1, z) for x, z in p]}}}}
            if not truck:
                c["overrides"]["Body"] = {"components": {"MeshRenderer": {"color": rng.choice(CAR_COLORS)}}}
            cars.append(c)
    return group("Traffic", cars, "Cars and lorries driving the ring road's two lanes and the highway; scenery "
                                  "without colliders.")


# ---------------------------------------------------------------------------------------------
# Output


def ground_tiles():
    # Grass everywhere but under the sea (its surface lies alone there, so far away it cannot
    # fight with the ground for the same pixels). Tiles of 150 m: only those near the camera
    # take the sun's shadows. The Game scene's GroundCollider is the floor.
    tiles = []
    size = 150
    for i, x0 in enumerate(range(-1500, 1500, size)):
        for j, z0 in enumerate(range(-1500, 1500, size)):
            x1 = min(x0 + size, COAST_X + 30)
            if x1 <= x0:
                continue
            tiles.append({"name": "Tile%d_%d" % (i, j), "position": vec((x0 + x1) / 2, 0, z0 + size / 2),
                          "components": [renderer("Plane", (x1 - x0, 1, size), "#6f9a4a", False, surface="Grass")]})
    return group("GroundTiles", tiles, "The grass of the whole world but the sea, in tiles of 150 m.")


def outputs():
    files = {
        "GroundTiles": ground_tiles(),
        "City": city(),
        "Roads": roads(),
        "Terrain": terrain(),
        "Forest": forest(),
        "Coast": coast(),
        "MilitaryBase": military_base(),
        "Farmland": farmland(),
        "Traffic": traffic(),
        "path_RingRoad": path_template("RingRoad", ring_centre(), 0.1,
                                       "Centre line of the ring road, anticlockwise from its south-west corner."),
        "path_Highway": path_template("Highway", highway_centre(), 0.1,
                                      "Centre line of the highway along z = -450, west to east."),
        "path_LinkRoad": path_template("LinkRoad", line(*LINK_ROADS["LinkRoad"], 70), 0.1,
                                       "Centre line of the link road along x = 900, from the highway north to the "
                                       "ring road."),
        "path_ShipLane": path_template("ShipLane", ship_lane(), 0,
                                       "The shipping lane off the coast, anticlockwise around x = 1270; ships sail "
                                       "it with their waterline at y 0."),
        "path_BaseLoop": path_template("BaseLoop", base_loop(), 0.1,
                                       "The tank road around the military base's apron."),
    }
    for name, obj in files.items():
        if "comment" not in obj:
            obj["comment"] = "Generated by tools/worldgen.py; edit the generator, not this file."
        else:
            obj["comment"] += " Generated by tools/worldgen.py; edit the generator, not this file."
        # The comment leads.
        files[name] = {"comment": obj.pop("comment"), **obj}
    return {os.path.join(OUT, name + ".json"): scenefmt.block(obj, 0, "") + "\n" for name, obj in files.items()}


def main(argv):
    check = argv[:1] == ["--check"]
    status = 0
    for path, text in outputs().items():
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        if check:
            print("%s: differs from tools/worldgen.py's output (run tools/worldgen.py)" % os.path.relpath(path, ROOT))
            status = 1
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
