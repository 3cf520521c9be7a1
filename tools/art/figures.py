"""Beatbrawl figure art: pictures (SVG), rigs, clips and graphs, written into data/.

Run from the repository root: python3 tools/art/figures.py
Everything is drawn and posed facing right here and mirrored on output when
FACING is "left" (the game mirrors left-lane figures with a negative x scale,
so figures look left at scale +1 and face the fighter from either lane).
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "data")
FACING = "left"
MIRROR = FACING == "left"
INK = "#1b1424"  # one outline colour for every figure
LINE = 5


def write(rel, text):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def svg(rel, w, h, body, mirror=MIRROR):
    if mirror:
        body = f'<g transform="matrix(-1 0 0 1 {w} 0)">{body}</g>'
    write(rel + ".svg", f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                        f'viewBox="0 0 {w} {h}">{body}</svg>\n')


def r(v):
    return round(v, 2)


# ---------------------------------------------------------------- shapes

def capsule(w, h, fill, line=LINE, extra=""):
    rad = w / 2 - line / 2
    return (f'<rect x="{line/2}" y="{line/2}" width="{w-line}" height="{h-line}" rx="{r(rad)}" '
            f'fill="{fill}" stroke="{INK}" stroke-width="{line}"/>' + extra)


def limb_upper(w, length, fill, band=None):
    h = length + w
    extra = ""
    if band:
        extra = f'<rect x="{LINE}" y="{r(h*0.55)}" width="{w-2*LINE}" height="{r(w*0.35)}" fill="{band}"/>'
    return w, h, capsule(w, h, fill, extra=extra), (0.5, 1 - (w / 2) / h)


def forearm(w, length, fill, fist, claws=False):
    h = length + w * 1.3
    fr = w * 0.62
    body = (f'<rect x="{LINE/2+w*0.08}" y="{LINE/2}" width="{w*0.84-LINE}" height="{r(length+w*0.3)}" rx="{r(w*0.4)}" '
            f'fill="{fill}" stroke="{INK}" stroke-width="{LINE}"/>')
    cx, cy = w / 2, h - fr - LINE / 2
    body += f'<circle cx="{r(cx)}" cy="{r(cy)}" r="{r(fr-LINE/2)}" fill="{fist}" stroke="{INK}" stroke-width="{LINE}"/>'
    if claws:
        for dx in (-0.3, 0.05, 0.4):
            x = cx + dx * w
            body += (f'<path d="M{r(x-4)} {r(cy+fr*0.5)} L{r(x+2)} {r(h)} L{r(x+6)} {r(cy+fr*0.4)} Z" '
                     f'fill="#f4efe0" stroke="{INK}" stroke-width="2.5"/>')
    return w, h, body, (0.5, 1 - (w / 2) / h)


def shin(w, length, fill, boot, toe):
    fw = w * 2.1
    h = length + w * 1.1
    ax = w * 0.55
    body = (f'<rect x="{LINE/2}" y="{LINE/2}" width="{w-LINE}" height="{r(length)}" rx="{r(w/2-LINE/2)}" '
            f'fill="{fill}" stroke="{INK}" stroke-width="{LINE}"/>')
    fy = length - w * 0.2
    body += (f'<path d="M{LINE/2} {r(fy)} L{r(w-LINE/2)} {r(fy)} Q{r(fw*0.8)} {r(fy+w*0.1)} {r(fw-LINE/2)} {r(h-w*0.35)} '
             f'L{r(fw-LINE/2)} {r(h-LINE/2)} L{LINE/2} {r(h-LINE/2)} Z" fill="{boot}" stroke="{INK}" stroke-width="{LINE}" '
             f'stroke-linejoin="round"/>')
    if toe:
        body += f'<rect x="{r(fw*0.55)}" y="{r(h-w*0.3)}" width="{r(fw*0.42)}" height="{r(w*0.18)}" fill="{toe}"/>'
    return fw, h, body, (ax / fw, 1 - (w / 2) / h)


def eye(cx, cy, rr, look=1, angry=True, white="#ffffff", pupil=INK):
    s = (f'<circle cx="{r(cx)}" cy="{r(cy)}" r="{r(rr)}" fill="{white}" stroke="{INK}" stroke-width="3"/>'
         f'<circle cx="{r(cx+rr*0.35*look)}" cy="{r(cy+rr*0.1)}" r="{r(rr*0.5)}" fill="{pupil}"/>')
    if angry:
        s += (f'<path d="M{r(cx-rr*1.2)} {r(cy-rr*1.5)} L{r(cx+rr*1.3)} {r(cy-rr*0.6)}" stroke="{INK}" '
              f'stroke-width="{r(max(4, rr*0.55))}" stroke-linecap="round"/>')
    return s


# ---------------------------------------------------------------- figures

# Proportions: hip height from thigh + shin; parts sized from them. All in world units.
class Style:
    def __init__(self, **kw):
        self.__dict__.update(kw)


FIGHTER = Style(name="fighter", thigh=62, shin=62, limb=30, arm=52, fore=50, torso_w=92, torso_h=108, head=86,
                skin="#f2c9a0", cloth="#f4f4f8", belt="#d8322a", boot="#25263a", hair="#221a2a", trim="#d8322a")


def fighter_pictures(s):
    d = "sprites/fighter/"
    pics = {}
    w, h, b, p = limb_upper(s.limb, s.thigh, s.cloth)
    pics["thigh"] = (w, h, b, p)
    pics["shin"] = shin(s.limb, s.shin, s.cloth, s.boot, s.trim)
    pics["upper_arm"] = limb_upper(s.limb * 0.9, s.arm, s.cloth, band=s.trim)
    pics["forearm"] = forearm(s.limb * 0.85, s.fore, s.skin, "#e8b48a")
    tw, th = s.torso_w, s.torso_h
    torso = (f'<path d="M{tw*0.12} {th*0.06} Q{tw*0.5} {-th*0.02} {tw*0.88} {th*0.06} L{tw*0.96} {th*0.75} '
             f'L{tw*0.04} {th*0.75} Z" fill="{s.cloth}" stroke="{INK}" stroke-width="{LINE}" stroke-linejoin="round"/>'
             f'<path d="M{tw*0.3} {th*0.05} L{tw*0.62} {th*0.6} L{tw*0.7} {th*0.05}" fill="{s.skin}" stroke="{INK}" stroke-width="3"/>'
             f'<rect x="{tw*0.02}" y="{th*0.7}" width="{tw*0.96}" height="{th*0.16}" rx="5" fill="{s.belt}" stroke="{INK}" stroke-width="{LINE}"/>'
             f'<path d="M{tw*0.2} {th*0.86} L{tw*0.12} {th*0.99} L{tw*0.3} {th*0.9} Z" fill="{s.belt}" stroke="{INK}" stroke-width="3"/>')
    pics["torso"] = (tw, th, torso, (0.5, 0.08))
    hs = s.head
    head = (f'<path d="M{hs*0.12} {hs*0.5} Q{hs*0.1} {hs*0.08} {hs*0.5} {hs*0.06} Q{hs*0.92} {hs*0.08} {hs*0.9} {hs*0.5} '
            f'Q{hs*0.92} {hs*0.95} {hs*0.5} {hs*0.95} Q{hs*0.1} {hs*0.95} {hs*0.12} {hs*0.5} Z" fill="{s.skin}" '
            f'stroke="{INK}" stroke-width="{LINE}"/>'
            f'<path d="M{hs*0.06} {hs*0.46} Q{hs*0.1} {-hs*0.02} {hs*0.6} {hs*0.02} Q{hs*0.98} {hs*0.1} {hs*0.88} {hs*0.42} '
            f'L{hs*0.6} {hs*0.3} L{hs*0.3} {hs*0.38} Z" fill="{s.hair}" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="{hs*0.08}" y="{hs*0.28}" width="{hs*0.86}" height="{hs*0.12}" fill="{s.trim}" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M{hs*0.1} {hs*0.34} L{-hs*0.0} {hs*0.5} L{hs*0.02} {hs*0.3} Z" fill="{s.trim}" stroke="{INK}" stroke-width="3"/>'
            + eye(hs * 0.7, hs * 0.56, hs * 0.09, 1, True) +
            f'<path d="M{hs*0.62} {hs*0.8} L{hs*0.8} {hs*0.78}" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
    pics["head"] = (hs, hs, head, (0.5, 0.06))
    hw, hh = tw * 0.9, 34
    pics["hips"] = (hw, hh, f'<rect x="{LINE/2}" y="{LINE/2}" width="{hw-LINE}" height="{hh-LINE}" rx="12" fill="{s.cloth}" '
                    f'stroke="{INK}" stroke-width="{LINE}"/>', (0.5, 0.5))
    # Weapons: drawn pointing up from the grip at the bottom.
    pics["sword"] = (30, 190, (
        f'<path d="M15 6 L23 30 L23 140 L7 140 L7 30 Z" fill="#e9f1ff" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
        f'<path d="M15 14 L15 136" stroke="#9fb4d6" stroke-width="3"/>'
        f'<rect x="1" y="138" width="28" height="10" rx="4" fill="#f2c14e" stroke="{INK}" stroke-width="4"/>'
        f'<rect x="9" y="146" width="12" height="40" rx="4" fill="#3a2a4a" stroke="{INK}" stroke-width="4"/>'), (0.5, 0.12))
    pics["scythe"] = (120, 230, (
        f'<rect x="52" y="20" width="14" height="206" rx="6" fill="#8a5a34" stroke="{INK}" stroke-width="4"/>'
        f'<path d="M60 24 Q40 -6 4 16 Q34 14 48 46 Z" fill="#cfe0ff" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
        f'<path d="M60 26 Q118 10 116 70 Q100 34 62 44 Z" fill="#cfe0ff" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
        f'<circle cx="59" cy="30" r="8" fill="#b04be0" stroke="{INK}" stroke-width="3"/>'), (0.49, 0.12))
    pics["disc_held"] = (70, 70, disc_body(70), (0.5, 0.5))
    pics["fx_slash"] = (220, 220, (
        f'<path d="M30 190 Q10 60 150 20 Q70 80 90 200 Z" fill="#ffffff" opacity="0.9"/>'
        f'<path d="M60 186 Q46 90 140 40 Q96 100 104 190 Z" fill="#ffe066"/>'), (0.3, 0.5))
    pics["fx_aura"] = (260, 360, (
        '<defs><radialGradient id="a" cx="50%" cy="55%" r="50%"><stop offset="0" stop-color="#ffe066" stop-opacity="0.9"/>'
        '<stop offset="0.6" stop-color="#ff9a1f" stop-opacity="0.45"/><stop offset="1" stop-color="#ff5a1f" stop-opacity="0"/>'
        '</radialGradient></defs><ellipse cx="130" cy="190" rx="128" ry="168" fill="url(#a)"/>'), (0.5, 0.08))
    pics["fx_ring"] = (300, 80, (
        f'<ellipse cx="150" cy="40" rx="144" ry="34" fill="none" stroke="#5be7ff" stroke-width="10"/>'
        f'<ellipse cx="150" cy="40" rx="118" ry="24" fill="none" stroke="#ffffff" stroke-width="5"/>'), (0.5, 0.5))
    return {k: (d + k, v) for k, v in pics.items()}


def disc_body(n):
    c = n / 2
    return (f'<circle cx="{c}" cy="{c}" r="{c-4}" fill="#ffd23f" stroke="{INK}" stroke-width="5"/>'
            f'<circle cx="{c}" cy="{c}" r="{c*0.62}" fill="none" stroke="#e07b00" stroke-width="5"/>'
            f'<path d="M{c} 6 L{c+6} {c-6} L{n-6} {c} L{c+6} {c+6} L{c} {n-6} L{c-6} {c+6} L6 {c} L{c-6} {c-6} Z" '
            f'fill="#fff3b0" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{c}" cy="{c}" r="{c*0.16}" fill="{INK}"/>')


def enemy_head(s):
    hs = s.head
    k = s.name
    if k in ("kappa", "kappa_fast"):
        # Round head, a beak pointing forward, a plate of water on top.
        beak = "#f2b632" if k == "kappa" else "#ffd0a0"
        b = (f'<ellipse cx="{hs*0.48}" cy="{hs*0.56}" rx="{hs*0.42}" ry="{hs*0.38}" fill="{s.skin}" stroke="{INK}" stroke-width="{LINE}"/>'
             f'<path d="M{hs*0.78} {hs*0.52} L{hs*1.0} {hs*0.66} L{hs*0.76} {hs*0.76} Z" fill="{beak}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
             f'<ellipse cx="{hs*0.44}" cy="{hs*0.22}" rx="{hs*0.3}" ry="{hs*0.1}" fill="#bfefff" stroke="{INK}" stroke-width="4"/>'
             + eye(hs * 0.64, hs * 0.48, hs * 0.1, 1, True, white="#fff6a8"))
        if k == "kappa_fast":
            b += (f'<path d="M{hs*0.1} {hs*0.4} L{-hs*0.0} {hs*0.3} L{hs*0.2} {hs*0.32} M{hs*0.08} {hs*0.55} L{-hs*0.02} {hs*0.52}" '
                  f'stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>'
                  f'<path d="M{hs*0.2} {hs*0.12} L{hs*0.34} {hs*0.02} L{hs*0.4} {hs*0.16} Z" fill="#ffe14a" stroke="{INK}" stroke-width="3"/>')
        return b
    if k == "grolm":
        return (f'<path d="M{hs*0.08} {hs*0.3} Q{hs*0.5} {hs*0.0} {hs*0.92} {hs*0.3} L{hs*0.96} {hs*0.86} Q{hs*0.5} {hs*1.0} {hs*0.06} {hs*0.86} Z" '
                f'fill="{s.skin}" stroke="{INK}" stroke-width="{LINE}" stroke-linejoin="round"/>'
                f'<path d="M{hs*0.5} {hs*0.62} L{hs*0.96} {hs*0.62} L{hs*0.96} {hs*0.86} Q{hs*0.7} {hs*0.95} {hs*0.5} {hs*0.86} Z" fill="{s.dark}" stroke="{INK}" stroke-width="4"/>'
                f'<path d="M{hs*0.6} {hs*0.64} L{hs*0.66} {hs*0.5} L{hs*0.72} {hs*0.64} M{hs*0.8} {hs*0.64} L{hs*0.86} {hs*0.5} L{hs*0.9} {hs*0.64}" fill="#fffbe8" stroke="{INK}" stroke-width="3"/>'
                + eye(hs * 0.7, hs * 0.38, hs * 0.08, 1, True, white="#ff4b3a", pupil="#2a0a00"))
    if k == "jumper":
        return (f'<path d="M{hs*0.1} {hs*0.62} Q{hs*0.14} {hs*0.22} {hs*0.5} {hs*0.22} Q{hs*0.96} {hs*0.26} {hs*0.98} {hs*0.62} '
                f'Q{hs*0.9} {hs*0.9} {hs*0.5} {hs*0.92} Q{hs*0.12} {hs*0.9} {hs*0.1} {hs*0.62} Z" fill="{s.skin}" stroke="{INK}" stroke-width="{LINE}"/>'
                f'<path d="M{hs*0.3} {hs*0.26} Q{hs*0.1} {hs*0.0} {hs*0.02} {hs*0.02} M{hs*0.5} {hs*0.22} Q{hs*0.5} {-hs*0.02} {hs*0.36} {-hs*0.0}" '
                f'fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>'
                f'<path d="M{hs*0.6} {hs*0.76} Q{hs*0.8} {hs*0.84} {hs*0.96} {hs*0.7}" fill="none" stroke="{INK}" stroke-width="4"/>'
                + eye(hs * 0.7, hs * 0.46, hs * 0.14, 1, False, white="#e6ff6a"))
    # miniboss: horned helmet with a visor slit
    return (f'<path d="M{hs*0.12} {hs*0.94} L{hs*0.08} {hs*0.4} Q{hs*0.5} {hs*0.1} {hs*0.92} {hs*0.4} L{hs*0.96} {hs*0.94} Z" '
            f'fill="{s.dark}" stroke="{INK}" stroke-width="{LINE}" stroke-linejoin="round"/>'
            f'<path d="M{hs*0.2} {hs*0.38} Q{hs*0.0} {hs*0.2} {hs*0.08} {hs*0.0} Q{hs*0.24} {hs*0.22} {hs*0.36} {hs*0.28} Z" fill="#f4efe0" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M{hs*0.78} {hs*0.3} Q{hs*0.98} {hs*0.16} {hs*0.96} {hs*0.0} Q{hs*0.84} {hs*0.2} {hs*0.66} {hs*0.26} Z" fill="#f4efe0" stroke="{INK}" stroke-width="4"/>'
            f'<rect x="{hs*0.46}" y="{hs*0.5}" width="{hs*0.5}" height="{hs*0.12}" rx="4" fill="#ff3b30" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M{hs*0.3} {hs*0.7} L{hs*0.96} {hs*0.7}" stroke="{s.skin}" stroke-width="6"/>')


def enemy_torso(s):
    tw, th = s.torso_w, s.torso_h
    k = s.name
    body = (f'<path d="M{tw*0.14} {th*0.04} Q{tw*0.5} {-th*0.02} {tw*0.86} {th*0.04} Q{tw*1.0} {th*0.5} {tw*0.9} {th*0.96} '
            f'L{tw*0.1} {th*0.96} Q{tw*0.0} {th*0.5} {tw*0.14} {th*0.04} Z" fill="{s.skin}" stroke="{INK}" stroke-width="{LINE}"/>')
    if k in ("kappa", "kappa_fast"):
        # A shell on the back, a pale belly in front.
        body = (f'<path d="M{tw*0.02} {th*0.1} Q{tw*0.45} {-th*0.04} {tw*0.5} {th*0.5} Q{tw*0.45} {th*1.02} {tw*0.04} {th*0.92} Z" '
                f'fill="{s.dark}" stroke="{INK}" stroke-width="{LINE}"/>'
                f'<path d="M{tw*0.08} {th*0.3} L{tw*0.36} {th*0.4} M{tw*0.08} {th*0.62} L{tw*0.38} {th*0.62}" stroke="{INK}" stroke-width="4"/>') + body
        body += (f'<path d="M{tw*0.5} {th*0.16} Q{tw*0.92} {th*0.3} {tw*0.84} {th*0.9} L{tw*0.5} {th*0.9} Z" fill="{s.belly}" stroke="{INK}" stroke-width="4"/>'
                 f'<path d="M{tw*0.55} {th*0.42} L{tw*0.86} {th*0.42} M{tw*0.55} {th*0.64} L{tw*0.86} {th*0.64}" stroke="{INK}" stroke-width="3"/>')
        if k == "kappa_fast":
            body += (f'<path d="M{tw*0.52} {th*0.2} L{tw*0.9} {th*0.52}" stroke="#ffe14a" stroke-width="9"/>')
    elif k == "grolm":
        body += (f'<path d="M{tw*0.2} {th*0.3} Q{tw*0.5} {th*0.42} {tw*0.8} {th*0.3}" fill="none" stroke="{s.dark}" stroke-width="7"/>'
                 f'<circle cx="{tw*0.3}" cy="{th*0.62}" r="{tw*0.06}" fill="{s.dark}"/><circle cx="{tw*0.7}" cy="{th*0.7}" r="{tw*0.05}" fill="{s.dark}"/>'
                 f'<rect x="{tw*0.06}" y="{th*0.8}" width="{tw*0.88}" height="{th*0.14}" rx="6" fill="#5a3b1e" stroke="{INK}" stroke-width="4"/>')
    elif k == "jumper":
        body += (f'<path d="M{tw*0.56} {th*0.2} Q{tw*0.86} {th*0.4} {tw*0.76} {th*0.86} L{tw*0.5} {th*0.86} Z" fill="{s.belly}" stroke="{INK}" stroke-width="4"/>'
                 f'<path d="M{tw*0.2} {th*0.2} L{tw*0.34} {th*0.5} L{tw*0.2} {th*0.8}" fill="none" stroke="{s.dark}" stroke-width="6"/>')
    else:
        body += (f'<path d="M{tw*0.02} {th*0.04} L{tw*0.3} {-th*0.0} L{tw*0.24} {th*0.26} Z M{tw*0.98} {th*0.04} L{tw*0.7} {-th*0.0} L{tw*0.76} {th*0.26} Z" '
                 f'fill="#f4efe0" stroke="{INK}" stroke-width="4"/>'
                 f'<path d="M{tw*0.3} {th*0.3} L{tw*0.7} {th*0.3} L{tw*0.5} {th*0.7} Z" fill="#ff3b30" stroke="{INK}" stroke-width="4"/>'
                 f'<rect x="{tw*0.06}" y="{th*0.82}" width="{tw*0.88}" height="{th*0.12}" rx="5" fill="#f2c14e" stroke="{INK}" stroke-width="4"/>')
    return body


ENEMIES = [
    Style(name="kappa", thigh=40, shin=40, limb=28, arm=40, fore=38, torso_w=100, torso_h=96, head=88,
          skin="#5cc45a", dark="#2e7d4f", belly="#e9f5b0", boot="#2e7d4f", claws=True),
    Style(name="kappa_fast", thigh=42, shin=44, limb=24, arm=40, fore=40, torso_w=88, torso_h=90, head=80,
          skin="#ff7b3a", dark="#b8401c", belly="#ffe3b0", boot="#6b2410", claws=True),
    Style(name="grolm", thigh=52, shin=50, limb=44, arm=58, fore=60, torso_w=170, torso_h=150, head=96,
          skin="#8a7fb8", dark="#4b3f78", belly="#b3a9d8", boot="#3a2f5c", claws=False),
    Style(name="jumper", thigh=64, shin=66, limb=22, arm=44, fore=42, torso_w=78, torso_h=86, head=78,
          skin="#36a9e1", dark="#1b5f99", belly="#d4f1ff", boot="#1b5f99", claws=True),
    Style(name="miniboss", thigh=64, shin=62, limb=44, arm=66, fore=66, torso_w=176, torso_h=168, head=110,
          skin="#c23a4a", dark="#3a1f2e", belly="#ff9aa6", boot="#2a1422", claws=True),
]


def enemy_pictures(s):
    d = f"sprites/{s.name}/"
    pics = {
        "thigh": limb_upper(s.limb, s.thigh, s.skin),
        "shin": shin(s.limb, s.shin, s.skin, s.boot, None),
        "upper_arm": limb_upper(s.limb * 0.9, s.arm, s.skin, band=s.dark),
        "forearm": forearm(s.limb * 0.85, s.fore, s.skin, s.dark if s.name != "kappa" else s.skin, claws=s.claws),
        "torso": (s.torso_w, s.torso_h, enemy_torso(s), (0.5, 0.08)),
        "head": (s.head, s.head, enemy_head(s), (0.5, 0.08)),
        "hips": (s.torso_w * 0.86, 32, f'<rect x="{LINE/2}" y="{LINE/2}" width="{r(s.torso_w*0.86-LINE)}" height="{32-LINE}" rx="12" '
                 f'fill="{s.dark}" stroke="{INK}" stroke-width="{LINE}"/>', (0.5, 0.5)),
    }
    out = {k: (d + k, v) for k, v in pics.items()}
    # The shared overlays, sized to the figure.
    out["shield"] = ("sprites/overlays/shield", (r(s.torso_h * 0.95), r(s.torso_h * 1.2), None, (0.5, 0.5)))
    out["armour"] = ("sprites/overlays/armour", (r(s.torso_w * 1.2), r(s.torso_h * 1.05), None, (0.5, 0.1)))
    out["helmet"] = ("sprites/overlays/helmet", (r(s.head * 1.1), r(s.head * 0.8), None, (0.5, 0.1)))
    return out


def overlays():
    # Shield: a bold steel kite shield with a blue boss, seen from the front arm's side.
    svg("sprites/overlays/shield", 120, 150, (
        f'<path d="M10 14 Q60 -4 110 14 L104 86 Q90 128 60 146 Q30 128 16 86 Z" fill="#7fd0ff" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
        f'<path d="M24 24 Q60 12 96 24 L92 84 Q80 116 60 130 Q40 116 28 84 Z" fill="#2f7fd8" stroke="#ffffff" stroke-width="5"/>'
        f'<path d="M60 26 L60 126 M30 60 L90 60" stroke="#ffffff" stroke-width="8"/>'
        f'<circle cx="60" cy="60" r="14" fill="#ffe14a" stroke="{INK}" stroke-width="5"/>'))
    # Armour: a heavy iron breastplate with shoulder guards and rivets.
    svg("sprites/overlays/armour", 140, 120, (
        f'<path d="M4 30 Q14 4 40 10 L100 10 Q126 4 136 30 L126 54 L112 46 L110 112 L30 112 L28 46 L14 54 Z" '
        f'fill="#9aa3b5" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
        f'<path d="M40 22 L100 22 L96 100 L44 100 Z" fill="#c9d0dc" stroke="{INK}" stroke-width="4"/>'
        f'<path d="M70 24 L70 98" stroke="{INK}" stroke-width="4"/>'
        + "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="#ffe14a" stroke="{INK}" stroke-width="2.5"/>'
                  for x, y in [(20, 28), (120, 28), (50, 34), (90, 34), (50, 90), (90, 90)])))
    svg("sprites/overlays/helmet", 110, 80, (
        f'<path d="M6 76 L8 40 Q55 -8 102 40 L104 76 L80 76 L80 56 L30 56 L30 76 Z" fill="#9aa3b5" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
        f'<path d="M55 4 L55 50" stroke="#ffe14a" stroke-width="8"/>'))


# ---------------------------------------------------------------- rigs

def humanoid(s, pics, extras):
    """Parts of a two-legged figure, right-facing coordinates (forward = +x)."""
    hip = s.thigh + s.shin + s.limb * 0.4
    tw, th = s.torso_w, s.torso_h
    P = []

    def part(name, parent, pic, position, order, rotation=0, active=True, pivot=None):
        path, (w, h, body, pv) = pics[pic] if pic else (None, (1, 1, None, (0.5, 0.5)))
        entry = {"name": name}
        if parent:
            entry["parent"] = parent
        if path:
            entry["picture"] = path
            entry["size"] = [r(w), r(h)]
            pv = pivot or pv
            entry["pivot"] = [r(1 - pv[0] if MIRROR else pv[0]), r(pv[1])]
        entry["position"] = [r(-position[0] if MIRROR else position[0]), r(position[1])]
        if rotation:
            entry["rotation"] = r(-rotation if MIRROR else rotation)
        entry["order"] = order
        if not active:
            entry["active"] = False
        P.append(entry)

    part("hips", None, "hips", (0, hip), 5)
    part("leg_back", "hips", "thigh", (-tw * 0.12, 0), 1)
    part("shin_back", "leg_back", "shin", (0, -s.thigh), 1)
    part("leg_front", "hips", "thigh", (tw * 0.12, 0), 6)
    part("shin_front", "leg_front", "shin", (0, -s.thigh), 6)
    part("torso", "hips", "torso", (0, 4), 4)
    part("head", "torso", "head", (tw * 0.04, th * 0.84), 8)
    part("arm_back", "torso", "upper_arm", (-tw * 0.18, th * 0.76), 2)
    part("forearm_back", "arm_back", "forearm", (0, -s.arm), 2)
    part("arm_front", "torso", "upper_arm", (tw * 0.16, th * 0.76), 10)
    part("forearm_front", "arm_front", "forearm", (0, -s.arm), 10)
    for e in extras:
        part(*e)
    return P, hip


# ---------------------------------------------------------------- clips

BODY = ["hips", "leg_back", "shin_back", "leg_front", "shin_front", "torso", "head", "arm_back", "forearm_back",
        "arm_front", "forearm_front"]
MOVABLE = ["hips", "torso", "head"]


def lerp(a, b, u):
    return a + (b - a) * u


class ClipMaker:
    def __init__(self, figure, rig, rest, sprite_parts):
        self.figure = figure
        self.rig = {p["name"]: p for p in rig}
        self.paths = {}
        for p in rig:
            parent = p.get("parent")
            self.paths[p["name"]] = (self.paths[parent] + "/" if parent else "") + p["name"]
        self.rest = rest
        self.sprites = sprite_parts

    def clip(self, name, length, loop, keys, colors=None, actives=None, extra=None, events=None):
        """keys: [(time, pose)]; pose: part -> rotation or (rotation, dx, dy), forward positive."""
        tracks = []
        for part in BODY:
            rot_keys, x_keys, y_keys = [], [], []
            base = self.rig[part]
            bx, by = base["position"]
            for t, pose in keys:
                # A part a pose names takes the pose's angle; the others keep their rest angle.
                v = pose.get(part, self.rest.get(part, 0))
                rot, dx, dy = (v, 0, 0) if not isinstance(v, tuple) else v
                rot_keys.append([r(t), r(-rot if MIRROR else rot)])
                x_keys.append([r(t), r(bx + (-dx if MIRROR else dx))])
                y_keys.append([r(t), r(by + dy)])
            path = self.paths[part]
            tracks.append({"path": path, "property": "rotation", "keys": rot_keys})
            if part in MOVABLE:
                tracks.append({"path": path, "property": "x", "keys": x_keys})
                tracks.append({"path": path, "property": "y", "keys": y_keys})
        col = colors or [(0, [1, 1, 1, 1])]
        for part in self.sprites:
            tracks.append({"path": self.paths[part], "property": "color", "keys": [[r(t), c] for t, c in col]})
        for part, ks in (actives or {}).items():
            tracks.append({"path": self.paths[part], "property": "active", "keys": [[r(t), v] for t, v in ks]})
        for part, prop, ks in (extra or []):
            tracks.append({"path": self.paths[part], "property": prop, "keys": [[r(t), v] for t, v in ks]})
        doc = {"length": length, "loop": loop, "tracks": tracks}
        if events:
            doc["events"] = [{"time": t, "name": n} for t, n in events]
        text = json.dumps(doc, separators=(",", ":"))
        write(f"animations/{self.figure}/{name}.json", text + "\n")
        return f"animations/{self.figure}/{name}"


WHITE = [1, 1, 1, 1]
HURT = [1, 0.35, 0.35, 1]
FLASH = [1.6, 1.6, 1.6, 1]


def fade(t0, t1, a0, a1, tint=(1, 1, 1)):
    return [(t0, [*tint, a0]), (t1, [*tint, a1])]


# Poses of the two-legged figures (forward positive; degrees added to the rest pose).
LIE_BACK = {"hips": (-90, -30, -1), "torso": -5, "head": -10, "leg_front": 10, "leg_back": 20, "arm_front": 150,
            "arm_back": 130, "forearm_front": 20, "forearm_back": 10}


def enemy_clips(cm, s, hip):
    drop = -hip + s.limb * 0.7  # hips resting on the ground
    walk = []
    for i, u in enumerate([0, 0.25, 0.5, 0.75, 1.0]):
        sgn = 1 if i % 2 == 0 else -1
        ph = [1, 0, -1, 0, 1][i]
        walk.append((u * 0.8, {"hips": (0, 0, -8 * abs(ph) + 2), "leg_front": 26 * ph, "shin_front": -24 * max(0, -ph) - 6,
                               "leg_back": -26 * ph, "shin_back": -24 * max(0, ph) - 6, "arm_front": -24 * ph,
                               "arm_back": 24 * ph, "torso": 4 + 2 * abs(ph), "head": -2 * sgn}))
    clips = {}
    clips["walk_cycle"] = cm.clip("walk_cycle", 0.8, True, walk, events=[(0.0, "OnStep"), (0.4, "OnStep")])
    crouch = {"hips": (0, 0, -14), "leg_front": 30, "shin_front": -40, "leg_back": -20, "shin_back": -20, "torso": 16,
              "head": -10, "arm_front": -140, "forearm_front": 60, "arm_back": 40, "forearm_back": 60}
    crouch2 = dict(crouch, hips=(0, -2, -18), arm_front=-150, torso=18)
    clips["prepare_attack"] = cm.clip("prepare_attack", 0.4, True, [(0, crouch), (0.2, crouch2), (0.4, crouch)])
    strike = {"hips": (0, 24, -8), "leg_front": 46, "shin_front": -10, "leg_back": -40, "shin_back": -10, "torso": 28,
              "head": -16, "arm_front": 100, "forearm_front": 0, "arm_back": -40, "forearm_back": 40}
    clips["attack"] = cm.clip("attack", 0.35, False, [(0, crouch), (0.08, strike), (0.25, strike), (0.35, dict(strike, arm_front=70))],
                              events=[(0.08, "OnAttackHit")])
    hurt = {"hips": (0, -18, -4), "torso": -22, "head": -24, "arm_front": 40, "arm_back": 60, "forearm_front": 50,
            "leg_front": 20, "shin_front": -14, "leg_back": -10}
    clips["damage"] = cm.clip("damage", 0.35, False, [(0, {}), (0.06, hurt), (0.35, {"torso": 4})],
                              colors=[(0, WHITE), (0.04, HURT), (0.3, WHITE)])
    hop = {"hips": (-6, -30, 40), "leg_front": 60, "shin_front": -80, "leg_back": 20, "shin_back": -90, "torso": -8,
           "arm_front": 60, "forearm_front": 30, "arm_back": -30}
    clips["dash"] = cm.clip("dash", 0.4, False, [(0, strike), (0.08, hop), (0.3, dict(hop, hips=(0, -10, 10))), (0.4, {"torso": 4})])
    clips["death_bottom_attack"] = cm.clip("death_bottom_attack", 0.8, False, [
        (0, {}), (0.12, {"hips": (-30, 0, 30), "leg_front": 80, "leg_back": 60, "torso": -20, "arm_front": 120, "arm_back": 90}),
        (0.4, dict(LIE_BACK, hips=(-90, -40, drop))), (0.8, dict(LIE_BACK, hips=(-90, -44, drop)))],
        colors=[(0, FLASH), (0.1, WHITE)])
    clips["death_high_attack"] = cm.clip("death_high_attack", 0.8, False, [
        (0, {}), (0.1, {"head": -60, "torso": -30, "arm_front": 80, "arm_back": 100, "hips": (-10, -20, 0)}),
        (0.45, dict(LIE_BACK, hips=(-90, -70, drop))), (0.8, dict(LIE_BACK, hips=(-90, -74, drop), head=-30))],
        colors=[(0, FLASH), (0.1, WHITE)])
    slump = {"hips": (70, 10, drop), "torso": 30, "head": 30, "leg_front": 90, "shin_front": -120, "leg_back": 80,
             "shin_back": -110, "arm_front": 20, "arm_back": 10}
    clips["death_middle_attack"] = cm.clip("death_middle_attack", 0.8, False, [
        (0, {}), (0.12, {"torso": 70, "head": 20, "arm_front": 30, "arm_back": 40, "hips": (0, -20, -10)}),
        (0.45, {"torso": 60, "hips": (0, -10, -hip * 0.45), "leg_front": 90, "shin_front": -110, "leg_back": 70, "shin_back": -100}),
        (0.8, slump)], colors=[(0, FLASH), (0.1, WHITE)])
    clips["death_uppercut_attack"] = cm.clip("death_uppercut_attack", 0.8, False, [
        (0, {}), (0.1, {"hips": (-40, -30, 120), "head": -50, "arm_front": 150, "arm_back": 160}),
        (0.35, {"hips": (-200, -90, 170), "leg_front": 40, "leg_back": 60, "arm_front": 170, "arm_back": 150}),
        (0.6, dict(LIE_BACK, hips=(-270, -130, drop + 10))), (0.8, dict(LIE_BACK, hips=(-270, -134, drop)))],
        colors=[(0, FLASH), (0.1, WHITE)])
    cut = {"torso": (-50, -30, 40), "head": 20, "arm_front": 100, "arm_back": 120, "leg_front": 10}
    clips["death_weapon1"] = cm.clip("death_weapon1", 0.8, False, [
        (0, {}), (0.1, {"torso": (-10, -6, 10)}), (0.5, cut), (0.8, dict(cut, torso=(-80, -50, -30)))],
        colors=[(0, FLASH), (0.12, WHITE), (0.5, WHITE), (0.8, [1, 1, 1, 0])])
    clips["death_weapon2"] = cm.clip("death_weapon2", 0.8, False, [
        (0, {}), (0.3, {"hips": (-180, -40, 40), "arm_front": 90, "arm_back": 90}),
        (0.6, {"hips": (-360, -60, 10), "arm_front": 120, "arm_back": 120}), (0.8, {"hips": (-420, -60, 0)})],
        colors=[(0, FLASH), (0.1, [1, 0.6, 1, 1]), (0.8, [1, 0.6, 1, 0])],
        extra=[("hips", "scale", [(0, 1), (0.3, 1.05), (0.8, 0.4)])])
    clips["death_weapon3"] = cm.clip("death_weapon3", 0.8, False, [
        (0, {}), (0.15, {"hips": (-40, -120, 60), "arm_front": 150, "arm_back": 150, "head": -40}),
        (0.45, dict(LIE_BACK, hips=(-100, -260, drop + 20))), (0.8, dict(LIE_BACK, hips=(-90, -280, drop)))],
        colors=[(0, [2, 2, 2, 1]), (0.2, [1, 0.9, 0.5, 1]), (0.5, WHITE), (0.8, [1, 1, 1, 0.2])])
    leap = {"hips": (0, 0, 90), "leg_front": 80, "shin_front": -100, "leg_back": 40, "shin_back": -110,
            "arm_front": 160, "arm_back": 150}
    clips["fade_out"] = cm.clip("fade_out", 0.25, False, [(0, {"hips": (0, 0, -20), "leg_front": 40, "shin_front": -60}),
                                                         (0.25, leap)], colors=fade(0, 0.25, 1, 0))
    clips["fade_in"] = cm.clip("fade_in", 0.3, False, [(0, dict(leap, hips=(0, 0, 40))),
                                                      (0.15, {"hips": (0, 0, -24), "leg_front": 40, "shin_front": -60, "leg_back": -10, "shin_back": -50}),
                                                      (0.3, {})], colors=fade(0, 0.15, 0, 1))
    return clips


def enemy_graph(figure, clips):
    states = [{"name": n, "clip": c} for n, c in clips.items()]
    tr = [
        {"from": "damage", "to": "prepare_attack", "when": [["animationNumber", "==", 1]], "exitTime": 1},
        {"from": "damage", "to": "walk_cycle", "exitTime": 1},
        {"from": "fade_in", "to": "prepare_attack", "when": [["animationNumber", "==", 1]], "exitTime": 1},
        {"from": "fade_in", "to": "walk_cycle", "exitTime": 1},
        {"from": "attack", "to": "prepare_attack", "when": [["animationNumber", "==", 1]], "exitTime": 1},
        {"from": "attack", "to": "walk_cycle", "exitTime": 1},
        {"from": "dash", "to": "walk_cycle", "exitTime": 1},
    ]
    doc = {"parameters": [{"name": "animationNumber", "type": "int", "default": -1}],
           "default": "walk_cycle", "states": states, "transitions": tr}
    write(f"animations/{figure}/graph.json", json.dumps(doc, indent=1) + "\n")


def build_enemy(s):
    pics = enemy_pictures(s)
    for key, (path, (w, h, body, pv)) in pics.items():
        if body is not None:
            svg(path, r(w), r(h), body)
    extras = [
        ("armour", "torso", "armour", (0, -s.torso_h * 0.02), 7, 0, False),
        ("helmet", "head", "helmet", (-s.head * 0.04, s.head * 0.42), 9, 0, False),
        ("shield", "forearm_front", "shield", (s.limb * 0.3, -s.fore * 0.5), 11, 0, False),
    ]
    rig, hip = humanoid(s, pics, extras)
    # Rest: a slight forward lean, arms ready.
    rest = {"torso": 4, "arm_front": 20, "forearm_front": 50, "arm_back": -10, "forearm_back": 40}
    sprites = [p["name"] for p in rig if "picture" in p]
    cm = ClipMaker(s.name, rig, rest, sprites)
    clips = enemy_clips(cm, s, hip)
    enemy_graph(s.name, clips)
    top = hip + s.torso_h * 0.84 + s.head * 1.05 + 30  # just above the head
    doc = {"graph": f"animations/{s.name}/graph", "facing": FACING,
           "anchors": {"overhead": [0, r(top)], "ground": [0, 0]}, "parts": rig}
    write(f"figures/{s.name}.json", json.dumps(doc, indent=1) + "\n")
    return rig


# ---------------------------------------------------------------- fighter

def build_fighter():
    s = FIGHTER
    pics = fighter_pictures(s)
    for key, (path, (w, h, body, pv)) in pics.items():
        svg(path, r(w), r(h), body)
    grip = (0, -s.fore - s.limb * 0.3)
    extras = [
        ("sword", "forearm_front", "sword", grip, 9, -90, False),
        ("scythe", "forearm_front", "scythe", grip, 9, -10, False),
        ("disc_held", "forearm_front", "disc_held", grip, 11, 0, False),
        ("fx_aura", None, "fx_aura", (0, -10), -1, 0, False),
        ("fx_ring", None, "fx_ring", (0, 10), 0, 0, False),
        ("fx_slash", None, "fx_slash", (90, 180), 14, 0, False),
    ]
    rig, hip = humanoid(s, pics, extras)
    rest = {"leg_front": 16, "shin_front": -12, "leg_back": -14, "shin_back": -4, "torso": 4, "head": -2,
            "arm_front": 60, "forearm_front": 70, "arm_back": 36, "forearm_back": 80}
    sprites = [p["name"] for p in rig if "picture" in p and not p["name"].startswith("fx_")]
    cm = ClipMaker("fighter", rig, rest, sprites)
    W = ["sword", "scythe", "disc_held"]
    FX = ["fx_aura", "fx_ring", "fx_slash"]

    def weapons(shown):
        return {w: [(0, w == shown)] for w in W}

    def fx(on=None, t0=0.0, t1=0.2, scale=None):
        act = {f: [(0, False)] for f in FX}
        extra = []
        if on:
            act[on] = [(0, False), (t0, True), (t1, False)]
            extra.append((on, "alpha", [(t0, 1), (t1, 0.1)]))
            if scale:
                extra.append((on, "scale", [(t0, scale[0]), (t1, scale[1])]))
        return act, extra

    def clip(name, length, loop, keys, weapon=None, bare=False, effect=None, colors=None, events=None, more=None):
        act, extra = fx(*effect) if effect else fx()
        if weapon or bare:
            act.update(weapons(weapon))
        if more:
            extra += more
        return cm.clip(name, length, loop, keys, colors=colors, actives=act, extra=extra, events=events)

    B = 0.48  # one beat at the fighter's animation speed (bpm / 125)
    clips = {}
    bob = [(0, {}), (B * 0.5, {"hips": (0, 0, -7), "torso": 3, "head": 2}), (B, {}),
           (B * 1.5, {"hips": (0, 0, -7), "torso": 3, "head": 2}), (2 * B, {})]
    clips["idle"] = clip("idle", 2 * B, True, bob, bare=True)
    sword_guard = {"arm_front": 30, "forearm_front": 40}
    cm_keys = lambda extra: [(t, dict(p, **extra)) for t, p in bob]
    idle_sword = clip("idle_sword", 2 * B, True, cm_keys(sword_guard), weapon="sword")
    idle_disc = clip("idle_disc", 2 * B, True, bob, weapon="disc_held")
    idle_scythe = clip("idle_scythe", 2 * B, True, cm_keys({"arm_front": 10, "forearm_front": 30}), weapon="scythe")

    def strike(name, pose, wind, weapon=None, bare=True, effect=("fx_slash", 0.04, 0.2), more=None):
        keys = [(0, wind), (0.05, pose), (0.2, pose), (B, dict(pose, hips=(0, 0, -4)))]
        return clip(name, B, False, keys, weapon=weapon, bare=bare and not weapon, effect=effect,
                    events=[(0.05, "OnStrike")], more=more)

    jab = {"hips": (0, 16, 0), "torso": 12, "arm_front": 88, "forearm_front": 0, "arm_back": 40, "forearm_back": 90}
    cross = {"hips": (0, 20, -2), "torso": 18, "arm_back": 95, "forearm_back": 0, "arm_front": 40, "forearm_front": 100}
    hook = {"hips": (0, 12, 0), "torso": 24, "head": -6, "arm_front": 80, "forearm_front": 80, "arm_back": 20}
    front_kick = {"hips": (-6, 0, 6), "torso": -16, "leg_front": 96, "shin_front": 6, "leg_back": -10, "arm_front": 30,
                  "arm_back": -20}
    back_kick = {"hips": (10, 10, 10), "torso": 30, "leg_back": 130, "shin_back": 0, "leg_front": -6, "shin_front": -10,
                 "arm_front": 70, "arm_back": 20}
    knee = {"hips": (0, 14, 14), "torso": 10, "leg_front": 90, "shin_front": -110, "arm_front": 120, "forearm_front": 60,
            "arm_back": 110, "forearm_back": 60}
    elbow = {"hips": (0, 18, -6), "torso": 30, "arm_front": 100, "forearm_front": 140}
    upper = {"hips": (0, 10, 12), "torso": -8, "head": -12, "arm_front": 150, "forearm_front": 30, "arm_back": 0}
    spin = {"hips": (-14, 6, 20), "torso": -20, "leg_front": 105, "shin_front": 0, "leg_back": -20, "arm_back": 60,
            "arm_front": -30}
    wind = {"torso": -6, "arm_front": 40, "forearm_front": 100}
    chains = {
        "slash_1": [("slash_1", jab), ("slash_1_2", cross), ("slash_1_3", hook)],
        "slash_2_1": [("slash_2_1", front_kick), ("slash_2_2", back_kick), ("slash_2_3", knee)],
        "combo_6_1": [("combo_6_1", elbow), ("combo_6_2", upper), ("combo_6_3", spin)],
    }
    sw_down = {"hips": (0, 18, -8), "torso": 22, "arm_front": 40, "forearm_front": 10}
    sw_up = {"torso": -6, "arm_front": 170, "forearm_front": 20}
    sw_flat = {"hips": (0, 20, -4), "torso": 16, "arm_front": 90, "forearm_front": -10, "arm_back": -10}
    sw_thrust = {"hips": (0, 30, -6), "torso": 26, "arm_front": 84, "forearm_front": 90, "leg_front": 40, "shin_front": -40}
    sc_sweep = {"hips": (0, 14, -10), "torso": 30, "arm_front": 60, "forearm_front": 20, "arm_back": 60}
    sc_rise = {"hips": (0, 6, 8), "torso": -14, "arm_front": 150, "forearm_front": 40, "arm_back": 120}
    sc_spin = {"hips": (-30, 10, 6), "torso": 10, "arm_front": 100, "forearm_front": 60, "arm_back": -30}
    d_back = {"torso": -10, "arm_front": -40, "forearm_front": 60}
    d_throw = {"hips": (0, 20, -4), "torso": 24, "arm_front": 100, "forearm_front": 0, "arm_back": -30}
    weapon_chains = {
        "sword_combo1": ("sword", [("sword_combo1", sw_down, sw_up), ("sword_combo2", sw_flat, dict(sw_flat, arm_front=30)),
                                   ("sword_combo3", sw_thrust, dict(sw_thrust, arm_front=50, forearm_front=120))]),
        "scythe_combo1": ("scythe", [("scythe_combo1", sc_sweep, sc_rise), ("scythe_combo2", sc_rise, sc_sweep),
                                     ("scythe_combo3", sc_spin, sc_rise)]),
    }
    chain_states = {}
    for head, links in chains.items():
        names = []
        for name, pose in links:
            clips[name] = strike(name, pose, wind)
            names.append(name)
        chain_states[head] = names
    for head, (weapon, links) in weapon_chains.items():
        names = []
        for name, pose, wup in links:
            clips[name] = strike(name, pose, wup, weapon=weapon)
            names.append(name)
        chain_states[head] = names
    # Disc throws: the disc leaves the hand as it is thrown (the flying disc is its own figure).
    disc_names = []
    for name in ("disc_combo1", "disc_combo2"):
        pose = d_throw if name == "disc_combo1" else dict(d_throw, arm_front=120, torso=10)
        keys = [(0, d_back), (0.06, pose), (0.2, pose), (B, dict(pose, hips=(0, 0, -4)))]
        act, extra = fx()
        act.update(weapons("disc_held"))
        act["disc_held"] = [(0, True), (0.06, False), (0.3, True)]
        clips[name] = cm.clip(name, B, False, keys, actives=act, extra=extra, events=[(0.06, "OnThrow")])
        disc_names.append(name)
    chain_states["disc_combo1"] = disc_names

    def power(name, wind_pose, hit, weapon=None, length=0.7):
        keys = [(0, wind_pose), (0.12, wind_pose), (0.2, hit), (0.45, hit), (length, {})]
        act, extra = fx("fx_slash", 0.18, 0.42, (1.0, 1.8))
        act["fx_aura"] = [(0, True), (0.25, False)]
        extra.append(("fx_aura", "alpha", [(0, 0.9), (0.25, 0)]))
        act.update(weapons(weapon))  # bare-handed blows put any weapon away
        return cm.clip(name, length, False, keys, actives=act, extra=extra,
                       colors=[(0, WHITE), (0.18, [1.3, 1.2, 0.8, 1]), (0.4, WHITE)], events=[(0.2, "OnStrike")])

    crouch = {"hips": (0, -6, -18), "torso": -10, "leg_front": 40, "shin_front": -50, "leg_back": -30, "shin_back": -20,
              "arm_front": -30, "forearm_front": 120, "arm_back": -40, "forearm_back": 120}
    clips["power_attack_6"] = power("power_attack_6", crouch, dict(upper, hips=(0, 30, 40), arm_back=150))
    clips["power_attack_7"] = power("power_attack_7", crouch, dict(spin, hips=(-20, 20, 30)))
    clips["power_attack_8"] = power("power_attack_8", crouch, dict(back_kick, hips=(14, 40, 16)))
    clips["power_attack_9"] = power("power_attack_9", crouch, dict(knee, hips=(0, 30, 40), arm_front=150, arm_back=150))
    clips["power_attack_kick"] = power("power_attack_kick", crouch, dict(front_kick, hips=(-10, 40, 24), leg_front=110))
    clips["power_attack_punch"] = power("power_attack_punch", crouch, dict(jab, hips=(0, 50, -10), torso=30, arm_back=-30))
    clips["power_attack_sword1"] = power("power_attack_sword1", dict(crouch, arm_front=170, forearm_front=10),
                                         dict(sw_down, hips=(0, 50, -14)), weapon="sword")
    clips["power_attack_sword2"] = power("power_attack_sword2", dict(crouch, arm_front=-20, forearm_front=40),
                                         dict(sw_flat, hips=(-20, 50, 20)), weapon="sword")
    clips["power_attack_scythe"] = power("power_attack_scythe", dict(crouch, arm_front=160),
                                         dict(sc_spin, hips=(-60, 40, 10)), weapon="scythe")

    def charge(name, pose):
        keys = [(0, {}), (0.1, pose), (0.35, dict(pose, hips=(0, 0, -12))), (0.6, {})]
        act, extra = fx("fx_aura", 0.05, 0.6, (0.6, 1.15))
        return cm.clip(name, 0.6, False, keys, actives=act, extra=extra,
                       colors=[(0, WHITE), (0.1, [1.3, 1.15, 0.7, 1]), (0.6, WHITE)], events=[(0.1, "OnCharge")])

    clips["force_attack"] = charge("force_attack", {"hips": (0, 0, -10), "arm_front": 160, "forearm_front": 30,
                                                    "arm_back": 150, "forearm_back": 30, "head": -14})
    clips["force_attack1"] = charge("force_attack1", {"hips": (0, 0, -16), "torso": 12, "arm_front": 70, "forearm_front": 110,
                                                      "arm_back": 80, "forearm_back": 110, "leg_front": 40, "shin_front": -40})
    clips["force_attack2"] = charge("force_attack2", {"hips": (0, 0, -6), "torso": -10, "arm_front": 120, "forearm_front": -20,
                                                      "arm_back": 100, "forearm_back": -20, "head": -20})

    def boost(name, pose):
        keys = [(0, {}), (0.08, pose), (0.3, pose), (0.5, {})]
        act, extra = fx("fx_ring", 0.06, 0.5, (0.4, 1.8))
        return cm.clip(name, 0.5, False, keys, actives=act, extra=extra, events=[(0.08, "OnBoost")])

    clips["boost_range"] = boost("boost_range", {"hips": (0, 0, -26), "leg_front": 50, "shin_front": -70, "leg_back": -40,
                                                 "shin_back": -40, "arm_front": -40, "arm_back": -50, "forearm_front": 20})
    clips["boost_range2"] = boost("boost_range2", {"hips": (0, 0, -20), "leg_front": 70, "shin_front": -90, "arm_front": 100,
                                                   "forearm_front": -10, "arm_back": 100, "forearm_back": -10})
    clips["boost_range3"] = boost("boost_range3", {"hips": (0, 0, -30), "torso": 30, "leg_front": 60, "shin_front": -80,
                                                   "leg_back": -50, "arm_front": 20, "forearm_front": 0, "arm_back": 30})
    hurt = {"hips": (0, -24, -6), "torso": -24, "head": -26, "arm_front": 20, "forearm_front": 60, "arm_back": 30}
    clips["damage"] = cm.clip("damage", 0.5, False, [(0, {}), (0.06, hurt), (0.3, hurt), (0.5, {})],
                              colors=[(0, WHITE), (0.03, HURT), (0.1, WHITE), (0.16, HURT), (0.3, WHITE)],
                              actives={f: [(0, False)] for f in FX})
    drop = -hip + s.limb
    clips["death"] = cm.clip("death", 1.0, False, [
        (0, {}), (0.15, hurt), (0.5, {"hips": (0, -20, -hip * 0.45), "torso": 30, "head": 20, "leg_front": 90,
                                      "shin_front": -120, "leg_back": 70, "shin_back": -110, "arm_front": 10}),
        (1.0, dict(LIE_BACK, hips=(-90, -50, drop)))], colors=[(0, WHITE), (0.1, HURT), (1.0, [0.7, 0.6, 0.6, 1])],
        actives={f: [(0, False)] for f in FX})
    cheer = {"hips": (0, 0, 10), "arm_front": 175, "forearm_front": 0, "arm_back": 40, "forearm_back": 120, "head": -16,
             "leg_front": 10, "shin_front": -4}
    clips["victory"] = cm.clip("victory", 2 * B, True, [(0, cheer), (B * 0.5, dict(cheer, hips=(0, 0, 24))), (B, cheer),
                                                       (B * 1.5, dict(cheer, hips=(0, 0, 24), arm_back=170, forearm_back=0)),
                                                       (2 * B, cheer)],
                               actives={f: [(0, False)] for f in FX})

    # One beat long: the game returns the fighter to its (new weapon's) idle about a
    # beat after the blow that won the weapon.
    def obtain(name, weapon, hold):
        keys = [(0, {}), (0.08, {"hips": (0, 0, -20), "arm_front": -20}), (0.16, hold), (0.4, hold), (B, {})]
        act, extra = fx("fx_aura", 0.14, B, (0.8, 1.2))
        act.update(weapons(weapon))
        act[weapon] = [(0, False), (0.14, True)]
        return cm.clip(name, B, False, keys, actives=act, extra=extra,
                       colors=[(0, WHITE), (0.15, [1.6, 1.6, 1.4, 1]), (0.3, WHITE)], events=[(0.14, "OnWeaponShown")])

    clips["katana_obtain"] = obtain("katana_obtain", "sword", {"hips": (0, 0, 6), "arm_front": 170, "forearm_front": 0, "head": -20})
    clips["disc_obtain"] = obtain("disc_obtain", "disc_held", {"hips": (0, 0, 6), "arm_front": 170, "forearm_front": 0, "head": -20})
    clips["scythe_obtain"] = obtain("scythe_obtain", "scythe", {"hips": (0, 0, 6), "arm_front": 120, "forearm_front": 20,
                                                                "arm_back": 150, "head": -16})

    numbers = {"combo_6_1": 0, "slash_1": 1, "slash_2_1": 2, "sword_combo1": 3, "disc_combo1": 4, "scythe_combo1": 5}
    states = [{"name": n, "clip": c} for n, c in clips.items()]
    tr = []
    # A running combo goes on to its next blow while the game keeps the number
    # set (one blow per beat) and ends as soon as the number returns to -1.
    for head, names in chain_states.items():
        n = numbers[head]
        for i, name in enumerate(names):
            tr.append({"from": name, "to": "idle", "when": [["animationNumber", "==", -1]]})
            tr.append({"from": name, "to": names[(i + 1) % len(names)], "when": [["animationNumber", "==", n]], "exitTime": 1})
            tr.append({"from": name, "to": "idle", "exitTime": 1})
    for name in clips:
        if name.startswith(("power_attack", "force_attack", "boost_range")) or name.endswith("_obtain") or name == "damage":
            tr.append({"from": name, "to": "idle", "exitTime": 1})
    doc = {"parameters": [{"name": "animationNumber", "type": "int", "default": -1}],
           "default": "idle", "states": states, "transitions": tr}
    write("animations/fighter/graph.json", json.dumps(doc, indent=1) + "\n")
    rigdoc = {"graph": "animations/fighter/graph", "facing": FACING,
              "anchors": {"overhead": [0, 330], "ground": [0, 0], "effects": [-80 if MIRROR else 80, 170]},
              "idleClips": {"None": clips["idle"], "WeaponSword": idle_sword, "WeaponScythe": idle_scythe,
                            "WeaponDisc": idle_disc},
              "parts": rig}
    write("figures/fighter.json", json.dumps(rigdoc, indent=1) + "\n")


# ---------------------------------------------------------------- props

def build_props():
    # The thrown disc: a spinning star disc with a speed trail behind it (it flies left at scale +1).
    svg("sprites/disc/disc", 90, 90, disc_body(90), mirror=False)
    svg("sprites/disc/trail", 160, 60, (
        '<path d="M10 30 L160 22 L160 38 Z" fill="#ffd23f" opacity="0.35"/>'
        '<path d="M10 30 Q40 6 110 14 L110 46 Q40 54 10 30 Z" fill="#ffd23f" opacity="0.55"/>'
        '<path d="M10 30 Q30 16 60 18 L60 42 Q30 44 10 30 Z" fill="#fff3b0" opacity="0.8"/>'), mirror=False)
    write("figures/disc.json", json.dumps({
        "graph": "animations/disc/graph", "facing": "left", "parts": [
            {"name": "trail", "picture": "sprites/disc/trail", "size": [160, 60], "pivot": [0.05, 0.5], "position": [0, 0], "order": 0},
            {"name": "disc", "picture": "sprites/disc/disc", "size": [90, 90], "pivot": [0.5, 0.5], "position": [0, 0], "order": 1}]},
        indent=1) + "\n")
    write("animations/disc/spin.json", json.dumps({"length": 0.3, "loop": True, "tracks": [
        {"path": "disc", "property": "rotation", "keys": [[0, 0], [0.3, 360]]},
        {"path": "trail", "property": "alpha", "keys": [[0, 0.9], [0.15, 0.6], [0.3, 0.9]]}]}) + "\n")
    write("animations/disc/impact.json", json.dumps({"length": 0.2, "loop": False, "tracks": [
        {"path": "disc", "property": "scale", "keys": [[0, 1], [0.2, 1.8]]},
        {"path": "disc", "property": "alpha", "keys": [[0, 1], [0.2, 0]]},
        {"path": "trail", "property": "alpha", "keys": [[0, 0]]}], "events": [{"time": 0.2, "name": "OnImpactEnd"}]}) + "\n")
    write("animations/disc/graph.json", json.dumps({
        "parameters": [{"name": "impact", "type": "trigger"}], "default": "spin",
        # The game plays "attack" when a disc strikes.
        "states": [{"name": "spin", "clip": "animations/disc/spin"}, {"name": "attack", "clip": "animations/disc/impact"}],
        "transitions": [{"from": "spin", "to": "attack", "when": [["impact"]]}]}, indent=1) + "\n")

    # The bonus pickup: a glowing lantern crate standing in the lane.
    svg("sprites/pickup/crate", 130, 130, (
        f'<rect x="6" y="20" width="118" height="104" rx="14" fill="#ffcf4a" stroke="{INK}" stroke-width="7"/>'
        f'<rect x="20" y="34" width="90" height="76" rx="8" fill="#fff2b8" stroke="{INK}" stroke-width="4"/>'
        f'<path d="M6 58 L124 58 M6 86 L124 86" stroke="{INK}" stroke-width="4"/>'
        f'<path d="M40 20 Q65 -6 90 20" fill="none" stroke="{INK}" stroke-width="7"/>'), mirror=False)
    svg("sprites/pickup/glow", 220, 220, (
        '<defs><radialGradient id="g"><stop offset="0" stop-color="#fff6a0" stop-opacity="0.95"/>'
        '<stop offset="1" stop-color="#ffb000" stop-opacity="0"/></radialGradient></defs>'
        '<circle cx="110" cy="110" r="108" fill="url(#g)"/>'), mirror=False)
    svg("sprites/pickup/sparkle", 50, 50, (
        f'<path d="M25 0 L30 20 L50 25 L30 30 L25 50 L20 30 L0 25 L20 20 Z" fill="#ffffff" stroke="#ffb000" stroke-width="2"/>'), mirror=False)
    parts = [
        {"name": "glow", "picture": "sprites/pickup/glow", "size": [220, 220], "pivot": [0.5, 0.5], "position": [0, 80], "order": 0},
        {"name": "crate", "picture": "sprites/pickup/crate", "size": [130, 130], "pivot": [0.5, 0.0], "position": [0, 0], "order": 1},
        {"name": "sparkle", "parent": "crate", "picture": "sprites/pickup/sparkle", "size": [50, 50], "pivot": [0.5, 0.5],
         "position": [40, 120], "order": 2},
    ]
    write("figures/pickup.json", json.dumps({"graph": "animations/pickup/graph", "facing": "left",
                                             "anchors": {"overhead": [0, 200], "ground": [0, 0]}, "parts": parts}, indent=1) + "\n")
    bob = {"length": 0.8, "loop": True, "tracks": [
        {"path": "crate", "property": "y", "keys": [[0, 0], [0.4, 14], [0.8, 0]]},
        {"path": "crate", "property": "rotation", "keys": [[0, -3], [0.4, 3], [0.8, -3]]},
        {"path": "glow", "property": "scale", "keys": [[0, 0.9], [0.4, 1.1], [0.8, 0.9]]},
        {"path": "crate/sparkle", "property": "rotation", "keys": [[0, 0], [0.8, 180]]},
        {"path": "crate", "property": "color", "keys": [[0, WHITE]]}, {"path": "glow", "property": "color", "keys": [[0, WHITE]]},
        {"path": "crate/sparkle", "property": "color", "keys": [[0, WHITE]]}]}
    burst = {"length": 0.3, "loop": False, "tracks": [
        {"path": "crate", "property": "scale", "keys": [[0, 1], [0.1, 1.3], [0.3, 0.2]]},
        {"path": "glow", "property": "scale", "keys": [[0, 1], [0.3, 2.2]]},
        {"path": "crate", "property": "color", "keys": [[0, [2, 2, 2, 1]], [0.3, [1, 1, 1, 0]]]},
        {"path": "glow", "property": "color", "keys": [[0, WHITE], [0.3, [1, 1, 1, 0]]]},
        {"path": "crate/sparkle", "property": "color", "keys": [[0, WHITE], [0.2, [1, 1, 1, 0]]]}]}
    hurt = dict(bob, loop=False, length=0.3, tracks=bob["tracks"][:4] + [
        {"path": "crate", "property": "color", "keys": [[0, HURT], [0.3, WHITE]]},
        {"path": "glow", "property": "color", "keys": [[0, WHITE]]},
        {"path": "crate/sparkle", "property": "color", "keys": [[0, WHITE]]}])
    write("animations/pickup/bob.json", json.dumps(bob) + "\n")
    write("animations/pickup/burst.json", json.dumps(burst) + "\n")
    write("animations/pickup/hurt.json", json.dumps(hurt) + "\n")
    # Every enemy state exists, so whatever the shared enemy code asks for is found.
    names = ["walk_cycle", "prepare_attack", "attack", "damage", "dash", "fade_out", "fade_in", "death_bottom_attack",
             "death_high_attack", "death_middle_attack", "death_uppercut_attack", "death_weapon1", "death_weapon2",
             "death_weapon3"]
    clipfor = {"damage": "hurt", "attack": "hurt", "fade_out": "burst"}
    states = [{"name": n, "clip": "animations/pickup/" + (clipfor.get(n) or ("burst" if n.startswith("death") else "bob"))}
              for n in names]
    write("animations/pickup/graph.json", json.dumps({
        "parameters": [{"name": "animationNumber", "type": "int", "default": -1}], "default": "walk_cycle",
        "states": states, "transitions": [{"from": "damage", "to": "walk_cycle", "exitTime": 1},
                                          {"from": "attack", "to": "walk_cycle", "exitTime": 1}]}, indent=1) + "\n")


def build_icons():
    def badge(fill, inner):
        return (f'<circle cx="64" cy="64" r="58" fill="{fill}" stroke="{INK}" stroke-width="8"/>'
                f'<circle cx="64" cy="64" r="46" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="4"/>' + inner)

    icons = {
        "bonus_reach_zone": badge("#2fb3ff", f'<path d="M16 64 L40 40 L40 56 L88 56 L88 40 L112 64 L88 88 L88 72 L40 72 L40 88 Z" '
                                             f'fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'),
        "bonus_health": badge("#ff4b5c", f'<path d="M64 104 L26 66 Q12 48 28 34 Q46 22 64 42 Q82 22 100 34 Q116 48 102 66 Z" '
                                         f'fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                                         f'<path d="M64 50 L64 86 M46 68 L82 68" stroke="#ff4b5c" stroke-width="10"/>'),
        "bonus_force": badge("#ffb000", f'<path d="M72 12 L34 72 L60 72 L52 116 L94 52 L66 52 Z" fill="#ffffff" stroke="{INK}" '
                                        f'stroke-width="5" stroke-linejoin="round"/>'),
        "bonus_sword": badge("#7b5cff", f'<path d="M96 20 L108 20 L108 32 L52 88 L40 76 Z" fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                                        f'<path d="M30 66 L62 98 M40 88 L26 102" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>'
                                        f'<path d="M30 66 L62 98" stroke="#ffd23f" stroke-width="5" stroke-linecap="round"/>'),
        "bonus_disc": badge("#1fc98a", f'<circle cx="64" cy="64" r="36" fill="#ffd23f" stroke="{INK}" stroke-width="6"/>'
                                       f'<path d="M64 32 L70 58 L96 64 L70 70 L64 96 L58 70 L32 64 L58 58 Z" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'),
        # Over the fighter for an action off the beat.
        "miss_marker": badge("#ff4b5c", f'<path d="M40 40 L88 88 M88 40 L40 88" stroke="{INK}" stroke-width="22" stroke-linecap="round"/>'
                                        f'<path d="M40 40 L88 88 M88 40 L40 88" stroke="#ffffff" stroke-width="12" stroke-linecap="round"/>'),
        "bonus_scythe": badge("#b04be0", f'<path d="M44 110 L78 30" stroke="{INK}" stroke-width="12" stroke-linecap="round"/>'
                                         f'<path d="M44 110 L78 30" stroke="#c58a52" stroke-width="6" stroke-linecap="round"/>'
                                         f'<path d="M76 32 Q40 10 18 40 Q44 34 70 48 Z" fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'),
    }
    # Kind markers: what an enemy is at a glance (plain, shielded, armoured, jumping, charging).
    def tag(fill, inner):
        return (f'<path d="M64 6 L120 36 L120 92 L64 122 L8 92 L8 36 Z" fill="{fill}" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
                + inner)

    icons.update({
        "kind_normal": tag("#5cc45a", f'<circle cx="64" cy="64" r="20" fill="#ffffff" stroke="{INK}" stroke-width="5"/>'),
        "kind_shielded": tag("#2f7fd8", f'<path d="M36 34 Q64 24 92 34 L88 72 Q80 94 64 104 Q48 94 40 72 Z" fill="#7fd0ff" stroke="{INK}" stroke-width="5"/>'
                                        f'<path d="M64 36 L64 98 M44 58 L84 58" stroke="#ffffff" stroke-width="6"/>'),
        "kind_armored": tag("#7d8596", f'<path d="M30 42 L50 34 L78 34 L98 42 L90 60 L86 98 L42 98 L38 60 Z" fill="#c9d0dc" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                                       + "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="#ffe14a" stroke="{INK}" stroke-width="2"/>'
                                                 for x, y in [(52, 50), (76, 50), (52, 86), (76, 86)])),
        "kind_jumper": tag("#36a9e1", f'<path d="M64 24 L96 60 L76 60 L76 86 L52 86 L52 60 L32 60 Z" fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                                      f'<path d="M40 100 L88 100" stroke="#ffffff" stroke-width="8" stroke-linecap="round"/>'),
        "kind_charger": tag("#ff7b3a", f'<path d="M28 40 L60 64 L28 88 Z M64 40 L96 64 L64 88 Z" fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'),
        # A charge wanted (only a charged strike cracks it), and a charge refused (a charged strike passes it by).
        "kind_charge_only": tag("#ffb000", f'<path d="M72 18 L38 70 L60 70 L52 110 L90 54 L66 54 Z" fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'),
        "kind_charge_proof": tag("#6a6f86", f'<path d="M72 18 L38 70 L60 70 L52 110 L90 54 L66 54 Z" fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                                            f'<path d="M30 30 L98 98" stroke="{INK}" stroke-width="16" stroke-linecap="round"/>'
                                            f'<path d="M30 30 L98 98" stroke="#ff4b5c" stroke-width="8" stroke-linecap="round"/>'),
        "kind_boss": tag("#c23a4a", f'<path d="M28 92 L34 44 L50 64 L64 32 L78 64 L94 44 L100 92 Z" fill="#ffd23f" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'),
    })
    # The miniboss's coming phases: plain, jump over, armour up (and an empty slot).
    def step(fill, inner):
        return (f'<rect x="8" y="8" width="112" height="112" rx="22" fill="{fill}" stroke="{INK}" stroke-width="8"/>' + inner)

    icons.update({
        "step_none": step("#5a5470", f'<circle cx="64" cy="64" r="16" fill="#ffffff" stroke="{INK}" stroke-width="5"/>'),
        "step_jump": step("#36a9e1", f'<path d="M24 92 Q64 0 104 92" fill="none" stroke="#ffffff" stroke-width="12" stroke-linecap="round"/>'
                                     f'<path d="M88 70 L106 96 L76 96 Z" fill="#ffffff" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'),
        "step_armor": step("#7d8596", f'<path d="M34 38 L64 26 L94 38 L90 76 Q80 98 64 106 Q48 98 38 76 Z" fill="#c9d0dc" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
                                      f'<path d="M64 34 L64 98" stroke="{INK}" stroke-width="4"/>'),
        "step_null": step("#2a2638", ""),
    })
    for name, body in icons.items():
        svg("sprites/icons/" + name, 128, 128, body, mirror=False)
    # Ground marker under an enemy (stretched 3x tall by the game): a shadow with a
    # chevron pointing the way the figure looks (left at scale +1).
    svg("sprites/overlays/ground_marker", 200, 24,
        '<ellipse cx="100" cy="12" rx="96" ry="10" fill="#000000" opacity="0.35"/>'
        '<path d="M40 12 L60 4 L60 20 Z" fill="#ffffff" opacity="0.7"/>', mirror=False)


def main():
    overlays()
    build_fighter()
    for s in ENEMIES:
        build_enemy(s)
    build_props()
    build_icons()


if __name__ == "__main__":
    main()
