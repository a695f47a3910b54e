#!/usr/bin/env python3
"""Checks the Windows package folder and its zip:

    check_package.py PACKAGE_FOLDER [--zip ZIP --version VERSION]

- README.txt: there, with CRLF line ends only, naming every file of the
  package by its path (docs\\lanepick~.html) or its folder's (examples\\);
- the module file: exactly one lanepick~.qpl64, at the top;
- the licence: LICENSE.txt;
- the reference pages: HTML or text in docs, no Markdown or manual page
  source, every text file there with CRLF line ends, and the pages written
  for Windows: none shows a command line of another system or names a file
  the package does not hold;
- the zip: named lanepick-VERSION-windows-x64.zip, holding the folder's
  files, byte for byte, in one folder of the same name.

Prints "FAIL: CHECK: why" for each fault and exits 1 when there is one.
"""

import argparse
import sys
import zipfile
from pathlib import Path

MODULE = "lanepick~.qpl64"
TEXT_SUFFIXES = {".txt", ".html"}
# What the pages of another system say that the Windows pages must not.
OTHER_SYSTEMS = ["| sox ", "sed s/", "xargs ", "cmake --install", "lanepick-demo.png", ".md</a>"]


def crlf_problem(data):
    """Why the bytes are not text with CRLF line ends only, or None."""
    if not data:
        return "it is empty"
    bare_lf = data.count(b"\n") - data.count(b"\r\n")
    bare_cr = data.count(b"\r") - data.count(b"\r\n")
    if bare_lf:
        return f"{bare_lf} line(s) end in LF alone"
    if bare_cr:
        return f"{bare_cr} CR(s) without LF"
    if not data.endswith(b"\r\n"):
        return "the last line has no line end"
    return None


def files_of(folder):
    return sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())


def check_folder(folder, fail):
    files = files_of(folder)

    readme = folder / "README.txt"
    if not readme.is_file():
        fail("readme", "there is no README.txt")
    else:
        data = readme.read_bytes()
        problem = crlf_problem(data)
        if problem:
            fail("readme line ends", f"README.txt: {problem}")
        # The words of the text, without the quotes or stops around them.
        words = {word.strip("\"'(),;:").rstrip(".") for word in data.decode("utf-8", errors="replace").split()}
        for name in files:
            windows_name = name.replace("/", "\\")
            folder_name = windows_name.rpartition("\\")[0] + "\\"
            if windows_name not in words and (folder_name == "\\" or folder_name not in words):
                fail("readme names", f"README.txt names neither {windows_name} nor its folder")

    modules = [name for name in files if name.rpartition("/")[2] == MODULE]
    if modules != [MODULE]:
        fail("module file", f"expected one {MODULE} at the top, found {modules or 'none'}")

    if "LICENSE.txt" not in files:
        fail("licence", "there is no LICENSE.txt")

    pages = [name for name in files if name.startswith("docs/") and "/" not in name[5:]]
    readable = [name for name in pages if Path(name).suffix in TEXT_SUFFIXES]
    unreadable = [name for name in pages if Path(name).suffix not in TEXT_SUFFIXES]
    if not readable:
        fail("reference pages", "docs holds no .html or .txt page")
    if unreadable:
        fail("reference pages", f"not HTML or text: {', '.join(unreadable)}")
    for name in files:
        if Path(name).suffix in TEXT_SUFFIXES and name != "README.txt":
            problem = crlf_problem((folder / name).read_bytes())
            if problem:
                fail("text line ends", f"{name}: {problem}")
    for name in readable:
        text = (folder / name).read_text(encoding="utf-8", errors="replace")
        for words in OTHER_SYSTEMS:
            if words in text:
                fail("windows pages", f"{name} says {words!r}")


def check_zip(folder, zip_path, version, fail):
    expected = f"lanepick-{version}-windows-x64.zip"
    if zip_path.name != expected:
        fail("zip", f"named {zip_path.name}, not {expected}")
    if not zip_path.is_file():
        fail("zip", f"there is no {zip_path}")
        return
    top = folder.name
    with zipfile.ZipFile(zip_path) as archive:
        members = {info.filename: info for info in archive.infolist() if not info.is_dir()}
        outside = sorted(name for name in members if not name.startswith(top + "/"))
        if outside:
            fail("zip", f"outside the folder {top}/: {', '.join(outside)}")
        for name in files_of(folder):
            member = members.get(f"{top}/{name}")
            if member is None:
                fail("zip", f"lacks {top}/{name}")
            elif archive.read(member) != (folder / name).read_bytes():
                fail("zip", f"{top}/{name} differs from the folder's")
        extra = sorted(set(members) - {f"{top}/{name}" for name in files_of(folder)} - set(outside))
        if extra:
            fail("zip", f"holds what the folder lacks: {', '.join(extra)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--zip", type=Path)
    parser.add_argument("--version")
    args = parser.parse_args()
    if (args.zip is None) != (args.version is None):
        parser.error("--zip and --version go together")

    faults = []

    def fail(check, why):
        faults.append(f"FAIL: {check}: {why}")

    if not args.folder.is_dir():
        fail("folder", f"{args.folder} is not a folder")
    else:
        check_folder(args.folder, fail)
        if args.zip is not None:
            check_zip(args.folder, args.zip, args.version, fail)
    for fault in faults:
        print(fault)
    if not faults:
        print(f"package checks: {args.folder.name} passed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
