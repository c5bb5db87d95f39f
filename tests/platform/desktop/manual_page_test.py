#!/usr/bin/env python3
"""A command's --help and its manual page say the same: the page's sections from FIRST up to
NEXT, read as plain text, are the help after its usage lines, and the usage, the page's synopsis
and the page's entries (a line that starts with a bold option) name the same options. Both are
made from one scdoc text, so a difference is a build that stopped using it for one of them.

  manual_page_test.py COMMAND MANUAL_PAGE_SOURCE [FIRST NEXT]
      the page's scdoc source as built; FIRST and NEXT are headings (OPTIONS and ENVIRONMENT,
      the desktop programs' own, unless given)
"""

import re
import subprocess
import sys


def plain(scdoc):
    """scdoc text as a terminal shows it without emphasis: no heading marks, no bold or
    underline marks, no literal-block fences, tabs as four spaces."""
    lines = []
    for line in scdoc.split("\n"):
        if line == "```":
            continue
        line = re.sub(r"^# ", "", line).replace("*", "")
        # An underscore is a mark at the start or the end of a word, not inside one.
        line = re.sub(r"(^|[^A-Za-z0-9])_", r"\1", line)
        line = re.sub(r"_([^A-Za-z0-9]|$)", r"\1", line)
        lines.append(line.replace("\t", "    "))
    return "\n".join(lines)


def options(text):
    return sorted(set(re.findall(r"--[a-z][a-z-]*", text)))


def entries(scdoc):
    """The options that a line of their own describes, as "*--scale* _K_" does."""
    return sorted(set(re.findall(r"^\*(--[a-z][a-z-]*)\*", scdoc, re.MULTILINE)))


def main(program, page_source, first="OPTIONS", following="ENVIRONMENT"):
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True,
                               check=True).stdout
    page = open(page_source, encoding="utf-8").read()
    start, end = page.index(f"# {first}\n"), page.index(f"# {following}\n")
    from_page = plain(page[start:end]).rstrip("\n")
    usage, _, from_help = help_text.partition("\n\n")
    from_help = from_help.rstrip("\n")
    if from_page != from_help:
        page_lines, help_lines = from_page.split("\n"), from_help.split("\n")
        differing = next((i for i, (a, b) in enumerate(zip(page_lines, help_lines)) if a != b),
                         min(len(page_lines), len(help_lines)))
        print(f"FAIL: --help and the manual page differ from line {differing + 1} of the "
              f"{first} section on: page {page_lines[differing:differing + 2]!r}, help "
              f"{help_lines[differing:differing + 2]!r}")
        return 1
    synopsis = page[page.index("# SYNOPSIS"):page.index("# DESCRIPTION")]
    described = entries(page[start:end])
    if options(usage) != options(plain(synopsis)) or options(usage) != described:
        print(f"FAIL: options named in the usage {options(usage)}, the synopsis "
              f"{options(plain(synopsis))} and the page's entries {described} differ")
        return 1
    print(f"{len(from_help.splitlines())} lines and {len(options(usage))} options alike in "
          "--help and the manual page")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
