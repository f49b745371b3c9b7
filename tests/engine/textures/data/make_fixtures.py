#!/usr/bin/python3
"""Writes the texture fixtures: PNG images with PIL, PVR files (versions 2 and 3) laid out
here from the published header layouts, gzip files with the gzip tool and CCZ archives
(plain and enciphered with an XXTEA key stream written here) with Python's zlib."""

import os
import struct
import subprocess
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = (0x0BADC0DE, 0x5EED1234, 0xCAFEF00D, 0x13572468)

RED = (255, 0, 0, 255)
GREEN = (0, 255, 0, 255)
BLUE = (0, 0, 255, 255)


def out(name):
    return os.path.join(HERE, name)


def write(name, data):
    with open(out(name), "wb") as f:
        f.write(data)


# --- pixel packing -------------------------------------------------------------------

def pack(fmt, rgba):
    r, g, b, a = rgba
    if fmt == "rgba8888":
        return bytes((r, g, b, a))
    if fmt == "bgra8888":
        return bytes((b, g, r, a))
    if fmt == "rgba4444":
        return struct.pack("<H", (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4)
    if fmt == "rgba5551":
        return struct.pack("<H", (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | a >> 7)
    if fmt == "rgb565":
        return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
    if fmt == "rgb888":
        return bytes((r, g, b))
    if fmt == "a8":
        return bytes((a,))
    if fmt == "l8":
        return bytes((r,))
    if fmt == "la88":
        return bytes((r, a))
    raise ValueError(fmt)


def level(fmt, width, height, rgba):
    return pack(fmt, rgba) * (width * height)


V2_TYPES = {"rgba4444": 0x10, "rgba5551": 0x11, "rgba8888": 0x12, "rgb565": 0x13, "rgb888": 0x15,
            "l8": 0x16, "la88": 0x17, "bgra8888": 0x1A, "a8": 0x1B}
BPP = {"rgba8888": 32, "bgra8888": 32, "rgba4444": 16, "rgba5551": 16, "rgb565": 16, "rgb888": 24,
       "a8": 8, "l8": 8, "la88": 16}


def v3_format(fmt):
    names, bits = {
        "rgba8888": ("rgba", (8, 8, 8, 8)), "bgra8888": ("bgra", (8, 8, 8, 8)),
        "rgba4444": ("rgba", (4, 4, 4, 4)), "rgba5551": ("rgba", (5, 5, 5, 1)),
        "rgb565": ("rgb", (5, 6, 5)), "rgb888": ("rgb", (8, 8, 8)), "a8": ("a", (8,)),
        "l8": ("l", (8,)), "la88": ("la", (8, 8)),
    }[fmt]
    low = names.encode().ljust(4, b"\0")
    high = bytes(bits).ljust(4, b"\0")
    return struct.unpack("<I", low)[0], struct.unpack("<I", high)[0]


def pvr_v2(fmt, width, height, levels, data_length=None):
    data = b"".join(levels)
    if data_length is None:
        data_length = len(data)
    header = struct.pack("<13I", 52, height, width, len(levels) - 1, V2_TYPES[fmt] | 0x100, data_length,
                         BPP[fmt], 0, 0, 0, 0, 0x21525650, 1)
    return header + data


def pvr_v3(fmt, width, height, levels, metadata=b"", premultiplied=False):
    low, high = v3_format(fmt)
    header = struct.pack("<13I", 0x03525650, 2 if premultiplied else 0, low, high, 0, 0, height, width, 1, 1, 1,
                         len(levels), len(metadata))
    return header + metadata + b"".join(levels)


# --- archives ------------------------------------------------------------------------

def xxtea_encipher(v, key):
    n = len(v)
    delta = 0x9E3779B9
    mask = 0xFFFFFFFF
    total = 0
    z = v[n - 1]
    for _ in range(6 + 52 // n):
        total = (total + delta) & mask
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ ((y << 2) & mask)) + ((y >> 3) ^ ((z << 4) & mask))) & mask) ^ \
                 (((total ^ y) + (key[(p & 3) ^ e] ^ z)) & mask)
            v[p] = (v[p] + mx) & mask
            z = v[p]
    return v


def encipher(data):
    stream = xxtea_encipher([0] * 1024, KEY)
    body = bytearray(data[12:])
    count = len(body) // 4
    words = list(struct.unpack("<%dI" % count, bytes(body[:count * 4])))
    k = 0
    for i in list(range(min(count, 512))) + list(range(512, count, 64)):
        words[i] ^= stream[k]
        k = (k + 1) % 1024
    body[:count * 4] = struct.pack("<%dI" % count, *words)
    return bytes(data[:12]) + bytes(body)


def ccz(payload, enciphered=False):
    header = (b"CCZp" if enciphered else b"CCZ!") + struct.pack(">HHII", 0, 0 if enciphered else 2, 0,
                                                                 len(payload))
    data = header + zlib.compress(payload, 9)
    return encipher(data) if enciphered else data


def gzip_file(name, payload):
    write(name, payload)
    subprocess.run(["gzip", "-9", "-n", "-f", out(name)], check=True)


def big_pixel(x, y):
    # Rows top to bottom; the texture test computes the same values.
    return ((x * 37 + y * 11) & 255, (x * y * 7) & 255, ((x ^ y) * 29) & 255, 255)


# --- fixtures ------------------------------------------------------------------------

def main():
    # A 4x2 image: top row red, green, blue, white; bottom row half-transparent colours.
    image = Image.new("RGBA", (4, 2))
    image.putdata([RED, GREEN, BLUE, (255, 255, 255, 255),
                   (255, 0, 0, 128), (0, 255, 0, 64), (0, 0, 255, 0), (255, 255, 255, 128)])
    image.save(out("quad.png"))
    # The same file under an upper-case suffix.
    image.save(out("upper.PNG"), format="PNG")

    # Full mipmap chain of a 4x4 RGBA8888 texture: red, green, blue levels.
    chain = [level("rgba8888", 4, 4, RED), level("rgba8888", 2, 2, GREEN), level("rgba8888", 1, 1, BLUE)]
    write("chain_v2.pvr", pvr_v2("rgba8888", 4, 4, chain))
    # Only the first two levels: a chain that stops before 1x1.
    write("partial_v2.pvr", pvr_v2("rgba8888", 4, 4, chain[:2]))
    # Version 3 with 16 bytes of metadata, premultiplied flag, RGBA4444.
    chain4444 = [level("rgba4444", 4, 4, RED), level("rgba4444", 2, 2, GREEN), level("rgba4444", 1, 1, BLUE)]
    write("chain_v3.pvr", pvr_v3("rgba4444", 4, 4, chain4444, metadata=b"META" * 4, premultiplied=True))

    # One 2x2 level of every uncompressed format, both versions.
    colour = (200, 100, 50, 255)
    for fmt in ("rgba8888", "rgba4444", "rgba5551", "rgb565", "rgb888", "a8", "l8", "la88", "bgra8888"):
        write("fmt_%s_v2.pvr" % fmt, pvr_v2(fmt, 2, 2, [level(fmt, 2, 2, colour)]))
        write("fmt_%s_v3.pvr" % fmt, pvr_v3(fmt, 2, 2, [level(fmt, 2, 2, colour)]))

    # Wrappers of the full chain.
    gzip_file("chain_v2.pvr", pvr_v2("rgba8888", 4, 4, chain))
    os.rename(out("chain_v2.pvr.gz"), out("chain_gz.pvr.gz"))
    write("chain_v2.pvr", pvr_v2("rgba8888", 4, 4, chain))
    write("chain_plain.pvr.ccz", ccz(pvr_v2("rgba8888", 4, 4, chain)))
    write("chain_key.pvr.ccz", ccz(pvr_v3("rgba8888", 4, 4, chain), enciphered=True))
    # An upper-case suffix still names a CCZ archive.
    write("CHAIN_UPPER.PVR.CCZ", ccz(pvr_v2("rgba8888", 4, 4, chain)))
    # A larger enciphered texture, so that decipherment reaches past its first 2 KiB.
    big = [b"".join(pack("rgba8888", big_pixel(x, y)) for y in range(64) for x in range(64))]
    write("big_key.pvr.ccz", ccz(pvr_v3("rgba8888", 64, 64, big), enciphered=True))

    # A PNG inside a folder whose name holds ".pvr": still an image.
    os.makedirs(out("art.pvr"), exist_ok=True)
    image.save(out(os.path.join("art.pvr", "inside.png")))


if __name__ == "__main__":
    main()
