#!/usr/bin/env python3
"""reference_pages.py keeps what a page says for Windows in the package's
pages, drops what it says elsewhere, and fails on a marker left unmatched."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PAGES = Path(__file__).resolve().parents[2] / "windows" / "reference_pages.py"

ELSEWHERE = "<!-- not on Windows -->\n\nrun `sed s/a/b/ x | lanepick-render -`\n\n"
ON_WINDOWS = "<!-- on Windows:\nrun `type x | renderer\\lanepick-render.exe -`\n\n-->\n"

# name, page, what the HTML must hold, what it must not; None: the conversion fails
CASES = [
    ("both", "# P\n\nfirst\n\n" + ELSEWHERE + ON_WINDOWS + "\nlast\n", ["type x", "first", "last"], ["sed s/"]),
    ("two in a page", "# P\n\n" + (ELSEWHERE + ON_WINDOWS + "\nbetween\n\n") * 2, ["type x", "between"], ["sed"]),
    ("no marker", "# P\n\nplain\n", ["plain"], []),
    ("a link shown by its name", "# P\n\n[q.md](q.md)\n", [">q.html</a>"], ["q.md"]),
    ("elsewhere alone", "# P\n\n" + ELSEWHERE, None, None),
    ("on Windows alone", "# P\n\n" + ON_WINDOWS, None, None),
]


class ReferencePages(unittest.TestCase):
    def test_what_each_page_keeps(self):
        for name, page, held, dropped in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                docs, out = Path(root, "docs"), Path(root, "out")
                docs.mkdir()
                (docs / "p.md").write_text(page, encoding="utf-8")
                (docs / "q.md").write_text("# Q\n", encoding="utf-8")
                done = subprocess.run([sys.executable, str(PAGES), str(docs), str(out)], capture_output=True, text=True)
                if held is None:
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn("p.md: an unmatched", done.stderr)
                    continue
                self.assertEqual(done.returncode, 0, done.stderr)
                html = (out / "p.html").read_text(encoding="utf-8")
                for words in held:
                    self.assertIn(words, html)
                for words in dropped:
                    self.assertNotIn(words, html)


if __name__ == "__main__":
    unittest.main()
