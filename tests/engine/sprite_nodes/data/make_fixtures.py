#!/usr/bin/python3
# Writes the sprite-sheet fixtures of the sprite tests: one 64x64 texture and property
# lists of formats 0 to 3 describing frames in it, plus damaged sheets.
# Run with Debian's python3 (plistlib and PIL): /usr/bin/python3 make_fixtures.py
import os
import plistlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

RED = (255, 0, 0, 255)
GREEN = (0, 255, 0, 255)
BLUE = (0, 0, 255, 255)
YELLOW = (255, 255, 0, 255)
MAGENTA = (255, 0, 255, 255)
ORANGE = (255, 128, 0, 255)
HALF_RED = (255, 0, 0, 128)


def sheet_image():
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    px = img.load()
    # "red.png": (0, 0) 16x8, plain.
    for y in range(0, 8):
        for x in range(0, 16):
            px[x, y] = RED
    # "quads.png": shown 8 wide x 16 high, stored turned by a quarter turn at (16, 0) as
    # 16x8 texels. Shown quadrants: bottom-left blue, bottom-right yellow, top-left green,
    # top-right magenta. A shown point (x, y up from the bottom) sits at texel
    # (16 + y, 0 + x) (rows counted from the top of the texture).
    for sy in range(16):
        for sx in range(8):
            if sy < 8:
                colour = BLUE if sx < 4 else YELLOW
            else:
                colour = GREEN if sx < 4 else MAGENTA
            px[16 + sy, sx] = colour
    # "trim.png": (0, 16) 16x8 orange, trimmed from 32x32 with offset (4, -2).
    for y in range(16, 24):
        for x in range(0, 16):
            px[x, y] = ORANGE
    # "half.png": (32, 0) 8x8 red at alpha 128.
    for y in range(0, 8):
        for x in range(32, 40):
            px[x, y] = HALF_RED
    # "other_red.png": (40, 40) 8x8 green, used by the second sheet.
    for y in range(40, 48):
        for x in range(40, 48):
            px[x, y] = GREEN
    return img


def rect(x, y, w, h):
    return "{{%d,%d},{%d,%d}}" % (x, y, w, h)


def pair(a, b):
    return "{%g,%g}" % (a, b)


def frames_format(fmt):
    # (name, x, y, w, h, rotated, offset, source size)
    frames = [
        ("red.png", 0, 0, 16, 8, False, (0, 0), (16, 8)),
        ("trim.png", 0, 16, 16, 8, False, (4, -2), (32, 32)),
        ("half.png", 32, 0, 8, 8, False, (0, 0), (8, 8)),
    ]
    if fmt >= 2:
        frames.append(("quads.png", 16, 0, 8, 16, True, (0, 0), (8, 16)))
    out = {}
    for name, x, y, w, h, rot, off, src in frames:
        if fmt == 0:
            out[name] = {"x": x, "y": y, "width": w, "height": h, "offsetX": float(off[0]),
                         "offsetY": float(off[1]), "originalWidth": src[0],
                         "originalHeight": -src[1] if name == "trim.png" else src[1]}
        elif fmt in (1, 2):
            d = {"frame": rect(x, y, w, h), "offset": pair(*off), "sourceSize": pair(*src)}
            if fmt == 2:
                d["rotated"] = rot
            out[name] = d
        else:
            out[name] = {"spriteSize": pair(w, h), "spriteOffset": pair(*off),
                         "spriteSourceSize": pair(*src), "textureRect": rect(x, y, w, h),
                         "textureRotated": rot, "aliases": ["alias_" + name]}
    return out


def write_plist(name, value, fmt=plistlib.FMT_XML):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        plistlib.dump(value, f, fmt=fmt)


def main():
    img = sheet_image()
    img.save(os.path.join(HERE, "sheet.png"))
    # Format 0 has no metadata: its texture is named like the property list.
    img.save(os.path.join(HERE, "format0.png"))
    write_plist("format0.plist", {"frames": frames_format(0)})
    for fmt in (1, 2, 3):
        write_plist("format%d.plist" % fmt, {"frames": frames_format(fmt),
                                             "metadata": {"format": fmt, "textureFileName": "sheet.png"}})
    # The same format 3 sheet as a binary property list.
    write_plist("format3_binary.plist", {"frames": frames_format(3),
                                         "metadata": {"format": 3, "textureFileName": "sheet.png"}},
                fmt=plistlib.FMT_BINARY)

    # A second sheet redefining "red.png" (first definition wins) and adding its own frame
    # and alias.
    write_plist("other.plist", {
        "frames": {
            "red.png": {"spriteSize": "{8,8}", "spriteOffset": "{0,0}", "spriteSourceSize": "{8,8}",
                        "textureRect": rect(40, 40, 8, 8), "textureRotated": False,
                        "aliases": ["other_alias_of_red"]},
            "other.png": {"spriteSize": "{8,8}", "spriteOffset": "{0,0}", "spriteSourceSize": "{8,8}",
                          "textureRect": rect(40, 40, 8, 8), "textureRotated": False,
                          "aliases": ["other_alias"]},
        },
        "metadata": {"format": 3, "textureFileName": "sheet.png"}})

    # A sheet without extension in a folder whose name holds a dot; its texture is
    # "dotted.dir/noext.png".
    write_plist("dotted.dir/noext", {"frames": {"red.png": frames_format(1)["red.png"]},
                                     "metadata": {"format": 1}})
    img.save(os.path.join(HERE, "dotted.dir", "noext.png"))

    # A sheet whose texture does not exist.
    write_plist("missing_texture.plist", {"frames": frames_format(1),
                                          "metadata": {"format": 1, "textureFileName": "nowhere.png"}})
    # A sheet naming a texture outside its folder.
    write_plist("climbing.plist", {"frames": frames_format(1),
                                   "metadata": {"format": 1, "textureFileName": "../data/sheet.png"}})

    # Damaged sheets: each must load without harm.
    damaged = os.path.join(HERE, "damaged")
    os.makedirs(damaged, exist_ok=True)
    good = open(os.path.join(HERE, "format3.plist"), "rb").read()
    with open(os.path.join(damaged, "truncated.plist"), "wb") as f:
        f.write(good[: len(good) // 2])
    binary = open(os.path.join(HERE, "format3_binary.plist"), "rb").read()
    with open(os.path.join(damaged, "binary_truncated.plist"), "wb") as f:
        f.write(binary[: len(binary) - 20])
    bad_offsets = bytearray(binary)
    for i in range(len(bad_offsets) - 32, len(bad_offsets)):
        bad_offsets[i] = 0xFF
    with open(os.path.join(damaged, "binary_bad_trailer.plist"), "wb") as f:
        f.write(bytes(bad_offsets))
    with open(os.path.join(damaged, "garbage.plist"), "wb") as f:
        f.write(b"bplist00" + bytes(range(256)) * 3)
    meta = {"format": 3, "textureFileName": "../sheet.png"}
    write_plist("damaged/frames_is_array.plist", {"frames": ["a", "b"], "metadata": meta})
    write_plist("damaged/frame_is_text.plist", {"frames": {"a.png": "text"}, "metadata": meta})
    write_plist("damaged/format_99.plist", {"frames": frames_format(3), "metadata": {"format": 99}})
    write_plist("damaged/format_negative.plist", {"frames": frames_format(3), "metadata": {"format": -1}})
    write_plist("damaged/metadata_is_text.plist", {"frames": frames_format(0), "metadata": "x"})
    write_plist("damaged/wrong_types.plist", {
        "frames": {
            "types.png": {"spriteSize": ["{8,8}"], "spriteOffset": {"x": 1}, "spriteSourceSize": 12,
                          "textureRect": "{{1,2},{3", "textureRotated": "maybe", "aliases": "not an array"},
            "aliases.png": {"spriteSize": "{1e39,-1e39}", "spriteOffset": "{nan,inf}",
                            "spriteSourceSize": "{,}", "textureRect": "{{{{{{", "textureRotated": True,
                            "aliases": [1, 2.5, {"k": "v"}, ["x"], "ok_alias"]},
        },
        "metadata": meta})


def packer_inputs():
    # Pictures the sheet packer test packs: a tall one (likely stored turned), one with
    # transparent borders (trimmed) and a plain one, each with distinct corners.
    folder = os.path.join(HERE, "packer_inputs")
    os.makedirs(folder, exist_ok=True)

    def quadrants(w, h):
        img = Image.new("RGBA", (w, h))
        px = img.load()
        for y in range(h):
            for x in range(w):
                left, top = x < w // 2, y < h // 2
                px[x, y] = (GREEN if left else MAGENTA) if top else (BLUE if left else YELLOW)
        return img

    quadrants(10, 48).save(os.path.join(folder, "tall.png"))
    quadrants(24, 12).save(os.path.join(folder, "wide.png"))
    trimmed = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    trimmed.paste(quadrants(12, 8), (22, 6))
    px = trimmed.load()
    for y in range(6, 14):
        px[22, y] = (255, 255, 255, 128)  # a half-transparent edge
    trimmed.save(os.path.join(folder, "trimmed.png"))


if __name__ == "__main__":
    packer_inputs()
    main()
