#!/usr/bin/env python3
"""Builds the game's pictures from the SVG sources under art/.

art/manifest.txt lists the resolution folders, the sprite sheets with their frames and the
plain images. Each frame is rendered from its SVG with rsvg-convert at the folder's size and
packed with the project's sheetpacker into KEY.plist + KEY.pvr.ccz (enciphered with the
texture key when the settings turn that on).

  artgen.py plan  --cmake FILE            writes the build jobs as CMake code
  artgen.py sheet FOLDER KEY   [options]  renders and packs one sheet for one folder
  artgen.py image NAME         [options]  renders one plain image into its folders
  artgen.py check-text                    every Chinese string has its glyphs in the font
                                          (each job checks its own sources first)
  artgen.py check-frames --resources DIR  every frame name the game's code asks for, and
                                          every frame of a declared animation, is in the
                                          built sheets of every folder

Options: --resources DIR (output root), --work DIR (rendered frames stay there, under
FOLDER/KEY/stage, for the contact sheets), --sheetpacker PATH,
--settings PLIST (texture key). The output depends only on the sources: no dates, no names
of the machine, so two runs give the same bytes.
"""

import argparse
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "art")
MANIFEST = os.path.join(ART, "manifest.txt")

# Points per SVG unit when a frame has no size of its own: sources are drawn in the pixels
# of the largest tablet folder; the game's layouts place phone items at 0.48 of those pixels
# (0.24 points) and tablet items at half of them (0.5 points).
UNIT_POINTS = {"phone": 0.24, "tablet": 0.5}

CJK_FONT = "WenQuanYi Micro Hei"


class Folder:
    def __init__(self, name, family, scale, screen_w, screen_h, extends):
        self.name = name
        self.family = family
        self.scale = scale
        self.screen = (screen_w, screen_h)
        self.extends = extends


class Frame:
    def __init__(self, name, source, variant, size, crop):
        self.name = name
        self.source = source
        self.variant = variant
        self.size = size  # None, "screen" or {"phone": (w, h), "tablet": (w, h)} in points
        self.crop = crop


class Sheet:
    def __init__(self, key, texture):
        self.key = key
        self.texture = texture  # one picture that is the whole texture (no trim, no padding)
        self.frames = []


class Image:
    def __init__(self, name, source, width, height, portrait, family, root=False):
        self.name = name
        self.source = source
        self.size = (width, height)
        self.portrait = portrait
        self.family = family
        self.root = root  # in the resource folder itself, the bundle's root, not per resolution


class Animation:
    def __init__(self, prefix, count):
        self.prefix = prefix
        self.count = count


class Manifest:
    def __init__(self):
        self.folders = []
        self.sheets = []
        self.images = []
        self.animations = []

    def folder(self, name):
        for f in self.folders:
            if f.name == name:
                return f
        raise SystemExit("artgen: no folder %s in the manifest" % name)

    def sheet(self, key):
        for s in self.sheets:
            if s.key == key:
                return s
        raise SystemExit("artgen: no sheet %s in the manifest" % key)


def parse_size(text):
    w, h = text.split("x")
    return (float(w), float(h))


def read_manifest(path=MANIFEST):
    m = Manifest()
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            words = line.split()
            where = "%s:%d" % (path, number)
            try:
                if words[0] == "folder":
                    extends = words[words.index("extends") + 1] if "extends" in words else None
                    m.folders.append(Folder(words[1], words[2], float(words[3]), float(words[4]),
                                            float(words[5]), extends))
                    current = None
                elif words[0] == "sheet":
                    current = Sheet(words[1], "texture" in words[2:])
                    m.sheets.append(current)
                elif words[0] == "image":
                    w, h = parse_size(words[3])
                    family = [x for x in words[4:] if x in UNIT_POINTS]
                    m.images.append(Image(words[1], words[2], int(w), int(h), "portrait" in words[4:],
                                          family[0] if family else None, "root" in words[4:]))
                    current = None
                elif words[0] == "animation":
                    if len(words) != 3 or int(words[2]) < 1:
                        raise ValueError("an animation is PREFIX COUNT")
                    m.animations.append(Animation(words[1], int(words[2])))
                    current = None
                elif raw[0] in " \t" and current is not None:
                    name = words[0]
                    source, _, variant = words[1].partition(":")
                    size = None
                    crop = "center"
                    for opt in words[2:]:
                        if opt == "screen":
                            size = "screen"
                        elif opt.startswith("phone="):
                            size = dict(size or {}, phone=parse_size(opt[6:]))
                        elif opt.startswith("tablet="):
                            size = dict(size or {}, tablet=parse_size(opt[7:]))
                        elif opt.startswith("crop="):
                            crop = opt[5:]
                        else:
                            raise ValueError("unknown option " + opt)
                    current.frames.append(Frame(name, source, variant or None, size, crop))
                else:
                    raise ValueError("cannot read this line")
            except (ValueError, IndexError) as e:
                raise SystemExit("artgen: %s: %s" % (where, e))
    return m


# --- SVG rendering -------------------------------------------------------------------------

ROOT_TAG = re.compile(r"<svg\b[^>]*>", re.S)


def svg_box(text, source):
    tag = ROOT_TAG.search(text)
    box = re.search(r'viewBox="([^"]+)"', tag.group(0)) if tag else None
    if not box:
        raise SystemExit("artgen: %s: the root <svg> needs a viewBox" % source)
    x, y, w, h = (float(v) for v in box.group(1).replace(",", " ").split())
    return x, y, w, h


def frame_pixels(frame, folder, box_w, box_h):
    """The frame's size in pixels in this folder."""
    if frame.size == "screen":
        w, h = folder.screen
    elif frame.size:
        w, h = frame.size[folder.family]
    else:
        w, h = box_w * UNIT_POINTS[folder.family], box_h * UNIT_POINTS[folder.family]
    return int(round(w * folder.scale)), int(round(h * folder.scale))


def crop_box(box, width, height, crop):
    """The part of the view box that fills width x height at one scale for both axes."""
    x, y, w, h = box
    s = max(width / w, height / h)
    cw, ch = width / s, height / s
    cx = x + (w - cw) / 2
    cy = {"top": y, "bottom": y + h - ch}.get(crop, y + (h - ch) / 2)
    return cx, cy, cw, ch


def variant_style(text, variant):
    """CSS that keeps the elements of one variant (class only-NAME) and hides the others."""
    names = sorted(set(re.findall(r"\bonly-([A-Za-z0-9_]+)", text)))
    if variant and variant not in names:
        raise SystemExit("artgen: no variant %s (only-%s)" % (variant, variant))
    hidden = ["[class~=\"only-%s\"]" % n for n in names if n != variant]
    return "<style>%s{display:none}</style>" % ",".join(hidden) if hidden else ""


def render_svg(source, variant, width, height, crop, out_png, portrait=False):
    path = os.path.join(ART, source)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    box = svg_box(text, source)
    if portrait:
        # Phone launch images: the landscape picture turned a quarter to the left; the game
        # shows them turned a quarter to the right.
        cx, cy, cw, ch = crop_box(box, height, width, crop)
        inner = ROOT_TAG.sub("", text, count=1).rsplit("</svg>", 1)[0]
        head = ROOT_TAG.search(text).group(0)
        ns = " ".join(re.findall(r'xmlns(?::\w+)?="[^"]*"', head))
        text = ('<svg %s width="%d" height="%d" viewBox="0 0 %r %r">%s'
                '<g transform="translate(0 %r) rotate(-90) translate(%r %r)">%s</g></svg>'
                % (ns, width, height, ch, cw, variant_style(text, variant), cw, -cx, -cy, inner))
    else:
        cx, cy, cw, ch = crop_box(box, width, height, crop)
        head = ROOT_TAG.search(text).group(0)
        new_head = re.sub(r'\s(width|height|viewBox|preserveAspectRatio)="[^"]*"', "", head)
        new_head = new_head[:-1] + (' width="%d" height="%d" viewBox="%r %r %r %r" preserveAspectRatio="none">'
                                    % (width, height, cx, cy, cw, ch))
        text = text.replace(head, new_head + variant_style(text, variant), 1)
    # The rewritten file stays beside the output, so relative references are not used.
    tmp = out_png + ".svg"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    run(["rsvg-convert", "--format", "png", "-o", out_png, tmp])
    os.remove(tmp)


def run(args, env=None):
    result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        # Only the program's name: the arguments may come from the settings.
        sys.stderr.write(result.stderr.decode("utf-8", "replace"))
        raise SystemExit("artgen: %s failed" % os.path.basename(args[0]))
    return result.stdout


# --- Settings ------------------------------------------------------------------------------

def texture_key(settings_path):
    """The four key words as sheetpacker takes them, or None when encipherment is off."""
    with open(settings_path, "rb") as f:
        settings = plistlib.load(f)
    # The game enciphers unless the settings turn it off.
    enabled = settings.get("kGameTextureEncrptionEnable", True)
    if isinstance(enabled, str):
        enabled = enabled.strip().lower() not in ("false", "0", "no")
    if not enabled:
        return None
    words = []
    for i in range(1, 5):
        value = settings.get("kGameTexturePvrSecretKey%d" % i)
        if isinstance(value, str):
            value = int(value, 0)
        if not isinstance(value, int) or isinstance(value, bool) or not 0 <= value <= 0xFFFFFFFF:
            raise SystemExit("artgen: the settings' texture key part %d is not a 32-bit number" % i)
        words.append("%08x" % value)
    return ",".join(words)


# --- Jobs ----------------------------------------------------------------------------------

def sheet_folders(manifest, sheet):
    """The folders that get this sheet: every base folder, and a folder extending another
    only when one of its frames has another size there (the game finds the rest in the base
    folder)."""
    out = []
    for folder in manifest.folders:
        if folder.extends is None:
            out.append(folder)
        elif any(f.size == "screen" for f in sheet.frames):
            base = manifest.folder(folder.extends)
            if base.screen != folder.screen or base.scale != folder.scale:
                out.append(folder)
    return out


def image_folders(manifest, image):
    return [f for f in manifest.folders if f.extends is None]


def image_targets(resources, manifest, image):
    if image.root:
        return [os.path.join(resources, image.name)]
    return [os.path.join(resources, f.name, image.name) for f in image_folders(manifest, image)]


def build_sheet(args, manifest, folder_name, key):
    folder = manifest.folder(folder_name)
    sheet = manifest.sheet(key)
    work = os.path.join(args.work, folder.name, key)
    stage = os.path.join(work, "stage")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(stage)
    check_text(sorted(set(f.source for f in sheet.frames)))
    inputs = []
    for frame in sheet.frames:
        with open(os.path.join(ART, frame.source), encoding="utf-8") as f:
            _, _, bw, bh = svg_box(f.read(), frame.source)
        width, height = frame_pixels(frame, folder, bw, bh)
        out = os.path.join(stage, frame.name)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        render_svg(frame.source, frame.variant, width, height, frame.crop, out)
        top = frame.name.split("/", 1)[0]
        entry = os.path.join(stage, top)
        if entry not in inputs:
            inputs.append(entry)

    command = [args.sheetpacker, "--output", os.path.join(args.resources, folder.name, key), "--no-rotate",
               "--make-folders"]
    if sheet.texture:
        command += ["--no-trim", "--padding", "0"]
    env = dict(os.environ)
    key_words = texture_key(args.settings)
    if key_words:
        env["LF_TEXTURE_KEY"] = key_words
        command += ["--key-env", "LF_TEXTURE_KEY"]
    run(command + sorted(inputs), env=env)


def build_image(args, manifest, name):
    image = next((i for i in manifest.images if i.name == name), None)
    if image is None:
        raise SystemExit("artgen: no image %s in the manifest" % name)
    os.makedirs(args.work, exist_ok=True)
    check_text([image.source])
    rendered = os.path.join(args.work, name)
    w, h = image.size
    render_svg(image.source, None, w, h, "center", rendered, portrait=image.portrait)
    for target in image_targets(args.resources, manifest, image):
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(rendered, target)


def sheet_outputs(args_resources, folder, key):
    base = os.path.join(args_resources, folder.name, key)
    return [base + ".plist", base + ".pvr.ccz"]


def cmake_list(items):
    return " ".join('"%s"' % i.replace("\\", "/") for i in items)


def write_plan(args, manifest):
    lines = ["# Written by tools/artgen/artgen.py plan from art/manifest.txt; do not edit."]
    for sheet in manifest.sheets:
        sources = sorted(set(os.path.join(ART, f.source) for f in sheet.frames))
        for folder in sheet_folders(manifest, sheet):
            lines.append("lf_art_job(NAME %s OUTPUTS %s SOURCES %s ARGS sheet %s %s)" % (
                "%s/%s" % (folder.name, sheet.key),
                cmake_list(sheet_outputs("${LANTERNFALL_RESOURCE_DIR}", folder, sheet.key)),
                cmake_list(sources), folder.name, sheet.key))
    for image in manifest.images:
        outputs = image_targets("${LANTERNFALL_RESOURCE_DIR}", manifest, image)
        lines.append("lf_art_job(NAME %s OUTPUTS %s SOURCES %s ARGS image %s)" % (
            image.name, cmake_list(outputs), cmake_list([os.path.join(ART, image.source)]), image.name))
    text = "\n".join(lines) + "\n"
    old = None
    if os.path.exists(args.cmake):
        with open(args.cmake, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(args.cmake, "w", encoding="utf-8") as f:
            f.write(text)


# --- Text check ----------------------------------------------------------------------------

def font_charset(family):
    out = subprocess.run(["fc-match", "-f", "%{family}\n%{charset}", family], stdout=subprocess.PIPE,
                         check=True).stdout.decode("utf-8")
    names, _, ranges = out.partition("\n")
    covered = []
    for part in ranges.split():
        lo, _, hi = part.partition("-")
        covered.append((int(lo, 16), int(hi or lo, 16)))
    return names.split(","), covered


def check_text(sources=None):
    """Every Chinese character in the sources (all of art/ by default) is in the Chinese
    font, which fontconfig must find by its name (a substitute would draw boxes or another
    face)."""
    if sources is None:
        sources = sorted(os.path.relpath(os.path.join(folder, name), ART)
                         for folder, _, files in os.walk(ART) for name in files if name.endswith(".svg"))
    texts = {}
    for source in sources:
        with open(os.path.join(ART, source), encoding="utf-8") as f:
            texts[source] = f.read()
    wanted = {(source, ch) for source, text in texts.items() for ch in text if ord(ch) >= 0x2E80}
    if not wanted:
        return
    names, covered = font_charset(CJK_FONT)
    if CJK_FONT not in names:
        raise SystemExit("artgen: fontconfig has no %s (it offers %s)" % (CJK_FONT, names[0]))
    missing = []
    for source, ch in sorted(wanted):
        if not any(lo <= ord(ch) <= hi for lo, hi in covered):
            missing.append("%s U+%04X %s" % (source, ord(ch), ch))
    if missing:
        raise SystemExit("artgen: glyphs missing from %s:\n  %s" % (CJK_FONT, "\n  ".join(missing)))


# --- Frame check ---------------------------------------------------------------------------

# The game's code: what it names in text literals is checked against the built sheets.
CODE_FOLDERS = [os.path.join(ROOT, "Classes", name) for name in ("AppDelegate", "CocoClasses", "EngineExtension")]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def code_literals(folders=CODE_FOLDERS):
    """(file, line, text) of every string literal of the game's code, comments left out."""
    out = []
    for folder in folders:
        for where, _, files in sorted(os.walk(folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(where, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        if line.lstrip().startswith(("//", "*", "/*")):
                            continue
                        for text in LITERAL.findall(line):
                            out.append((os.path.relpath(path, ROOT), number, text))
    return out


def name_pattern(text):
    """A literal with printf fields as a pattern of the names it can give."""
    fields = re.compile(r"%(?:0?\d*)([ds])")
    parts = []
    last = 0
    for field in fields.finditer(text):
        parts.append(re.escape(text[last:field.start()]))
        parts.append(r"\d+" if field.group(1) == "d" else r".+")
        last = field.end()
    parts.append(re.escape(text[last:]))
    return re.compile("".join(parts) + r"\Z")


def built_frames(resources, manifest, folder):
    """Frame names of every sheet the game finds for this folder (its own, then its base's)."""
    names = set()
    chain = [folder] + ([manifest.folder(folder.extends)] if folder.extends else [])
    found_keys = set()
    for f in chain:
        for sheet in manifest.sheets:
            if sheet.key in found_keys:
                continue
            path = os.path.join(resources, f.name, sheet.key + ".plist")
            if not os.path.exists(path):
                continue
            found_keys.add(sheet.key)
            with open(path, "rb") as plist:
                names.update(plistlib.load(plist).get("frames", {}).keys())
    return names


def check_frames(resources, manifest, literals=None):
    """Every frame name the code asks for and every frame of a declared animation is in the
    sheets built for every folder; an animation plays exactly its declared frames (the code
    takes numbered frames up to the first missing number, so one more would join it)."""
    literals = code_literals() if literals is None else literals
    image_names = {i.name for i in manifest.images}
    frame_names = [(w, n, t) for w, n, t in literals
                   if t.endswith(".png") and t not in image_names and re.match(r"[A-Za-z]", t)]
    prefixes = [(w, n, t) for w, n, t in literals if re.fullmatch(r"[A-Za-z][\w%/]*/[\w%]*_", t)]
    faults = []
    for w, n, t in prefixes:
        if not any(name_pattern(t).match(a.prefix) for a in manifest.animations):
            faults.append("%s:%d: the animation \"%s\" is not declared in the manifest" % (w, n, t))
    for folder in manifest.folders:
        names = built_frames(resources, manifest, folder)
        for w, n, t in frame_names:
            pattern = name_pattern(t)
            if not any(pattern.match(name) for name in names):
                faults.append("%s:%d: no frame \"%s\" in the sheets of %s" % (w, n, t, folder.name))
        for a in manifest.animations:
            for i in range(1, a.count + 1):
                if "%s%d.png" % (a.prefix, i) not in names:
                    faults.append("animation %s: no frame %s%d.png in the sheets of %s"
                                  % (a.prefix, a.prefix, i, folder.name))
            if "%s%d.png" % (a.prefix, a.count + 1) in names:
                faults.append("animation %s: %s%d.png in the sheets of %s would make it %d frames, not %d"
                              % (a.prefix, a.prefix, a.count + 1, folder.name, a.count + 1, a.count))
    if faults:
        raise SystemExit("artgen: the sheets do not hold what the game asks for:\n  " + "\n  ".join(faults))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["plan", "sheet", "image", "check-text", "check-frames"])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--cmake")
    parser.add_argument("--resources")
    parser.add_argument("--work")
    parser.add_argument("--sheetpacker")
    parser.add_argument("--stamp", help="check-frames: file written when the check passes")
    parser.add_argument("--manifest", default=MANIFEST)
    parser.add_argument("--code", action="append", help="check-frames: a folder of the game's code (repeatable)")
    parser.add_argument("--settings", default=os.path.join(ROOT, "proj.linux", "Resources", "Settings.plist"))
    args = parser.parse_args()
    manifest = read_manifest(args.manifest)
    if args.command == "plan":
        write_plan(args, manifest)
    elif args.command == "sheet":
        build_sheet(args, manifest, args.names[0], args.names[1])
    elif args.command == "image":
        build_image(args, manifest, args.names[0])
    elif args.command == "check-text":
        check_text()
    elif args.command == "check-frames":
        if not args.resources:
            raise SystemExit("artgen: check-frames needs --resources")
        if args.stamp and os.path.exists(args.stamp):
            os.remove(args.stamp)
        check_frames(args.resources, manifest, code_literals(args.code or CODE_FOLDERS))
        if args.stamp:
            with open(args.stamp, "w", encoding="utf-8") as f:
                f.write("checked\n")


if __name__ == "__main__":
    main()
