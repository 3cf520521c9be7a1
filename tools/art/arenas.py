"""Beatbrawl arenas: scenery pieces (SVG) and arena descriptions, written into data/.

Run from the repository root: python3 tools/art/arenas.py
Every piece of a layer has the layer's width and the same edges (sky, horizon,
wall rails, ground line at the same heights and colours), so any piece can stand
beside any other as the fight drifts and the layers recycle their pieces.
"""
import json
import os
import random

from figures import INK, write


def svg(rel, w, h, body):
    write(rel + ".svg", f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{body}</svg>\n')


def grad(id_, top, bottom):
    return (f'<defs><linearGradient id="{id_}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>')


# ---------------------------------------------------------------- dojo at dusk

BACK_W, BACK_H = 2000, 760
MID_W, MID_H = 1400, 420
FRONT_W, FRONT_H = 1400, 280


def dojo():
    d = "sprites/arenas/dojo/"
    sky = grad("s", "#3b2a6b", "#ff9a62")

    def back(name, peaks, extra=""):
        # Sky, a far ridge of peaks that meets both edges at the same height, the near hills band.
        pts = " ".join(f"{x} {y}" for x, y in [(0, 520)] + peaks + [(BACK_W, 520)])
        body = (sky + f'<rect width="{BACK_W}" height="{BACK_H}" fill="url(#s)"/>' + extra +
                f'<path d="M0 {BACK_H} L{pts} L{BACK_W} {BACK_H} Z" fill="#6b4a8a"/>'
                f'<path d="M0 600 Q500 560 1000 600 Q1500 640 2000 600 L2000 {BACK_H} L0 {BACK_H} Z" fill="#4a3466"/>')
        svg(d + name, BACK_W, BACK_H, body)
        return d + name

    backs = [
        back("back_peaks", [(300, 380), (520, 300), (700, 430), (1000, 250), (1250, 420), (1500, 330), (1750, 470)],
             '<circle cx="1450" cy="180" r="70" fill="#ffe6b0" opacity="0.9"/>'),
        back("back_temple", [(400, 460), (800, 420), (1200, 450), (1600, 440)],
             '<path d="M880 420 L1120 420 L1080 390 L920 390 Z M900 390 L1100 390 L1000 330 Z M960 330 L1040 330 L1000 290 Z" '
             'fill="#4a3466"/><rect x="985" y="250" width="30" height="50" fill="#4a3466"/>'),
        back("back_hills", [(250, 470), (600, 400), (950, 480), (1300, 380), (1650, 450)],
             '<g fill="#ffe6b0" opacity="0.8"><circle cx="400" cy="160" r="4"/><circle cx="700" cy="90" r="3"/>'
             '<circle cx="1200" cy="130" r="4"/><circle cx="1600" cy="70" r="3"/></g>'),
    ]

    def middle(name, extra):
        # A plastered courtyard wall with a tiled top; the rails run edge to edge.
        body = (f'<rect x="0" y="220" width="{MID_W}" height="200" fill="#8f7a8c"/>'
                f'<rect x="0" y="200" width="{MID_W}" height="30" fill="#3b2a4a"/>'
                f'<path d="M0 200 L{MID_W} 200 L{MID_W} 184 L0 184 Z" fill="#5a3f6e"/>'
                f'<rect x="0" y="380" width="{MID_W}" height="40" fill="#4a3040"/>'
                + "".join(f'<rect x="{x}" y="230" width="24" height="150" fill="#4a3040"/>' for x in range(163, MID_W, 350))
                + extra)
        svg(d + name, MID_W, MID_H, body)
        return d + name

    lantern = lambda x: (f'<path d="M{x} 230 L{x} 262" stroke="{INK}" stroke-width="4"/>'
                         f'<ellipse cx="{x}" cy="290" rx="28" ry="32" fill="#ff5a3a" stroke="{INK}" stroke-width="5"/>'
                         f'<rect x="{x-17}" y="256" width="34" height="8" fill="{INK}"/><rect x="{x-17}" y="318" width="34" height="8" fill="{INK}"/>')
    mids = [
        middle("middle_lanterns", lantern(175) + lantern(525) + lantern(875) + lantern(1225)),
        middle("middle_gate", f'<rect x="520" y="20" width="360" height="400" fill="#b8322a" stroke="{INK}" stroke-width="6"/>'
                              f'<rect x="470" y="10" width="460" height="40" fill="#3b2a4a"/>'
                              f'<rect x="570" y="120" width="260" height="300" fill="#3b2a4a"/>'
                              f'<circle cx="700" cy="80" r="20" fill="#ffd23f" stroke="{INK}" stroke-width="4"/>'),
        middle("middle_blossom", f'<path d="M300 420 Q320 300 260 200 Q340 260 380 160" fill="none" stroke="#5a3a2a" stroke-width="26" stroke-linecap="round"/>'
                                 + "".join(f'<circle cx="{x}" cy="{y}" r="{rr}" fill="#ffb3c8" opacity="0.95"/>'
                                           for x, y, rr in [(250, 170, 60), (340, 130, 70), (420, 180, 55), (300, 90, 50), (200, 230, 40)])
                                 + lantern(875) + lantern(1225)),
    ]

    def front(name, extra):
        # Packed earth with a stone kerb along the top edge (where the fighters stand).
        body = (grad("g", "#8a6a4a", "#4a3424") + f'<rect width="{FRONT_W}" height="{FRONT_H}" fill="url(#g)"/>'
                f'<rect x="0" y="0" width="{FRONT_W}" height="26" fill="#b89a78"/>'
                f'<rect x="0" y="24" width="{FRONT_W}" height="6" fill="{INK}" opacity="0.5"/>'
                + "".join(f'<rect x="{x}" y="0" width="4" height="26" fill="#7a6048"/>' for x in range(70, FRONT_W, 140))
                + extra)
        svg(d + name, FRONT_W, FRONT_H, body)
        return d + name

    rng = random.Random(7)
    stones = lambda n: "".join(f'<ellipse cx="{rng.randint(40, FRONT_W-40)}" cy="{rng.randint(90, 250)}" rx="{rng.randint(14, 40)}" '
                               f'ry="{rng.randint(6, 14)}" fill="#6a5038"/>' for _ in range(n))
    fronts = [front("front_earth", stones(14)), front("front_stones", stones(26)),
              front("front_puddle", stones(8) + '<ellipse cx="700" cy="160" rx="220" ry="34" fill="#7ab0d8" opacity="0.7"/>')]
    return {"name": "dojo", "background": [0.23, 0.16, 0.42, 1], "layers": [
        layer("back", -300, BACK_W, BACK_H, backs, y=[100, 120], pivot=[0.5, 0]),
        layer("middle", -200, MID_W, MID_H, mids, y=[-12, -4], pivot=[0.5, 0]),
        layer("front", -100, FRONT_W, FRONT_H, fronts, y=[0, 0], pivot=[0.5, 1]),
    ]}


def layer(name, order, w, h, pictures, y, pivot):
    return {"name": name, "order": order, "segmentLength": w, "firstX": [-w * 0.1, w * 0.1], "gap": [w, w],
            "y": y, "z": [0, 0], "rotationOffset": [[0, 0], [0, 0], [0, 0]],
            "pieces": [{"picture": p, "size": [w, h], "pivot": pivot} for p in pictures]}


# ---------------------------------------------------------------- rooftop at night

def rooftop():
    d = "sprites/arenas/rooftop/"
    rng = random.Random(11)

    def windows(x0, x1, y0, y1, lit):
        out = []
        for x in range(x0 + 12, x1 - 20, 26):
            for yy in range(y0 + 16, y1 - 10, 34):
                if rng.random() < lit:
                    out.append(f'<rect x="{x}" y="{yy}" width="12" height="18" fill="{rng.choice(["#ffe27a", "#7af0ff", "#ff8ad8"])}"/>')
        return "".join(out)

    def back(name, seed):
        r2 = random.Random(seed)
        body = grad("s", "#0b0a24", "#3a1a5a") + f'<rect width="{BACK_W}" height="{BACK_H}" fill="url(#s)"/>'
        if seed == 1:
            body += '<circle cx="1400" cy="140" r="56" fill="#f4f0ff" opacity="0.85"/>'
        x = 0
        while x < BACK_W:
            w = r2.randint(110, 220)
            top = r2.randint(220, 480)
            if x == 0 or x + w >= BACK_W:
                top = 460  # the same tower height at both edges
            body += f'<rect x="{x}" y="{top}" width="{w}" height="{BACK_H-top}" fill="#1c1640"/>' + windows(x, x + w, top, 640, 0.3)
            x += w + r2.randint(0, 30)
        body += f'<rect x="0" y="640" width="{BACK_W}" height="{BACK_H-640}" fill="#120e2e"/>'
        svg(d + name, BACK_W, BACK_H, body)
        return d + name

    backs = [back("back_towers", 1), back("back_spires", 2), back("back_blocks", 3)]

    def middle(name, extra):
        body = (f'<rect x="0" y="330" width="{MID_W}" height="90" fill="#2a2450"/>'
                f'<rect x="0" y="320" width="{MID_W}" height="14" fill="#4a3f80"/>' + extra)
        svg(d + name, MID_W, MID_H, body)
        return d + name

    tank = (f'<rect x="240" y="150" width="180" height="170" rx="20" fill="#3a3266" stroke="{INK}" stroke-width="6"/>'
            f'<path d="M240 150 L330 90 L420 150 Z" fill="#4a3f80" stroke="{INK}" stroke-width="6"/>'
            f'<path d="M260 320 L250 330 M400 320 L410 330" stroke="{INK}" stroke-width="8"/>')
    sign = (f'<rect x="700" y="40" width="520" height="220" rx="16" fill="#1a1233" stroke="#ff4fd8" stroke-width="10"/>'
            f'<path d="M760 190 L840 100 L900 170 L960 110 L1040 190" fill="none" stroke="#5be7ff" stroke-width="14" stroke-linecap="round"/>'
            f'<circle cx="1120" cy="140" r="44" fill="none" stroke="#ffe27a" stroke-width="12"/>'
            f'<path d="M820 260 L820 330 M1100 260 L1100 330" stroke="{INK}" stroke-width="14"/>')
    vents = "".join(f'<rect x="{x}" y="250" width="110" height="72" rx="8" fill="#4a4670" stroke="{INK}" stroke-width="5"/>'
                    f'<circle cx="{x+55}" cy="286" r="24" fill="#2a2450" stroke="{INK}" stroke-width="4"/>' for x in (150, 600, 1050))
    antenna = (f'<path d="M420 330 L420 20 M380 80 L460 80 M390 140 L450 140" stroke="#8a84c0" stroke-width="8"/>'
               f'<circle cx="420" cy="20" r="10" fill="#ff3b30"/>')
    mids = [middle("middle_tank", tank + vents[: len(vents) // 3]), middle("middle_sign", sign),
            middle("middle_vents", vents + antenna)]

    def front(name, extra):
        body = (f'<rect width="{FRONT_W}" height="{FRONT_H}" fill="#2e2a48"/>'
                f'<rect x="0" y="0" width="{FRONT_W}" height="22" fill="#6a64a0"/>'
                f'<rect x="0" y="22" width="{FRONT_W}" height="6" fill="#5be7ff" opacity="0.6"/>'
                + "".join(f'<path d="M{x} 28 L{x} {FRONT_H}" stroke="#242040" stroke-width="4"/>' for x in range(87, FRONT_W, 175))
                + "".join(f'<path d="M0 {yy} L{FRONT_W} {yy}" stroke="#242040" stroke-width="4"/>' for yy in (110, 200))
                + extra)
        svg(d + name, FRONT_W, FRONT_H, body)
        return d + name

    fronts = [front("front_tiles", ""),
              front("front_hatch", f'<rect x="560" y="80" width="280" height="100" fill="#3a3460" stroke="{INK}" stroke-width="6"/>'
                                   f'<path d="M580 100 L820 160 M580 160 L820 100" stroke="#242040" stroke-width="6"/>'),
              front("front_puddles", '<ellipse cx="300" cy="150" rx="160" ry="24" fill="#ff4fd8" opacity="0.35"/>'
                                     '<ellipse cx="1050" cy="220" rx="200" ry="26" fill="#5be7ff" opacity="0.35"/>')]
    return {"name": "rooftop", "background": [0.04, 0.04, 0.14, 1], "layers": [
        layer("back", -300, BACK_W, BACK_H, backs, y=[60, 80], pivot=[0.5, 0]),
        layer("middle", -200, MID_W, MID_H, mids, y=[-12, -4], pivot=[0.5, 0]),
        layer("front", -100, FRONT_W, FRONT_H, fronts, y=[0, 0], pivot=[0.5, 1]),
    ]}


def zone():
    # The strike zone: a floor band per half (white, tinted by the game's normal and
    # highlight colours) and a border post at each reach.
    svg("sprites/zone/half", 400, 80, grad("z", "#ffffff", "#ffffff") +
        '<defs><linearGradient id="h" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/>'
        '<stop offset="1" stop-color="#ffffff" stop-opacity="0.15"/></linearGradient></defs>'
        '<rect x="0" y="0" width="400" height="80" fill="url(#h)"/><rect x="0" y="0" width="400" height="8" fill="#ffffff"/>')
    svg("sprites/zone/border", 60, 360,
        '<defs><linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5be7ff" stop-opacity="0"/>'
        '<stop offset="1" stop-color="#5be7ff" stop-opacity="0.9"/></linearGradient></defs>'
        f'<rect x="22" y="0" width="16" height="330" fill="url(#b)"/>'
        f'<path d="M6 300 L30 330 L54 300 L54 318 L30 350 L6 318 Z" fill="#ffffff" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')


def main():
    zone()
    for arena in (dojo(), rooftop()):
        write(f"arenas/{arena['name']}.json", json.dumps(arena, indent=1) + "\n")


if __name__ == "__main__":
    main()
