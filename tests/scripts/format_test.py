#!/usr/bin/env python3
"""scripts/format --check in a copy of the checkout without git: it checks the checkout's own C and
C++ files (never the build folders or npm packages), fails on one laid out badly, and fails
rather than passes when there is nothing to check; where the copy has the interface, its files
are checked by Prettier as well, each laid out otherwise named."""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(sys.argv.pop(1) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])

WELL = "int answer() { return 42; }\n"
BADLY = "int   answer( ){return 42;}\n"


class CopyWithoutGit(unittest.TestCase):
    """A copy of scripts/format and .clang-format in a folder without git."""

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="tavrena-format-"))
        self.addCleanup(shutil.rmtree, self.tmp)
        (self.tmp / "scripts").mkdir()
        shutil.copy2(SOURCE / "scripts" / "format", self.tmp / "scripts" / "format")
        shutil.copy2(SOURCE / ".clang-format", self.tmp / ".clang-format")

    def put(self, name, text):
        path = self.tmp / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def check(self):
        # No terminal and an open standard input: a clang-format left to read it would wait here.
        return subprocess.run([str(self.tmp / "scripts" / "format"), "--check"], cwd=self.tmp, capture_output=True,
                              text=True, timeout=120, stdin=subprocess.PIPE)


class FormatWithoutGit(CopyWithoutGit):
    def test_the_checkout_files_are_checked_and_the_build_folders_are_not(self):
        self.put("src/area/well.cpp", WELL)
        self.put("tests/area/well_test.hpp", WELL)
        for ignored in ("build/gen.cpp", "build-asan/gen.cpp", "ui/node_modules/pkg/x.h", "tools/node/node_modules/n/v8.h",
                        "ui/dist/x.c"):
            self.put(ignored, BADLY)
        out = self.check()
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("format: 2 files", out.stdout)

    def test_a_file_laid_out_badly_fails_the_check_by_its_name(self):
        self.put("src/area/well.cpp", WELL)
        self.put("src/area/badly.cpp", BADLY)
        out = self.check()
        self.assertNotEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("src/area/badly.cpp", out.stderr)
        self.assertNotIn("well.cpp", out.stderr)

    def test_nothing_to_check_is_a_failure(self):
        self.put("build/only-built.cpp", WELL)
        out = self.check()
        self.assertEqual(out.returncode, 1, out.stdout + out.stderr)
        self.assertIn("no C or C++ file found", out.stderr)


class InterfaceFormat(CopyWithoutGit):
    """The interface's files, with the checkout's own Prettier and Node.js."""

    def setUp(self):
        super().setUp()
        prettier = SOURCE / "ui" / "node_modules" / ".bin" / "prettier"
        if not prettier.exists():
            self.skipTest("the interface's packages are not installed (npm ci in ui/)")
        (self.tmp / "scripts" / "lib").mkdir()
        shutil.copy2(SOURCE / "scripts" / "lib" / "node.sh", self.tmp / "scripts" / "lib" / "node.sh")
        (self.tmp / "tools").symlink_to(SOURCE / "tools")
        for name in ("package.json", ".prettierrc.json", ".prettierignore"):
            self.put(f"ui/{name}", (SOURCE / "ui" / name).read_text())
        (self.tmp / "ui" / "node_modules").symlink_to(SOURCE / "ui" / "node_modules")
        self.put("src/area/well.cpp", WELL)

    def test_an_interface_file_laid_out_badly_fails_the_check_by_its_name(self):
        self.put("ui/src/well.ts", 'export const answer = { value: 42 };\n')
        self.put("ui/src/badly.ts", "export const answer={value:42}\n")
        self.put("ui/dist/built.js", "export const answer={value:42}\n")
        out = self.check()
        self.assertNotEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("ui/src/badly.ts", out.stderr)
        self.assertNotIn("well.ts", out.stderr)
        self.assertNotIn("built.js", out.stderr)

    def test_format_lays_the_interface_out(self):
        self.put("ui/src/badly.ts", "export const answer={value:42}\n")
        done = subprocess.run([str(self.tmp / "scripts" / "format")], cwd=self.tmp, capture_output=True, text=True,
                              timeout=120, stdin=subprocess.PIPE)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual((self.tmp / "ui" / "src" / "badly.ts").read_text(), "export const answer = { value: 42 };\n")
        self.assertEqual(self.check().returncode, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
