#!/usr/bin/env python3
"""Checks the Windows module file as the host meets it, read with objdump.

usage: check_module_file.py [--objdump PROGRAM] --host-headers DIR --version VERSION MODULE_FILE

Prints one line per check, "ok: CHECK" or "FAIL: CHECK: what is wrong", and
exits 1 when any check fails (2 when the file cannot be read at all).
"""
import argparse
import os
import re
import subprocess
import sys

from version_resource import (LANGUAGE, VERSION_NAME, VERSION_TYPE, resource_bytes, resource_tree, section,
                              version_leaf, version_problems)

FILE_NAME = "lanepick~.qpl64"
ENTRY = "ext_main"
HOST_OBJECT_DLL = "QuorAPI.dll"
HOST_SIGNAL_DLL = "QuorAudio.dll"
SYSTEM_DLL = "KERNEL32.dll"
C_RUNTIME_DLL = "msvcrt.dll"
ALLOWED_DLLS = {HOST_OBJECT_DLL, HOST_SIGNAL_DLL, SYSTEM_DLL, C_RUNTIME_DLL}

# What the module itself calls from the system.
OWN_SYSTEM_IMPORTS = {"DisableThreadLibraryCalls"}
# What the compiler's DLL start-up (start-up lock, TLS callbacks, pseudo
# relocations) calls from the system. Anything beyond these (threads, files,
# consoles, ...) is not the module's.
RUNTIME_SYSTEM_IMPORTS = {
    "DeleteCriticalSection", "EnterCriticalSection", "InitializeCriticalSection", "LeaveCriticalSection",
    "GetLastError", "Sleep", "TlsGetValue", "VirtualProtect", "VirtualQuery",
}

# The module formats its inlet texts with the C run-time's own formatting,
# imported from the run-time library. A formatter linked into the file
# instead (mingw-w64's) shows by what it imports for itself: the locale and
# character-set calls below, which the C run-time's formatting makes inside
# the run-time library.
C_RUNTIME_FORMATTING = {"_vsnprintf", "_snprintf", "vsnprintf", "snprintf"}
LINKED_FORMATTER_IMPORTS = {
    SYSTEM_DLL: {"IsDBCSLeadByteEx", "MultiByteToWideChar", "WideCharToMultiByte"},
    C_RUNTIME_DLL: {"___lc_codepage_func", "___mb_cur_max_func", "localeconv"},
}

RESOURCE_TYPE = "Q19OBJECTPROPERTIES"
RESOURCE_NAME = "Q19OBJECTPROPERTIES"
RESOURCE_LANGUAGE = LANGUAGE
RESOURCE_BYTES = b'{\r\n  "q19factoryexternal" : "yes"\r\n}\r\n'


class Report:
    def __init__(self):
        self.failed = False

    def check(self, name, problems):
        if problems:
            self.failed = True
            for problem in problems:
                print(f"FAIL: {name}: {problem}")
        else:
            print(f"ok: {name}")


def objdump(program, *args):
    result = subprocess.run([program, *args], capture_output=True, text=True)
    if result.returncode != 0:
        if "file format not recognized" in result.stderr:
            # This objdump reads x86-64 and i386 PE files only.
            print("FAIL: machine: not a PE image that an x86-64 reader recognises")
            sys.exit(1)
        sys.exit(f"FAIL: read: {program} {' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


def host_split(header_dir):
    """Every operation of the host boundary, by the library that exports it."""
    split = {}
    declaration = re.compile(r"^(QUOR_API|QUOR_AUDIO_API)\b[^(]*?(\w+)\s*\(")
    for name in sorted(os.listdir(header_dir)):
        if not name.endswith(".h"):
            continue
        with open(os.path.join(header_dir, name), encoding="utf-8") as f:
            for line in f:
                m = declaration.match(line)
                if m:
                    split[m.group(2)] = HOST_OBJECT_DLL if m.group(1) == "QUOR_API" else HOST_SIGNAL_DLL
    if not split:
        sys.exit(f"FAIL: read: no host operations declared in {header_dir}")
    return split


def check_machine(headers, private, report):
    problems = []
    if "file format pei-x86-64" not in headers:
        problems.append("not a PE image for x86-64")
    if not re.search(r"^architecture: i386:x86-64,", headers, re.M):
        problems.append("machine is not x86-64")
    if not re.search(r"^Magic\s+020b\s+\(PE32\+\)", private, re.M):
        problems.append("optional header is not PE32+")
    m = re.search(r"^Characteristics 0x([0-9a-f]+)", private, re.M)
    if not m or not int(m.group(1), 16) & 0x2000:
        problems.append("image is not marked as a DLL")
    report.check("machine", problems)


def check_exports(path, private, report):
    problems = []
    if os.path.basename(path) != FILE_NAME:
        problems.append(f"file is named {os.path.basename(path)!r}, not {FILE_NAME!r}")
    m = re.search(r"^Name\s+[0-9a-f]+ (.*)$", private, re.M)
    if not m:
        problems.append("no export directory")
        report.check("exports", problems)
        return
    if m.group(1) != FILE_NAME:
        problems.append(f"export directory names {m.group(1)!r}, not {FILE_NAME!r}")
    addresses = section(private, "Export Address Table -- Ordinal Base", r"^\s*$") or []
    entries = [line for line in addresses if re.match(r"^\s*\[\s*\d+\]", line)]
    if len(entries) != 1:
        problems.append(f"{len(entries)} exported addresses, not 1")
    if any("Forwarder" in line for line in entries):
        problems.append("an export is forwarded")
    names = section(private, "[Ordinal/Name Pointer] Table", r"^\s*$") or []
    names = [re.sub(r"^\s*\[\s*\d+\]\s*", "", line) for line in names if line.strip()]
    if names != [ENTRY]:
        problems.append(f"exports by name {names}, not [{ENTRY!r}]")
    report.check("exports", problems)


def imports(private):
    """{dll: [symbol, ...]} from the import tables; ordinal imports as '#N'."""
    table = {}
    current = None
    for line in section(private, "The Import Tables", r"^(There is|The Function Table|PE File Base)") or []:
        m = re.match(r"^\s*DLL Name: (\S+)", line)
        if m:
            current = table.setdefault(m.group(1), [])
            continue
        # "<tab>vma<tab> hint  name", or " ordinal  <none>" for an import by ordinal.
        m = re.match(r"^\t[0-9a-f]+\t\s*(\d+)\s+(\S+)", line)
        if m and current is not None:
            current.append("#" + m.group(1) if m.group(2) == "<none>" else m.group(2))
    return table


def check_imports(private, split, report):
    table = imports(private)
    problems = []
    by_lower = {name.lower(): name for name in ALLOWED_DLLS}
    for dll in table:
        if dll.lower() not in by_lower:
            problems.append(f"imports from {dll}")
    for dll in ALLOWED_DLLS:
        if not any(name.lower() == dll.lower() for name in table):
            problems.append(f"imports nothing from {dll}")
    report.check("import libraries", problems)

    problems = []
    for dll, symbols in table.items():
        for symbol in symbols:
            if symbol.startswith("#"):
                problems.append(f"{dll}: import by ordinal {symbol[1:]}")
            elif symbol in split and split[symbol].lower() != dll.lower():
                problems.append(f"{symbol} comes from {dll}, but the host exports it from {split[symbol]}")
            elif dll.lower() in (HOST_OBJECT_DLL.lower(), HOST_SIGNAL_DLL.lower()) and symbol not in split:
                problems.append(f"{symbol} from {dll} is no operation of the host boundary")
    system = {}
    for dll, symbols in table.items():
        if dll.lower() == SYSTEM_DLL.lower():
            system = set(symbols)
    for symbol in sorted(OWN_SYSTEM_IMPORTS - system):
        problems.append(f"{symbol} is not imported from {SYSTEM_DLL}")
    for symbol in sorted(system - OWN_SYSTEM_IMPORTS - RUNTIME_SYSTEM_IMPORTS):
        problems.append(f"{symbol} from {SYSTEM_DLL} is neither the module's nor the run-time start-up's")
    report.check("imported symbols", problems)

    problems = []
    by_dll = {dll.lower(): set(symbols) for dll, symbols in table.items()}
    runtime = by_dll.get(C_RUNTIME_DLL.lower(), set())
    if not runtime & C_RUNTIME_FORMATTING:
        problems.append(f"imports none of {', '.join(sorted(C_RUNTIME_FORMATTING))} from {C_RUNTIME_DLL}")
    for dll, tell_tales in LINKED_FORMATTER_IMPORTS.items():
        for symbol in sorted(by_dll.get(dll.lower(), set()) & tell_tales):
            problems.append(f"{symbol} from {dll}: a formatter of its own is linked in")
    report.check("formatting", problems)


def check_resource(program, path, private, version, report):
    tree = resource_tree(private)
    kinds = [(kind, value) for _, kind, value in tree]
    # Named types come before numbered ones in the directory.
    expected = [("name", RESOURCE_TYPE), ("name", RESOURCE_NAME), ("id", RESOURCE_LANGUAGE),
                ("id", VERSION_TYPE), ("id", VERSION_NAME), ("id", LANGUAGE)]
    problems = []
    leaves = [value for kind, value in kinds if kind == "leaf"]
    entries = [(kind, value) for kind, value in kinds if kind != "leaf"]
    if entries != expected or len(leaves) != 2:
        shown = ", ".join(f"{value}" for _, value in entries) or "none"
        problems.append(f"resources are [{shown}] with {len(leaves)} data entries, not one "
                        f"{RESOURCE_TYPE}/{RESOURCE_NAME} and one version resource "
                        f"{VERSION_TYPE}/{VERSION_NAME}, each in language {RESOURCE_LANGUAGE}")
    report.check("resource", problems)
    if problems:
        return

    check_version(program, path, private, version, report)
    rva, size = leaves[0]
    data = resource_bytes(program, path, private, rva, size)
    problems = []
    if data is None:
        problems.append(f"the {size} bytes at {rva:#x} are not in the .rsrc section")
    elif data != RESOURCE_BYTES:
        problems.append(f"holds {data!r}, not {RESOURCE_BYTES!r}")
    report.check("resource bytes", problems)


def check_version(program, path, private, version, report):
    rva, size = version_leaf(resource_tree(private))
    data = resource_bytes(program, path, private, rva, size)
    if data is None:
        report.check("version", [f"the {size} bytes at {rva:#x} are not in the .rsrc section"])
    else:
        report.check("version", version_problems(data, version, "dll", FILE_NAME))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("--host-headers", required=True, help="the host boundary's header folder")
    parser.add_argument("--version", required=True, help="the project's version, MAJOR.MINOR.PATCH")
    parser.add_argument("module_file")
    args = parser.parse_args()

    if not os.path.isfile(args.module_file):
        sys.exit(f"FAIL: read: no file {args.module_file}")
    headers = objdump(args.objdump, "-f", args.module_file)
    private = objdump(args.objdump, "-p", args.module_file)
    report = Report()
    check_machine(headers, private, report)
    check_exports(args.module_file, private, report)
    check_imports(private, host_split(args.host_headers), report)
    check_resource(args.objdump, args.module_file, private, args.version, report)
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
