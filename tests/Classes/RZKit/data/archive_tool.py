#!/usr/bin/python3
"""Independent reader and writer of archive files, for the tests.

An archive file is a property list whose single entry "kRZKeyedArchiverKey" holds the
base64 text of the RC4-enciphered JSON text. Only Python's standard library is used.

  archive_tool.py decode FILE KEY            prints the plain bytes (hex) after checking the layers
  archive_tool.py encode FILE KEY TEXT [--binary] [--wrap] [--stray]
                                             writes an archive of TEXT (UTF-8); --stray ends
                                             the cipher text with a non-ASCII letter and a
                                             zero (a UTF-16 string in a binary list)
  archive_tool.py rc4 KEY HEXDATA            prints the RC4 of the bytes (hex)
  archive_tool.py fixtures DIR               remakes the committed fixtures
"""
import base64
import binascii
import plistlib
import re
import sys

ENTRY = "kRZKeyedArchiverKey"


def rc4(key: bytes, data: bytes) -> bytes:
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def decode(path: str, key: str) -> bytes:
    with open(path, "rb") as f:
        root = plistlib.load(f)
    if not isinstance(root, dict) or list(root.keys()) != [ENTRY]:
        raise SystemExit("not a one-entry dictionary: %r" % (root,))
    text = root[ENTRY]
    if not isinstance(text, str):
        raise SystemExit("entry is not a string")
    # Strict form: standard alphabet, padded, no line breaks.
    if not re.fullmatch(r"[A-Za-z0-9+/]*={0,2}", text) or len(text) % 4 != 0:
        raise SystemExit("entry is not strict base64: %r" % text)
    cipher = base64.b64decode(text, validate=True)
    return rc4(key.encode("utf-8"), cipher)


def encode(path: str, key: str, text: str, binary: bool, wrap: bool, stray: bool = False) -> None:
    cipher = base64.b64encode(rc4(key.encode("utf-8"), text.encode("utf-8"))).decode("ascii")
    if stray:
        cipher += "\u00e9\0"
    if wrap:
        cipher = "\n ".join(cipher[i:i + 10] for i in range(0, len(cipher), 10)) + "\n"
    fmt = plistlib.FMT_BINARY if binary else plistlib.FMT_XML
    with open(path, "wb") as f:
        plistlib.dump({ENTRY: cipher}, f, fmt=fmt)


SAVE_TEXT = ('{"appInfo":{"CodingClass":"RZCoder","CodingValue":{"version":"1.0","launches":12}},'
             '"appSetting":{"CodingClass":"RZCoder","CodingValue":{"music":true,"sound":false}},'
             '"gameUser":{"CodingClass":"RZCoder","CodingValue":{"bestTime":12345,"name":"\\u00e9\\n"}}}')


def fixtures(folder: str) -> None:
    encode(folder + "/save_xml.bin", "kTorchLedgerCipherZ", SAVE_TEXT, False, False)
    encode(folder + "/save_binary.bin", "kTorchLedgerCipherZ", SAVE_TEXT, True, False)
    encode(folder + "/save_wrapped.bin", "kTorchLedgerCipherZ", SAVE_TEXT, False, True)


def main(argv):
    if len(argv) >= 3 and argv[0] == "decode":
        sys.stdout.write(binascii.hexlify(decode(argv[1], argv[2])).decode("ascii"))
    elif len(argv) >= 4 and argv[0] == "encode":
        encode(argv[1], argv[2], argv[3], "--binary" in argv[4:], "--wrap" in argv[4:], "--stray" in argv[4:])
    elif len(argv) == 3 and argv[0] == "rc4":
        sys.stdout.write(binascii.hexlify(rc4(argv[1].encode("utf-8"), binascii.unhexlify(argv[2]))).decode("ascii"))
    elif len(argv) == 2 and argv[0] == "fixtures":
        fixtures(argv[1])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
