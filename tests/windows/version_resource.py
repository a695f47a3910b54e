#!/usr/bin/env python3
"""Checks the version resource of a Windows file, read with objdump: the
version in numbers and in words, the product, the file's own name and kind,
and a description, in US English.

usage: version_resource.py [--objdump PROGRAM] --version VERSION --kind app|dll FILE

Prints "ok: version" or "FAIL: version: what is wrong" and exits 1 on a fault.
check_module_file.py uses the same reading for the module file.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

VERSION_TYPE = 16
VERSION_NAME = 1
LANGUAGE = 1033
SIGNATURE = 0xFEEF04BD
FILE_KINDS = {"app": 1, "dll": 2}
PRODUCT = "lanepick"


def objdump(program, *args):
    result = subprocess.run([program, *args], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"FAIL: read: {program} {' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


def section(text, start, end_pattern):
    """The lines of text after the line that starts with start, up to end_pattern."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.strip().startswith(start):
            out = []
            for rest in lines[i + 1:]:
                if re.match(end_pattern, rest):
                    break
                out.append(rest)
            return out
    return None


def resource_tree(private):
    """[(depth, kind, value)] from objdump's resource directory listing:
    kind "name" or "id" for a directory entry, "leaf" with (rva, size)."""
    tree = []
    for line in section(private, "The .rsrc Resource Directory", r"^\s*(String table|Resources) start") or []:
        m = re.match(r"^[0-9a-f]+(\s+)Entry: name: \[val: [0-9a-f]+ len \d+\]: (.*), Value: ", line)
        if m:
            tree.append((len(m.group(1)), "name", m.group(2)))
            continue
        m = re.match(r"^[0-9a-f]+(\s+)Entry: ID: (0x[0-9a-f]+), Value: ", line)
        if m:
            tree.append((len(m.group(1)), "id", int(m.group(2), 16)))
            continue
        m = re.match(r"^[0-9a-f]+(\s+)Leaf: Addr: (0x[0-9a-f]+), Size: (0x[0-9a-f]+), Codepage: (\d+)", line)
        if m:
            tree.append((len(m.group(1)), "leaf", (int(m.group(2), 16), int(m.group(3), 16))))
    return tree


def resource_bytes(program, path, private, rva, size):
    """size bytes at rva, from objdump's dump of the .rsrc section, or None."""
    base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", private, re.M).group(1), 16)
    data = {}
    for line in objdump(program, "-s", "-j", ".rsrc", path).splitlines():
        m = re.match(r"^ ([0-9a-f]+) ((?:[0-9a-f]{2,8} ?){1,4})", line)
        if not m:
            continue
        address = int(m.group(1), 16)
        for byte in bytes.fromhex(m.group(2).replace(" ", "")):
            data[address] = byte
            address += 1
    start = base + rva
    if any(start + i not in data for i in range(size)):
        return None
    return bytes(data[start + i] for i in range(size))


def aligned(offset):
    return (offset + 3) & ~3


def block(data, offset):
    """One block of a version resource: (key, value bytes, is text, children, length)."""
    length, value_length, text = struct.unpack_from("<HHH", data, offset)
    end = offset + 6
    while data[end:end + 2] != b"\0\0":
        end += 2
    key = data[offset + 6:end].decode("utf-16-le")
    at = aligned(end + 2)
    value = data[at:at + (2 * value_length if text else value_length)]
    at = aligned(at + len(value))
    children = []
    while at < offset + length:
        child = block(data, at)
        children.append(child)
        at = aligned(at + child[4])
    return key, value, text, children, length


def version_problems(data, version, kind, file_name):
    """What is wrong with the version resource data of file_name, a file of
    kind "app" or "dll" at version MAJOR.MINOR.PATCH."""
    try:
        key, value, _, children, _ = block(data, 0)
    except (struct.error, UnicodeDecodeError, IndexError) as e:
        return [f"cannot be read: {e}"]
    if key != "VS_VERSION_INFO" or len(value) != 52:
        return [f"is {key!r} with {len(value)} bytes of fixed information, not VS_VERSION_INFO with 52"]
    problems = []
    fixed = struct.unpack("<13I", value)
    numbers = [int(n) for n in version.split(".")] + [0]
    words = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
    if fixed[0] != SIGNATURE:
        problems.append(f"fixed information signed {fixed[0]:#x}, not {SIGNATURE:#x}")
    for what, got in (("file", fixed[2:4]), ("product", fixed[4:6])):
        if tuple(got) != words:
            shown = f"{got[0] >> 16}.{got[0] & 0xFFFF}.{got[1] >> 16}.{got[1] & 0xFFFF}"
            problems.append(f"{what} version {shown}, not {version}.0")
    if fixed[9] != FILE_KINDS[kind]:
        problems.append(f"file type {fixed[9]}, not {FILE_KINDS[kind]} ({kind})")
    tables = {child[0]: child for child in children}
    strings = {}
    for table in tables.get("StringFileInfo", (None, None, None, []))[3]:
        if table[0].upper() == "040904B0":
            strings = {entry[0]: entry[1].decode("utf-16-le").rstrip("\0") for entry in table[3]}
    if not strings:
        problems.append("no strings in US English and Unicode (040904B0)")
    expected = {"ProductName": PRODUCT, "ProductVersion": version, "FileVersion": version,
                "OriginalFilename": file_name}
    for name, wanted in expected.items():
        if strings and strings.get(name) != wanted:
            problems.append(f"{name} is {strings.get(name)!r}, not {wanted!r}")
    if strings and not strings.get("FileDescription"):
        problems.append("no FileDescription")
    translations = [entry[1] for entry in tables.get("VarFileInfo", (None, None, None, []))[3]
                    if entry[0] == "Translation"]
    if translations != [struct.pack("<HH", 0x409, 1200)]:
        problems.append("VarFileInfo does not give the translation 0x409, 1200")
    return problems


def version_leaf(tree):
    """(rva, size) of the one version resource in language 1033, or None."""
    for i in range(len(tree) - 3):
        entries = [(kind, value) for _, kind, value in tree[i:i + 3]]
        if entries == [("id", VERSION_TYPE), ("id", VERSION_NAME), ("id", LANGUAGE)] and tree[i + 3][1] == "leaf":
            return tree[i + 3][2]
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("--version", required=True)
    parser.add_argument("--kind", required=True, choices=sorted(FILE_KINDS))
    parser.add_argument("file")
    args = parser.parse_args()
    if not os.path.isfile(args.file):
        sys.exit(f"FAIL: read: no file {args.file}")
    private = objdump(args.objdump, "-p", args.file)
    leaf = version_leaf(resource_tree(private))
    if leaf is None:
        problems = [f"no version resource ({VERSION_TYPE}/{VERSION_NAME}) in language {LANGUAGE}"]
    else:
        data = resource_bytes(args.objdump, args.file, private, *leaf)
        problems = (["its bytes are not in the .rsrc section"] if data is None else
                    version_problems(data, args.version, args.kind, os.path.basename(args.file)))
    for problem in problems:
        print(f"FAIL: version: {problem}")
    if not problems:
        print("ok: version")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
