#!/usr/bin/env python3
"""Makes the reference pages readable without a Markdown viewer or man:
every DOCS/*.md becomes OUT/NAME.html and every DOCS/*.1 manual page
OUT/NAME.txt, with CRLF line ends; DOCS/images is copied along.

    windows/reference_pages.py DOCS OUT [MANUAL_PAGE...]

A MANUAL_PAGE given (one the build made from DOCS/NAME.1, say) is read in
place of the one of the same name in DOCS.

Links between the pages are pointed at the converted files, and every link
within the pages must land on a page, an image or a heading that is there:
a broken one fails the conversion, naming it.

What a page says one way for Windows and another elsewhere it says as

    <!-- not on Windows -->
    TEXT ELSEWHERE
    <!-- on Windows:
    TEXT ON WINDOWS
    -->

which a Markdown viewer shows as the text elsewhere; the pages of the package
keep the text on Windows. A marker left unmatched fails the conversion.
"""

import html
import re
import shutil
import subprocess
import sys
import unicodedata
import xml.etree.ElementTree as etree
from pathlib import Path

import markdown
from markdown.extensions.toc import TocExtension
from markdown.treeprocessors import Treeprocessor

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.4; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
th, td {{ border: 1px solid #aaa; padding: 0.2em 0.5em; vertical-align: top; text-align: left; }}
code, pre {{ font-family: monospace; background: #f4f4f4; }}
pre {{ padding: 0.5em; overflow-x: auto; }}
img {{ max-width: 100%; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""


PLATFORM_TEXT = re.compile(r"^<!-- not on Windows -->\n.*?^<!-- on Windows:\n(.*?)^-->\n", re.S | re.M)
MARKER = re.compile(r"<!-- (not )?on Windows")


def for_windows(text, name):
    """The text with what it says for Windows in place of what it says elsewhere."""
    kept = PLATFORM_TEXT.sub(lambda m: m.group(1), text)
    left = MARKER.search(kept)
    if left:
        line = kept.count("\n", 0, left.start()) + 1
        sys.exit(f"reference pages: {name}: an unmatched {left.group(0)!r} near line {line} of the Windows text")
    return kept


def heading_id(text, separator):
    """A heading's anchor as Markdown pages are linked to on the web: lower
    case, punctuation dropped, each space a hyphen."""
    text = unicodedata.normalize("NFKC", text).lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", separator)


def converted_name(name):
    """The file a link names once converted, or None for one left as it is."""
    if name.endswith(".md"):
        return name[:-3] + ".html"
    if re.fullmatch(r"[^/]+\.[1-9]", name):
        return name[:-2] + ".txt"
    return None


class LocalLinks(Treeprocessor):
    """Points links at the converted pages and notes every local target."""

    def __init__(self, md, targets):
        super().__init__(md)
        self.targets = targets

    def run(self, root):
        for element in root.iter():
            attribute = {"a": "href", "img": "src"}.get(element.tag)
            if attribute is None:
                continue
            link = element.get(attribute, "")
            if re.match(r"[a-z]+:", link):
                continue
            name, _, anchor = link.partition("#")
            converted = converted_name(name)
            # A link shown by its file's name shows the converted one.
            if converted and element.tag == "a" and element.text == name:
                element.text = converted
            name = converted or name
            element.set(attribute, name + ("#" + anchor if anchor else ""))
            self.targets.append((name, anchor))


def to_html(source, out):
    targets = []
    md = markdown.Markdown(extensions=["tables", "fenced_code", TocExtension(slugify=heading_id)])
    md.treeprocessors.register(LocalLinks(md, targets), "local_links", 0)
    body = md.convert(for_windows(source.read_text(encoding="utf-8"), source.name))
    title = source.stem
    first = re.search(r"<h1[^>]*>(.*?)</h1>", body, re.S)
    if first:
        title = html.unescape(re.sub(r"<[^>]+>", "", first.group(1)))
    page = PAGE.format(title=html.escape(title), body=body)
    out.write_bytes(page.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"))
    return targets


def to_text(source, out):
    # Plain ASCII: no hyphenation, no overstruck bold or underline; the
    # register windows selects what a page says for Windows.
    text = subprocess.run(
        ["groff", "-man", "-Tutf8", "-rHY=0", "-rwindows=1", "-P-cbou", str(source)],
        check=True, capture_output=True, text=True, encoding="utf-8").stdout
    text = re.sub(r"\b([\w.~-]+)\.md\b", r"\1.html", text)
    out.write_bytes(text.replace("\n", "\r\n").encode("utf-8"))


def anchors(page):
    return set(re.findall(r'\bid="([^"]+)"', page.read_text(encoding="utf-8")))


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: reference_pages.py DOCS OUT [MANUAL_PAGE...]")
    docs, out = Path(sys.argv[1]), Path(sys.argv[2])
    given = {page.name: page for page in map(Path, sys.argv[3:])}
    out.mkdir(parents=True, exist_ok=True)
    links = []
    for source in sorted(docs.glob("*.md")):
        target = out / (source.stem + ".html")
        links += [(target.name, name or target.name, anchor) for name, anchor in to_html(source, target)]
    for source in sorted(docs.glob("*.[1-9]")):
        to_text(given.get(source.name, source), out / (source.stem + ".txt"))
    if (docs / "images").is_dir():
        shutil.copytree(docs / "images", out / "images", dirs_exist_ok=True)

    broken = []
    for page, name, anchor in links:
        target = out / name
        if not target.is_file():
            broken.append(f"{page}: {name} is not among the pages")
        elif anchor and anchor not in anchors(target):
            broken.append(f"{page}: {name} has no heading #{anchor}")
    for problem in broken:
        print(f"reference pages: broken link: {problem}", file=sys.stderr)
    sys.exit(1 if broken else 0)


if __name__ == "__main__":
    main()
