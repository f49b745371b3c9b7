#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora under corpus/<target>/: tiny files made with Python's
own libraries (plistlib, zlib, gzip, PIL) and with sox and lame, independently of the code under
test. Run it again only to change the seeds; the files are kept in the repository."""

import base64
import gzip
import io
import json
import os
import plistlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def json_seeds():
    put("json", "object", '{"name":"lantern","best":12.5,"runs":3,"on":true,"off":false,"none":null}')
    put("json", "array", '[1,-2.5e3,"a\\u00e9\\ud83d\\ude00\\n",[],{},[[[]]]]')
    put("json", "spaced", ' {\n  "a" : [ 1 , 2 ] ,\n  "b" : { "c" : "\\"\\\\\\/\\b\\f\\r\\t" }\n}\n')
    put("json", "numbers", "[0,-0,1e308,1E-308,123456789012345678901234567890,0.1,-1.5e-7]")
    put("json", "utf8", '{"\u5b57":"\u706f\u7b3c"}')
    put("json", "trailing_comma", '{"a":1,}')


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def archive_file(plain, key=b"fuzz-archive-key"):
    text = base64.b64encode(rc4(key, plain)).decode("ascii")
    return plistlib.dumps({"kRZKeyedArchiverKey": text}, fmt=plistlib.FMT_XML)


def keyed_archive_seeds():
    record = {"CodingClass": "RZCoder", "CodingValue": {"best": 41.25, "runs": 7, "music": True,
                                                         "name": "pet"}}
    tree = {"save": record, "list": [record, {"plain": "x"}], "n": 3}
    plain = json.dumps(tree, separators=(",", ":")).encode()
    # First byte even: the rest is the plain text the target enciphers into a file.
    put("keyed_archive", "plain_tree", b"\x00" + plain)
    put("keyed_archive", "plain_nested", b"\x00" + json.dumps(
        {"a": {"CodingClass": "RZCoder", "CodingValue": {"b": record}}}).encode())
    # First byte odd: the rest is the whole file.
    put("keyed_archive", "file", b"\x01" + archive_file(plain))
    put("keyed_archive", "file_binary_plist", b"\x01" + plistlib.dumps(
        {"kRZKeyedArchiverKey": base64.b64encode(rc4(b"fuzz-archive-key", plain)).decode()},
        fmt=plistlib.FMT_BINARY))


def plist_seeds():
    value = {"name": "lantern", "count": 3, "ratio": 0.5, "on": True, "list": [1, "two", {"three": 3}],
             "blob": b"\x00\x01", "empty": {}, "nested": {"a": {"b": {"c": []}}}}
    put("plist", "dict.xml", plistlib.dumps(value, fmt=plistlib.FMT_XML))
    put("plist", "dict.bin", plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
    put("plist", "array.xml", plistlib.dumps(["a", 1, 2.5, False], fmt=plistlib.FMT_XML))
    put("plist", "array.bin", plistlib.dumps(["a", 1, 2.5, False, "\u706f"], fmt=plistlib.FMT_BINARY))
    shared = ["same"] * 8
    put("plist", "shared.bin", plistlib.dumps({"x": shared, "y": shared}, fmt=plistlib.FMT_BINARY))


SAVE_KEY = b"kTorchLedgerCipherZ"  # the keys of the save file and the kit state (tests/support/test_settings.h)
ADKIT_KEY = b"kWxFeedArchivePass"


def coded(value):
    return {"CodingClass": "RZCoder", "CodingValue": value}


def settings_seeds():
    settings = {"kAppID": "123456789", "kSupportEmail": "help@example.org", "kLeaderboardID": "best",
                "kAdUnits": {"banner": "b-1", "interstitial": "i-2"}, "kOn": True, "kCount": 3, "kRatio": 0.25}
    put("settings", "settings.xml", plistlib.dumps(settings, fmt=plistlib.FMT_XML))
    put("settings", "settings.bin", plistlib.dumps(settings, fmt=plistlib.FMT_BINARY))
    info = {"CFBundleName": "Lanternfall", "CFBundleDisplayName": "Lanternfall", "CFBundleVersion": "1.0",
            "CFBundleIdentifier": "org.example.lanternfall",
            "CFBundleURLTypes": [{"CFBundleURLSchemes": ["lanternfall", "lf"]}]}
    put("settings", "info.xml", plistlib.dumps(info, fmt=plistlib.FMT_XML))


def online_parameters_seeds():
    values = {"InterstitialAdPriority": "2", "NewVersion": "{}", "RZAdKitFeatureAlertDisplay": "1", "Ignored": 5}
    put("online_parameters", "values.xml", plistlib.dumps(values, fmt=plistlib.FMT_XML))
    put("online_parameters", "values.bin", plistlib.dumps(values, fmt=plistlib.FMT_BINARY))
    put("online_parameters", "empty.xml", plistlib.dumps({}, fmt=plistlib.FMT_XML))


def save_file_seeds():
    save = {"appInfo": coded({"version": "1.0", "launches": 12}),
            "appSetting": coded({"music": True, "sound": False}),
            "gameUser": coded({"topTime": 4125, "bestTime": 7})}
    plain = json.dumps(save, separators=(",", ":")).encode()
    # First byte even: the rest is the plain text the target enciphers; odd: the whole file.
    put("save_file", "plain", b"\x00" + plain)
    put("save_file", "file", b"\x01" + archive_file(plain, SAVE_KEY))
    put("save_file", "file_binary_plist", b"\x01" + plistlib.dumps(
        {"kRZKeyedArchiverKey": base64.b64encode(rc4(SAVE_KEY, plain)).decode()}, fmt=plistlib.FMT_BINARY))


def featured_state_seeds():
    unit = coded({"appID": "987654321", "appUrl": "https://apps.example.org/app/id987654321", "price": 0.99,
                  "iconVersion": 2, "adType": 1, "name": "Other game", "urlScheme": "othergame"})
    state = {"clickedUnits": {"987654321": unit}, "rewardedUnitIDs": ["111", "222"],
             "featureUnitList": [unit, unit], "wallUnitList": [],
             "updateFeatureListDate": coded({"seconds": 1700000000}),
             "showFeatureAlertDate": coded({"seconds": 1700003600})}
    plain = json.dumps(state, separators=(",", ":")).encode()
    put("featured_state", "plain", b"\x00" + plain)
    put("featured_state", "file", b"\x01" + archive_file(plain, ADKIT_KEY))


def featured_list_seeds():
    game = {"AppID": "987654321", "Name": "Other game", "NameZh": "\u53e6\u4e00\u4e2a", "BundleID": "org.example.other",
            "UrlScheme": "othergame", "AppUrl": "https://apps.example.org/app/id987654321",
            "IconUrl": "https://icons.example.org/other.png", "IconVersion": 3, "Price": 1.99}
    put("featured_list", "two_games", json.dumps({"FeaturedGames": [game, dict(game, AppID="1", Price=0)]}))
    put("featured_list", "empty", '{"FeaturedGames":[]}')
    put("featured_list", "odd_fields", '{"FeaturedGames":[{"AppID":5,"Price":"x","IconVersion":-1},"text",null]}')


def leaderboard_queue_seeds():
    def entry(identifier, value):
        return bytes([len(identifier)]) + identifier + struct.pack("<q", value)
    put("leaderboard_queue", "two", b"LFLBQ001" + bytes([2]) + entry(b"best", 4125) + entry(b"best", -1))
    put("leaderboard_queue", "empty", b"LFLBQ001" + bytes([0]))
    put("leaderboard_queue", "full", b"LFLBQ001" + bytes([10]) + b"".join(entry(b"b%d" % i, i) for i in range(10)))


def control_script_seeds():
    put("control_script", "every_event", "\n".join([
        "# every kind of line", "at 30 tap 300 120", "at 31 touch down 1 300 120", "at 32 touch move 1 301 121",
        "at 33 touch up 1 301 121", "at 34 touch cancel 2 0 0", "at 90 key back", "at 95 app resign",
        "at 96 app memory-warning", "at 96 alert 1001 1", "at 97 service ads banner-failed",
        "at 98 service scheme-installed foo", "at 99 open-url lanternfall://share-result",
        "at 120 screenshot shots/menu.png", "at 600 quit", ""]))
    put("control_script", "bad_line", "at 10 tap 1 2\nat x tap\n")
    put("control_script", "blank", "\n  # only a comment\n\n")


def url_seeds():
    put("url", "store", b"itms-apps://itunes.apple.com/app/id123456789\x00apps.example.org")
    put("url", "web", b"https://example.org/path?q=1#f\x00123")
    put("url", "mail", b"mailto:help@example.org?subject=Hi")
    put("url", "scheme_only", b"lanternfall:\x00")


def command_line_seeds():
    put("command_line", "headless", b"--headless\x00--fixed-dt\x00--frames\x0010\x00--seed\x001\x00--size\x00568x320")
    put("command_line", "paths", b"--data-dir\x00/tmp/lf\x00--resources\x00r\x00--settings\x00s.plist\x00--script\x00a")
    put("command_line", "shots", b"--screenshot-at\x005:a.png\x00--screenshot-at\x009:b.png\x00--device\x00tablet\x00--lang\x00zh")
    put("command_line", "help", b"--help")


def sheet(frames, fmt, texture="sheet.png"):
    return {"frames": frames, "metadata": {"format": fmt, "textureFileName": texture,
                                           "size": "{64,64}"}}


def sprite_sheet_seeds():
    f0 = {"a.png": {"x": 0, "y": 0, "width": 16, "height": 16, "offsetX": 0, "offsetY": 0,
                    "originalWidth": -16, "originalHeight": 16}}
    f1 = {"b.png": {"frame": "{{0,0},{16,16}}", "offset": "{0,0}", "sourceSize": "{16,16}"}}
    f2 = {"c.png": {"frame": "{{16,0},{8,16}}", "offset": "{1.5,-2}", "rotated": True,
                    "sourceSize": "{10,18}"},
          "d.png": {"frame": "{{0,16},{16,16}}", "offset": "{0,0}", "rotated": False,
                    "sourceSize": "{16,16}"}}
    f3 = {"e.png": {"spriteSize": "{16,16}", "spriteOffset": "{0,0}", "spriteSourceSize": "{16,16}",
                    "textureRect": "{{32,0},{16,16}}", "textureRotated": False,
                    "aliases": ["e_alias", "e_other"]},
          "f.png": {"spriteSize": "{8,8}", "spriteOffset": "{-1,1}", "spriteSourceSize": "{9,9}",
                    "textureRect": "{{48,0},{8,8}}", "textureRotated": True, "aliases": []}}
    for name, frames, fmt in (("format0", f0, 0), ("format1", f1, 1), ("format2", f2, 2), ("format3", f3, 3)):
        put("sprite_sheet", name + ".xml", plistlib.dumps(sheet(frames, fmt), fmt=plistlib.FMT_XML))
    # Numbers where the reader expects texts, written as the binary form.
    put("sprite_sheet", "format2.bin", plistlib.dumps(sheet(f2, 2), fmt=plistlib.FMT_BINARY))


def encoded(image, fmt, **options):
    out = io.BytesIO()
    image.save(out, fmt, **options)
    return out.getvalue()


def image_seeds():
    from PIL import Image  # only this target needs it

    rgba = Image.new("RGBA", (3, 2))
    rgba.putdata([(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0),
                  (255, 255, 255, 64), (10, 20, 30, 255), (200, 100, 50, 200)])
    sniff = b"\x00"  # first byte: the bytes say what they are
    put("image", "rgba.png", sniff + encoded(rgba, "PNG"))
    put("image", "palette.png", sniff + encoded(rgba.convert("RGB").convert("P"), "PNG"))
    put("image", "gray16.png", sniff + encoded(Image.new("I;16", (2, 2), 300), "PNG"))
    put("image", "gray_alpha.png", sniff + encoded(rgba.convert("LA"), "PNG"))
    put("image", "rgb.jpg", sniff + encoded(rgba.convert("RGB"), "JPEG", quality=50))
    put("image", "gray.jpg", sniff + encoded(rgba.convert("L"), "JPEG", quality=50))
    put("image", "rgba.tif", sniff + encoded(rgba, "TIFF"))
    put("image", "rgb_deflate.tif", sniff + encoded(rgba.convert("RGB"), "TIFF", compression="tiff_adobe_deflate"))
    put("image", "rgba.webp", sniff + encoded(rgba, "WEBP", lossless=True))
    put("image", "rgb_lossy.webp", b"\x01" + encoded(rgba.convert("RGB"), "WEBP", quality=40))
    put("image", "raw_2x2", b"\x02\x02\x02" + bytes(range(16)))


def xxtea_key_stream(key, words=1024):
    v = [0] * words
    n = words
    delta = 0x9E3779B9
    rounds = 6 + 52 // n
    total = 0
    z = v[n - 1]
    mask = 0xFFFFFFFF
    while rounds:
        total = (total + delta) & mask
        e = (total >> 2) & 3
        for p in range(n - 1):
            y = v[p + 1]
            v[p] = (v[p] + ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (key[(p & 3) ^ e] ^ z)))) & mask
            z = v[p]
        p = n - 1
        y = v[0]
        v[n - 1] = (v[n - 1] + ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (key[(p & 3) ^ e] ^ z)))) & mask
        z = v[n - 1]
        rounds -= 1
    return v


def encipher_words(data, key):
    stream = xxtea_key_stream(key)
    count = len(data) // 4
    words = list(struct.unpack("<%dI" % count, data[:count * 4]))
    k = 0
    for i in range(min(count, 512)):
        words[i] ^= stream[k]
        k = (k + 1) % 1024
    for i in range(512, count, 64):
        words[i] ^= stream[k]
        k = (k + 1) % 1024
    return struct.pack("<%dI" % count, *words) + data[count * 4:]


# The texture key zip_fuzz sets.
ZIP_KEY = (0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321)


def zip_seeds():
    payload = b"PVR texture bytes " * 20
    put("zip", "plain.gz", gzip.compress(payload, mtime=0))
    put("zip", "two_members.gz", gzip.compress(b"one", mtime=0) + gzip.compress(b"two", mtime=0))
    put("zip", "empty.gz", gzip.compress(b"", mtime=0))
    body = struct.pack(">I", len(payload)) + zlib.compress(payload, 9)
    put("zip", "plain.ccz", b"CCZ!" + struct.pack(">HHI", 0, 2, 0) + body)
    put("zip", "enciphered.ccz", b"CCZp" + struct.pack(">HHI", 0, 0, 0) + encipher_words(body, ZIP_KEY))


def pvr2(width, height, pixel_type, bpp, data):
    header = struct.pack("<13I", 52, height, width, 0, pixel_type, len(data), bpp, 0, 0, 0, 0,
                         0x21525650, 1)
    return header + data


def pvr3(width, height, channels, bits, levels, data, flags=0, metadata=b""):
    fmt_low = struct.unpack("<I", channels.ljust(4, b"\x00"))[0]
    fmt_high = struct.unpack("<I", bytes(bits).ljust(4, b"\x00"))[0]
    header = struct.pack("<13I", 0x03525650, flags, fmt_low, fmt_high, 0, 0, height, width, 1, 1, 1, levels,
                         len(metadata))
    return header + metadata + data


def pvr_seeds():
    put("pvr", "v2_rgba8888_2x2", pvr2(2, 2, 0x12, 32, bytes(range(16)) + bytes(4)))
    put("pvr", "v2_rgb565_4x2_mips", pvr2(4, 2, 0x13, 16, bytes(16 + 4 + 2)))
    put("pvr", "v2_a8_3x3", pvr2(3, 3, 0x1B, 8, bytes(9)))
    put("pvr", "v3_rgba8888_2x2", pvr3(2, 2, b"rgba", [8, 8, 8, 8], 1, bytes(16), flags=2))
    put("pvr", "v3_la88_4x4_3levels", pvr3(4, 4, b"la", [8, 8], 3, bytes(32 + 8 + 2),
                                          metadata=b"PVR\x03" + bytes(8)))
    put("pvr", "v3_rgb888_1x1", pvr3(1, 1, b"rgb", [8, 8, 8], 1, b"\x01\x02\x03"))


def geometry_seeds():
    for name, text in (("point", "{1,2}"), ("rect", "{{10.5,-3},{64,32}}"), ("spaced", "{ 1.5e2 , -0 }"),
                       ("special", "{inf,nan}"), ("huge", "{1e39,-1e39}"), ("hex", "{0x1p3,2}"),
                       ("broken", "{{1,2},{3}"), ("commas", "{1,2,3}")):
        put("geometry_text", name, text)


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def sound_seeds():
    with tempfile.TemporaryDirectory() as tmp:
        def sox_wav(name, *options):
            path = os.path.join(tmp, name)
            run("sox", "-n", *options, path, "synth", "0.004", "sine", "440")
            with open(path, "rb") as f:
                put("wav", name, f.read())

        sox_wav("mono16.wav", "-r", "8000", "-c", "1", "-b", "16")
        sox_wav("stereo8.wav", "-r", "8000", "-c", "2", "-b", "8")
        sox_wav("float32.wav", "-r", "8000", "-c", "1", "-b", "32", "-e", "floating-point")
        sox_wav("ima_adpcm.wav", "-r", "8000", "-c", "1", "-e", "ima-adpcm")
        sox_wav("mulaw.wav", "-r", "8000", "-c", "1", "-e", "mu-law")

        tone = os.path.join(tmp, "tone.wav")
        run("sox", "-n", "-r", "8000", "-c", "1", "-b", "16", tone, "synth", "0.06", "sine", "300")
        for name, options in (("cbr8.mp3", ["-b", "8"]), ("vbr.mp3", ["-V", "9"])):
            out = os.path.join(tmp, name)
            run("lame", "--quiet", "-m", "m", "--resample", "8", *options, tone, out)
            with open(out, "rb") as f:
                put("mp3", name, f.read())
        tone2 = os.path.join(tmp, "tone2.wav")
        run("sox", "-n", "-r", "16000", "-c", "2", "-b", "16", tone2, "synth", "0.05", "sine", "300")
        out = os.path.join(tmp, "stereo_tagged.mp3")
        run("lame", "--quiet", "-b", "16", "--tt", "t", "--add-id3v2", tone2, out)
        with open(out, "rb") as f:
            put("mp3", "stereo_tagged.mp3", f.read())


def text_seeds():
    # Three leading bytes: box, alignment and size, font and effects.
    put("text", "plain", b"\x00\x00\x00" + "Lanternfall".encode())
    put("text", "wrapped", b"\x03\x0a\x61" + "Best time 12.5 s\nTap to jump, and again".encode())
    put("text", "chinese", b"\x02\x1b\x03" + "\u706f\u7b3c\u843d\u4e0b \u6700\u4f73\u65f6\u95f4".encode())
    put("text", "mixed", b"\x07\x2d\x22" + "caf\u00e9 \U0001F600 \u0645\u0631\u062d\u0628\u0627\t\u200b!".encode())
    put("text", "invalid_utf8", b"\x01\x04\x44" + b"ok \xc3\x28 \xe2\x82 \xf0\x9f\x98 \xff end")
    put("text", "empty_lines", b"\x0c\x13\x00" + b"\n\n\n")


SEEDS = {
    "settings": settings_seeds, "online_parameters": online_parameters_seeds, "save_file": save_file_seeds,
    "featured_state": featured_state_seeds, "featured_list": featured_list_seeds,
    "leaderboard_queue": leaderboard_queue_seeds, "control_script": control_script_seeds, "url": url_seeds,
    "command_line": command_line_seeds,
}


def main():
    # With target names, only their seeds are made again.
    if len(sys.argv) > 1:
        for target in sys.argv[1:]:
            shutil.rmtree(os.path.join(CORPUS, target), ignore_errors=True)
            SEEDS[target]()
        return 0
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    for make in SEEDS.values():
        make()
    json_seeds()
    keyed_archive_seeds()
    plist_seeds()
    sprite_sheet_seeds()
    image_seeds()
    zip_seeds()
    pvr_seeds()
    geometry_seeds()
    sound_seeds()
    text_seeds()
    return 0


if __name__ == "__main__":
    sys.exit(main())
