#!/usr/bin/env python3
"""Makes the game's text font: the archive's DejaVu Sans cut down to the characters the game shows.

    tools/make_font.py [--check] [ASSETS]      (ASSETS: assets/ of the clone by default)

The characters are basic Latin (letters, digits, punctuation, the space) and every other
character found in the assets' YAML files and in the string literals of the sources. The font
keeps its hinting and layout tables, so text draws pixel for pixel as with the whole font. The output
depends only on the source font, that set and pyftsubset (fonttools), so running it again
rewrites identical bytes; --check makes it in a scratch folder and fails while the committed
file differs.
"""
import hashlib
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE_FONT = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
FONT = Path("Fonts/floss_sans.ttf")
ROOT = Path(__file__).resolve().parent.parent
# Folders whose string literals may reach the screen.
SOURCE_DIRS = ["engine", "frame", "framework", "services", "api", "game", "app"]
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def characters(assets):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in sorted(assets.rglob("*.yaml")):
        chars.update(c for c in path.read_text(encoding="utf-8") if ord(c) > 0x7E)
    for folder in SOURCE_DIRS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for line in path.read_text(encoding="utf-8").splitlines():
                code = line.split("//", 1)[0]
                for literal in LITERAL.findall(code):
                    chars.update(c for c in literal if ord(c) > 0x7E)
    return sorted(chars)


def make(out, chars):
    tool = shutil.which("pyftsubset")
    if tool is None:
        sys.exit("make_font: pyftsubset is missing (Debian package fonttools; scripts/setup.sh installs it)")
    if not SOURCE_FONT.is_file():
        sys.exit(f"make_font: {SOURCE_FONT} is missing (Debian package fonts-dejavu-core)")
    unicodes = ",".join(f"U+{ord(c):04X}" for c in chars)
    out.parent.mkdir(parents=True, exist_ok=True)
    done = subprocess.run([tool, str(SOURCE_FONT), f"--unicodes={unicodes}", f"--output-file={out}",
                    "--layout-features=*", "--hinting", "--notdef-outline", "--name-IDs=*",
                    "--name-languages=*", "--no-recalc-timestamp",
                    # The old kern table goes as by default: the whole font's is too long for
                    # FreeType, which ignores it, so a valid cut-down one would move letters.
                    # MATH and the maker's FFTM stamp go too.
                    "--drop-tables+=MATH,FFTM"], capture_output=True, text=True)
    # Its warnings (tables it drops) are expected; a failure is said with what it printed.
    if done.returncode != 0:
        sys.exit(f"make_font: pyftsubset failed on {SOURCE_FONT}:\n{done.stderr}")


def main():
    args = sys.argv[1:]
    check = "--check" in args
    rest = [a for a in args if a != "--check"]
    if any(a.startswith("-") for a in rest) or len(rest) > 1:
        sys.exit("usage: make_font.py [--check] [ASSETS]")
    assets = Path(rest[0]) if rest else ROOT / "assets"
    chars = characters(assets)
    target = assets / FONT
    if not check:
        make(target, chars)
        print(f"make_font: {target} with {len(chars)} characters")
        return
    with tempfile.TemporaryDirectory() as scratch:
        fresh = Path(scratch) / FONT.name
        make(fresh, chars)
        if not target.is_file():
            sys.exit(f"make_font: {target} is missing; run tools/make_font.py")
        if fresh.read_bytes() != target.read_bytes():
            digest = lambda p: hashlib.sha256(p.read_bytes()).hexdigest()[:12]
            sys.exit(f"make_font: {target} ({digest(target)}) differs from what the tool makes "
                     f"({digest(fresh)}); run tools/make_font.py and commit it")
    print(f"make_font: {target} is up to date")


if __name__ == "__main__":
    main()
