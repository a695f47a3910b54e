#!/usr/bin/env python3
"""Windows opens a device, not a file, for names such as nul.wav or COM1.txt,
in any folder, with any ending and in any case: the renderer refuses them
before it renders, by the name given, and takes names that only look alike."""

from wine_renderer import RendererTest, main

SCORE = "box lanepick~ 1 1\nrate 8000\nlength 0.05 s\ninput 1 sine 440\n"

# (arguments after the score, or the score's own name; the message)
REFUSED = [
    (["-o", "nul.wav"], "the output nul.wav names the device NUL, not a file, on Windows; name another with -o"),
    (["-o", "CON.txt"], "the output CON.txt names the device CON, not a file, on Windows; name another with -o"),
    (["-o", "Prn.f64"], "the output Prn.f64 names the device PRN, not a file, on Windows; name another with -o"),
    (["-o", "sub\\aux.wav"],
     "the output sub\\aux.wav names the device AUX, not a file, on Windows; name another with -o"),
    (["-o", "com1.wav"], "the output com1.wav names the device COM1, not a file, on Windows; name another with -o"),
    (["-o", "COM9.tar.txt"],
     "the output COM9.tar.txt names the device COM9, not a file, on Windows; name another with -o"),
    (["-o", "lpt1 .f64"], "the output lpt1 .f64 names the device LPT1, not a file, on Windows; name another with -o"),
    (["-o", "com\u00b9.wav"],
     "the output com\u00b9.wav names the device COM\u00b9, not a file, on Windows; name another with -o"),
    (["-o", "x.wav", "--plot", "nul.png"],
     "the plot nul.png names the device NUL, not a file, on Windows; name another with --plot"),
    ("con.score", "the output con.wav names the device CON, not a file, on Windows; name another with -o"),
]
TAKEN = ["nully.wav", "com10.wav", "console.txt", "lpt.f64", "auxiliary.wav", "a.nul.txt"]


class DeviceNames(RendererTest):
    def test_device_names_are_refused_before_rendering(self):
        for given, message in REFUSED:
            with self.subTest(given):
                score = given if isinstance(given, str) else "s.score"
                self.write(score, SCORE)
                result = self.run_renderer(score, *([] if isinstance(given, str) else given))
                self.assertEqual((result.status, result.out, result.err), (1, "", f"lanepick-render: {message}\n"))
                self.assertEqual(self.files(), [score])
                (self.work / score).unlink()

    def test_names_that_only_look_alike_are_written(self):
        self.write("s.score", SCORE)
        for name in TAKEN:
            with self.subTest(name):
                result = self.run_renderer("s.score", "-q", "-o", name)
                self.assertEqual(result.status, 0, result.err)
                self.assertTrue((self.work / name).is_file())


if __name__ == "__main__":
    main()
