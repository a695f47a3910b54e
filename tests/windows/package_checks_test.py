#!/usr/bin/env python3
"""check_package.py against small packages: one as it should be, which must
pass, and copies of it wrong in one way each, on which the named check must
fail."""

import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

CHECK = Path(__file__).with_name("check_package.py")
VERSION = "1.2.3"

README = (
    "lanepick\r\n\r\n"
    "lanepick~.qpl64\r\n    The module file.\r\n"
    "LICENSE.txt\r\nREADME.txt\r\n"
    "docs\\page.html\r\ndocs\\manual.txt\r\ndocs\\images\\\r\n"
    "examples\\\r\n"
    "renderer\\lanepick-render.exe\r\n"
)
FILES = {
    "README.txt": README.encode(),
    "LICENSE.txt": b"Licence\r\n",
    "lanepick~.qpl64": b"MZ module",
    "docs/page.html": b"<p>page</p>\r\n",
    "docs/manual.txt": b"manual\r\n",
    "docs/images/a.png": b"\x89PNG",
    "examples/a.score": b"box lanepick~ 2\n",
    "examples/b.score": b"box lanepick~ 3\n",
    "renderer/lanepick-render.exe": b"MZ renderer",
}


def write(folder, files):
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def zip_folder(folder, zip_path):
    with zipfile.ZipFile(zip_path, "w") as archive:
        for path in sorted(folder.rglob("*")):
            if path.is_file():
                archive.write(path, f"{folder.name}/{path.relative_to(folder).as_posix()}")


def changed(**files):
    """The package with these files set (None removes one)."""
    def change(folder, zip_path):
        for name, data in files.items():
            if data is None:
                (folder / name).unlink()
            else:
                write(folder, {name: data})
        zip_folder(folder, zip_path)
    return change


def zipped_then(**files):
    """The zip made first, then the folder changed: the two differ."""
    def change(folder, zip_path):
        zip_folder(folder, zip_path)
        changed(**files)(folder, Path(str(zip_path) + ".unused"))
    return change


def renamed_zip(folder, zip_path):
    zip_folder(folder, zip_path)
    zip_path.rename(zip_path.with_name("lanepick-windows.zip"))


# name, change, the check that must fail
FAULTS = [
    ("no_readme", changed(**{"README.txt": None}), "readme"),
    ("readme_with_lf_line_ends", changed(**{"README.txt": README.replace("\r\n", "\n").encode()}), "readme line ends"),
    ("readme_with_one_lf_line_end", changed(**{"README.txt": (README + "last\n").encode()}), "readme line ends"),
    ("readme_without_a_last_line_end", changed(**{"README.txt": (README + "last").encode()}), "readme line ends"),
    ("a_file_the_readme_does_not_name", changed(**{"renderer/QuorAPI.dll": b"MZ"}), "readme names"),
    ("a_second_module_file", changed(**{"renderer/lanepick~.qpl64": b"MZ module"}), "module file"),
    ("the_module_file_in_a_folder", changed(**{"lanepick~.qpl64": None, "renderer/lanepick~.qpl64": b"MZ"}),
     "module file"),
    ("no_licence", changed(**{"LICENSE.txt": None}), "licence"),
    ("a_markdown_page", changed(**{"docs/page.md": b"# page\n"}), "reference pages"),
    ("a_manual_page_source", changed(**{"docs/manual.1": b".TH M 1\n"}), "reference pages"),
    ("no_readable_page", changed(**{"docs/page.html": None, "docs/manual.txt": None}), "reference pages"),
    ("a_page_with_lf_line_ends", changed(**{"docs/page.html": b"<p>page</p>\n"}), "text line ends"),
    ("a_page_with_a_linux_pipe", changed(**{"docs/page.html": b"<pre>r - -o - | sox -t wav - a.flac</pre>\r\n"}),
     "windows pages"),
    ("a_page_with_the_install_command", changed(**{"docs/page.html": b"<p>cmake --install build</p>\r\n"}),
     "windows pages"),
    ("a_page_naming_a_markdown_source", changed(**{"docs/page.html": b'<a href="a.html">a.md</a>\r\n'}),
     "windows pages"),
    ("a_text_page_naming_the_plot_of_another_build",
     changed(**{"docs/manual.txt": b"plays a demo into lanepick-demo.wav and lanepick-demo.png\r\n"}), "windows pages"),
    ("a_zip_older_than_the_folder", zipped_then(**{"docs/page.html": b"<p>new</p>\r\n"}), "zip"),
    ("a_zip_without_a_file", zipped_then(**{"examples/c.score": b"box lanepick~ 4\n"}), "zip"),
    ("a_zip_without_the_version", renamed_zip, "zip"),
]


class PackageChecks(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="package-checks-"))
        self.folder = self.root / "lanepick"
        write(self.folder, FILES)
        self.zip = self.root / f"lanepick-{VERSION}-windows-x64.zip"

    def tearDown(self):
        shutil.rmtree(self.root)

    def check(self):
        return subprocess.run(
            [sys.executable, str(CHECK), str(self.folder), "--zip", str(self.zip), "--version", VERSION],
            capture_output=True, text=True)

    def test_pass_on_a_sound_package(self):
        zip_folder(self.folder, self.zip)
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_fail_on_each_fault(self):
        for name, change, failing_check in FAULTS:
            with self.subTest(name):
                shutil.rmtree(self.folder)
                write(self.folder, FILES)
                for old in self.root.glob("*.zip*"):
                    old.unlink()
                change(self.folder, self.zip)
                result = self.check()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"FAIL: {failing_check}:", result.stdout)


if __name__ == "__main__":
    unittest.main()
