#!/usr/bin/env python3
"""Builds the UI's prompt font ("promptfont"): one glyph for every code point that the input
layer's binding texts use (keys, controller buttons, sticks and triggers), plus plain letters
and digits for texts such as "F13" and "L" before the shift glyph.

Every glyph is drawn here from a few shapes: rings, discs, rounded frames, thick strokes and
triangles, and letters of a small stroke alphabet. Usage: build_promptfont.py <output.ttf>
"""
import math
import sys

import fontforge

EM = 1000
ASCENT = 800
STROKE = 70

# A stroke alphabet on a 0..1 box (y up): lists of polylines.
LETTERS = {
    "A": [[(0, 0), (0.5, 1), (1, 0)], [(0.22, 0.42), (0.78, 0.42)]],
    "B": [[(0, 0), (0, 1), (0.7, 1), (0.9, 0.85), (0.9, 0.65), (0.7, 0.52), (0, 0.52)],
          [(0.7, 0.52), (1, 0.35), (1, 0.15), (0.8, 0), (0, 0)]],
    "C": [[(1, 0.85), (0.8, 1), (0.2, 1), (0, 0.8), (0, 0.2), (0.2, 0), (0.8, 0), (1, 0.15)]],
    "D": [[(0, 0), (0, 1), (0.6, 1), (1, 0.7), (1, 0.3), (0.6, 0), (0, 0)]],
    "E": [[(1, 1), (0, 1), (0, 0), (1, 0)], [(0, 0.5), (0.75, 0.5)]],
    "F": [[(1, 1), (0, 1), (0, 0)], [(0, 0.5), (0.75, 0.5)]],
    "G": [[(1, 0.85), (0.8, 1), (0.2, 1), (0, 0.8), (0, 0.2), (0.2, 0), (0.8, 0), (1, 0.2), (1, 0.45), (0.55, 0.45)]],
    "H": [[(0, 0), (0, 1)], [(1, 0), (1, 1)], [(0, 0.5), (1, 0.5)]],
    "I": [[(0.5, 0), (0.5, 1)], [(0.2, 1), (0.8, 1)], [(0.2, 0), (0.8, 0)]],
    "J": [[(1, 1), (1, 0.2), (0.8, 0), (0.2, 0), (0, 0.2)]],
    "K": [[(0, 0), (0, 1)], [(1, 1), (0, 0.45)], [(0.3, 0.6), (1, 0)]],
    "L": [[(0, 1), (0, 0), (1, 0)]],
    "M": [[(0, 0), (0, 1), (0.5, 0.45), (1, 1), (1, 0)]],
    "N": [[(0, 0), (0, 1), (1, 0), (1, 1)]],
    "O": [[(0.2, 0), (0, 0.2), (0, 0.8), (0.2, 1), (0.8, 1), (1, 0.8), (1, 0.2), (0.8, 0), (0.2, 0)]],
    "P": [[(0, 0), (0, 1), (0.8, 1), (1, 0.85), (1, 0.6), (0.8, 0.45), (0, 0.45)]],
    "Q": [[(0.2, 0), (0, 0.2), (0, 0.8), (0.2, 1), (0.8, 1), (1, 0.8), (1, 0.2), (0.8, 0), (0.2, 0)],
          [(0.6, 0.3), (1.05, -0.1)]],
    "R": [[(0, 0), (0, 1), (0.8, 1), (1, 0.85), (1, 0.6), (0.8, 0.45), (0, 0.45)], [(0.45, 0.45), (1, 0)]],
    "S": [[(1, 0.85), (0.8, 1), (0.2, 1), (0, 0.8), (0, 0.65), (0.2, 0.5), (0.8, 0.5), (1, 0.35), (1, 0.2),
           (0.8, 0), (0.2, 0), (0, 0.15)]],
    "T": [[(0, 1), (1, 1)], [(0.5, 1), (0.5, 0)]],
    "U": [[(0, 1), (0, 0.2), (0.2, 0), (0.8, 0), (1, 0.2), (1, 1)]],
    "V": [[(0, 1), (0.5, 0), (1, 1)]],
    "W": [[(0, 1), (0.22, 0), (0.5, 0.6), (0.78, 0), (1, 1)]],
    "X": [[(0, 0), (1, 1)], [(0, 1), (1, 0)]],
    "Y": [[(0, 1), (0.5, 0.5), (1, 1)], [(0.5, 0.5), (0.5, 0)]],
    "Z": [[(0, 1), (1, 1), (0, 0), (1, 0)]],
    "0": [[(0.2, 0), (0, 0.2), (0, 0.8), (0.2, 1), (0.8, 1), (1, 0.8), (1, 0.2), (0.8, 0), (0.2, 0)],
          [(0.25, 0.25), (0.75, 0.75)]],
    "1": [[(0.2, 0.8), (0.55, 1), (0.55, 0)], [(0.2, 0), (0.9, 0)]],
    "2": [[(0, 0.8), (0.2, 1), (0.8, 1), (1, 0.8), (1, 0.6), (0, 0), (1, 0)]],
    "3": [[(0, 0.85), (0.2, 1), (0.8, 1), (1, 0.8), (0.8, 0.55), (0.35, 0.55)],
          [(0.8, 0.55), (1, 0.3), (1, 0.2), (0.8, 0), (0.2, 0), (0, 0.15)]],
    "4": [[(0.75, 0), (0.75, 1), (0, 0.3), (1, 0.3)]],
    "5": [[(1, 1), (0.05, 1), (0, 0.55), (0.8, 0.6), (1, 0.4), (1, 0.2), (0.8, 0), (0.2, 0), (0, 0.15)]],
    "6": [[(0.9, 1), (0.3, 1), (0, 0.6), (0, 0.2), (0.2, 0), (0.8, 0), (1, 0.2), (1, 0.4), (0.8, 0.6), (0, 0.55)]],
    "7": [[(0, 1), (1, 1), (0.35, 0)]],
    "8": [[(0.2, 0.55), (0, 0.75), (0.2, 1), (0.8, 1), (1, 0.75), (0.8, 0.55), (0.2, 0.55), (0, 0.3), (0, 0.2),
           (0.2, 0), (0.8, 0), (1, 0.2), (1, 0.3), (0.8, 0.55)]],
    "9": [[(1, 0.45), (0.2, 0.4), (0, 0.6), (0, 0.8), (0.2, 1), (0.8, 1), (1, 0.8), (1, 0.4), (0.7, 0), (0.1, 0)]],
}


class Glyph:
    def __init__(self, font, codepoint, width=EM):
        self.glyph = font.createChar(codepoint)
        self.pen = self.glyph.glyphPen()
        self.width = width

    def polygon(self, points):
        # Counter-clockwise points make an outline; removeOverlap settles the directions.
        points = [(round(x), round(y)) for x, y in points]
        self.pen.moveTo(points[0])
        for p in points[1:]:
            self.pen.lineTo(p)
        self.pen.closePath()

    def circle_points(self, cx, cy, r, clockwise=False, n=40):
        pts = [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]
        return list(reversed(pts)) if clockwise else pts

    def disc(self, cx, cy, r):
        self.polygon(self.circle_points(cx, cy, r))

    def ring(self, cx, cy, r, w=STROKE):
        self.polygon(self.circle_points(cx, cy, r))
        self.polygon(self.circle_points(cx, cy, r - w, clockwise=True))

    def rounded_points(self, x0, y0, x1, y1, radius, clockwise=False):
        radius = min(radius, (x1 - x0) / 2, (y1 - y0) / 2)
        pts = []
        corners = [(x1 - radius, y0 + radius, -90), (x1 - radius, y1 - radius, 0), (x0 + radius, y1 - radius, 90),
                   (x0 + radius, y0 + radius, 180)]
        for cx, cy, start in corners:
            for i in range(9):
                a = math.radians(start + 90 * i / 8)
                pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
        return list(reversed(pts)) if clockwise else pts

    def frame(self, x0, y0, x1, y1, radius, w=STROKE):
        self.polygon(self.rounded_points(x0, y0, x1, y1, radius))
        self.polygon(self.rounded_points(x0 + w, y0 + w, x1 - w, y1 - w, max(radius - w, 0), clockwise=True))

    def block(self, x0, y0, x1, y1, radius):
        self.polygon(self.rounded_points(x0, y0, x1, y1, radius))

    def stroke(self, points, w=STROKE):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            length = math.hypot(dx, dy) or 1
            nx, ny = -dy / length * w / 2, dx / length * w / 2
            self.polygon([(ax + nx, ay + ny), (ax - nx, ay - ny), (bx - nx, by - ny), (bx + nx, by + ny)])
        # Joints slightly wider than the stroke: edges that only touch confuse the overlap removal.
        for x, y in points:
            self.disc(x, y, w * 0.53)

    def triangle(self, cx, cy, size, direction):
        # A filled arrow head pointing right, up, left or down (0, 90, 180, 270 degrees).
        a = math.radians(direction)
        pts = [(size, 0), (-size * 0.6, size * 0.8), (-size * 0.6, -size * 0.8)]
        self.polygon([(cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)) for x, y in pts])

    def arrow(self, cx, cy, length, direction):
        a = math.radians(direction)
        back = (cx - math.cos(a) * length / 2, cy - math.sin(a) * length / 2)
        tip = (cx + math.cos(a) * length * 0.15, cy + math.sin(a) * length * 0.15)
        self.stroke([back, tip])
        self.triangle(cx + math.cos(a) * length * 0.2, cy + math.sin(a) * length * 0.2, length * 0.32, direction)

    def text(self, string, cx, cy, height, w=STROKE):
        # Letters of the stroke alphabet, centred on (cx, cy).
        letter_w = height * 0.7
        gap = height * 0.25
        total = len(string) * letter_w + (len(string) - 1) * gap
        x = cx - total / 2
        for ch in string:
            for line in LETTERS[ch]:
                self.stroke([(x + px * letter_w, cy - height / 2 + py * height) for px, py in line], w)
            x += letter_w + gap

    def finish(self):
        self.pen = None
        self.glyph.removeOverlap()
        self.glyph.correctDirection()
        self.glyph.width = self.width


CENTRE_Y = 300  # the middle of a glyph, between the baseline and the cap height


def keycap(font, cp, label=None, draw=None):
    g = Glyph(font, cp)
    g.frame(40, -150, 960, 750, 140)
    if label is not None:
        g.text(label, 500, CENTRE_Y, 420 if len(label) == 1 else 300, 60 if len(label) == 1 else 50)
    if draw is not None:
        draw(g)
    g.finish()


def face_button(font, cp, label):
    g = Glyph(font, cp)
    g.ring(500, CENTRE_Y, 460)
    g.text(label, 500, CENTRE_Y, 400)
    g.finish()


def pill(font, cp, draw):
    g = Glyph(font, cp)
    g.frame(40, 0, 960, 600, 300)
    draw(g)
    g.finish()


def main():
    out = sys.argv[1]
    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.fontname = "PromptFont"
    font.familyname = "promptfont"
    font.fullname = "promptfont"
    font.copyright = "Drawn for this program."
    font.em = EM
    font.ascent = ASCENT
    font.descent = EM - ASCENT

    # Plain letters and digits for texts such as "F13" or "L" before the shift glyph.
    for ch in LETTERS:
        g = Glyph(font, ord(ch), 700)
        g.text(ch, 350, 350, 700, 80)
        g.finish()
    space = font.createChar(0x20)
    space.width = 350

    # Keys: letters and digits on key caps, F1 to F12, arrows and the named keys.
    for i in range(26):
        keycap(font, 0xFF21 + i, chr(ord("A") + i))
    for i in range(10):
        keycap(font, 0xFF10 + i, str(i))
    for i in range(12):
        keycap(font, 0x2460 + i, "F" + str(i + 1))
    for cp, direction in ((0x23F5, 0), (0x23F4, 180), (0x23F7, 270), (0x23F6, 90)):
        keycap(font, cp, draw=lambda g, d=direction: g.arrow(500, CENTRE_Y, 560, d))
    named = {0x242E: "RET", 0x242F: "ESC", 0x242D: "BS", 0x242B: "TAB", 0x243A: "SPC", 0x242C: "CAP",
             0x2430: "PRT", 0x2431: "SCR", 0x2432: "PAU", 0x2434: "INS", 0x2435: "HM", 0x2436: "PU",
             0x2437: "DEL", 0x2438: "END", 0x2439: "PD", 0x2433: "NUM"}
    for cp, label in named.items():
        keycap(font, cp, label)
    keycap(font, 0x2429, draw=lambda g: (g.stroke([(300, 0), (300, 300), (170, 300), (500, 650), (830, 300),
                                                   (700, 300), (700, 0), (300, 0)], 60)))

    # Controller buttons.
    for cp, label in ((0x21A7, "A"), (0x21A6, "B"), (0x21A4, "X"), (0x21A5, "Y")):
        face_button(font, cp, label)
    pill(font, 0x21FA, lambda g: (g.block(330, 220, 520, 380, 30), g.block(420, 160, 670, 330, 30)))  # Back
    pill(font, 0x21F9, lambda g: g.disc(500, 300, 170))  # Guide
    pill(font, 0x21FB, lambda g: [g.stroke([(320, y), (680, y)], 60) for y in (190, 300, 410)])  # Start
    for cp, label in ((0x21BA, "L"), (0x21BB, "R")):  # stick presses
        g = Glyph(font, cp)
        g.ring(500, CENTRE_Y, 460)
        g.ring(500, CENTRE_Y, 300, 50)
        g.text(label, 500, CENTRE_Y, 260, 55)
        g.finish()
    for cp, label in ((0x2198, "LB"), (0x2199, "RB")):  # shoulders
        g = Glyph(font, cp)
        g.frame(40, 0, 960, 560, 200)
        g.text(label, 500, 280, 300, 55)
        g.finish()
    for cp, arm in ((0x219F, 90), (0x21A1, 270), (0x219E, 180), (0x21A0, 0)):  # d-pad
        g = Glyph(font, cp)
        g.frame(360, -140, 640, 740, 40, 45)
        g.frame(60, 160, 940, 440, 40, 45)
        a = math.radians(arm)
        cx, cy = 500 + math.cos(a) * 290, CENTRE_Y + math.sin(a) * 290
        g.block(cx - 140, cy - 140, cx + 140, cy + 140, 40)
        g.finish()
    pill(font, 0x21E5, lambda g: g.text("M", 500, 300, 300, 55))  # misc
    for i, cp in enumerate((0x2276, 0x2277, 0x2278, 0x2279)):  # paddles
        pill(font, cp, lambda g, n=i + 1: g.text("P" + str(n), 500, 300, 300, 55))
    g = Glyph(font, 0x21E7)  # touchpad
    g.frame(40, -50, 960, 650, 120)
    g.stroke([(500, -50), (500, 650)], 45)
    g.finish()

    # Stick directions: a stick ring with an arrow; triggers with a direction mark.
    sticks = ((0x21C0, "L", 0), (0x21BC, "L", 180), (0x21C2, "L", 90), (0x21BE, "L", 270),
              (0x21C1, "R", 0), (0x21BD, "R", 180), (0x21C3, "R", 90), (0x21BF, "R", 270))
    for cp, label, direction in sticks:
        g = Glyph(font, cp)
        g.ring(500, CENTRE_Y, 460, 50)
        g.text(label, 500, CENTRE_Y, 240, 50)
        a = math.radians(direction)
        g.triangle(500 + math.cos(a) * 330, CENTRE_Y + math.sin(a) * 330, 110, direction)
        g.finish()
    for cp, label, direction in ((0x2196, "LT", 270), (0x21DC, "LT", 90), (0x2197, "RT", 270), (0x21DD, "RT", 90)):
        g = Glyph(font, cp)
        g.frame(140, -150, 860, 750, 260)
        g.text(label, 500, 380, 260, 50)
        g.triangle(500, 0 if direction == 270 else 40, 110, direction)
        g.finish()

    font.generate(out)


if __name__ == "__main__":
    main()
