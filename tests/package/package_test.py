"""The Debian package: package_test.py SOURCE_DIR builds it with scripts/package.sh and checks
what it holds and how Debian's own checkers judge it: the commands, a menu entry, metainfo, icons
and a manual page for each program, the flight recorder's manual page, the web site and the DOS
programs; dependencies computed from the binaries; lintian without errors; desktop-file-validate
and appstreamcli validate passing."""
import gzip
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

PROGRAMS = {"checkerfly": "CHECKFLY.COM", "plasmafly": "PLASMFLY.COM", "mazewalk": "MAZEWALK.COM"}
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        built = subprocess.run([SOURCE / "scripts/package.sh"], capture_output=True, text=True)
        if built.returncode != 0:
            raise AssertionError(f"package.sh failed:\n{built.stdout}{built.stderr}")
        cls.deb = SOURCE / built.stdout.splitlines()[-1]
        cls.work = tempfile.TemporaryDirectory()
        cls.root = Path(cls.work.name)
        run("dpkg-deb", "-x", str(cls.deb), str(cls.root))
        cls.usr = cls.root / "usr"

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def desktop_entries(self):
        return sorted((self.usr / "share/applications").glob("*.desktop"))

    def test_commands_are_executables(self):
        for command in [*(f"games/{p}" for p in PROGRAMS), "bin/flightcap"]:
            with self.subTest(command=command):
                path = self.usr / command
                self.assertTrue(path.is_file(), path)
                self.assertTrue(path.stat().st_mode & 0o111, f"{path} is not executable")
        help_text = run(str(self.usr / "bin/flightcap"), "--help")
        self.assertIn("usage: flightcap SCENE", help_text)

    def test_dependencies_are_computed_from_the_binaries(self):
        depends = run("dpkg-deb", "-f", str(self.deb), "Depends")
        for library in ["libsdl2-2.0-0", "libpng16-16", "libgif7", "libssl3", "libc6"]:
            self.assertIn(library, depends)

    def test_each_program_has_a_menu_entry_that_starts_it_with_its_icon(self):
        entries = self.desktop_entries()
        self.assertEqual(len(entries), len(PROGRAMS), entries)
        run("desktop-file-validate", *map(str, entries))
        for entry in entries:
            fields = dict(line.split("=", 1) for line in entry.read_text().splitlines()
                          if "=" in line)
            program = fields["Icon"]
            with self.subTest(program=program):
                self.assertIn(program, PROGRAMS)
                self.assertEqual(fields["Exec"], f"/usr/games/{program}")
                self.assertIn("Game;", fields["Categories"])

    def test_icons_are_square_pictures_at_every_size(self):
        for program in PROGRAMS:
            for size in ICON_SIZES:
                path = self.usr / f"share/icons/hicolor/{size}x{size}/apps/{program}.png"
                with self.subTest(icon=path.name, size=size), Image.open(path) as icon:
                    self.assertEqual(icon.size, (size, size))
                    # A frame of the flight, not a flat fill.
                    self.assertGreater(len(set(icon.convert("RGB").getdata())), 4)

    def test_metainfo_validates_and_names_its_menu_entry(self):
        metainfo = sorted((self.usr / "share/metainfo").glob("*.metainfo.xml"))
        self.assertEqual(len(metainfo), len(PROGRAMS))
        run("appstreamcli", "validate", "--no-net", *map(str, metainfo))
        desktop_ids = {entry.name for entry in self.desktop_entries()}
        for path in metainfo:
            text = path.read_text()
            with self.subTest(metainfo=path.name):
                launchable = text.split('<launchable type="desktop-id">')[1].split("<")[0]
                self.assertIn(launchable, desktop_ids)
                self.assertIn("<screenshot type=\"default\">", text)
                self.assertIn("<release version=", text)

    def test_manual_pages_list_controls_settings_and_exit_statuses(self):
        pages = [(f"man6/{p}.6.gz", ["CONTROLS", "ENVIRONMENT", "EXIT STATUS"]) for p in PROGRAMS]
        pages.append(("man1/flightcap.1.gz", ["INPUT", "OUTPUT", "EXIT STATUS"]))
        for page, sections in pages:
            with self.subTest(page=page):
                text = gzip.decompress((self.usr / "share/man" / page).read_bytes()).decode()
                self.assertIn(".TH", text)
                for section in sections:
                    self.assertIn(f".SH {section}", text)

    def test_web_site_and_dos_programs_are_carried(self):
        share = self.usr / "share/flight-demos"
        for program, com in PROGRAMS.items():
            with self.subTest(program=program):
                self.assertTrue((share / f"web/{program}.html").is_file())
                self.assertTrue((share / f"web/{program}.wasm").is_file())
                self.assertGreater((share / f"dos/{com}").stat().st_size, 0)
        self.assertTrue((share / "web/index.html").is_file())
        # DOSBox starts the menu on the installed programs.
        conf = (share / "dos/dosbox.conf").read_text()
        self.assertIn('mount c "/usr/share/flight-demos/dos"\nc:\nMENU', conf)
        self.assertIn(b"\r\nMAZEWALK\r\n", (share / "dos/MENU.BAT").read_bytes())

    def test_lintian_finds_no_errors(self):
        lint = subprocess.run(["lintian", "--fail-on", "error", str(self.deb)],
                              capture_output=True, text=True)
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)


if __name__ == "__main__":
    SOURCE = Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1])
