#!/usr/bin/env python3
"""Generate src/pc/rom_fonts.cpp: the 8x14 and 8x8 ROM fonts of the emulated
PC in code page 437 order, and src/display/cga/cga_upper_glyphs.cpp: the CGA
program's own glyphs for characters 128 to 255 (the 8x8 font's, with the pad
pictures at 0xB0 to 0xC7).

The glyphs come from two console fonts of Debian's console-setup-linux
package (PSF files with a Unicode table):
    /usr/share/consolefonts/Uni2-Terminus14.psf.gz   8 x 14
    /usr/share/consolefonts/Uni2-VGA8.psf.gz         8 x 8
Each code page 437 position 0x00-0xFF is mapped to its Unicode character and
looked up in the font's Unicode table.  Characters a font lacks are drawn
here (the block elements always, so that shades and half blocks fill their
cell exactly); the script prints which ones it drew.

Usage: tools/gen_rom_fonts.py [output [cga-output]]   (python3 standard library only)
The build does not run this script: its output is kept in the repository.
"""
import gzip
import os
import struct
import sys

FONT_DIR = "/usr/share/consolefonts"
FONT_14 = os.path.join(FONT_DIR, "Uni2-Terminus14.psf.gz")
FONT_8 = os.path.join(FONT_DIR, "Uni2-VGA8.psf.gz")

# Code page 437 positions 0x01-0x1F and 0x7F are graphic symbols.
LOW_SYMBOLS = "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9" \
              "\u2642\u2640\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6" \
              "\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
assert len(LOW_SYMBOLS) == 31


def cp437_unicode(code):
    """The Unicode character shown at a code page 437 position (None: blank)."""
    if code == 0:
        return None
    if code < 0x20:
        return LOW_SYMBOLS[code - 1]
    if code == 0x7F:
        return "\u2302"
    return bytes([code]).decode("cp437")


class PsfFont:
    def __init__(self, path):
        data = gzip.open(path).read()
        if data[:2] == b"\x36\x04":
            mode, self.height = data[2], data[3]
            self.width = 8
            count = 512 if mode & 1 else 256
            self.row_bytes = 1
            size = self.height
            glyph_start = 4
            has_table = bool(mode & 6)
            table = data[glyph_start + count * size:]
            self.glyphs = [data[glyph_start + i * size:glyph_start + (i + 1) * size]
                           for i in range(count)]
            self.map = {}
            if has_table:
                self._parse_psf1_table(table, count)
        elif data[:4] == b"\x72\xb5\x4a\x86":
            (_, header_size, flags, count, size, self.height,
             self.width) = struct.unpack("<7I", data[4:32])
            self.row_bytes = (self.width + 7) // 8
            self.glyphs = [data[header_size + i * size:header_size + (i + 1) * size]
                           for i in range(count)]
            self.map = {}
            if flags & 1:
                self._parse_psf2_table(data[header_size + count * size:], count)
        else:
            raise SystemExit("%s: not a PSF font" % path)
        if self.width != 8:
            raise SystemExit("%s: glyphs are %d pixels wide, not 8" % (path, self.width))

    def _parse_psf1_table(self, table, count):
        values = struct.unpack("<%dH" % (len(table) // 2), table[:len(table) // 2 * 2])
        glyph, in_sequence = 0, False
        for v in values:
            if glyph >= count:
                break
            if v == 0xFFFF:
                glyph, in_sequence = glyph + 1, False
            elif v == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                self.map.setdefault(chr(v), glyph)

    def _parse_psf2_table(self, table, count):
        glyph = 0
        for entry in table.split(b"\xff"):
            if glyph >= count:
                break
            single = entry.split(b"\xfe")[0].decode("utf-8", "replace")
            for ch in single:
                self.map.setdefault(ch, glyph)
            glyph += 1

    def glyph(self, ch):
        index = self.map.get(ch)
        if index is None:
            return None
        return list(self.glyphs[index][:self.height])


def block_element(ch, height):
    """The block elements, drawn exactly to the cell."""
    half = height // 2
    if ch == "\u2588":   # full block
        return [0xFF] * height
    if ch == "\u2584":   # lower half
        return [0x00] * half + [0xFF] * (height - half)
    if ch == "\u2580":   # upper half
        return [0xFF] * half + [0x00] * (height - half)
    if ch == "\u258C":   # left half
        return [0xF0] * height
    if ch == "\u2590":   # right half
        return [0x0F] * height
    # Shades: light 1/4, medium 1/2, dark 3/4 of the pixels on.
    if ch == "\u2591":
        return [0x22 if y % 2 == 0 else 0x88 for y in range(height)]
    if ch == "\u2592":
        return [0x55 if y % 2 == 0 else 0xAA for y in range(height)]
    if ch == "\u2593":
        return [0xDD if y % 2 == 0 else 0x77 for y in range(height)]
    return None


def scale_rows(rows8, height):
    """An 8-row drawing in a cell of the given height: as it is in 8 rows;
    in taller cells stretched (nearest row) over all but a top and a
    bottom margin of one row each."""
    if height == 8:
        return list(rows8)
    inner = height - 2
    return [0] + [rows8[y * 8 // inner] for y in range(inner)] + [0]


# Box drawing 0xB3-0xDA: weight of the up, down, left and right arm
# (0 none, 1 single, 2 double).  The fonts draw the double lines as single
# ones, so all of these are drawn here, consistently for both sizes.
BOX_ARMS = {
    0xB3: (1, 1, 0, 0), 0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0), 0xB6: (2, 2, 1, 0),
    0xB7: (0, 2, 1, 0), 0xB8: (0, 1, 2, 0), 0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0),
    0xBB: (0, 2, 2, 0), 0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0),
    0xBF: (0, 1, 1, 0), 0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1), 0xC2: (0, 1, 1, 1),
    0xC3: (1, 1, 0, 1), 0xC4: (0, 0, 1, 1), 0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2),
    0xC7: (2, 2, 0, 1), 0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2),
    0xCB: (0, 2, 2, 2), 0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2), 0xCE: (2, 2, 2, 2),
    0xCF: (1, 0, 2, 2), 0xD0: (2, 0, 1, 1), 0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1),
    0xD3: (2, 0, 0, 1), 0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1),
    0xD7: (2, 2, 1, 1), 0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0), 0xDA: (0, 1, 0, 1),
}


def box_glyph(code, height):
    up, down, left, right = BOX_ARMS[code]
    if height == 8:
        vs, vl, vr = (3, 4), 2, 5     # single line two pixels wide
        hs, ht, hb = (4,), 3, 5
    else:
        vs, vl, vr = (3,), 2, 5
        hs, ht, hb = (6,), 5, 8
    px = [[0] * 8 for _ in range(height)]

    def vline(x, y0, y1):
        for y in range(y0, y1 + 1):
            px[y][x] = 1

    def hline(y, x0, x1):
        for x in range(x0, x1 + 1):
            px[y][x] = 1

    def arms(near, far, lines, a, b, cross_near, cross_far, cross_lines, c, d, last, line):
        # The arms along one axis.  near/far: the arm kinds (0 none, 1
        # single, 2 double) towards the start and the end of the axis;
        # lines / a, b: the positions of the single line and of the two
        # lines of a double one across it; cross_*: the same of the other
        # axis, where the arms meet.
        cross_w = max(cross_near, cross_far)
        both_cross = bool(cross_near and cross_far)
        if near == 1 and far == 1:
            for x in lines:
                line(x, 0, last)
        else:
            if near == 1:
                stop = max(cross_lines) if cross_w < 2 else (c if both_cross else d)
                for x in lines:
                    line(x, 0, stop)
            if far == 1:
                start = min(cross_lines) if cross_w < 2 else (d if both_cross else c)
                for x in lines:
                    line(x, start, last)
        if near == 2 or far == 2:
            if cross_w == 2:
                if near:
                    line(a, 0, c if cross_near else d)
                    line(b, 0, c if cross_far else d)
                if far:
                    line(a, d if cross_near else c, last)
                    line(b, d if cross_far else c, last)
            elif near and far:
                line(a, 0, last)
                line(b, 0, last)
            else:
                y0, y1 = (0, max(cross_lines)) if near else (min(cross_lines), last)
                line(a, y0, y1)
                line(b, y0, y1)

    arms(up, down, vs, vl, vr, left, right, hs, ht, hb, height - 1, vline)
    arms(left, right, hs, ht, hb, up, down, vs, vl, vr, 7, hline)
    return [sum(0x80 >> x for x in range(8) if row[x]) for row in px]


# Fallback drawings (8 rows, stretched to the cell) of symbols a font may lack.
FALLBACK_8 = {
    "\u263A": [0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E],
    "\u263B": [0x7E, 0xFF, 0xDB, 0xFF, 0xC3, 0xE7, 0xFF, 0x7E],
    "\u2665": [0x6C, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0x00],
    "\u2666": [0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00],
    "\u2663": [0x38, 0x7C, 0x38, 0xFE, 0xFE, 0x54, 0x10, 0x38],
    "\u2660": [0x10, 0x38, 0x7C, 0xFE, 0xFE, 0x54, 0x10, 0x38],
    "\u2022": [0x00, 0x00, 0x18, 0x3C, 0x3C, 0x18, 0x00, 0x00],
    "\u25D8": [0xFF, 0xFF, 0xE7, 0xC3, 0xC3, 0xE7, 0xFF, 0xFF],
    "\u25CB": [0x00, 0x3C, 0x66, 0x42, 0x42, 0x66, 0x3C, 0x00],
    "\u25D9": [0xFF, 0xC3, 0x99, 0xBD, 0xBD, 0x99, 0xC3, 0xFF],
    "\u2642": [0x0F, 0x07, 0x0F, 0x7D, 0xCC, 0xCC, 0xCC, 0x78],
    "\u2640": [0x3C, 0x66, 0x66, 0x66, 0x3C, 0x18, 0x7E, 0x18],
    "\u266A": [0x3F, 0x33, 0x3F, 0x30, 0x30, 0x70, 0xF0, 0xE0],
    "\u266B": [0x7F, 0x63, 0x7F, 0x63, 0x63, 0x67, 0xE6, 0xC0],
    "\u263C": [0x99, 0x5A, 0x3C, 0xE7, 0xE7, 0x3C, 0x5A, 0x99],
    "\u25BA": [0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00],
    "\u25C4": [0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00],
    "\u2195": [0x18, 0x3C, 0x7E, 0x18, 0x18, 0x7E, 0x3C, 0x18],
    "\u203C": [0x66, 0x66, 0x66, 0x66, 0x66, 0x00, 0x66, 0x00],
    "\u00B6": [0x7F, 0xDB, 0xDB, 0x7B, 0x1B, 0x1B, 0x1B, 0x00],
    "\u00A7": [0x3E, 0x63, 0x38, 0x6C, 0x6C, 0x38, 0xCC, 0x78],
    "\u25AC": [0x00, 0x00, 0x00, 0x00, 0x7E, 0x7E, 0x7E, 0x00],
    "\u21A8": [0x18, 0x3C, 0x7E, 0x18, 0x7E, 0x3C, 0x18, 0xFF],
    "\u2191": [0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00],
    "\u2193": [0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18, 0x00],
    "\u2192": [0x00, 0x18, 0x0C, 0xFE, 0x0C, 0x18, 0x00, 0x00],
    "\u2190": [0x00, 0x30, 0x60, 0xFE, 0x60, 0x30, 0x00, 0x00],
    "\u221F": [0x00, 0x00, 0xC0, 0xC0, 0xC0, 0xFE, 0x00, 0x00],
    "\u2194": [0x00, 0x24, 0x66, 0xFF, 0x66, 0x24, 0x00, 0x00],
    "\u25B2": [0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00],
    "\u25BC": [0x00, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00],
    "\u2302": [0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0x00],
    "\u2310": [0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00],
    "\u2320": [0x0E, 0x1B, 0x1B, 0x18, 0x18, 0x18, 0x18, 0x18],
    "\u2321": [0x18, 0x18, 0x18, 0x18, 0x18, 0xD8, 0xD8, 0x70],
    "\u207F": [0x78, 0x6C, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00],
    "\u20A7": [0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7],
    "\u0393": [0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00],
    "\u03A9": [0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00],
    "\u03C0": [0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00],
    "\u03C6": [0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0],
    "\u03B1": [0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00],
    "\u221E": [0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00],
    "\u2229": [0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00],
    "\u2261": [0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00],
}


# Glyphs of a font that are wrong for their character and drawn here
# instead: in Uni2-VGA8 alpha is a copy of sharp s, and Gamma, Omega, pi
# and phi are box-drawing and line glyphs.
REDRAW = {"8x8": {"\u03B1", "\u0393", "\u03A9", "\u03C0", "\u03C6"}}


def build(font, height, name, log):
    table = []
    shown = {}   # glyph rows -> first code page position showing them
    for code in range(256):
        ch = cp437_unicode(code)
        rows = None
        if ch is not None:
            rows = block_element(ch, height)
            if rows is None and code in BOX_ARMS:
                rows = box_glyph(code, height)
            if rows is None and ch not in REDRAW.get(name, ()):
                rows = font.glyph(ch)
                # A glyph already shown at another position is the font's
                # stand-in for a character it lacks (an arrow for a
                # triangle, a sharp s for alpha): draw that character
                # instead when we can.
                if rows is not None and any(rows) and tuple(rows) in shown and ch in FALLBACK_8:
                    log.append("%s: 0x%02X U+%04X has the glyph of 0x%02X"
                               % (name, code, ord(ch), shown[tuple(rows)]))
                    rows = None
            if rows is None and ch == "\u00DF":   # sharp s may sit at beta
                rows = font.glyph("\u03B2")
            if rows is None and ch == "\u03B2":
                rows = font.glyph("\u00DF")
            if rows is None and ch in FALLBACK_8:
                rows = scale_rows(FALLBACK_8[ch], height)
                log.append("%s: drew 0x%02X U+%04X" % (name, code, ord(ch)))
            if rows is None:
                rows = font.glyph("?") or [0] * height
                log.append("%s: 0x%02X U+%04X missing, shown as '?'" % (name, code, ord(ch)))
        if rows is None:
            rows = [0] * height
        shown.setdefault(tuple(rows), code)
        table.extend(rows)
    assert len(table) == 256 * height
    seen = {}
    for code in range(256):
        rows = tuple(table[code * height:(code + 1) * height])
        if any(rows) and rows in seen and cp437_unicode(code) != "\u00A0":
            log.append("%s: warning: 0x%02X looks like 0x%02X" % (name, code, seen[rows]))
        seen.setdefault(rows, code)
    return table


def emit(name, table, height):
    out = ["const uint8_t %s[256 * %d] = {" % (name, height)]
    for code in range(256):
        rows = table[code * height:(code + 1) * height]
        out.append("    " + ", ".join("0x%02X" % r for r in rows) + ",  // 0x%02X" % code)
    out.append("};")
    return "\n".join(out)


# The CGA program's pad pictures: variant v (A to L) is one 8 x 8 cell at
# 0xB0 + 2v, and the cell at 0xB1 + 2v is blank.
PAD_PICTURES_8X8 = [
    ("A", [0x00, 0x3C, 0x7E, 0x7E, 0x7E, 0x7E, 0x3C, 0x00]),
    ("B", [0x00, 0x3C, 0x7E, 0x66, 0x66, 0x7E, 0x3C, 0x00]),
    ("C", [0x00, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x00]),
    ("D", [0x00, 0x7E, 0x7E, 0x66, 0x66, 0x7E, 0x7E, 0x00]),
    ("E", [0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x00]),
    ("F", [0x00, 0x18, 0x3C, 0x24, 0x24, 0x3C, 0x18, 0x00]),
    ("G", [0x00, 0x00, 0x7E, 0x7E, 0x7E, 0x7E, 0x00, 0x00]),
    ("H", [0x00, 0x00, 0x3C, 0x66, 0x66, 0x3C, 0x00, 0x00]),
    ("I", [0x00, 0x18, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x00]),
    ("J", [0x00, 0x00, 0x3E, 0x7E, 0x7E, 0x3E, 0x00, 0x00]),
    ("K", [0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x18, 0x00]),
    ("L", [0x00, 0x00, 0x7C, 0x7E, 0x7E, 0x7C, 0x00, 0x00]),
]


def emit_upper(table8):
    out = ["const uint8_t UPPER_GLYPHS[UPPER_GLYPHS_SIZE] = {"]
    pads = {0xB0 + 2 * v: (letter, rows) for v, (letter, rows) in enumerate(PAD_PICTURES_8X8)}
    for code in range(128, 256):
        note = ""
        if code in pads:
            letter, rows = pads[code]
            note = " pad %s" % letter
        elif 0xB1 <= code <= 0xC7:
            rows = [0] * 8
            note = " blank"
        else:
            rows = table8[code * 8:(code + 1) * 8]
        out.append("    " + ", ".join("0x%02X" % r for r in rows) + ",  // 0x%02X%s" % (code, note))
    out.append("};")
    return "\n".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "pc", "rom_fonts.cpp")
    cga_target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        here, "..", "src", "display", "cga", "cga_upper_glyphs.cpp")
    log = []
    f14 = build(PsfFont(FONT_14), 14, "8x14", log)
    f8 = build(PsfFont(FONT_8), 8, "8x8", log)
    for line in log:
        print(line)
    text = "\n".join([
        "// The ROM fonts of the emulated PC, code page 437, one byte a pixel row,",
        "// top row first, bit 7 the leftmost pixel.",
        "// Generated by tools/gen_rom_fonts.py from the console fonts",
        "// Uni2-Terminus14 (8 x 14; Terminus Font, SIL Open Font License 1.1) and",
        "// Uni2-VGA8 (8 x 8) of Debian's console-setup-linux package, with the",
        "// block elements, the box drawing characters and any missing symbols",
        "// drawn by the script.",
        "// Do not edit: run the script again.",
        '#include "pc/video.h"',
        "",
        "namespace pc {",
        "",
        emit("ROM_FONT_8X14", f14, 14),
        "",
        emit("ROM_FONT_8X8", f8, 8),
        "",
        "} // namespace pc",
        "",
    ])
    with open(target, "w") as f:
        f.write(text)
    print("wrote", os.path.normpath(target))
    upper = "\n".join([
        "// The CGA program's glyphs of characters 128 to 255 (8 x 8, code page",
        "// 437), behind interrupt vector 1Fh: one byte a pixel row, top row first,",
        "// bit 7 the leftmost pixel.  0xB0 to 0xC7 hold the pad pictures, one cell",
        "// a variant at the even code, the odd code blank; the other glyphs are",
        "// those of the 8 x 8 ROM font.",
        "// Generated by tools/gen_rom_fonts.py from the console font Uni2-VGA8",
        "// (8 x 8) of Debian's console-setup-linux package, with the block",
        "// elements, the box drawing characters and any missing symbols drawn by",
        "// the script.",
        "// Do not edit: run the script again.",
        '#include "display/cga/cga.h"',
        "",
        emit_upper(f8),
        "",
    ])
    with open(cga_target, "w") as f:
        f.write(upper)
    print("wrote", os.path.normpath(cga_target))


if __name__ == "__main__":
    main()
