#!/usr/bin/env python3
"""Writes sample.dat, the archive that ArchiveSampleTest reads, without any of the project's C++ code.

Key settings the test uses:
  QUORREL_ARCHIVE_MASK  = 0123456789abcdef
  QUORREL_ARCHIVE_BLOCK = 40 bytes 0x10, 0x11, ... 0x37
The scramble table comes from the built-in seed text.

Entries, in chain order:
  "Cars/Car.3ds"        plain,      b"plain entry bytes\n" (18 bytes)
  "the lstream header"  plain,      b"hdr" (3 bytes)
  "Textures/Body.txt"   compressed, b"compressed " * 20 (220 bytes)
  "Notes.txt"           enciphered, b"enciphered note, 29 bytes!!!\n" (29 bytes: a 5-byte tail stays unenciphered)
  "Both.bin"            compressed and enciphered, bytes 0..255 twice (512 bytes)
"""
import struct
import zlib

SEED = (b"k4Tz0pQw7Rm2Lx9vBn3Dh8Yc1sGf6Jq5Wa0eUr4Kt7Pi2oZl9Xb3Nm6vCd1Fg0Hj5kQs8Aw2Ey4rTu7Io9Pa1sDf3Gh6Jk8lZx0Cv5Bn2m"
        b"Qw4Er7Ty9uIo1Pa3Sd5fGh7Jk9Lz2xCv")
MASK = bytes.fromhex("0123456789abcdef")
BLOCK = bytes(range(0x10, 0x38))


def scramble_table(seed):
    t = [i & 255 for i in range(1024)]
    k = 0
    for r in range(7):
        for i in range(1024):
            t[i] = ((t[i] + r + 17) * seed[k]) & 255
            j = (i + 317) % 1024
            t[j] = (seed[len(seed) - 1 - k] + t[i] + t[j]) & 255
            k = (k + 1) % len(seed)
    return bytes(t)


# ICE as published by Matthew Kwan (Thin-ICE, level 0, for the archive; levels 1+ only for the self-check).
SMOD = [[333, 313, 505, 369], [379, 375, 319, 391], [361, 445, 451, 397], [397, 425, 395, 505]]
SXOR = [[0x83, 0x85, 0x9b, 0xcd], [0xcc, 0xa7, 0xad, 0x41], [0x4b, 0x2e, 0xd4, 0x33], [0xea, 0xcb, 0x2e, 0x04]]
PBOX = [0x00000001, 0x00000080, 0x00000400, 0x00002000, 0x00080000, 0x00200000, 0x01000000, 0x40000000,
        0x00000008, 0x00000020, 0x00000100, 0x00004000, 0x00010000, 0x00800000, 0x04000000, 0x20000000,
        0x00000004, 0x00000010, 0x00000200, 0x00008000, 0x00020000, 0x00400000, 0x08000000, 0x10000000,
        0x00000002, 0x00000040, 0x00000800, 0x00001000, 0x00040000, 0x00100000, 0x02000000, 0x80000000]
KEYROT = [0, 1, 2, 3, 2, 1, 3, 0, 1, 3, 2, 0, 3, 1, 0, 2]


def gf_mult(a, b, m):
    res = 0
    while b:
        if b & 1:
            res ^= a
        a <<= 1
        b >>= 1
        if a >= 256:
            a ^= m
    return res


def gf_exp7(b, m):
    if b == 0:
        return 0
    x = gf_mult(b, b, m)
    x = gf_mult(b, x, m)
    x = gf_mult(x, x, m)
    return gf_mult(b, x, m)


def perm32(x):
    res = 0
    i = 0
    while x:
        if x & 1:
            res |= PBOX[i]
        i += 1
        x >>= 1
    return res


SBOX = [[0] * 1024 for _ in range(4)]
for i in range(1024):
    col = (i >> 1) & 0xFF
    row = (i & 1) | ((i & 0x200) >> 8)
    for b in range(4):
        SBOX[b][i] = perm32(gf_exp7(col ^ SXOR[b][row], SMOD[b][row]) << (24 - 8 * b))


def ice_f(p, sk):
    tl = ((p >> 16) & 0x3FF) | (((p >> 14) | (p << 18)) & 0xFFC00)
    tr = (p & 0x3FF) | ((p << 2) & 0xFFC00)
    al = sk[2] & (tl ^ tr)
    ar = al ^ tr
    al ^= tl
    al ^= sk[0]
    ar ^= sk[1]
    return SBOX[0][al >> 10] | SBOX[1][al & 0x3FF] | SBOX[2][ar >> 10] | SBOX[3][ar & 0x3FF]


def sched_build(sched, kb, n, rot):
    for i in range(8):
        kr = rot[i]
        sk = [0, 0, 0]
        for j in range(15):
            for k in range(4):
                idx = (kr + k) & 3
                bit = kb[idx] & 1
                sk[j % 3] = ((sk[j % 3] << 1) | bit) & 0xFFFFFFFF
                kb[idx] = (kb[idx] >> 1) | ((bit ^ 1) << 15)
        sched[n + i] = sk


def ice_schedule(level, key):
    size, rounds = (1, 8) if level < 1 else (level, 16 * level)
    sched = [None] * rounds
    if rounds == 8:
        kb = [0] * 4
        for i in range(4):
            kb[3 - i] = (key[2 * i] << 8) | key[2 * i + 1]
        sched_build(sched, kb, 0, KEYROT)
        return sched
    for i in range(size):
        kb = [0] * 4
        for j in range(4):
            kb[3 - j] = (key[i * 8 + j * 2] << 8) | key[i * 8 + j * 2 + 1]
        sched_build(sched, kb, i * 8, KEYROT)
        sched_build(sched, kb, rounds - 8 - i * 8, KEYROT[8:])
    return sched


def ice_encrypt(sched, block):
    l, r = struct.unpack(">II", block)
    for i in range(0, len(sched), 2):
        l ^= ice_f(r, sched[i])
        r ^= ice_f(l, sched[i + 1])
    return struct.pack(">II", r, l)


assert ice_encrypt(ice_schedule(0, bytes.fromhex("deadbeef01234567")),
                   bytes.fromhex("fedcba9876543210")).hex() == "de240d83a00a9cc0"
assert ice_encrypt(ice_schedule(1, bytes.fromhex("deadbeef01234567")),
                   bytes.fromhex("fedcba9876543210")).hex() == "7d6ef1ef30d47a96"
assert ice_encrypt(ice_schedule(2, bytes.fromhex("00112233445566778899aabbccddeeff")),
                   bytes.fromhex("fedcba9876543210")).hex() == "f94840d86972f21c"

TABLE = scramble_table(SEED)
assert TABLE[:8].hex() == "14adae9f874fb9df"

key = bytearray(MASK)
for i, b in enumerate(BLOCK):
    key[i % 8] ^= b
SCHED = ice_schedule(0, bytes(key))

ENTRIES = [
    ("Cars/Car.3ds", b"plain entry bytes\n", False, False),
    ("the lstream header", b"hdr", False, False),
    ("Textures/Body.txt", b"compressed " * 20, True, False),
    ("Notes.txt", b"enciphered note, 29 bytes!!!\n", False, True),
    ("Both.bin", bytes(range(256)) * 2, True, True),
]
assert len(ENTRIES[3][1]) == 29


def encode(content, compress, encipher):
    data = zlib.compress(content, 9) if compress else content
    data = bytes(b ^ TABLE[n % 1024] for n, b in enumerate(data))
    if encipher:
        whole = len(data) // 8 * 8
        data = b"".join(ice_encrypt(SCHED, data[i:i + 8]) for i in range(0, whole, 8)) + data[whole:]
    return data


prefix = b"QRL sample archive\r\n"
part_a = bytes([0x21, 0x9C, 0x04, 0xEE, 0x70, 0x3B, 0x00, 0xA5])
header = part_a + bytes(a ^ s for a, s in zip(part_a, b"cLib!317"))
directory_start = len(prefix) + 1 + 16
stored = [encode(c, z, e) for _, c, z, e in ENTRIES]
data_offset = directory_start + 316 * len(ENTRIES)
file_size = data_offset + sum(len(s) for s in stored)

records = b""
for i, (name, content, compress, encipher) in enumerate(ENTRIES):
    nxt = directory_start + 316 * (i + 1) if i + 1 < len(ENTRIES) else file_size
    # 2001-09-09 01:46:40 UTC as a FILETIME: (1000000000 + 11644473600) * 10^7.
    filetime = (1000000000 + 11644473600) * 10000000
    rec = struct.pack("<7I", (1 if encipher else 0) | (2 if compress else 0), data_offset, len(stored[i]),
                      len(content), nxt, filetime & 0xFFFFFFFF, filetime >> 32)
    rec += name.encode().ljust(260, b"\0")
    mask = bytes((0xA0 + 3 * m + i) & 255 for m in range(28))
    rec = bytes(b ^ mask[m] if m < 28 else b for m, b in enumerate(rec)) + mask
    assert len(rec) == 316
    records += bytes(b ^ TABLE[n] for n, b in enumerate(rec))
    data_offset += len(stored[i])

with open("sample.dat", "wb") as out:
    out.write(prefix + b"\0" + header + records + b"".join(stored))
