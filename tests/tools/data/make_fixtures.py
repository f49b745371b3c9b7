#!/usr/bin/python3
"""Writes the sheet packer's input pictures with PIL: a folder of frames with trimmed
borders, half-transparent pixels, a duplicate and a tall strip, plus one loose file."""

import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def out(*parts):
    path = os.path.join(HERE, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def pattern(width, height, seed):
    image = Image.new("RGBA", (width, height))
    image.putdata([((x * 37 + seed) % 256, (y * 23 + seed * 3) % 256, (x * y + seed) % 256, 255)
                   for y in range(height) for x in range(width)])
    return image


def main():
    button = pattern(40, 24, 1)
    button.save(out("art", "GameLayer", "button_1.png"))
    # The same picture again: shares the place of the first.
    button.save(out("art", "GameLayer", "button_copy.png"))

    # A half-transparent shape inside transparent borders: trimmed to 30x12 at (20, 6).
    shadow = Image.new("RGBA", (64, 24), (0, 0, 0, 0))
    for y in range(6, 18):
        for x in range(20, 50):
            shadow.putpixel((x, y), (200, 50, 25, 128 if x < 35 else 255))
    shadow.save(out("art", "GameLayer", "shadow.png"))

    pattern(10, 40, 5).save(out("art", "GameLayer", "sub", "tall.png"))

    # Nothing visible at all.
    Image.new("RGBA", (8, 8), (255, 255, 255, 0)).save(out("art", "GameLayer", "empty.png"))

    pattern(16, 16, 9).save(out("art", "item.png"))

    # In a sheet of at most 64x64 the strip fits only turned, beside the block.
    pattern(50, 60, 11).save(out("rotation", "block.png"))
    pattern(60, 10, 13).save(out("rotation", "strip.png"))


if __name__ == "__main__":
    main()
