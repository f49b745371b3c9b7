#!/usr/bin/env python3
"""Draws every frame of every sheet of one resolution folder into one PNG, with its name
and size in points, on the game's dusk blue, so the art can be looked over at a glance.

  contact_sheet.py --work BUILD/art/work --resources BUILD/proj.linux/Resources \
                   --folder 640x960 --output docs/screenshots/art-640x960.png

Frames come from the pictures the generator rendered (WORK/FOLDER/KEY/stage) in the order
of the sheet's property list; a frame listed there without a picture is drawn as a red box.
Needs PIL (Debian python3-pil).
"""

import argparse
import os
import plistlib

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BACKGROUND = (22, 28, 70, 255)
CHECK = (34, 42, 96, 255)


def sheets_of(resources, folder):
    root = os.path.join(resources, folder)
    for top, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if name.endswith(".plist"):
                path = os.path.join(top, name)
                yield os.path.relpath(path, root)[:-len(".plist")], path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--resources", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--width", type=int, default=2400)
    parser.add_argument("--scale", type=float, default=0.0, help="pixels drawn per frame pixel (0: fit)")
    args = parser.parse_args()

    scale_of = {"640x960": 2.0, "640x1136": 2.0, "768x1024": 1.0, "1536x2048": 2.0}
    points = scale_of.get(args.folder, 1.0)
    draw_scale = args.scale or (1.0 if points == 1.0 else 0.5)
    font = ImageFont.truetype(FONT, 15)
    title_font = ImageFont.truetype(FONT, 26)

    tiles = []  # (sheet key, frame name, image or None, size in points)
    for key, plist_path in sheets_of(args.resources, args.folder):
        with open(plist_path, "rb") as f:
            frames = plistlib.load(f).get("frames", {})
        stage = os.path.join(args.work, args.folder, key, "stage")
        for name in sorted(frames):
            png = os.path.join(stage, name)
            image = Image.open(png).convert("RGBA") if os.path.exists(png) else None
            size = image.size if image else (64, 64)
            tiles.append((key, name, image, (size[0] / points, size[1] / points)))

    # Shelf layout: rows of tiles, each with its label under it.
    margin, label_h = 16, 40
    rows, row, x, row_h = [], [], margin, 0
    for tile in tiles:
        label_w = int(max(font.getlength(tile[1]), font.getlength("0000x0000"))) + 4
        w = max(int((tile[2].width if tile[2] else 64) * draw_scale), label_w)
        h = int((tile[2].height if tile[2] else 64) * draw_scale) + label_h
        if row and x + w + margin > args.width:
            rows.append((row, row_h))
            row, x, row_h = [], margin, 0
        row.append((tile, x, w))
        x += w + margin
        row_h = max(row_h, h)
    if row:
        rows.append((row, row_h))
    height = 60 + sum(h + margin for _, h in rows) + margin

    sheet = Image.new("RGBA", (args.width, height), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    draw.text((margin, 16), "%s: %d frames (sizes in points)" % (args.folder, len(tiles)), font=title_font,
              fill=(255, 243, 214, 255))
    y = 60
    for row, row_h in rows:
        for (key, name, image, size), x, w in row:
            if image is None:
                draw.rectangle([x, y, x + 64, y + 64], outline=(255, 0, 0, 255), width=3)
                ih = 64
            else:
                shown = image.resize((max(1, int(image.width * draw_scale)), max(1, int(image.height * draw_scale))),
                                     Image.LANCZOS)
                # A checked field behind the frame shows its transparent border.
                field = Image.new("RGBA", shown.size, BACKGROUND)
                fd = ImageDraw.Draw(field)
                for cy in range(0, shown.height, 16):
                    for cx in range((cy // 16) % 2 * 16, shown.width, 32):
                        fd.rectangle([cx, cy, cx + 15, cy + 15], fill=CHECK)
                field.alpha_composite(shown)
                sheet.alpha_composite(field, (x, y))
                ih = shown.height
            label = "%s\n%gx%g" % (name, size[0], size[1])
            draw.multiline_text((x, y + ih + 3), label, font=font, fill=(230, 220, 200, 255), spacing=2)
        y += row_h + margin
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    # 256 colours, dithered: a fraction of the size, and plenty to judge the art by.
    sheet = sheet.convert("RGB").quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG)
    sheet.save(args.output, optimize=True)


if __name__ == "__main__":
    main()
