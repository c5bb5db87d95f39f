"""The Debian packages: package_test.py SOURCE_DIR builds them with scripts/package.sh and checks
what they hold and how Debian's own checkers judge them: in flight-demos the commands, a menu
entry, metainfo, icons and a manual page for each program, the web site and the DOS programs; in
flightcap the flight recorder and its manual page; dependencies computed from the binaries, and
none on FFmpeg's libraries in flight-demos; the MIT licence in each package's copyright file and
the metainfo; lintian without errors; desktop-file-validate and appstreamcli validate passing.
Prints each package's size, downloaded and installed."""
import gzip
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

PROGRAMS = {}  # each program's name and its DOS file, from the package build's list
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        built = subprocess.run([SOURCE / "scripts/package.sh"], capture_output=True, text=True)
        if built.returncode != 0:
            raise AssertionError(f"package.sh failed:\n{built.stdout}{built.stderr}")
        listed = json.loads((SOURCE / "build/packaging/programs.json").read_text())
        PROGRAMS.update((program["name"], program["dosFile"]) for program in listed)
        debs = [SOURCE / line for line in built.stdout.splitlines() if line.endswith(".deb")]
        cls.debs = {run("dpkg-deb", "-f", str(deb), "Package").strip(): deb for deb in debs}
        if sorted(cls.debs) != ["flight-demos", "flightcap"]:
            raise AssertionError(f"package.sh made {sorted(cls.debs)}")
        cls.deb = cls.debs["flight-demos"]
        cls.work = tempfile.TemporaryDirectory()
        cls.roots = {}
        for name, deb in cls.debs.items():
            cls.roots[name] = Path(cls.work.name) / name
            run("dpkg-deb", "-x", str(deb), str(cls.roots[name]))
        cls.usr = cls.roots["flight-demos"] / "usr"
        cls.recorder_usr = cls.roots["flightcap"] / "usr"
        for name, deb in sorted(cls.debs.items()):
            installed = int(run("dpkg-deb", "-f", str(deb), "Installed-Size"))
            print(f"{name}: {deb.stat().st_size / 1000:.0f} kB to download, "
                  f"{installed} KiB installed", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def desktop_entries(self):
        return sorted((self.usr / "share/applications").glob("*.desktop"))

    def test_commands_are_executables_each_in_its_package(self):
        commands = [*((self.usr, f"games/{p}") for p in PROGRAMS),
                    (self.recorder_usr, "bin/flightcap")]
        for usr, command in commands:
            with self.subTest(command=command):
                path = usr / command
                self.assertTrue(path.is_file(), path)
                self.assertTrue(path.stat().st_mode & 0o111, f"{path} is not executable")
        self.assertFalse((self.usr / "bin/flightcap").exists())
        self.assertFalse((self.recorder_usr / "games").exists())
        help_text = run(str(self.recorder_usr / "bin/flightcap"), "--help")
        self.assertIn("usage: flightcap SCENE", help_text)
        self.assertIn("Usage: checkerfly", run(str(self.usr / "games/checkerfly"), "--help"))

    def test_dependencies_are_computed_from_the_binaries(self):
        def depends(name):
            text = run("dpkg-deb", "-f", str(self.debs[name]), "Depends")
            return {item.split()[0] for item in text.split(",")}

        programs, recorder = depends("flight-demos"), depends("flightcap")
        for library in ["libsdl2-2.0-0", "libpng16-16", "libc6"]:
            self.assertIn(library, programs)
        # The programs draw and save pictures; videos are the recorder's alone.
        self.assertEqual([d for d in programs if d.startswith(("libav", "libsw"))], [], programs)
        for library in ["libavcodec59", "libavformat59", "libavutil57", "libswscale6",
                        "libgif7", "libssl3", "libsdl2-2.0-0"]:
            self.assertIn(library, recorder)
        self.assertEqual(run("dpkg-deb", "-f", str(self.debs["flight-demos"]),
                             "Suggests").strip(), "flightcap")

    def test_each_package_carries_the_mit_licence(self):
        self.assertTrue((SOURCE / "LICENSE").read_text().startswith("MIT License\n"))
        for name, root in self.roots.items():
            with self.subTest(package=name):
                copyright_file = root / f"usr/share/doc/{name}/copyright"
                text = copyright_file.read_text()
                self.assertIn("\nLicense: MIT\n", text)
                self.assertNotIn("all rights reserved", text.lower())
                self.assertTrue((root / f"usr/share/doc/{name}/changelog.gz").is_file())
        for path in (self.usr / "share/metainfo").glob("*.metainfo.xml"):
            with self.subTest(metainfo=path.name):
                self.assertIn("<project_license>MIT</project_license>", path.read_text())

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
                # The window's class (WM_CLASS) is the program's name.
                self.assertEqual(fields["StartupWMClass"], program)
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
                # No screenshot until the pictures are published somewhere real.
                self.assertNotIn("example.org", text)
                self.assertIn("<release version=", text)

    def test_manual_pages_list_controls_settings_and_exit_statuses(self):
        pages = [(f"man6/{p}.6.gz", ["OPTIONS", "CONTROLS", "ENVIRONMENT", "EXIT STATUS"])
                 for p in PROGRAMS]
        pages = [(self.usr, page, sections) for page, sections in pages]
        pages.append((self.recorder_usr, "man1/flightcap.1.gz", ["INPUT", "OUTPUT", "EXIT STATUS"]))
        for usr, page, sections in pages:
            with self.subTest(page=page):
                text = gzip.decompress((usr / "share/man" / page).read_bytes()).decode()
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
        menu = (share / "dos/MENU.BAT").read_bytes()
        for com in PROGRAMS.values():
            self.assertIn(b"\r\n" + com.split(".")[0].encode() + b"\r\n", menu)

    def test_lintian_finds_no_errors(self):
        lint = subprocess.run(["lintian", "--fail-on", "error", *map(str, self.debs.values())],
                              capture_output=True, text=True)
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)


if __name__ == "__main__":
    SOURCE = Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1])
