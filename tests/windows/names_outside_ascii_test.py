#!/usr/bin/env python3
"""Names outside ASCII on Windows: scores, their input files, outputs and the
renderer's own folder, in Latin letters with accents and in Japanese, are
found and written, and messages give the names as they were typed."""

import shutil

from wine_renderer import RendererTest, main

# The score reads a .wav, a .txt and a .f64 beside it, each of its own name.
SCORE = ("box lanepick~ 3 1 @ramptime 5\r\nrate 8000\r\nlength 0.05 s\r\n"
         "input 1 file {}\r\ninput 2 file {}\r\ninput 3 file {}\r\n"
         "at 0.01 s int 2\r\nat 0.03 s int 3\r\n")
TONE = "box lanepick~ 1 1\nrate 8000\nlength 0.05 s\ninput 1 {}\n"
KINDS = (("wav", "sine 440"), ("txt", "ramp 100"), ("f64", "square 50"))

# (name, score, -o given, the output written, the input files' names)
CASES = [
    ("latin", "My Scores\\Café é\\crlf é.score", "Café é\\x.wav", "Café é/x.wav", ("toné.wav", "rampé.txt", "ü.f64")),
    ("japanese", "日本語の楽譜\\曲.score", "出力\\音.txt", "出力/音.txt", ("音.wav", "線.txt", "値.f64")),
    ("default output", "Café é\\ça.score", None, "ça.wav", ("toné.wav", "rampé.txt", "ü.f64")),
    ("doubles", "Ωmega\\ω.score", "Ωmega\\μ.f64", "Ωmega/μ.f64", ("ω.wav", "ω.txt", "ω.f64")),
]


class NamesOutsideAscii(RendererTest):
    def setUp(self):
        super().setUp()
        # The inputs, made by the renderer under plain names.
        for kind, signal in KINDS:
            self.write(f"made/{kind}.score", TONE.format(signal))
            made = self.run_renderer(f"made\\{kind}.score", "-q", "-o", f"made\\input.{kind}")
            self.assertEqual(made.status, 0, made.err)

    def score_with_inputs(self, score, inputs):
        folder = self.write(score.replace("\\", "/"), SCORE.format(*inputs)).parent
        for name, (kind, _) in zip(inputs, KINDS):
            shutil.copy(self.work / "made" / f"input.{kind}", folder / name)

    def test_scores_inputs_and_outputs_are_found_and_named(self):
        self.score_with_inputs("plain\\s.score", ("t.wav", "r.txt", "v.f64"))
        for name, score, out, written, inputs in CASES:
            with self.subTest(name):
                self.score_with_inputs(score, inputs)
                (self.work / written).parent.mkdir(parents=True, exist_ok=True)
                kind = written.rpartition(".")[2]
                # The same score under plain names gives the bytes to expect.
                plain = self.run_renderer("plain\\s.score", "-q", "-o", f"plain.{kind}")
                self.assertEqual(plain.status, 0, plain.err)
                result = self.run_renderer(score, *(["-o", out] if out else []))
                self.assertEqual(result.status, 0, result.err)
                self.assertEqual((self.work / written).read_bytes(), (self.work / f"plain.{kind}").read_bytes())
                wrote = [line for line in result.err.splitlines() if line.startswith("lanepick-render: wrote ")]
                self.assertEqual(len(wrote), 1, result.err)
                self.assertTrue(wrote[0].endswith("\\" + written.replace("/", "\\")), wrote[0])

    def test_a_missing_input_is_named_as_typed(self):
        self.write("Café é/s é.score", "box lanepick~ 1 1\ninput 1 file absenté.wav\n")
        result = self.run_renderer("Café é\\s é.score", "-o", "x.wav")
        self.assertEqual(result.status, 1)
        self.assertEqual(result.err, "Café é\\s é.score:2: no such file: Café é\\absenté.wav\n")

    def test_a_score_saved_in_the_code_page_finds_its_inputs(self):
        # "café.wav" in Windows-1252, the code page of an English or Western
        # European Windows, where the score is not UTF-8.
        (self.work / "ansi.score").write_bytes(b"box lanepick~ 1 1\nrate 8000\nlength 0.05 s\n"
                                               b"input 1 file caf\xe9.wav\n")
        shutil.copy(self.work / "made" / "input.wav", self.work / "café.wav")
        result = self.run_renderer("ansi.score", "-q", "-o", "ansi.txt")
        self.assertEqual(result.status, 0, result.err)
        self.write("plain.score", "box lanepick~ 1 1\nrate 8000\nlength 0.05 s\ninput 1 file made\\input.wav\n")
        plain = self.run_renderer("plain.score", "-q", "-o", "plain.txt")
        self.assertEqual(plain.status, 0, plain.err)
        self.assertEqual((self.work / "ansi.txt").read_bytes(), (self.work / "plain.txt").read_bytes())

    def test_the_package_in_such_a_folder_finds_its_module(self):
        for folder in ("Téléchargements\\lanepick", "ダウンロード\\lanepick"):
            with self.subTest(folder):
                renderer = self.package(folder.replace("\\", "/"))
                result = self.run_renderer("made\\wav.score", "-q", "-o", "s.txt", program=renderer)
                self.assertEqual(result.status, 0, result.err)
                self.assertTrue((self.work / "s.txt").is_file())


if __name__ == "__main__":
    main()
