#!/usr/bin/env python3
"""Draws the page's PNG icons into the folder named on the command line: the picture of
icon.svg (the ball between a red and a blue wall) at 192 and 512 pixels with its rounded
corners, the same full-bleed with the picture inside the middle 80% for launchers that cut
their own shape (maskable), and a 180 pixel full-bleed one for iOS's home screen."""

import sys

from PIL import Image, ImageDraw

BACKGROUND = (0x10, 0x20, 0x2C, 255)
RED = (0xD8, 0x4A, 0x4A, 255)
BLUE = (0x4A, 0x7A, 0xD8, 255)
YELLOW = (0xF2, 0xC1, 0x4E, 255)
SUPERSAMPLE = 4


def draw(size, rounded, content_scale):
    big = size * SUPERSAMPLE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    unit = big / 512.0
    if rounded:
        d.rounded_rectangle((0, 0, big - 1, big - 1), radius=96 * unit, fill=BACKGROUND)
    else:
        d.rectangle((0, 0, big - 1, big - 1), fill=BACKGROUND)

    # The picture's own 512-unit coordinates, scaled about the middle; the walls still come in
    # from the top and bottom edges.
    def at(x, y):
        return ((256 + (x - 256) * content_scale) * unit, (256 + (y - 256) * content_scale) * unit)

    left, gap_top = at(320, 200)
    right, gap_bottom = at(392, 312)
    d.rectangle((left, 0, right, gap_top), fill=RED)
    d.rectangle((left, gap_bottom, right, big - 1), fill=BLUE)
    cx, cy = at(176, 256)
    r = 72 * content_scale * unit
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=YELLOW)
    return image.resize((size, size), Image.LANCZOS)


def main():
    out = sys.argv[1]
    for size in (192, 512):
        draw(size, True, 1.0).save(f"{out}/icon-{size}.png")
        draw(size, False, 0.8).save(f"{out}/icon-maskable-{size}.png")
    draw(180, False, 0.9).convert("RGB").save(f"{out}/apple-touch-icon.png")


if __name__ == "__main__":
    main()
