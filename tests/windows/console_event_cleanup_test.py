#!/usr/bin/env python3
"""A render ended by a console event (Ctrl+C, Ctrl+Break, the console
closing, logoff, shutdown) removes the files it was writing, even while they
are open, leaves an earlier output as it was, and exits with the status of an
interrupted program, STATUS_CONTROL_C_EXIT.

The renderer raises the event itself once its output file is open, as
LANEPICK_RENDER_TEST_CONSOLE_EVENT asks: Ctrl+C through the console, which
needs one (the command runs on a terminal of script's), the others by running
the handler on a thread of its own, as the system does, since no program can
raise them."""

import shlex
import subprocess

from wine_renderer import EMULATOR, ENVIRONMENT, RENDERER, RendererTest, main

SCORE = "box lanepick~ 2 1\nrate 48000\nlength 2 s\ninput 1 sine 220\ninput 2 sine 330\nat 1 s int 2\n"
EVENTS = ["ctrl-c", "ctrl-break", "close", "logoff", "shutdown"]
OUTPUTS = ["long.wav", "long.txt", "long.f64"]
# What a Windows exit status of 0xC000013A is to a POSIX caller.
INTERRUPTED = 0xC000013A & 0xFF


class ConsoleEvents(RendererTest):
    def run_on_a_terminal(self, event, output):
        command = " ".join(shlex.quote(word) for word in [*EMULATOR, str(RENDERER), "long.score", "-q", "-o", output])
        done = subprocess.run(["script", "-q", "-e", "-c", f"{command} >out.txt 2>err.txt", "/dev/null"],
                              cwd=self.work, env=dict(ENVIRONMENT, LANEPICK_RENDER_TEST_CONSOLE_EVENT=event),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=120)
        err = (self.work / "err.txt").read_text(encoding="utf-8", errors="replace")
        for log in ("out.txt", "err.txt"):
            (self.work / log).unlink()
        return done.returncode, err

    def test_an_event_removes_the_files_being_written(self):
        self.write("long.score", SCORE)
        for event in EVENTS:
            for output in OUTPUTS:
                with self.subTest(event=event, output=output):
                    self.write(output, "an earlier output\n")
                    status, err = self.run_on_a_terminal(event, output)
                    self.assertEqual(status, INTERRUPTED, err)
                    self.assertEqual(self.files(), sorted(["long.score", output]))
                    self.assertEqual((self.work / output).read_text(), "an earlier output\n")
                    (self.work / output).unlink()


if __name__ == "__main__":
    main()
