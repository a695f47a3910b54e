#!/usr/bin/env python3
"""Copies a PE file with another machine code in its COFF header.

usage: retag_machine.py SOURCE DESTINATION MACHINE   (MACHINE in hex, e.g. aa64)
"""
import os
import struct
import sys

source, destination, machine = sys.argv[1], sys.argv[2], int(sys.argv[3], 16)
with open(source, "rb") as f:
    image = bytearray(f.read())
pe_header = struct.unpack_from("<I", image, 0x3C)[0]
if image[pe_header:pe_header + 4] != b"PE\0\0":
    sys.exit(f"{source} is no PE file")
struct.pack_into("<H", image, pe_header + 4, machine)
os.makedirs(os.path.dirname(os.path.abspath(destination)), exist_ok=True)
with open(destination, "wb") as f:
    f.write(image)
