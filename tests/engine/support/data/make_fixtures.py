#!/usr/bin/python3
"""Writes the gzip and CCZ fixtures: gzip files with the gzip tool, CCZ archives with
Python's zlib and an XXTEA key stream written here from the published algorithm, so the
engine's decipherment is checked against an independent implementation."""

import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = (0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321)


def out(name):
    return os.path.join(HERE, name)


def pattern(length, seed):
    # Deterministic bytes that still compress well.
    return bytes(((i * 7 + seed) % 251) ^ ((i >> 9) & 0x3F) for i in range(length))


def repetitive(length, seed):
    return bytes((i * 7 + seed) % 251 for i in range(length))


def gzip_file(name, payload):
    with open(out(name), "wb") as f:
        f.write(payload)
    subprocess.run(["gzip", "-9", "-n", "-f", out(name)], check=True)


def xxtea_encipher(v, key):
    n = len(v)
    delta = 0x9E3779B9
    rounds = 6 + 52 // n
    total = 0
    z = v[n - 1]
    mask = 0xFFFFFFFF
    for _ in range(rounds):
        total = (total + delta) & mask
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ (y << 2) & mask) + ((y >> 3) ^ (z << 4) & mask)) & mask) ^ \
                 (((total ^ y) + (key[(p & 3) ^ e] ^ z)) & mask)
            v[p] = (v[p] + mx) & mask
            z = v[p]
    return v


def key_stream(key):
    return xxtea_encipher([0] * 1024, key)


def encipher_words(words, stream):
    k = 0
    for i in range(min(len(words), 512)):
        words[i] ^= stream[k]
        k = (k + 1) % 1024
    for i in range(512, len(words), 64):
        words[i] ^= stream[k]
        k = (k + 1) % 1024
    return words


def ccz(payload, enciphered, version=2):
    header = (b"CCZp" if enciphered else b"CCZ!") + struct.pack(">HHII", 0, 0 if enciphered else version, 0,
                                                                 len(payload))
    data = bytearray(header + zlib.compress(payload, 9))
    if enciphered:
        body = data[12:]
        count = len(body) // 4
        words = list(struct.unpack("<%dI" % count, bytes(body[:count * 4])))
        words = encipher_words(words, key_stream(KEY))
        body[:count * 4] = struct.pack("<%dI" % count, *words)
        data[12:] = body
    return bytes(data)


if __name__ == "__main__":
    gzip_file("small.txt", b"The quick brown fox jumps over the lazy dog. " * 2 + b"0123456789")  # 100 bytes
    gzip_file("large.bin", repetitive(600 * 1024, 3))
    with open(out("plain.ccz"), "wb") as f:
        f.write(ccz(pattern(5000, 1), False))
    with open(out("enciphered.ccz"), "wb") as f:
        f.write(ccz(pattern(30000, 2), True))
    with open(out("key_stream.bin"), "wb") as f:
        f.write(struct.pack("<1024I", *key_stream(KEY)))
