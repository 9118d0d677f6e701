#!/usr/bin/env python3
"""Draws every picture the editor embeds and writes it into a build folder.

    make_artwork.py OUTPUT_FOLDER FONT_FOLDER [CJPEG]

The editor's look lives here as drawing code: knob film strips, keys, top-bar icons, the
gears film strip, the window background, the padlocks and the vector glyphs. The two
typefaces are cut from the system's Open Sans files. Nothing here reads the clock or a
random source, so every run writes the same bytes.

One light from the top left, a dark charcoal body, beige keys and one orange accent for
whatever is on or has a value: see the colour constants below.
"""

import math
import os
import struct
import subprocess
import sys
import zlib

import cairo
import numpy as np

# Palette -------------------------------------------------------------------------------

def rgb(hex_value, alpha=1.0):
    return ((hex_value >> 16 & 255) / 255.0, (hex_value >> 8 & 255) / 255.0,
            (hex_value & 255) / 255.0, alpha)


BODY = 0x2c2c2d          # window body
WELL = 0x232323          # recessed frames
WELL_OUTLINE = 0x0a0a0b
WELL_EDGE = 0x333535
TEXT = 0xd2d2d2          # captions and glyphs on dark
ACCENT = 0xdd7e4d        # lit states and value arcs
CAP_LIGHT = 0x3d3d3f     # knob cap, lit side
CAP_DARK = 0x2a2a2b      # knob cap, shaded side
TRACK = 0x1b1b1c         # value-arc track: the body darkened
KEY_TOP = 0xeee7da       # beige key body
KEY_BOTTOM = 0xcfc4b1    # its lower edge
KEY_SIDE = 0xa99d89      # the key's front face
KEY_PRINT = 0x3b3631     # symbol printed on the key


def set_colour(ctx, hex_value, alpha=1.0):
    ctx.set_source_rgba(*rgb(hex_value, alpha))


def mix(a, b, t):
    """Blend two hex colours."""
    ca, cb = rgb(a), rgb(b)
    return tuple(ca[i] + (cb[i] - ca[i]) * t for i in range(3))


# Pixels out ------------------------------------------------------------------------------

def surface_rgba(surface):
    """Unpremultiplied RGBA rows (height × width × 4) of a cairo ARGB32 surface."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = np.frombuffer(surface.get_data(), np.uint8).reshape(h, stride)[:, :w * 4]
    bgra = data.reshape(h, w, 4).astype(np.uint32)
    a = bgra[..., 3]
    out = np.empty((h, w, 4), np.uint8)
    safe = np.maximum(a, 1)
    for dst, src in ((0, 2), (1, 1), (2, 0)):
        c = (bgra[..., src] * 255 + safe // 2) // safe
        out[..., dst] = np.where(a == 0, 0, np.minimum(c, 255))
    out[..., 3] = a
    return out


def png_bytes(pixels):
    """PNG of RGBA or RGB rows, every row filtered alike with "none" or "up", whichever
    compresses better: both cost the decoder next to nothing, unlike the predicting
    filters. The film strips take "none": their frames already repeat runs within a row."""
    h, w, channels = pixels.shape
    rows = pixels.reshape(h, w * channels)
    up = np.empty_like(rows)
    up[0] = rows[0]
    up[1:] = rows[1:] - rows[:-1]
    best = None
    for kind, filtered in ((0, rows), (2, up)):
        raw = np.concatenate([np.full((h, 1), kind, np.uint8), filtered], axis=1).tobytes()
        packed = zlib.compress(raw, 9)
        if best is None or len(packed) < len(best):
            best = packed
        if h > 4000:
            break   # a film strip

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    colour_type = 6 if channels == 4 else 2
    header = struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", best)
            + chunk(b"IEND", b""))


class Output:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        # Leave an unchanged file alone, so that nothing downstream rebuilds for it.
        target = self.path(name)
        if os.path.exists(target):
            with open(target, "rb") as f:
                if f.read() == data:
                    return
        with open(target + ".part", "wb") as f:
            f.write(data)
        os.replace(target + ".part", target)

    def png(self, name, surface, opaque=False):
        pixels = surface_rgba(surface)
        if opaque:
            pixels = np.ascontiguousarray(pixels[..., :3])
        self.write(name, png_bytes(pixels))

    def strip(self, name, frames):
        self.write(name, png_bytes(np.concatenate(frames, axis=0)))


def new_surface(w, h):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    return surface, ctx


def gaussian_blur_alpha(alpha, sigma):
    """Separable Gaussian blur of a float alpha plane."""
    radius = max(1, int(math.ceil(sigma * 3)))
    xs = np.arange(-radius, radius + 1, dtype=np.float64)
    kernel = np.exp(-xs * xs / (2 * sigma * sigma))
    kernel /= kernel.sum()
    padded = np.pad(alpha, radius, mode="constant")
    rows = np.apply_along_axis(lambda r: np.convolve(r, kernel, mode="valid"), 1, padded)
    return np.apply_along_axis(lambda c: np.convolve(c, kernel, mode="valid"), 0, rows)


def alpha_plane(surface):
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = np.frombuffer(surface.get_data(), np.uint8).reshape(h, stride)[:, :w * 4]
    return data.reshape(h, w, 4)[..., 3].astype(np.float64) / 255.0


def rgba_from_alpha(alpha, colour):
    h, w = alpha.shape
    out = np.empty((h, w, 4), np.uint8)
    r, g, b, _ = rgb(colour)
    out[..., 0] = int(round(r * 255))
    out[..., 1] = int(round(g * 255))
    out[..., 2] = int(round(b * 255))
    out[..., 3] = np.clip(np.round(alpha * 255), 0, 255).astype(np.uint8)
    out[out[..., 3] == 0] = 0
    return out


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def light_gradient(x0, y0, x1, y1, light, dark):
    """A linear gradient along the light's direction, from the top left."""
    g = cairo.LinearGradient(x0, y0, x1, y1)
    g.add_color_stop_rgb(0, *rgb(light)[:3])
    g.add_color_stop_rgb(1, *rgb(dark)[:3])
    return g


# Knobs -----------------------------------------------------------------------------------

START = math.radians(135)        # 7:30, the unipolar arc's start
SWEEP = math.radians(270)        # to 4:30, clockwise
TOP = math.radians(270)          # 12 o'clock, the bipolar arc's start
FRAMES = 129


class KnobGeometry:
    # Stroke widths in strip pixels by frame size: shown at half size, the three knobs'
    # arcs and pointers come out nearly equally thick, a little bolder on the large knob.
    STROKES = {262: (7.5, 5.0), 132: (6.0, 4.0), 94: (5.0, 3.6)}

    def __init__(self, size):
        self.size = size
        self.c = size / 2.0
        self.arc_width, self.pointer_width = self.STROKES[size]
        self.ring = size * 0.5 - self.arc_width * 0.5 - size * 0.035
        gap = max(4.0, size * 0.045)
        self.cap = self.ring - self.arc_width * 0.5 - gap


def knob_base(geo):
    """Everything of a knob frame that does not move: track and cap."""
    surface, ctx = new_surface(geo.size, geo.size)
    c, cap = geo.c, geo.cap
    # Track of the value arc.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(geo.arc_width)
    set_colour(ctx, TRACK)
    ctx.arc(c, c, geo.ring, START, START + SWEEP)
    ctx.stroke()
    # Cap body with the light from the top left.
    ctx.arc(c, c, cap, 0, 2 * math.pi)
    ctx.set_source(light_gradient(c - cap, c - cap, c + cap, c + cap, CAP_LIGHT, CAP_DARK))
    ctx.fill()
    # A shallow dish on the cap's face, shaded the other way.
    face = cap * 0.80
    ctx.arc(c, c, face, 0, 2 * math.pi)
    ctx.set_source(light_gradient(c - face, c - face, c + face, c + face, 0x2e2e30, 0x353537))
    ctx.fill()
    # Rim: lighter at the top left, darker at the bottom right.
    rim = cairo.LinearGradient(c - cap, c - cap, c + cap, c + cap)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.22)
    rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.03)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.35)
    ctx.set_source(rim)
    ctx.set_line_width(max(1.5, geo.size * 0.008))
    ctx.arc(c, c, cap - ctx.get_line_width() / 2, 0, 2 * math.pi)
    ctx.stroke()
    return surface


def knob_frame(base, geo, t, bipolar):
    surface, ctx = new_surface(geo.size, geo.size)
    ctx.set_source_surface(base, 0, 0)
    ctx.paint()
    c = geo.c
    angle = START + SWEEP * t
    # Value arc.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(geo.arc_width)
    set_colour(ctx, ACCENT)
    if bipolar:
        lo, hi = sorted((TOP, angle))
        if hi - lo > 1e-6:
            ctx.arc(c, c, geo.ring, lo, hi)
            ctx.stroke()
        else:
            ctx.arc(c, c, geo.ring, lo - 0.001, lo + 0.001)
            ctx.stroke()
    elif t > 0:
        ctx.arc(c, c, geo.ring, START, angle)
        ctx.stroke()
    # Pointer line on the cap.
    inner, outer = geo.cap * 0.38, geo.cap * 0.84
    ctx.set_line_width(geo.pointer_width)
    set_colour(ctx, TEXT)
    ctx.move_to(c + inner * math.cos(angle), c + inner * math.sin(angle))
    ctx.line_to(c + outer * math.cos(angle), c + outer * math.sin(angle))
    ctx.stroke()
    return surface


def knob_strip(out, name, size, bipolar):
    geo = KnobGeometry(size)
    base = knob_base(geo)
    frames = [surface_rgba(knob_frame(base, geo, i / (FRAMES - 1), bipolar))
              for i in range(FRAMES)]
    out.strip(name, frames)


def knob_shadow(out, name, size):
    geo = KnobGeometry(size)
    surface, ctx = new_surface(size, size)
    ctx.set_source_rgba(0, 0, 0, 1)
    offset = size * 0.025
    ctx.arc(geo.c + offset, geo.c + offset * 1.6, geo.cap * 0.98, 0, 2 * math.pi)
    ctx.fill()
    alpha = gaussian_blur_alpha(alpha_plane(surface), size * 0.03) * 0.5
    out.write(name, png_bytes(rgba_from_alpha(alpha, 0x000000)))


# Window background ------------------------------------------------------------------------

def background(out):
    w, h = 960, 920
    surface, ctx = new_surface(w, h)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, *mix(BODY, 0xffffff, 0.025))
    g.add_color_stop_rgb(1, *mix(BODY, 0x000000, 0.06))
    ctx.set_source(g)
    ctx.paint()
    # The one light, from the top left.
    light = cairo.RadialGradient(0, 0, 0, 0, 0, 1300)
    light.add_color_stop_rgba(0, 1, 1, 1, 0.035)
    light.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.set_source(light)
    ctx.paint()
    # Top bar: a slightly darker band with a lit edge below it.
    bar = 92
    g = cairo.LinearGradient(0, 0, 0, bar)
    g.add_color_stop_rgb(0, *mix(BODY, 0x000000, 0.12))
    g.add_color_stop_rgb(1, *mix(BODY, 0x000000, 0.20))
    ctx.set_source(g)
    ctx.rectangle(0, 0, w, bar)
    ctx.fill()
    set_colour(ctx, 0x000000, 0.55)
    ctx.rectangle(0, bar, w, 2)
    ctx.fill()
    set_colour(ctx, 0xffffff, 0.05)
    ctx.rectangle(0, bar + 2, w, 2)
    ctx.fill()
    out.png("background.png", surface, opaque=True)


# Display background, gears box --------------------------------------------------------------

def recessed_well(ctx, x, y, w, h, r):
    # Highlight edge one pixel lower, as the top-bar frames draw it.
    rounded_rect(ctx, x, y + 2, w, h, r)
    set_colour(ctx, WELL_EDGE, 0.7)
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, r)
    set_colour(ctx, WELL_OUTLINE)
    ctx.fill()
    rounded_rect(ctx, x + 2, y + 2, w - 4, h - 4, r - 2)
    g = cairo.LinearGradient(0, y, 0, y + h)
    g.add_color_stop_rgb(0, *mix(WELL, 0x000000, 0.25))
    g.add_color_stop_rgb(0.15, *rgb(WELL)[:3])
    g.add_color_stop_rgb(1, *mix(WELL, 0xffffff, 0.02))
    ctx.set_source(g)
    ctx.fill()


def wavebox(out):
    w, h = 186, 142
    surface, ctx = new_surface(w, h)
    recessed_well(ctx, 2, 1, w - 4, h - 6, 18)
    # Quiet guides: the centre line and quarter marks.
    set_colour(ctx, 0xffffff, 0.05)
    ctx.set_line_width(2)
    mid = 8 + (h - 18 - 16) / 2 + 6
    ctx.move_to(20, mid)
    ctx.line_to(w - 20, mid)
    ctx.stroke()
    for i in range(1, 4):
        x = 20 + (w - 40) * i / 4
        ctx.move_to(x, 18)
        ctx.line_to(x, h - 22)
        ctx.set_dash([2, 6])
        ctx.stroke()
    ctx.set_dash([])
    out.png("wavebox.png", surface)


def gears_box(out):
    w, h = 704, 132
    wx, wy, ww, wh = 16, 14, 668, 100
    surface, ctx = new_surface(w, h)
    # Bezel around the window, raised, lit from the top left.
    rounded_rect(ctx, 1, 1, w - 2, h - 2, 14)
    rounded_rect(ctx, wx, wy, ww, wh, 6)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.set_source(light_gradient(0, 0, 0, h, 0x39393b, 0x27272a))
    ctx.fill_preserve()
    set_colour(ctx, 0x000000, 0.6)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    # Rim light on the bezel's upper edge.
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 12)
    rim = cairo.LinearGradient(0, 0, 0, h)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.16)
    rim.add_color_stop_rgba(0.4, 1, 1, 1, 0.0)
    ctx.set_source(rim)
    ctx.set_line_width(2)
    ctx.stroke()
    # The window's inner shadow: it is recessed.
    rounded_rect(ctx, wx - 2, wy - 2, ww + 4, wh + 4, 8)
    set_colour(ctx, 0x000000, 0.8)
    ctx.set_line_width(3)
    ctx.stroke()
    for i, a in enumerate((0.45, 0.30, 0.18, 0.08)):
        set_colour(ctx, 0x000000, a)
        ctx.rectangle(wx, wy + i * 2, ww, 2)
        ctx.fill()
    # Glass: a faint sheen over the top of the window.
    g = cairo.LinearGradient(0, wy, 0, wy + wh)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.07)
    g.add_color_stop_rgba(0.45, 1, 1, 1, 0.015)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    rounded_rect(ctx, wx, wy, ww, wh, 6)
    ctx.set_source(g)
    ctx.fill()
    out.png("gears_box.png", surface)


# Gears ------------------------------------------------------------------------------------

GEAR_FRAMES = 280
GEAR_W, GEAR_H = 668, 100
MODULE = 6.0                 # pitch diameter per tooth, in pixels
TEETH_PER_LOOP = 8           # every wheel turns this many teeth in one loop
# Every wheel has a multiple of four teeth and a quarter as many spokes or holes, so that
# turning TEETH_PER_LOOP (a multiple of four) teeth brings it back onto itself: frame 0
# follows the last frame without a jump.


def tooth_ring(ctx, cx, cy, teeth, angle, module):
    pitch = module * teeth / 2.0
    outer = pitch + module * 0.9
    root = pitch - module * 1.1
    step = 2 * math.pi / teeth
    ctx.new_sub_path()
    for i in range(teeth):
        a = angle + i * step
        ctx.arc(cx, cy, root, a - step * 0.5, a - step * 0.29)
        for r, b in ((outer, a - step * 0.15), (outer, a + step * 0.15)):
            ctx.line_to(cx + r * math.cos(b), cy + r * math.sin(b))
        ctx.arc(cx, cy, root, a + step * 0.29, a + step * 0.5)
    ctx.close_path()


def draw_gear(ctx, cx, cy, teeth, angle, light, dark, module=MODULE, rim_alpha=1.0):
    pitch = module * teeth / 2.0
    root = pitch - module * 1.1
    rim_inner = root - module * 1.3
    hub = max(pitch * 0.24, module * 1.8)
    windows = teeth // 4
    reach = pitch + module
    lit = light_gradient(cx - reach, cy - reach, cx + reach, cy + reach, light, dark)

    ctx.push_group()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    tooth_ring(ctx, cx, cy, teeth, angle, module)
    ctx.set_source(lit)
    ctx.fill()
    # The web inside the rim sits a little lower: the light reaches it less.
    ctx.arc(cx, cy, rim_inner, 0, 2 * math.pi)
    ctx.set_source(light_gradient(cx - reach, cy - reach, cx + reach, cy + reach,
                                  mix_hex(light, 0x000000, 0.22), mix_hex(dark, 0x000000, 0.10)))
    ctx.fill()
    # Windows between the spokes, cut through, with rounded corners.
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    corner = module * 0.9
    inner_r, outer_r = hub + module * 1.2 + corner, rim_inner - module * 0.7 - corner
    if windows >= 4 and outer_r - inner_r > module:
        spoke = module * 1.5
        for k in range(windows):
            a0 = angle + 2 * math.pi * k / windows
            a1 = a0 + 2 * math.pi / windows
            half_out = (spoke / 2 + corner) / outer_r
            half_in = (spoke / 2 + corner) / inner_r
            ctx.new_sub_path()
            ctx.arc(cx, cy, outer_r, a0 + half_out, a1 - half_out)
            ctx.arc_negative(cx, cy, inner_r, a1 - half_in, a0 + half_in)
            ctx.close_path()
            ctx.set_line_width(corner * 2)
            ctx.fill_preserve()
            ctx.stroke()
    else:
        for k in range(windows):
            a = angle + 2 * math.pi * (k + 0.5) / windows
            r = (hub + rim_inner) / 2
            ctx.arc(cx + r * math.cos(a), cy + r * math.sin(a), (rim_inner - hub) * 0.32, 0,
                    2 * math.pi)
            ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    # Hub boss and axle.
    ctx.arc(cx, cy, hub, 0, 2 * math.pi)
    ctx.set_source(lit)
    ctx.fill()
    ctx.arc(cx, cy, hub * 0.42, 0, 2 * math.pi)
    set_colour(ctx, 0x161617)
    ctx.fill()
    ctx.pop_group_to_source()
    ctx.paint()

    # Rim light along the teeth: bright where they face the top left.
    tooth_ring(ctx, cx, cy, teeth, angle, module)
    rim = cairo.LinearGradient(cx - reach, cy - reach, cx + reach, cy + reach)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.28 * rim_alpha)
    rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.45 * rim_alpha)
    ctx.set_source(rim)
    ctx.set_line_width(1.5)
    ctx.stroke()
    ctx.arc(cx, cy, hub, 0, 2 * math.pi)
    ctx.set_source(rim)
    ctx.stroke()


def mix_hex(a, b, t):
    r, g, bl = mix(a, b, t)
    return int(round(r * 255)) << 16 | int(round(g * 255)) << 8 | int(round(bl * 255))


def gear_train(spec, module):
    """Wheels in a row, each meshing with the one before it: (teeth, centre x of the first
    wheel or None, centre y)."""
    wheels = []
    prev = None
    for teeth, first_x, y in spec:
        if prev is None:
            cx, cy, phase = first_x, y, 0.0
        else:
            pteeth, px, py, pphase, _ = prev
            dist = module * (teeth + pteeth) / 2.0
            dy = y - py
            cx = px + math.sqrt(max(dist * dist - dy * dy, 1.0))
            cy = y
            contact = math.atan2(cy - py, cx - px)
            # The last wheel's tooth position at the contact, in teeth, meets a gap of
            # this one, counted the other way round as the two turn in opposite senses.
            teeth_at_contact = (contact - pphase) * pteeth / (2 * math.pi)
            phase = contact + math.pi + 2 * math.pi / teeth * (teeth_at_contact + 0.5)
        direction = 1 if len(wheels) % 2 == 0 else -1
        wheels.append((teeth, cx, cy, phase, direction))
        prev = wheels[-1]
    return wheels


FRONT = gear_train([(24, 58, -12), (16, None, 66), (28, None, 22), (12, None, 84),
                    (20, None, 32), (16, None, 74), (24, None, 30)], MODULE)
BACK_MODULE = 7.0
BACK = gear_train([(32, 20, 70), (32, None, 18), (32, None, 76), (32, None, 24)], BACK_MODULE)


def gears_frame(f):
    surface, ctx = new_surface(GEAR_W, GEAR_H)
    g = cairo.LinearGradient(0, 0, 0, GEAR_H)
    g.add_color_stop_rgb(0, *rgb(0x171718)[:3])
    g.add_color_stop_rgb(1, *rgb(0x1c1c1d)[:3])
    ctx.set_source(g)
    ctx.paint()
    loop = 2 * math.pi * TEETH_PER_LOOP * f / GEAR_FRAMES
    # A second, darker train further back gives the window depth; it turns the other way.
    for teeth, cx, cy, phase, direction in BACK:
        draw_gear(ctx, cx, cy, teeth, phase - direction * loop / teeth, 0x2b2b2d, 0x1f1f20,
                  BACK_MODULE, rim_alpha=0.35)
    # Soft shade that the front train casts on the back one.
    for teeth, cx, cy, phase, direction in FRONT:
        ctx.arc(cx + 3, cy + 5, MODULE * teeth / 2.0 + MODULE, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.18)
        ctx.fill()
    for i, (teeth, cx, cy, phase, direction) in enumerate(FRONT):
        light, dark = (0x5e5e61, 0x323234) if i % 2 == 0 else (0x535356, 0x2d2d2f)
        draw_gear(ctx, cx, cy, teeth, phase + direction * loop / teeth, light, dark)
    return surface_rgba(surface)[..., 1]


def gears(out):
    grey = np.concatenate([gears_frame(f) for f in range(GEAR_FRAMES)], axis=0)
    pgm = out.path("gears.pgm")
    with open(pgm, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (GEAR_W, GEAR_H * GEAR_FRAMES))
        f.write(grey.tobytes())
    # Progressive with the fewest scans the format allows (DC, then all AC at once): the
    # decoder then does little more work than for a baseline file. One grey channel keeps
    # the file and its decoding small; the wheels are grey anyway.
    scans = out.path("gears.scans")
    with open(scans, "w") as f:
        f.write("0: 0 0 0 0;\n0: 1 63 0 0;\n")
    jpeg = subprocess.run([CJPEG, "-quality", "82", "-progressive", "-scans", scans, pgm],
                          check=True, stdout=subprocess.PIPE).stdout
    os.remove(pgm)
    os.remove(scans)
    out.write("gears.jpg", jpeg)


# Top-bar icons --------------------------------------------------------------------------

def icon_pair(out, name, w, h, draw, lit_colour=TEXT, dim_colour=TEXT, dim_alpha=0.6):
    for suffix, colour, alpha in (("on", lit_colour, 1.0), ("off", dim_colour, dim_alpha)):
        surface, ctx = new_surface(w, h)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(3.0)
        draw(ctx, w, h)
        ctx.set_operator(cairo.OPERATOR_IN)
        set_colour(ctx, colour, alpha)
        ctx.paint()
        out.png("%s_%s_2x.png" % (name, suffix), surface)


def stroke_black(ctx):
    ctx.set_source_rgb(0, 0, 0)
    ctx.stroke()


def draw_prev(ctx, w, h):
    ctx.move_to(w / 2 - 7, h / 2 + 3.5)
    ctx.line_to(w / 2, h / 2 - 3.5)
    ctx.line_to(w / 2 + 7, h / 2 + 3.5)
    stroke_black(ctx)


def draw_next(ctx, w, h):
    ctx.move_to(w / 2 - 7, h / 2 - 3.5)
    ctx.line_to(w / 2, h / 2 + 3.5)
    ctx.line_to(w / 2 + 7, h / 2 - 3.5)
    stroke_black(ctx)


def draw_save(ctx, w, h):
    x, y, s = 14, 14, 22
    ctx.move_to(x + 3, y)
    ctx.line_to(x + s - 5, y)
    ctx.line_to(x + s, y + 5)
    ctx.line_to(x + s, y + s - 3)
    ctx.arc(x + s - 3, y + s - 3, 3, 0, math.pi / 2)
    ctx.line_to(x + 3, y + s)
    ctx.arc(x + 3, y + s - 3, 3, math.pi / 2, math.pi)
    ctx.line_to(x, y + 3)
    ctx.arc(x + 3, y + 3, 3, math.pi, 1.5 * math.pi)
    ctx.close_path()
    stroke_black(ctx)
    ctx.rectangle(x + 6, y, 9, 6)
    stroke_black(ctx)
    ctx.arc(x + s / 2, y + s - 6.5, 3, 0, 2 * math.pi)
    stroke_black(ctx)


def draw_delete(ctx, w, h):
    ctx.move_to(14, 17)
    ctx.line_to(36, 17)
    stroke_black(ctx)
    ctx.move_to(21, 17)
    ctx.line_to(22, 13)
    ctx.line_to(28, 13)
    ctx.line_to(29, 17)
    stroke_black(ctx)
    ctx.move_to(16.5, 17)
    ctx.line_to(18, 36)
    ctx.line_to(32, 36)
    ctx.line_to(33.5, 17)
    stroke_black(ctx)
    for x in (22.5, 27.5):
        ctx.move_to(x, 22)
        ctx.line_to(x, 31)
        stroke_black(ctx)


def draw_random(ctx, w, h):
    rounded_rect(ctx, 14, 14, 22, 22, 5)
    stroke_black(ctx)
    ctx.set_source_rgb(0, 0, 0)
    for dx, dy in ((-5.5, -5.5), (0, 0), (5.5, 5.5), (5.5, -5.5), (-5.5, 5.5)):
        ctx.arc(25 + dx, 25 + dy, 2.1, 0, 2 * math.pi)
        ctx.fill()


def draw_bell(ctx, w, h):
    cx = w / 2
    ctx.move_to(cx - 9, 27)
    ctx.curve_to(cx - 7, 25, cx - 7.5, 22, cx - 7.5, 19)
    ctx.curve_to(cx - 7.5, 13, cx - 4, 10, cx, 10)
    ctx.curve_to(cx + 4, 10, cx + 7.5, 13, cx + 7.5, 19)
    ctx.curve_to(cx + 7.5, 22, cx + 7, 25, cx + 9, 27)
    ctx.close_path()
    stroke_black(ctx)
    ctx.move_to(cx - 3, 31)
    ctx.line_to(cx + 3, 31)
    stroke_black(ctx)


def draw_more(ctx, w, h):
    ctx.set_source_rgb(0, 0, 0)
    for dx in (-8, 0, 8):
        ctx.arc(w / 2 + dx, h / 2, 2.6, 0, 2 * math.pi)
        ctx.fill()


def draw_power(ctx, w, h):
    cx, cy, r = w / 2, h / 2 + 1, 9
    ctx.arc(cx, cy, r, math.radians(-55), math.radians(235))
    stroke_black(ctx)
    ctx.move_to(cx, cy - r - 2)
    ctx.line_to(cx, cy - 1)
    stroke_black(ctx)


# Sync note ---------------------------------------------------------------------------------

def note_shape(ctx, w, h):
    # An eighth note: head, stem and flag.
    cx, cy = w / 2 - 4, h / 2 + 10
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-22))
    ctx.scale(1.3, 0.92)
    ctx.arc(0, 0, 6.6, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()
    ctx.rectangle(cx + 6.0, cy - 28, 3.2, 27)
    ctx.fill()
    ctx.move_to(cx + 9.2, cy - 28)
    ctx.curve_to(cx + 11, cy - 20, cx + 20, cy - 19, cx + 16, cy - 7)
    ctx.curve_to(cx + 16, cy - 13.5, cx + 12.5, cy - 16.5, cx + 9.2, cy - 17.5)
    ctx.close_path()
    ctx.fill()


def sync(out):
    """The LFO Sync pair: a dim note while off, a bright one with a soft halo while on."""
    w = h = 52
    glyph, ctx = new_surface(w, h)
    ctx.set_source_rgb(0, 0, 0)
    note_shape(ctx, w, h)
    alpha = alpha_plane(glyph)
    halo = gaussian_blur_alpha(alpha, 3.0) * 0.55
    out.write("sync_on.png", png_bytes(rgba_from_alpha(alpha + halo * (1 - alpha), ACCENT)))
    out.write("sync_off.png", png_bytes(rgba_from_alpha(alpha, 0x7a4a30)))


# Keys ----------------------------------------------------------------------------------------

def key_body(ctx, w, h, lit):
    x, y, kw, kh = 10, 6, w - 22, h - 22
    r = 14
    # Soft drop shadow down-right.
    for i in range(6, 0, -1):
        rounded_rect(ctx, x + 2 + i * 0.6, y + 4 + i, kw, kh, r + i)
        ctx.set_source_rgba(0, 0, 0, 0.06)
        ctx.fill()
    # Front face (the key's lower edge).
    rounded_rect(ctx, x, y + 5, kw, kh, r)
    set_colour(ctx, KEY_SIDE)
    ctx.fill()
    # Top.
    rounded_rect(ctx, x, y, kw, kh - 4, r)
    top, bottom = (KEY_TOP, KEY_BOTTOM)
    if lit:
        top, bottom = 0xf4eee3, 0xd8cebd
    ctx.set_source(light_gradient(x, y, x + kw * 0.3, y + kh, top, bottom))
    ctx.fill_preserve()
    rim = cairo.LinearGradient(x, y, x + kw, y + kh)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.8)
    rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.18)
    ctx.set_source(rim)
    ctx.set_line_width(2)
    ctx.stroke()
    return x + kw / 2, y + (kh - 4) / 2


def play_symbol(ctx, cx, cy):
    ctx.move_to(cx - 14, cy - 19)
    ctx.line_to(cx + 20, cy)
    ctx.line_to(cx - 14, cy + 19)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(6)
    ctx.stroke_preserve()
    ctx.fill()


def chain_symbol(ctx, cx, cy):
    # Two oval links along the diagonal, the second passing through the first: the one
    # in front is cut where it crosses over the other, so they read as interlocked.
    ctx.set_line_width(6)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-40))
    rounded_rect(ctx, -30, -9, 36, 18, 9)
    ctx.stroke()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.rectangle(-9, -14, 6, 8)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    rounded_rect(ctx, -6, -9, 36, 18, 9)
    ctx.stroke()
    ctx.restore()


def key(out, name, symbol, lit):
    w, h = 159, 148
    surface, ctx = new_surface(w, h)
    cx, cy = key_body(ctx, w, h, lit)
    glyph, gctx = new_surface(w, h)
    gctx.set_source_rgb(0, 0, 0)
    symbol(gctx, cx, cy)
    alpha = alpha_plane(glyph)
    if lit:
        # The symbol glows: a wide faint warmth on the key face, a tighter halo, then the
        # symbol itself in the accent colour.
        warmth = cairo.RadialGradient(cx, cy, 0, cx, cy, 48)
        warmth.add_color_stop_rgba(0, *rgb(ACCENT)[:3], 0.16)
        warmth.add_color_stop_rgba(1, *rgb(ACCENT)[:3], 0.0)
        rounded_rect(ctx, 10, 6, w - 22, h - 26, 14)
        ctx.set_source(warmth)
        ctx.fill()
        halo = gaussian_blur_alpha(alpha, 6.0)
        halo_img = rgba_from_alpha(np.clip(halo * 1.3, 0, 1), ACCENT)
        ctx.set_source_surface(image_surface(halo_img), 0, 0)
        ctx.paint()
        sym = rgba_from_alpha(alpha, ACCENT)
    else:
        sym = rgba_from_alpha(alpha * 0.92, KEY_PRINT)
    ctx.set_source_surface(image_surface(sym), 0, 0)
    ctx.paint()
    out.png(name, surface)


def image_surface(rgba):
    """A cairo surface from unpremultiplied RGBA rows."""
    h, w, _ = rgba.shape
    a = rgba[..., 3].astype(np.uint32)
    bgra = np.empty((h, w, 4), np.uint8)
    for dst, src in ((0, 2), (1, 1), (2, 0)):
        bgra[..., dst] = ((rgba[..., src].astype(np.uint32) * a + 127) // 255).astype(np.uint8)
    bgra[..., 3] = rgba[..., 3]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = surface.get_stride()
    buf = np.frombuffer(surface.get_data(), np.uint8).reshape(h, stride)
    buf[:, :w * 4] = bgra.reshape(h, w * 4)
    surface.mark_dirty()
    return surface


# Padlock ---------------------------------------------------------------------------------------

def lock_png(out):
    s = 64
    surface, ctx = new_surface(s, s)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(7)
    set_colour(ctx, TEXT)
    ctx.arc(32, 27, 11, math.pi, 2 * math.pi)
    ctx.line_to(43, 30)
    ctx.move_to(21, 30)
    ctx.line_to(21, 27)
    ctx.stroke()
    rounded_rect(ctx, 12, 28, 40, 30, 6)
    ctx.set_source(light_gradient(12, 28, 52, 58, 0xe4e4e4, 0xb8b8b8))
    ctx.fill()
    set_colour(ctx, 0x202020)
    ctx.arc(32, 40, 4, 0, 2 * math.pi)
    ctx.fill()
    ctx.rectangle(30.5, 41, 3, 9)
    ctx.fill()
    out.png("lock.png", surface)


# Vector glyphs --------------------------------------------------------------------------------

def svg(view_w, view_h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d">%s</svg>\n'
            % (view_w, view_h, body)).encode()


def svg_path(d):
    return '<path fill="#000000" fill-rule="evenodd" d="%s"/>' % d


def circle_d(cx, cy, r, clockwise=True):
    sweep = 1 if clockwise else 0
    return ("M%g %gA%g %g 0 1 %d %g %gA%g %g 0 1 %d %g %gZ"
            % (cx - r, cy, r, r, sweep, cx + r, cy, r, r, sweep, cx - r, cy))


def rrect_d(x, y, w, h, r):
    return ("M%g %gH%gA%g %g 0 0 1 %g %gV%gA%g %g 0 0 1 %g %gH%gA%g %g 0 0 1 %g %gV%g"
            "A%g %g 0 0 1 %g %gZ"
            % (x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h,
               x + r, r, r, x, y + h - r, y + r, r, r, x + r, y))


def gear_d(cx, cy, teeth, outer, root, hole):
    step = 2 * math.pi / teeth
    pts = []
    for i in range(teeth):
        a = i * step - math.pi / 2
        for r, b in ((root, a - step * 0.5), (root, a - step * 0.27), (outer, a - step * 0.15),
                     (outer, a + step * 0.15), (root, a + step * 0.27)):
            pts.append("%.1f %.1f" % (cx + r * math.cos(b), cy + r * math.sin(b)))
    return "M" + "L".join(pts) + "Z" + circle_d(cx, cy, hole)


def lock_d(open_shackle):
    # 512 × 512: body 96…416 × 224…464, shackle 56 thick.
    body = rrect_d(88, 224, 336, 248, 40)
    keyhole = circle_d(256, 326, 34) + "M240 340H272V404H240Z"
    if open_shackle:
        shackle = ("M300 224V140A84 84 0 0 1 468 140V184H412V140A28 28 0 0 0 356 140V224Z")
    else:
        shackle = ("M144 224V156A112 112 0 0 1 368 156V224H312V156A56 56 0 0 0 200 156V224Z")
    return body + keyhole + shackle


def polygon_d(points):
    """A closed polygon turning clockwise on screen, whichever way the points run, so that
    overlapping pieces stay filled under the nonzero rule."""
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
    if area < 0:
        points = points[::-1]
    return "M" + "L".join("%.0f %.0f" % p for p in points) + "Z"


def bezier(p0, p1, p2, p3, n=16):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return pts


def leaf(base, tip, bulge):
    """An almond leaf from its base to its tip, bulging by the given fraction each side."""
    (bx, by), (tx, ty) = base, tip
    dx, dy = tx - bx, ty - by
    nx, ny = -dy * bulge, dx * bulge
    side_a = bezier(base, (bx + dx * 0.25 + nx, by + dy * 0.25 + ny),
                    (bx + dx * 0.75 + nx, by + dy * 0.75 + ny), tip)
    side_b = bezier(tip, (bx + dx * 0.75 - nx, by + dy * 0.75 - ny),
                    (bx + dx * 0.25 - nx, by + dy * 0.25 - ny), base)
    return side_a[:-1] + side_b[:-1]


def disc(cx, cy, r, n=40):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n))
            for i in range(n)]


def logo_path():
    """The maker's mark: a sprout rising from a mound of moss towards a bright dot, in a
    ring. Nonzero filling: the ring's inner circle runs against its outer one."""
    ring = circle_d(750, 750, 720) + circle_d(750, 750, 628, clockwise=False)
    stem = ([(712, 1190)] + bezier((712, 1190), (712, 1040), (700, 930), (724, 800), 10)[1:]
            + bezier((788, 800), (772, 930), (788, 1040), (788, 1190), 10))
    mound = (bezier((400, 1215), (520, 1080), (980, 1080), (1100, 1215), 20)
             + bezier((1100, 1215), (960, 1245), (540, 1245), (400, 1215), 20)[1:-1])
    pieces = [stem, mound, leaf((730, 930), (440, 760), 0.30), leaf((770, 850), (1080, 620), 0.30),
              disc(750, 455, 105)]
    return ('<path fill="#000000" d="%s"/>'
            % (ring + "".join(polygon_d(p) for p in pieces)))


def glyphs():
    g = {}
    # Corner resizer: an L bracket along the right and bottom edges, rounded ends.
    g["corner.svg"] = svg(512, 512, svg_path(
        "M392 96A56 56 0 0 1 448 152V392A56 56 0 0 1 392 448H152A56 56 0 0 1 152 336H336V152"
        "A56 56 0 0 1 392 96Z"))
    g["locksolid.svg"] = svg(512, 512, svg_path(lock_d(False)))
    g["unlocksolid.svg"] = svg(512, 512, svg_path(lock_d(True)))
    g["brightmosslogo.svg"] = svg(1500, 1500, logo_path())
    # Social links: plain pictures of what each network is about.
    g["discord.svg"] = svg(640, 512, svg_path(   # a speech bubble, someone typing
        "M184 64H456A120 120 0 0 1 576 184V264A120 120 0 0 1 456 384H304L168 472L204 384H184"
        "A120 120 0 0 1 64 264V184A120 120 0 0 1 184 64Z"
        + circle_d(200, 224, 36) + circle_d(320, 224, 36) + circle_d(440, 224, 36)))
    g["instagram.svg"] = svg(448, 512, svg_path(   # a camera
        rrect_d(16, 136, 416, 304, 56) + "M144 136L176 80H272L304 136Z"
        + circle_d(224, 288, 104) + circle_d(224, 288, 60) + circle_d(360, 200, 20)))
    g["bluesky.svg"] = svg(512, 512, svg_path(   # a cloud in an open sky
        "M136 400A96 96 0 0 1 120 210A130 130 0 0 1 372 176A112 112 0 0 1 392 400Z"))
    g["facebook.svg"] = svg(512, 512, svg_path(   # two friends
        circle_d(180, 170, 76) + "M36 448A144 144 0 0 1 324 448Z"
        + circle_d(352, 196, 64) + "M344 448A146 146 0 0 0 298 318A120 120 0 0 1 480 448Z"))
    g["youtube.svg"] = svg(576, 512, svg_path(   # a monitor playing a film
        rrect_d(16, 56, 544, 344, 56) + rrect_d(64, 104, 448, 248, 20)
        + "M244 168L360 228L244 288Z" + "M224 472L252 416H324L352 472Z"))
    # Options menu: a gear.
    g["gear.svg"] = svg(640, 512, svg_path(gear_d(320, 256, 8, 236, 176, 78)))
    # Notification rows.
    g["download.svg"] = svg(512, 512, svg_path(
        "M224 40H288V262L364 186L410 232L256 386L102 232L148 186L224 262Z"
        "M40 336H104V408H408V336H472V472H40Z"))
    g["mehblank.svg"] = svg(512, 512, svg_path(
        circle_d(256, 256, 236) + circle_d(256, 256, 176, False)
        + circle_d(184, 212, 32, True) + circle_d(328, 212, 32, True)))
    g["newspaper.svg"] = svg(512, 512, svg_path(
        rrect_d(56, 72, 400, 368, 40) + rrect_d(104, 120, 304, 272, 12)
        + "M136 152H376V216H136Z" + "M136 248H248V272H136Z" + "M136 296H248V320H136Z"
        + "M136 344H248V360H136Z" + "M280 248H376V360H280Z"))
    return g


# Fonts ---------------------------------------------------------------------------------------

def fonts(out, font_folder):
    import logging
    from fontTools import subset
    from fontTools.ttLib import TTFont

    # The source's kerning subtable outgrows its 16-bit length field, which the reader
    # mends with a warning; the cut one fits again.
    logging.getLogger("fontTools").setLevel(logging.ERROR)

    # Latin-1 and Latin Extended-A (the letters of preset names typed in most European
    # languages), the common punctuation and the few signs the value texts use.
    unicodes = (list(range(0x20, 0x7f)) + list(range(0xa0, 0x180))
                + [0x192, 0x2c6, 0x2c7, 0x2d8, 0x2d9, 0x2da, 0x2db, 0x2dc, 0x2dd]
                + list(range(0x2010, 0x2023)) + [0x2026, 0x2030, 0x2039, 0x203a, 0x2044,
                                                 0x20ac, 0x2122, 0x2190, 0x2191, 0x2192,
                                                 0x2193, 0x2212, 0x2248, 0x2260, 0x2264,
                                                 0x2265, 0x221e])
    for source, name in (("OpenSans-Regular.ttf", "OpenSans-Regular.ttf"),
                         ("OpenSans-Bold.ttf", "OpenSans-Bold.ttf")):
        options = subset.Options()
        options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14]
        options.notdef_outline = True
        options.recalc_timestamp = False
        options.drop_tables += ["DSIG"]
        # The framework's text layout on Linux kerns from the old table only.
        options.legacy_kern = True
        font = TTFont(os.path.join(font_folder, source), recalcTimestamp=False)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
        target = out.path(name) + ".tmp"
        font.save(target)
        with open(target, "rb") as f:
            data = f.read()
        os.remove(target)
        out.write(name, data)


# -------------------------------------------------------------------------------------------

CJPEG = "cjpeg"


def main():
    global CJPEG
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    if len(sys.argv) == 4:
        CJPEG = sys.argv[3]
    out = Output(sys.argv[1])

    background(out)
    knob_strip(out, "main_knob.png", 262, bipolar=False)
    knob_strip(out, "knob_bipolar.png", 262, bipolar=True)
    knob_strip(out, "speed_knob.png", 94, bipolar=False)
    knob_strip(out, "small_knob1.png", 132, bipolar=False)
    knob_shadow(out, "knob_shadow.png", 262)
    knob_shadow(out, "speed_knob_shadow.png", 94)
    knob_shadow(out, "small_knob1_shadow.png", 132)
    key(out, "sidechain_off.png", chain_symbol, lit=False)
    key(out, "sidechain_on.png", chain_symbol, lit=True)
    key(out, "start.png", play_symbol, lit=False)
    key(out, "stop.png", play_symbol, lit=True)
    gears(out)
    gears_box(out)
    wavebox(out)
    sync(out)
    lock_png(out)

    icon_pair(out, "prev", 42, 24, draw_prev)
    icon_pair(out, "next", 42, 24, draw_next)
    icon_pair(out, "save", 50, 50, draw_save)
    icon_pair(out, "delete", 50, 50, draw_delete)
    icon_pair(out, "random", 50, 50, draw_random)
    icon_pair(out, "bell", 40, 40, draw_bell)
    icon_pair(out, "more", 40, 40, draw_more)
    # Bypass: lit while the effect runs, dark while bypassed.
    icon_pair(out, "bypass", 40, 40, draw_power, lit_colour=ACCENT, dim_alpha=0.35)

    for name, data in glyphs().items():
        out.write(name, data)
    fonts(out, sys.argv[2])


if __name__ == "__main__":
    main()
