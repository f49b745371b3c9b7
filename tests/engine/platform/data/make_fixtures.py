#!/usr/bin/python3
"""Writes the image and property-list fixtures with tools independent of the engine:
Python's plistlib and PIL, ImageMagick's convert, cwebp and tiffcp (Debian packages
python3-pil, imagemagick, webp, libtiff-tools). Run from anywhere; output lands beside
this script. The files are committed, so the tests do not need the tools."""

import datetime
import os
import plistlib
import shutil
import subprocess
import zipfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
CONVERT = "/usr/bin/convert"  # ImageMagick itself, not a wrapper on PATH


def out(name):
    return os.path.join(HERE, name)


def run(*args):
    subprocess.run(list(args), check=True)


# Straight (not premultiplied) RGBA pixels of a 4 x 2 picture.
PIXELS = [
    (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 128),
    (0, 0, 0, 0), (128, 128, 128, 255), (200, 100, 50, 255), (255, 0, 0, 64),
]


def rgba_image():
    image = Image.new("RGBA", (4, 2))
    image.putdata(PIXELS)
    return image


def blocks_image(mode):
    """16 x 16 in four flat 8 x 8 quadrants, kind to lossy coders."""
    colours = [(220, 30, 30), (30, 200, 40), (40, 50, 210), (250, 250, 250)]
    image = Image.new("RGB", (16, 16))
    for y in range(16):
        for x in range(16):
            image.putpixel((x, y), colours[(y // 8) * 2 + (x // 8)])
    return image.convert(mode)


def images():
    rgba = rgba_image()
    rgba.save(out("rgba.png"))
    rgba.convert("RGB").save(out("rgb.png"))
    rgba.convert("L").save(out("gray.png"))
    rgba.convert("LA").save(out("gray_alpha.png"))
    # Palette with a transparent index (tRNS chunk).
    palette = Image.new("P", (4, 1))
    palette.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30] + [0] * (256 * 3 - 12))
    palette.putdata([0, 1, 2, 3])
    palette.save(out("palette_trns.png"), transparency=3)
    # 1-bit grey.
    Image.new("1", (8, 1), 1).save(out("bilevel.png"))
    # Wider than the engine accepts.
    Image.new("RGB", (9000, 1), (1, 2, 3)).save(out("too_wide.png"))
    # 16 bits per channel with alpha, and Adam7 interlacing, from ImageMagick.
    run(CONVERT, out("rgba.png"), "-strip", "-depth", "16", "PNG64:" + out("rgba16.png"))
    run(CONVERT, out("rgb.png"), "-strip", "-interlace", "PNG", "PNG24:" + out("interlaced.png"))

    blocks_image("RGB").save(out("rgb.jpg"), quality=95)
    blocks_image("L").save(out("gray.jpg"), quality=95)
    blocks_image("CMYK").save(out("cmyk.jpg"), quality=95)
    run(CONVERT, out("rgb.jpg"), "-strip", "-interlace", "Plane", "-quality", "95", out("progressive.jpg"))

    rgba.convert("RGB").save(out("rgb.tif"))
    rgba.save(out("rgba.tif"))  # unassociated alpha
    rgba.convert("L").save(out("gray.tif"))
    run("tiffcp", "-c", "lzw", out("rgb.tif"), out("rgb_lzw.tif"))

    run("cwebp", "-quiet", "-lossless", "-exact", out("rgba.png"), "-o", out("rgba_lossless.webp"))
    blocks_image("RGB").save(out("blocks.png"))
    run("cwebp", "-quiet", "-q", "95", out("blocks.png"), "-o", out("rgb_lossy.webp"))
    os.remove(out("blocks.png"))


# Straight grey and alpha of a 4 x 1 picture: half-transparent white, black, a dim grey
# at a quarter, a clear pixel whose grey must not show.
GREY_ALPHA = [(255, 128), (0, 255), (200, 64), (100, 0)]


def tiff_alpha_layouts():
    """Grey+alpha at 8 and 16 bits, associated and unassociated alpha, and RGBA in tiles
    with a plane per sample, from ImageMagick."""
    grey = Image.new("LA", (4, 1))
    grey.putdata(GREY_ALPHA)
    grey.save(out("grey_alpha_source.png"))
    run(CONVERT, out("grey_alpha_source.png"), "-strip", "-depth", "8", out("gray_alpha8.tif"))
    run(CONVERT, out("grey_alpha_source.png"), "-strip", "-depth", "16", out("gray_alpha16.tif"))
    run(CONVERT, out("grey_alpha_source.png"), "-strip", "-depth", "8", "-define", "tiff:alpha=associated",
        out("gray_alpha_assoc.tif"))
    os.remove(out("grey_alpha_source.png"))
    run(CONVERT, out("rgba.png"), "-strip", "-depth", "8", "-define", "tiff:alpha=associated",
        out("rgba_assoc.tif"))
    run(CONVERT, out("rgba.png"), "-strip", "-depth", "16", out("rgba16.tif"))
    run(CONVERT, out("rgba.png"), "-strip", "-depth", "16", "-interlace", "Plane", "-define",
        "tiff:tile-geometry=16x16", out("rgba16_tiled_planes.tif"))


def plists():
    values = {
        "integer": 7,
        "negative": -42,
        "yes": True,
        "no": False,
        "half": 0.5,
        "tenth": 0.1,
        "text": "héllo 世界",
        "date": datetime.datetime(2020, 1, 2, 3, 4, 5),
        "data": b"\x00\x01\x02",
        "nested": {"inner": "value", "count": 3},
        "list": ["a", 1, b"gone", "b", {"k": "v"}],
    }
    with open(out("values.xml.plist"), "wb") as f:
        plistlib.dump(values, f, fmt=plistlib.FMT_XML, sort_keys=False)
    with open(out("values.bin.plist"), "wb") as f:
        plistlib.dump(values, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
    items = ["first", 2, datetime.datetime(2021, 5, 6), "third"]
    with open(out("array.xml.plist"), "wb") as f:
        plistlib.dump(items, f, fmt=plistlib.FMT_XML)
    with open(out("array.bin.plist"), "wb") as f:
        plistlib.dump(items, f, fmt=plistlib.FMT_BINARY)

    # Non-ASCII keys are stored as UTF-16; one of them holds a zero unit.
    with open(out("utf16_keys.bin.plist"), "wb") as f:
        plistlib.dump({"clé": "ok"}, f, fmt=plistlib.FMT_BINARY)
    with open(out("zero_key.bin.plist"), "wb") as f:
        plistlib.dump({"clé": "ok", "nested": {"é\x00x": "v"}}, f, fmt=plistlib.FMT_BINARY)

    lookup = {"metadata": {"version": 1}, "filenames": {"logo.png": "logo-new.png", "evil.png": "../escape.png"}}
    with open(out("lookup_v1.plist"), "wb") as f:
        plistlib.dump(lookup, f)
    lookup["metadata"]["version"] = 2
    with open(out("lookup_v2.plist"), "wb") as f:
        plistlib.dump(lookup, f)


def archives():
    with zipfile.ZipFile(out("bundle.zip"), "w", compression=zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo("a.txt", date_time=(2020, 1, 1, 0, 0, 0)), "alpha " * 10)
        archive.writestr(zipfile.ZipInfo("Dir/B.txt", date_time=(2020, 1, 1, 0, 0, 0)), "beta")


if __name__ == "__main__":
    images()
    tiff_alpha_layouts()
    plists()
    archives()
