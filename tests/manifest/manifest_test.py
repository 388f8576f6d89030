#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The manifest reader refuses malformed lines and reads the real table."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "src", "manifest"))
import material  # noqa: E402

GOOD = "Graph/a.png  png  8 8  4 2 2  1,2,3  no  -  Frames\n"


def read_text(text):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text)
    try:
        return material.read(f.name)
    finally:
        os.remove(f.name)


class Reader(unittest.TestCase):
    def test_malformed_lines_name_their_line(self):
        cases = [
            ("a column missing", "Graph/b.png png 8 8 4 2 2 1,2,3 no -\n",
             "columns"),
            ("unknown format", "Graph/b.gif gif 8 8 1 1 1 0,0,0 no - B\n",
             "unknown format"),
            ("not a number", "Graph/b.png png 8x 8 1 1 1 0,0,0 no - B\n",
             "not a number"),
            ("key of two channels", "Graph/b.png png 8 8 1 1 1 0,0 no - B\n",
             "r,g,b"),
            ("key past 255", "Graph/b.png png 8 8 1 1 1 0,0,256 no - B\n",
             "r,g,b"),
            ("more cells than the grid", "Graph/b.png png 8 8 5 2 2 0,0,0 no"
             " - B\n", "grid"),
            ("a picture of no size", "Graph/b.png png 0 8 1 1 1 0,0,0 no - B"
             "\n", "grid"),
            ("mirrored neither yes nor no", "Graph/b.png png 8 8 1 1 1 0,0,0 "
             "maybe - B\n", "mirrored"),
            ("the same file twice", GOOD, "twice"),
        ]
        for what, line, said in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError) as caught:
                    read_text("# comment\n" + GOOD + line)
                self.assertIn(said, str(caught.exception))
                self.assertIn(":3:", str(caught.exception))

    def test_comments_blanks_and_dashes(self):
        files = read_text("# head\n\n" + GOOD +
                          "SE/x.wav wav - - - - - - - 3 Sound  # trailing\n"
                          "BGM/y.mp3 mp3 - - - - - - - - -\n")
        self.assertEqual([f.path for f in files],
                         ["Graph/a.png", "SE/x.wav", "BGM/y.mp3"])
        self.assertEqual(files[0].key, (1, 2, 3))
        self.assertEqual((files[0].cells, files[0].across, files[0].down),
                         (4, 2, 2))
        self.assertEqual((files[1].voices, files[1].handle), (3, "Sound"))
        self.assertEqual(files[2].handle, "")

    def test_the_games_manifest_reads(self):
        files = material.read()
        self.assertTrue(all(f.path.split("/")[0] in ("Graph", "SE", "BGM")
                            for f in files))
        self.assertEqual(len(material.names("Graph")) +
                         len(material.names("SE")) +
                         len(material.names("BGM")), len(files))


if __name__ == "__main__":
    unittest.main()
