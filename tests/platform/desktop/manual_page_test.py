#!/usr/bin/env python3
"""A desktop program's --help and its manual page say the same: the page's sections from
OPTIONS to EXIT STATUS, read as plain text, are the help after its usage lines, and both name
the same options.

  manual_page_test.py PROGRAM MANUAL_PAGE_SOURCE     (the page's scdoc source, as built)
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


def main(program, page_source):
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True,
                               check=True).stdout
    page = open(page_source, encoding="utf-8").read()
    start, end = page.index("# OPTIONS\n"), page.index("# ENVIRONMENT\n")
    from_page = plain(page[start:end]).rstrip("\n")
    usage, _, from_help = help_text.partition("\n\n")
    from_help = from_help.rstrip("\n")
    if from_page != from_help:
        page_lines, help_lines = from_page.split("\n"), from_help.split("\n")
        first = next((i for i, (a, b) in enumerate(zip(page_lines, help_lines)) if a != b),
                     min(len(page_lines), len(help_lines)))
        print(f"FAIL: --help and the manual page differ from line {first + 1} of the OPTIONS "
              f"section on: page {page_lines[first:first + 2]!r}, help "
              f"{help_lines[first:first + 2]!r}")
        return 1
    synopsis = page[page.index("# SYNOPSIS"):page.index("# DESCRIPTION")]
    option_section = from_help[:from_help.index("\nCONTROLS\n")]
    if options(usage) != options(plain(synopsis)) or options(usage) != options(option_section):
        print(f"FAIL: options named in the usage {options(usage)}, the synopsis "
              f"{options(plain(synopsis))} and OPTIONS {options(option_section)} differ")
        return 1
    print(f"{len(from_help.splitlines())} lines and {len(options(usage))} options alike in "
          "--help and the manual page")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
