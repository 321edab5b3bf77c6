#!/usr/bin/env python3
"""Packs an MPEG program stream into a Video CD track file: pack-cdxa.py IN.mpg OUT.dat

The output is what a Video CD's MPEGAV/AVSEQ01.DAT reads as on a system that shows raw sectors:
a 44-byte RIFF/CDXA header, then one 2352-byte mode 2 form 2 sector per 2324 bytes of input:
  12 bytes sync, 4 bytes header (minute, second, frame in BCD, mode 2),
  8 bytes subheader (file, channel, submode, coding; twice), 2324 bytes data, 4 bytes EDC.
The last sector is padded with zeros. Standard library only.
"""

import struct
import sys

SECTOR = 2352
DATA = 2324
SYNC = b"\x00" + b"\xff" * 10 + b"\x00"

# Submode bits of a form 2 sector.
SM_EOR, SM_VIDEO, SM_AUDIO, SM_DATA, SM_FORM2, SM_REALTIME, SM_EOF = 0x01, 0x02, 0x04, 0x08, 0x20, 0x40, 0x80


def edc_table():
    table = []
    for i in range(256):
        edc = i
        for _ in range(8):
            edc = (edc >> 1) ^ (0xD8018001 if edc & 1 else 0)
        table.append(edc)
    return table


EDC_TABLE = edc_table()


def edc(data):
    value = 0
    for b in data:
        value = (value >> 8) ^ EDC_TABLE[(value ^ b) & 0xFF]
    return value


def bcd(n):
    return ((n // 10) << 4) | (n % 10)


def content_kind(chunk):
    """Video, audio or data submode bit from the first PES packet of an MPEG pack."""
    i = chunk.find(b"\x00\x00\x01\xba")
    while 0 <= i < len(chunk) - 3:
        j = chunk.find(b"\x00\x00\x01", i + 4)
        if j < 0 or j + 3 >= len(chunk):
            break
        sid = chunk[j + 3]
        if 0xE0 <= sid <= 0xEF:
            return SM_VIDEO
        if 0xC0 <= sid <= 0xDF:
            return SM_AUDIO
        if sid in (0xBB, 0xBE, 0xBC):  # system header, padding, stream map: keep looking
            i = j
            continue
        return SM_DATA
    return SM_DATA


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pack-cdxa.py IN.mpg OUT.dat")
    payload = open(sys.argv[1], "rb").read()
    count = (len(payload) + DATA - 1) // DATA
    body = bytearray()
    lba = 150  # a track's first sector sits 2 seconds into the disc
    for n in range(count):
        chunk = payload[n * DATA:(n + 1) * DATA].ljust(DATA, b"\x00")
        submode = SM_FORM2 | SM_REALTIME | content_kind(chunk)
        if n == count - 1:
            submode |= SM_EOR | SM_EOF
        sub = bytes([1, 1, submode, 0x0F if submode & SM_VIDEO else 0x7F])
        sub = sub + sub
        address = lba + n
        header = bytes([bcd(address // (75 * 60)), bcd(address // 75 % 60), bcd(address % 75), 2])
        sector = SYNC + header + sub + chunk
        sector += struct.pack("<I", edc(sector[16:]))
        assert len(sector) == SECTOR
        body += sector
    fmt = struct.pack("<HHH2sB7s", 0, 0, 0x5555, b"XA", 1, b"\x00" * 7)
    header = b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"CDXA"
    header += b"fmt " + struct.pack("<I", len(fmt)) + fmt
    header += b"data" + struct.pack("<I", len(body))
    assert len(header) == 44
    with open(sys.argv[2], "wb") as out:
        out.write(header)
        out.write(body)


if __name__ == "__main__":
    main()
