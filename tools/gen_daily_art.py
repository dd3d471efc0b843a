#!/usr/bin/env python3
"""Draws the lucky wheel's and the daily sign-in's sprites into assets/Images/images (see MANIFEST.md).

The wheel's six segments sit counter-clockwise from the top, 60 degrees each, segment k centred on
60 k + 30 degrees: small coins, 20, 50, large coins, 10 and 100 diamonds (RollingAlertScript::PrizeFor).
Run it again after changing a colour; the output is plain SVG for nanosvg (no text, filters or masks).
"""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Images", "images")


def write(n, body, w, h):
    with open(os.path.join(OUT, f"{n}.svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(body)
        f.write("</svg>\n")


def pt(cx, cy, r, deg):
    # deg counter-clockwise from the top as seen on screen; SVG's y grows downwards.
    a = math.radians(deg)
    return cx - r * math.sin(a), cy - r * math.cos(a)


def wedge(cx, cy, r, a0, a1, fill, extra=""):
    x0, y0 = pt(cx, cy, r, a0)
    x1, y1 = pt(cx, cy, r, a1)
    return (f'<path d="M{cx:.1f} {cy:.1f} L{x0:.2f} {y0:.2f} A{r} {r} 0 0 0 {x1:.2f} {y1:.2f} Z" '
            f'fill="{fill}"{extra}/>\n')


SEGMENTS = [  # (outer colour, inner colour) per segment, k = 0..5
    ("#f6b22c", "#ffd36b"),  # small coins
    ("#3fa9f5", "#7cc8ff"),  # 20 diamonds
    ("#7b5cd6", "#a68bf0"),  # 50 diamonds
    ("#ff8a3d", "#ffb47a"),  # large coins
    ("#2ec4a6", "#6fe3cb"),  # 10 diamonds
    ("#e5484d", "#ff7b7f"),  # 100 diamonds, the jackpot
]


def wheel():
    c, r = 260, 256
    b = ""
    for k, (outer, inner) in enumerate(SEGMENTS):
        b += wedge(c, c, r, 60 * k, 60 * k + 60, outer)
        b += wedge(c, c, r * 0.62, 60 * k, 60 * k + 60, inner, ' fill-opacity="0.55"')
    for k in range(6):
        x, y = pt(c, c, r, 60 * k)
        b += f'<line x1="{c}" y1="{c}" x2="{x:.2f}" y2="{y:.2f}" stroke="#ffffff" stroke-width="5"/>\n'
    b += f'<circle cx="{c}" cy="{c}" r="{r - 3}" fill="none" stroke="#ffffff" stroke-width="6"/>\n'
    write(600, b, 520, 520)


def rim():
    c = 300
    b = f'<circle cx="{c}" cy="{c + 6}" r="296" fill="#1a2238" fill-opacity="0.45"/>\n'
    b += ('<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0%" stop-color="#ffe08a"/>'
          '<stop offset="100%" stop-color="#d9902a"/></linearGradient></defs>\n')
    b += f'<circle cx="{c}" cy="{c}" r="294" fill="url(#g)"/>\n'
    b += f'<circle cx="{c}" cy="{c}" r="270" fill="#7a4a12"/>\n'
    for k in range(16):
        x, y = pt(c, c, 282, k * 22.5)
        fill = "#fffbe6" if k % 2 == 0 else "#ff5d5d"
        b += f'<circle cx="{x:.2f}" cy="{y:.2f}" r="8" fill="{fill}"/>\n'
        b += f'<circle cx="{x - 2:.2f}" cy="{y - 2:.2f}" r="3" fill="#ffffff" fill-opacity="0.8"/>\n'
    write(601, b, 600, 600)


def hub():
    b = ('<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0%" stop-color="#fff1b8"/>'
         '<stop offset="100%" stop-color="#e0a032"/></linearGradient></defs>\n')
    b += '<circle cx="60" cy="64" r="54" fill="#6b3e12" fill-opacity="0.5"/>\n'
    b += '<circle cx="60" cy="60" r="54" fill="url(#g)"/>\n'
    b += '<circle cx="60" cy="60" r="40" fill="none" stroke="#ffffff" stroke-width="4" stroke-opacity="0.7"/>\n'
    # A five-pointed star.
    pts = []
    for i in range(10):
        rr = 26 if i % 2 == 0 else 11
        x, y = pt(60, 60, rr, i * 36)
        pts.append(f"{x:.2f},{y:.2f}")
    b += f'<polygon points="{" ".join(pts)}" fill="#e5484d" stroke="#8e1f1f" stroke-width="2" stroke-linejoin="round"/>\n'
    write(602, b, 120, 120)


def pointer():
    b = '<path d="M40 96 L10 30 A32 32 0 1 1 70 30 Z" fill="#8e1f1f" transform="translate(0 3)"/>\n'
    b += ('<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0%" stop-color="#ff7a6b"/>'
          '<stop offset="100%" stop-color="#d9342b"/></linearGradient></defs>\n')
    b += '<path d="M40 96 L10 30 A32 32 0 1 1 70 30 Z" fill="url(#g)" stroke="#ffffff" stroke-width="4" stroke-linejoin="round"/>\n'
    b += '<circle cx="40" cy="28" r="11" fill="#ffffff"/>\n'
    write(603, b, 80, 100)


def badge():
    b = '<circle cx="24" cy="26" r="21" fill="#8e1f1f" fill-opacity="0.6"/>\n'
    b += '<circle cx="24" cy="24" r="21" fill="#ff3b3b" stroke="#ffffff" stroke-width="4"/>\n'
    b += '<rect x="20.5" y="10" width="7" height="18" rx="3.5" fill="#ffffff"/>\n'
    b += '<circle cx="24" cy="34.5" r="4" fill="#ffffff"/>\n'
    write(604, b, 48, 48)


def day_tile(n, top, bottom, rim_colour, tick):
    b = ('<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%">'
         f'<stop offset="0%" stop-color="{top}"/><stop offset="100%" stop-color="{bottom}"/></linearGradient></defs>\n')
    b += '<rect x="3" y="6" width="134" height="172" rx="22" ry="22" fill="#2b3a55" fill-opacity="0.3"/>\n'
    b += '<rect x="3" y="2" width="134" height="172" rx="22" ry="22" fill="url(#g)"/>\n'
    b += f'<rect x="9" y="8" width="122" height="160" rx="17" ry="17" fill="none" stroke="{rim_colour}" stroke-width="4"/>\n'
    b += '<rect x="9" y="8" width="122" height="40" rx="17" ry="17" fill="#ffffff" fill-opacity="0.25"/>\n'
    if tick:
        b += '<circle cx="70" cy="96" r="38" fill="#ffffff" fill-opacity="0.9"/>\n'
        b += ('<path d="M50 97 L64 111 L91 82" fill="none" stroke="#2e9e4f" stroke-width="11" '
              'stroke-linecap="round" stroke-linejoin="round"/>\n')
    write(n, b, 140, 180)


def claim_button():
    b = ('<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0%" stop-color="#6fd66a"/>'
         '<stop offset="100%" stop-color="#2e9e4f"/></linearGradient></defs>\n')
    b += '<rect x="0" y="4" width="120" height="56" rx="28.0" ry="28.0" fill="#1e6b35"/>\n'
    b += '<rect x="0" y="0" width="120" height="56" rx="28.0" ry="28.0" fill="url(#g)"/>\n'
    b += '<rect x="12.6" y="5.6" width="94.8" height="16.8" rx="8.4" ry="8.4" fill="#ffffff" fill-opacity="0.30"/>\n'
    write(76, b, 120, 60)


if __name__ == "__main__":
    wheel()
    rim()
    hub()
    pointer()
    badge()
    day_tile(29, "#fffaf0", "#f6e3bf", "#f0c46a", False)
    day_tile(30, "#8fe08a", "#3fb462", "#e8ffe0", True)
    claim_button()
