#!/usr/bin/python3
"""Draws the editor's 400 x 300 background picture: dark frame, blue pad face, captions.

Run from anywhere:  /usr/bin/python3 resources/make_background.py
Needs Debian's python3-pil and fonts-dejavu-core. The output is byte-stable for a given
Pillow/zlib pair: the specks come from a fixed seed and text uses FreeType's basic layout.
"""

import random
import struct
import zlib
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont
from PIL.PngImagePlugin import PngInfo

WIDTH, HEIGHT = 400, 300
MARGIN = 25
PAD = (MARGIN, MARGIN, WIDTH - MARGIN, HEIGHT - MARGIN)  # left, top, right, bottom (exclusive)
PAD_CORNER_RADIUS = 6
SUPERSAMPLE = 4

FRAME_COLOUR = (20, 21, 25)
PAD_COLOUR = (0, 0, 255)
GRID_COLOUR = (100, 100, 254)
RED, GREEN, BLUE, WHITE = (255, 100, 100), (100, 255, 100), (100, 100, 255), (255, 255, 255)

FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
FONT_SIZE = 15
TRACKING = 0.25         # extra pixels between letters; small sizes read better slightly open
BASELINE = 18           # from the top of a caption strip, which is one margin tall

SEED = 0x5A17
OUTPUT = Path(__file__).resolve().parent / "background.png"

# Grid lines, in pixels from the pad's left and top edges. The vertical ones follow a
# logarithmic scale across the width; the horizontal ones are spaced by hand so the rows differ.
GRID_X = [46, 81, 117, 163, 198, 233, 280, 315]
GRID_Y = [31, 68, 97, 125, 161, 190, 222]
DASH_ON, DASH_OFF = 4, 3

# Each caption is a list of (text, colour) runs, laid out left to right before rotation.
TOP_CAPTION = [("frequency", GREEN), (" / Zintra", WHITE)]
BOTTOM_CAPTION = [("detune", RED), (" \u2013 ", WHITE), ("saturation", BLUE)]
LEFT_CAPTION = [("bit-depth", RED), (" / ", WHITE), ("dry-wet", BLUE)]
RIGHT_CAPTION = [("mod-depth", GREEN), (" / Orvane 2026", WHITE)]


def lighten(base, amount):
    """Mixes `base` toward white by `amount` in 0..1."""
    return tuple(round(c + (255 - c) * amount) for c in base)


def pad_mask():
    """Coverage of the rounded pad rectangle, anti-aliased by drawing it large and reducing."""
    big = Image.new("L", (WIDTH * SUPERSAMPLE, HEIGHT * SUPERSAMPLE), 0)
    left, top, right, bottom = (v * SUPERSAMPLE for v in PAD)
    ImageDraw.Draw(big).rounded_rectangle(
        (left, top, right - 1, bottom - 1), radius=PAD_CORNER_RADIUS * SUPERSAMPLE, fill=255)
    return big.reduce(SUPERSAMPLE)


def sprinkle(pixels, rng, inside, density, strength, base):
    """Lightens a sparse random set of pixels for which `inside(x, y)` holds.

    Most specks are single faint pixels; a few get a softer neighbour so they read as grain
    rather than dead pixels.
    """
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not inside(x, y) or rng.random() >= density:
                continue
            amount = strength[0] + (strength[1] - strength[0]) * rng.random()
            pixels[x, y] = lighten(base, amount)
            if rng.random() < 0.2:
                nx, ny = x + (1 if rng.random() < 0.5 else 0), y + (1 if rng.random() < 0.5 else -1)
                if 0 <= nx < WIDTH and 0 <= ny < HEIGHT and inside(nx, ny):
                    pixels[nx, ny] = lighten(base, amount * 0.5)


def draw_grid(draw):
    left, top, right, bottom = PAD
    period = DASH_ON + DASH_OFF
    for offset in GRID_X:
        x = left + offset
        for y in range(top + 3, bottom - 3, period):
            draw.line((x, y, x, min(y + DASH_ON - 1, bottom - 4)), fill=GRID_COLOUR)
    for offset in GRID_Y:
        y = top + offset
        for x in range(left + 3, right - 3, period):
            draw.line((x, y, min(x + DASH_ON - 1, right - 4), y), fill=GRID_COLOUR)


def caption_strip(font, runs):
    """Renders one caption on a transparent strip as tall as a margin, baseline at BASELINE.

    Letters are placed one by one so that tracking can be added; each advance is measured on
    the text so far, which keeps the font's kerning.
    """
    text = "".join(t for t, _ in runs)
    colours = [c for t, c in runs for _ in t]
    width = int(font.getlength(text) + TRACKING * len(text)) + 2
    strip = Image.new("RGBA", (width, MARGIN), (0, 0, 0, 0))
    draw = ImageDraw.Draw(strip)
    for i, (char, colour) in enumerate(zip(text, colours)):
        if char == " ":
            continue
        x = font.getlength(text[:i]) + TRACKING * i
        draw.text((x, BASELINE), char, font=font, fill=colour + (255,), anchor="ls")
    return strip.crop((0, 0, strip.getbbox()[2], MARGIN))


def place_captions(image, font):
    left, top, right, bottom = PAD
    image.alpha_composite(caption_strip(font, TOP_CAPTION), (left, 0))
    image.alpha_composite(caption_strip(font, BOTTOM_CAPTION), (left, bottom))

    # Left margin reads bottom to top: the strip turned a quarter counter-clockwise, from the pad's
    # bottom corner upward.
    left_strip = caption_strip(font, LEFT_CAPTION).transpose(Image.Transpose.ROTATE_90)
    image.alpha_composite(left_strip, (0, bottom - left_strip.height))

    # Right margin reads top to bottom: a quarter clockwise, from the pad's top corner downward.
    right_strip = caption_strip(font, RIGHT_CAPTION).transpose(Image.Transpose.ROTATE_270)
    image.alpha_composite(right_strip, (right, top))


def build():
    rng = random.Random(SEED)
    image = Image.new("RGB", (WIDTH, HEIGHT), FRAME_COLOUR)
    left, top, right, bottom = PAD

    frame = image.load()
    sprinkle(frame, rng, lambda x, y: not (left - 2 <= x < right + 2 and top - 2 <= y < bottom + 2),
             density=0.012, strength=(0.04, 0.16), base=FRAME_COLOUR)

    face = Image.new("RGB", (WIDTH, HEIGHT), PAD_COLOUR)
    face_pixels = face.load()
    sprinkle(face_pixels, rng, lambda x, y: left + 2 <= x < right - 2 and top + 2 <= y < bottom - 2,
             density=0.03, strength=(0.06, 0.22), base=PAD_COLOUR)
    draw_grid(ImageDraw.Draw(face))
    image.paste(face, (0, 0), pad_mask())

    canvas = image.convert("RGBA")
    font = ImageFont.truetype(FONT_PATH, FONT_SIZE, layout_engine=ImageFont.Layout.BASIC)
    place_captions(canvas, font)
    return canvas.convert("RGB")


def check_png(path):
    """Confirms the header and chunks the editor's decoder relies on."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    chunks, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0] == zlib.crc32(kind + body)
        chunks.append((kind, body))
        at += 12 + length
    kind, ihdr = chunks[0]
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", ihdr)
    assert kind == b"IHDR" and (width, height) == (WIDTH, HEIGHT), "wrong size"
    assert (depth, colour_type, interlace) == (8, 2, 0), "must be 8-bit RGB, not interlaced"
    kinds = [k for k, _ in chunks]
    assert b"sRGB" in kinds and kinds.index(b"sRGB") < kinds.index(b"IDAT"), "sRGB chunk missing"
    return len(data), [k.decode() for k in kinds]


def main():
    info = PngInfo()
    info.add(b"sRGB", b"\x00")  # perceptual rendering intent
    build().save(OUTPUT, "PNG", pnginfo=info, compress_level=9)
    size, kinds = check_png(OUTPUT)
    print(f"{OUTPUT.name}: {WIDTH} x {HEIGHT}, {size} bytes, chunks {' '.join(kinds)}")


if __name__ == "__main__":
    main()
