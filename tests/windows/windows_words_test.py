#!/usr/bin/env python3
"""The renderer speaks of Windows on Windows: "/?" shows the help, the help
names the files of the package, and a missing module file is looked for
where the package keeps it, in the folder above the renderer's."""

import re

from wine_renderer import RendererTest, main

SCORE = "box lanepick~ 1 1\nrate 8000\nlength 0.05 s\ninput 1 sine 440\n"


class WindowsWords(RendererTest):
    def test_slash_question_mark_shows_the_help(self):
        self.write("s.score", SCORE)
        help_text = self.run_renderer("--help")
        self.assertEqual(help_text.status, 0, help_text.err)
        for args in (["/?"], ["s.score", "/?"], ["/?", "-o", "x.wav"]):
            with self.subTest(args):
                result = self.run_renderer(*args)
                self.assertEqual((result.status, result.out, result.err), (0, help_text.out, ""))
                self.assertEqual(self.files(), ["s.score"])

    def test_the_help_names_what_the_package_holds(self):
        text = self.run_renderer("--help").out
        for word in ("docs\\score-format.html", "lanepick~.qpl64", "where the package keeps it",
                     "demo into lanepick-demo.wav."):
            with self.subTest(word):
                self.assertIn(word, text)
        for word in ("score-format.md", "lanepick-demo.png", "installed"):
            with self.subTest(word):
                self.assertNotIn(word, text)

    def test_a_missing_module_is_looked_for_in_the_folder_above(self):
        renderer = self.package("lanepick", module=False)
        self.write("s.score", SCORE)
        result = self.run_renderer("s.score", "-o", "s.wav", program=renderer)
        self.assertEqual(result.status, 1)
        self.assertRegex(result.err, r"^lanepick-render: no module file: lanepick~\.qpl64 belongs in [A-Z]:\\.*"
                         + re.escape("\\lanepick, the folder above the renderer's, as the package keeps it; "
                                     "--module names another") + "\n$")

    def test_a_module_named_but_missing_is_said_so(self):
        self.write("s.score", SCORE)
        result = self.run_renderer("s.score", "--module", "absent.qpl64")
        self.assertEqual((result.status, result.err),
                         (1, "lanepick-render: cannot load the module absent.qpl64: there is no such file\n"))


if __name__ == "__main__":
    main()
