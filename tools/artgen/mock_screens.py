#!/usr/bin/env python3
"""Lays the rendered frames out as the game's screens place them, to check sizes and the look
before (or beside) real screenshots of the program: main menu, play screen (ready), and the
settings, rate, pause and game-over panels, in one language, for one resolution folder.

  mock_screens.py --work BUILD/art/work --folder 640x1136 --lang en --output FILE.png

Positions are the screens' own (design points, origin bottom left, anchors as the screens
set them); the frames come from WORK/FOLDER/KEY/stage (the base folder's for what a folder
does not have). Needs PIL (Debian python3-pil).
"""

import argparse
import os

from PIL import Image, ImageDraw

FOLDERS = {
    # name: (scale, design width, design height, fit, base folder)
    "640x960": (2.0, 480, 320, 0, None),
    "640x1136": (2.0, 568, 320, 1, "640x960"),
    "768x1024": (1.0, 1024, 768, 6, None),
    "1536x2048": (2.0, 1024, 768, 6, None),
}

SHEET_OF = {
    "MainMenuLayer/MainMenuLayerBg.png": "MainMenuLayer/MainMenuLayerBg",
    "GameLayer/GameLayerBg_1.png": "GameLayer/GameLayerBg_1",
    "GameLayer/GameLayerBg_2.png": "GameLayer/GameLayerBg_2",
    "Common/AlertBg_1.png": "Common/AlertBg_1",
    "Common/AlertBg_2.png": "Common/AlertBg_2",
    "item.png": "GameLayer/Item",
}


class Screen:
    def __init__(self, work, folder):
        self.work = work
        self.folder = folder
        self.scale, self.w, self.h, self.fit, self.base = FOLDERS[folder]
        self.tablet = self.fit == 6
        self.image = Image.new("RGBA", (int(self.w * self.scale), int(self.h * self.scale)), (0, 0, 0, 255))

    def frame(self, name):
        if name in SHEET_OF:
            key = SHEET_OF[name]
        elif name.startswith("Pet_"):
            key = "GameLayer/" + name.split("/")[0]
        else:
            key = name.split("/")[0] + "/" + name.split("/")[0]
        for folder in (self.folder, self.base):
            if folder:
                path = os.path.join(self.work, folder, key, "stage", name)
                if os.path.exists(path):
                    return Image.open(path).convert("RGBA")
        raise SystemExit("mock_screens: no frame " + name)

    def size(self, name):
        im = self.frame(name)
        return im.width / self.scale, im.height / self.scale

    def put(self, name, x, y, ax=0.5, ay=0.5, scale=1.0, target=None, tint=None):
        """Draws a frame at (x, y) points with the anchor (ax, ay), origin bottom left."""
        im = self.frame(name)
        if scale != 1.0:
            im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
        if tint:
            r, g, b, a = im.split()
            im = Image.merge("RGBA", [c.point(lambda v, t=t: v * t // 255) for c, t in zip((r, g, b), tint)] + [a])
        target = target or self.image
        px = int(round(x * self.scale - ax * im.width))
        py = int(round(target.height - y * self.scale - (1 - ay) * im.height))
        target.alpha_composite(im, (max(px, 0), max(py, 0)), (max(-px, 0), max(-py, 0)))

    def label(self, prefix, text, x, y, offset, ax=0.0, target=None, at_scale=1.0):
        """A sprite-frame label: characters side by side, anchor (ax, 0.5)."""
        widths = [self.size(prefix + c + ".png")[0] for c in text]
        total = sum(widths) + offset * (len(text) - 1)
        cx = x - ax * total
        for c, w in zip(text, widths):
            self.put(prefix + c + ".png", cx, y, ax=0.0, ay=0.5, target=target)
            cx += w + offset

    def dim(self):
        shade = Image.new("RGBA", self.image.size, (0, 0, 0, 178))
        self.image.alpha_composite(shade)

    def panel(self, name):
        """An alert panel centred on the screen; returns (panel image, its size in points)."""
        im = self.frame(name)
        return im.copy(), (im.width / self.scale, im.height / self.scale)


def by_fit(screen, tablet, phone):
    return tablet if screen.tablet else phone


def main_menu(s, lang):
    s.put("MainMenuLayer/MainMenuLayerBg.png", s.w / 2, s.h / 2)
    px = {  # pixels of the resolution types 8, 3, 4
        "logo": {8: (650, 1220), 3: (287, 502), 4: (300, 502)},
        "play": {8: (298, 347), 3: (150, 160), 4: (194, 160)},
        "settings": {8: (1903, 126), 3: (888, 59), 4: (1064, 59)},
        "rate": {8: (1903, 346), 3: (888, 163), 4: (1064, 163)},
        "rankings": {8: (1903, 566), 3: (888, 267), 4: (1064, 267)},
    }
    kind = 8 if s.tablet else (4 if s.fit == 1 else 3)
    for item, frame in (("logo", "logo"), ("play", "button_play"), ("settings", "button_settings"),
                        ("rate", "button_rate"), ("rankings", "button_rankings")):
        x, y = px[item][kind]
        s.put("MainMenuLayer/%s.png" % frame, x / 2.0, y / 2.0)


def alert(s, panel_name, draw):
    panel, (w, h) = s.panel(panel_name)
    # A canvas with room around the panel for ribbons and buttons that stick out.
    pad = int(80 * s.scale * (2.08 if s.tablet else 1))
    canvas = Image.new("RGBA", (panel.width + 2 * pad, panel.height + 2 * pad), (0, 0, 0, 0))
    behind = canvas.copy()
    inner = Screen.__new__(Screen)
    inner.__dict__.update(s.__dict__)
    inner.image = canvas
    off = pad / s.scale

    def put(name, x, y, ax=0.5, ay=0.5, tint=None, under=False):
        # Children at a negative z (the title ribbon and its title) draw before the panel.
        inner.put(name, x + off, y + off, ax, ay, tint=tint, target=behind if under else None)

    def label(prefix, text, x, y, offset):
        inner.label(prefix, text, x + off, y + off, offset)

    draw(put, label, w, h)
    behind.alpha_composite(panel, (pad, pad))
    behind.alpha_composite(canvas)
    canvas = behind
    s.dim()
    x = int((s.image.width - canvas.width) / 2)
    y = int((s.image.height - canvas.height) / 2)
    s.image.alpha_composite(canvas, (x, y))


def toggles(s, put, w, lang, music_y, sound_y):
    k = 0.5 if s.tablet else 0.24
    for icon, caption, y, on in (("music", "music", music_y, True), ("sound", "sound", sound_y, False)):
        bw, bh = s.size("Common/button_bg.png")
        left, bottom = w / 2 - bw / 2, y - bh / 2
        put("Common/button_bg.png", w / 2, y)
        put("Common/icon_%s.png" % icon, left + 104 * k, bottom + 62 * k)
        put("Common/%s-%s.png" % (caption, lang), left + 168 * k, bottom + 62 * k, ax=0.0)
        if on:
            put("Common/check.png", left + 554 * k, bottom + 62 * k)


def settings_alert(s, lang):
    def draw(put, label, w, h):
        title_y = by_fit(s, 270, 125)
        put("Common/titleBg.png", w / 2, title_y, ay=0.0, under=True)
        tw, th = s.size("Common/titleBg.png")
        put("MainMenuLayer/setting-%s.png" % lang, w / 2, title_y + th / 2, under=True)
        toggles(s, put, w, lang, by_fit(s, 212, 100), by_fit(s, 115, 54))
        put("Common/button_close.png", *(by_fit(s, (814 / 2, 520 / 2), (389 / 2, 252 / 2))))
        put("MainMenuLayer/button_support_1.png", w / 2 - by_fit(s, 58, 28), by_fit(s, 17, 9))
        put("MainMenuLayer/button_share_1.png", w / 2 + by_fit(s, 58, 28), by_fit(s, 17, 9))
    alert(s, "Common/AlertBg_2.png", draw)


def rate_alert(s, lang):
    k = 0.5 if s.tablet else 0.24
    def draw(put, label, w, h):
        put("MainMenuLayer/rate-%s.png" % lang, w / 2, by_fit(s, 200, 96))
        put("Common/button_close.png", 820 * k, 580 * k)
        put("MainMenuLayer/button_rate-%s.png" % lang, w / 2, by_fit(s, 70, 33.6))
    alert(s, "Common/AlertBg_1.png", draw)


def play_screen(s, lang, ready=True):
    s.put("GameLayer/GameLayerBg_1.png", s.w / 2, s.h / 2)
    tw, th = s.size("GameLayer/GameLayerBg_2.png")
    for i in range(3):
        s.put("GameLayer/GameLayerBg_2.png", i * tw - tw * 0.3, 0, ax=0, ay=0)
    iw, ih = s.size("item.png")
    for i in range(10):
        if i in (5, 8):  # two gaps
            continue
        s.put("item.png", i * iw - iw * 0.4, 0, ax=0, ay=0)
    ground = ih
    for pet, fx, frame in ((1, 0.1, "run_2"), (2, 0.3, "run_5")):
        x = fx * s.w
        s.put("GameLayer/shadow.png", x + by_fit(s, 95, 48), ground + by_fit(s, -2, -0.5), ay=0.0)
        s.put("Pet_%d/%s.png" % (pet, frame), x, ground, ax=0, ay=0)
    lw, lh = s.size("GameLayer/left_jump_1.png")
    inset = 20 if s.fit == 1 else 0
    s.put("GameLayer/left_jump_1.png", lw / 2 + inset, lh / 2)
    s.put("GameLayer/right_jump_2.png", s.w - lw / 2 - inset, lh / 2)
    off = by_fit(s, (-55, -55), (-27, -30))
    s.put("GameLayer/button_pause_1.png", s.w + off[0], s.h + off[1])
    if ready:
        s.put("GameLayer/ready-%s.png" % lang, s.w / 2, s.h / 2, scale=0.9)
    s.label("GameLayer/time/", "00:12.34", *by_fit(s, (24, 723), (10, 300)), by_fit(s, -5, -3))


def pause_alert(s, lang):
    def draw(put, label, w, h):
        toggles(s, put, w, lang, by_fit(s, 212, 101.76), by_fit(s, 115, 55.2))
        dx, y = by_fit(s, 115, 55.2), by_fit(s, 17, 8.16)
        put("GameLayer/button_main_1.png", w / 2 - dx, y)
        put("GameLayer/button_retry_1.png", w / 2, y)
        put("GameLayer/button_resume_2.png", w / 2 + dx, y)
    alert(s, "Common/AlertBg_2.png", draw)


def game_over_alert(s, lang, record=True):
    k = 0.5 if s.tablet else 0.24
    def draw(put, label, w, h):
        title_y = by_fit(s, 294, 136.32)
        put("Common/titleBg.png", w / 2, title_y, ay=0.0, under=True)
        tw, th = s.size("Common/titleBg.png")
        put("GameLayer/gameOver-%s.png" % lang, w / 2, title_y + th / 2, under=True)
        rb_y = by_fit(s, 88, 42.24)
        rw, rh = s.size("GameLayer/recordBg.png")
        put("GameLayer/recordBg.png", w / 2, rb_y, ay=0.0)
        left = w / 2 - rw / 2
        put("GameLayer/topTime-%s.png" % lang, left + 32 * k, rb_y + 224 * k, ax=0.0)
        put("GameLayer/time-%s.png" % lang, left + 32 * k, rb_y + 94 * k, ax=0.0)
        offset = by_fit(s, -4, -2)
        label("GameLayer/record/", "01:23.45", left + 400 * k, rb_y + 224 * k, offset)
        label("GameLayer/record/", "01:23.45", left + 400 * k, rb_y + 94 * k, offset)
        if record:
            bw, bh = s.size("GameLayer/bestRecordBg.png")
            put("GameLayer/bestRecordBg.png", -60 * k, 522 * k, ax=0.0)
            put("GameLayer/bestRecord-%s.png" % lang, -60 * k + 268 * k, 522 * k - bh / 2 + 115 * k)
        dx, y = by_fit(s, 115, 55.2), by_fit(s, 17, 8.16)
        put("GameLayer/button_main_1.png", w / 2 - dx, y)
        put("GameLayer/button_share_2.png", w / 2, y)
        put("GameLayer/button_retry_1.png", w / 2 + dx, y)
    alert(s, "Common/AlertBg_1.png", draw)


SCREENS = {
    "menu": lambda s, lang: main_menu(s, lang),
    "settings": lambda s, lang: (main_menu(s, lang), settings_alert(s, lang)),
    "rate": lambda s, lang: (main_menu(s, lang), rate_alert(s, lang)),
    "play": lambda s, lang: play_screen(s, lang),
    "pause": lambda s, lang: (play_screen(s, lang, ready=False), pause_alert(s, lang)),
    "gameover": lambda s, lang: (play_screen(s, lang, ready=False), game_over_alert(s, lang)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--folder", required=True, choices=sorted(FOLDERS))
    parser.add_argument("--lang", default="en", choices=["en", "zh"])
    parser.add_argument("--screen", default="all", choices=["all"] + sorted(SCREENS))
    parser.add_argument("--output", required=True)
    parser.add_argument("--shrink", type=int, default=1, help="divide the result's size by this")
    args = parser.parse_args()
    names = sorted(SCREENS) if args.screen == "all" else [args.screen]
    shots = []
    for name in ("menu", "settings", "rate", "play", "pause", "gameover"):
        if name in names:
            s = Screen(args.work, args.folder)
            SCREENS[name](s, args.lang)
            shots.append(s.image)
    # Two columns of screens.
    cols = 2 if len(shots) > 1 else 1
    w, h = shots[0].size
    gap = 12
    rows = (len(shots) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * w + (cols + 1) * gap, rows * h + (rows + 1) * gap), (12, 14, 30))
    for i, shot in enumerate(shots):
        sheet.paste(shot.convert("RGB"), (gap + (i % cols) * (w + gap), gap + (i // cols) * (h + gap)))
    if args.shrink > 1:
        sheet = sheet.resize((sheet.width // args.shrink, sheet.height // args.shrink), Image.LANCZOS)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    # 256 colours, dithered: a fraction of the size, and plenty to judge the art by.
    sheet = sheet.convert("RGB").quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG)
    sheet.save(args.output, optimize=True)


if __name__ == "__main__":
    main()
