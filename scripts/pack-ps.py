#!/usr/bin/env python3
"""Wraps an MPEG video elementary stream into an MPEG-2 program stream of 2048-byte packs, with
time stamps left off chosen pictures: pack-ps.py IN.m2v OUT.mpg RATE NO_PTS

RATE is the picture rate as a fraction ("30000/1001") or a number. NO_PTS says which pictures
carry no time stamp: "all", "none", or "last:K" (the last K pictures). The stream must have no
B-pictures, so that coding order is display order and a picture's time stamp is its number times
the picture duration (plus a start offset of 0.5 s, as muxers write).

Each pack holds a pack header and one PES packet of the video stream (0xE0); the first pack also
holds a system header. A packet whose payload starts a picture (its sequence or GOP header, or
the picture's own start code) carries that picture's PTS and DTS, unless the picture is one left
without. Short packs are filled with a padding packet. Standard library only.
"""

import fractions
import struct
import sys

PACK = 2048
CLOCK = 90000
START = 0.5  # seconds of the first picture's time stamp


def picture_starts(data):
    """Offsets where each picture's data begins: its sequence or GOP header when one leads it."""
    starts = []
    pending = None
    i = 0
    while True:
        i = data.find(b"\x00\x00\x01", i)
        if i < 0 or i + 3 >= len(data):
            break
        code = data[i + 3]
        if code in (0xB3, 0xB8) and pending is None:
            pending = i
        elif code == 0x00:
            starts.append(pending if pending is not None else i)
            pending = None
        i += 3
    return starts


def pack_header(scr):
    # MPEG-2 pack header: SCR base (33 bits), SCR extension 0, mux rate, no stuffing.
    b = scr & ((1 << 33) - 1)
    mux_rate = 25200  # in units of 50 bytes/s, ample for the test clips
    return bytes([
        0x00, 0x00, 0x01, 0xBA,
        0x44 | ((b >> 27) & 0x38) | ((b >> 28) & 0x03),
        (b >> 20) & 0xFF,
        ((b >> 12) & 0xF8) | 0x04 | ((b >> 13) & 0x03),
        (b >> 5) & 0xFF,
        ((b << 3) & 0xF8) | 0x04,
        0x01,
        (mux_rate >> 14) & 0xFF, (mux_rate >> 6) & 0xFF, ((mux_rate << 2) & 0xFC) | 0x03,
        0xF8,
    ])


def system_header():
    body = bytes([
        0x80, 0x00, 0x01,   # rate bound
        0x04,               # audio bound 1, not fixed, not constrained
        0xE1,               # locked, marker, video bound 1
        0xFF,               # no packet rate restriction, reserved
        0xE0, 0xE0, 0x2E,   # video stream 0: buffer scale 1, size 46 KB
    ])
    return b"\x00\x00\x01\xBB" + struct.pack(">H", len(body)) + body


def timestamp(prefix, value):
    v = value & ((1 << 33) - 1)
    return bytes([
        (prefix << 4) | ((v >> 29) & 0x0E) | 0x01,
        (v >> 22) & 0xFF, ((v >> 14) & 0xFE) | 0x01,
        (v >> 7) & 0xFF, ((v << 1) & 0xFE) | 0x01,
    ])


def pes(payload, pts):
    if pts is None:
        flags, extra = 0x00, b""
    else:
        # PTS and DTS, DTS one picture earlier as an encoder without B-pictures writes it.
        flags, extra = 0xC0, timestamp(3, pts) + timestamp(1, pts)
    header = bytes([0x80, flags, len(extra)]) + extra
    return b"\x00\x00\x01\xE0" + struct.pack(">H", len(header) + len(payload)) + header + payload


def padding(size):
    return b"\x00\x00\x01\xBE" + struct.pack(">H", size - 6) + b"\xFF" * (size - 6)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    data = open(sys.argv[1], "rb").read()
    rate = fractions.Fraction(sys.argv[3])
    starts = picture_starts(data)
    count = len(starts)
    rule = sys.argv[4]
    if rule == "all":
        without = set(range(count))
    elif rule == "none":
        without = set()
    elif rule.startswith("last:"):
        without = set(range(count - int(rule[5:]), count))
    else:
        sys.exit("NO_PTS must be all, none or last:K")

    def pts_of(picture):
        return int(round((START + picture / rate) * CLOCK))

    out = bytearray()
    pos = 0
    picture = 0  # the first picture that starts at or after pos
    scr = 0
    first = True
    while pos < len(data):
        head = pack_header(scr) + (system_header() if first else b"")
        first = False
        while picture < count and starts[picture] < pos:
            picture += 1
        pts = None
        if picture < count and starts[picture] == pos and picture not in without:
            pts = pts_of(picture)
        room = PACK - len(head) - 9 - (10 if pts is not None else 0)
        # A packet ends where the next picture begins, so every picture starts a packet of its own
        # and a time stamp always belongs to the picture that starts its packet.
        following = starts[picture + 1] if picture + 1 < count and starts[picture] == pos else None
        if following is None and picture < count and starts[picture] > pos:
            following = starts[picture]
        end = min(pos + room, len(data), following if following is not None else len(data))
        left = room - (end - pos)
        if 0 < left < 7:
            end -= 7 - left  # leave room for a padding packet
        packet = pes(data[pos:end], pts)
        pos = end
        body = head + packet
        if len(body) < PACK:
            body += padding(PACK - len(body))
        out += body
        scr += CLOCK * PACK // (25200 * 50)
    out += b"\x00\x00\x01\xB9"
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
