"""Running lanepick-render.exe under wine as a user runs it, for the tests
beside this file. They are run as

    python3 TEST.py RENDERER EMULATOR...

where EMULATOR is the command that runs a Windows program (wine-run.sh and
its prefix); the renderer's DLLs and module file sit beside it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RENDERER = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else None
EMULATOR = sys.argv[2:]
# Wine reads the command line in the locale's character set.
ENVIRONMENT = dict(os.environ, LC_ALL="C.UTF-8")


class Result:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err


class RendererTest(unittest.TestCase):
    """Each test in a folder of its own, the renderer's working folder."""

    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="lanepick-wine-"))
        self.addCleanup(shutil.rmtree, self.work)

    def run_renderer(self, *args, program=None, env=None):
        command = [*EMULATOR, str(program or RENDERER), *args]
        # Into files, not pipes: a wine server started by the command holds
        # on to its pipes for seconds after the command ends.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run(command, cwd=self.work, env=dict(ENVIRONMENT, **(env or {})),
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=120).returncode
            out.seek(0)
            err.seek(0)
            # Standard error is in text mode: its lines end in CR LF.
            return Result(status, out.read().decode("utf-8", "replace"),
                          err.read().decode("utf-8", "replace").replace("\r\n", "\n"))

    def write(self, name, text):
        path = self.work / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
        return path

    def package(self, folder, module=True):
        """The renderer laid out as the package keeps it: in folder\\renderer,
        the module file in folder. Returns the renderer's path."""
        renderer = self.work / folder / "renderer"
        renderer.mkdir(parents=True)
        for name in ("lanepick-render.exe", "QuorAPI.dll", "QuorAudio.dll"):
            shutil.copy(RENDERER.with_name(name), renderer)
        if module:
            shutil.copy(RENDERER.with_name("lanepick~.qpl64"), self.work / folder)
        return renderer / "lanepick-render.exe"

    def files(self):
        return sorted(p.relative_to(self.work).as_posix() for p in self.work.rglob("*") if p.is_file())


def main():
    if RENDERER is None or not EMULATOR:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1])
