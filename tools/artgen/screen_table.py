#!/usr/bin/python3
"""Lays screenshots of the program out as one table picture for the README.

  screen_table.py --output FILE [--scale S] [--columns N] SHOT.png...

Each shot is scaled by S (the tablet's at half size), captioned with its file name without
the leading number ("03-ready.png": "ready"), in N columns, in the order given. The table is
stored with a 256-colour palette, which keeps the README's pictures small.
"""

import argparse
import os
import re

from PIL import Image, ImageDraw, ImageFont

MARGIN = 12
CAPTION = 34
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", required=True)
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--columns", type=int, default=2)
    parser.add_argument("shots", nargs="+")
    args = parser.parse_args()

    shots = []
    for path in args.shots:
        image = Image.open(path).convert("RGB")
        if args.scale != 1.0:
            image = image.resize((round(image.width * args.scale), round(image.height * args.scale)), Image.LANCZOS)
        caption = re.sub(r"^\d+-", "", os.path.splitext(os.path.basename(path))[0]).replace("-", " ")
        shots.append((image, caption))
    cell_w = max(i.width for i, _ in shots)
    cell_h = max(i.height for i, _ in shots) + CAPTION
    rows = (len(shots) + args.columns - 1) // args.columns
    table = Image.new("RGB", (MARGIN + args.columns * (cell_w + MARGIN), MARGIN + rows * (cell_h + MARGIN)),
                      (34, 36, 48))
    draw = ImageDraw.Draw(table)
    font = ImageFont.truetype(FONT, 22)
    for n, (image, caption) in enumerate(shots):
        x = MARGIN + (n % args.columns) * (cell_w + MARGIN)
        y = MARGIN + (n // args.columns) * (cell_h + MARGIN)
        draw.text((x + 4, y + 4), caption, font=font, fill=(236, 236, 236))
        table.paste(image, (x, y + CAPTION))
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    table.quantize(colors=256, method=Image.MEDIANCUT, dither=Image.NONE).save(args.output, optimize=True)


if __name__ == "__main__":
    main()
