#!/usr/bin/env python3
"""Makes a program's page into one self-contained HTML file that runs from file://.

    make_standalone.py PAGE SITE_DIR OUTPUT MODULE.wasm...

Browsers load module scripts and fetch WebAssembly only over http(s), so the standalone page
carries everything in itself: the style sheet in a <style>, every host script the page imports
(statically or through import()) in one inline module script, each module a function of its own
whose exports are handed to the modules that import them, and each WebAssembly module named on
the command line as base64 in a <script type="application/wasm" data-module="NAME"> element,
which the page's module loader reads in place of fetching NAME. Elements of class "site-only"
(links into the served site) are left out.
"""

import base64
import re
import sys
from pathlib import Path

IMPORT = re.compile(r'^import\s*\{([^}]*)\}\s*from\s*"(\./[\w.]+\.js)";\s*$', re.M | re.S)
DYNAMIC_IMPORT = re.compile(r'\bimport\("(\./[\w.]+\.js)"\)')
EXPORT = re.compile(r"^export\s+((?:async\s+)?(?:class|function\*?|const|let)\s+([A-Za-z_$][\w$]*))",
                    re.M)


def fail(message):
    print(f"make_standalone: {message}", file=sys.stderr)
    sys.exit(1)


def read(path):
    try:
        return Path(path).read_text(encoding="utf-8")
    except OSError as error:
        fail(f"cannot read {path}: {error.strerror}")


def bindings(names):
    """The names of one import statement as a destructuring pattern: "a, b as c" -> "a, b: c"."""
    parts = []
    for name in (part.strip() for part in names.split(",")):
        if name:
            parts.append(re.sub(r"\s+as\s+", ": ", name))
    return ", ".join(parts)


def module_function(name, text):
    """One module as an async function's body that returns its exports."""
    if "</script" in text.lower():
        fail(f"{name} holds '</script', which would end the inline script")
    exported = [match.group(2) for match in EXPORT.finditer(text)]
    body = IMPORT.sub(lambda m: f'const {{ {bindings(m.group(1))} }} = flightModules.get("{m.group(2)}");',
                      text)
    body = DYNAMIC_IMPORT.sub(lambda m: f'Promise.resolve(flightModules.get("{m.group(1)}"))', body)
    body = EXPORT.sub(lambda m: m.group(1), body)
    if re.search(r"^\s*(import|export)\b", body, re.M):
        fail(f"{name} has an import or export this page maker does not know")
    return (f'flightModules.set("{name}", await (async () => {{\n{body}\n'
            f'return {{ {", ".join(exported)} }};\n}})());\n')


def modules_in_order(site, entry):
    """The entry module and everything it imports, each after the modules it imports."""
    order, seen = [], set()

    def visit(name, path):
        if name in path:
            fail(f"{name} imports itself through {' -> '.join(path)}")
        if name in seen:
            return
        text = read(site / name)
        for imported in [m.group(2) for m in IMPORT.finditer(text)] + DYNAMIC_IMPORT.findall(text):
            visit(imported, path + [name])
        seen.add(name)
        order.append((name, text))

    visit(entry, [])
    return order


def main():
    if len(sys.argv) < 5:
        fail("usage: make_standalone.py PAGE SITE_DIR OUTPUT MODULE.wasm...")
    page_path, site, output = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    page = read(page_path)

    script = re.search(r'<script type="module" src="(\w+\.js)"[^>]*></script>', page)
    style = re.search(r'<link rel="stylesheet" href="([\w.]+\.css)">', page)
    if not script or not style:
        fail(f"{page_path} has no module script or no style sheet link")
    code = "const flightModules = new Map();\n" + "".join(
        module_function(f"./{name[2:]}", text)
        for name, text in modules_in_order(site, f"./{script.group(1)}"))
    css = read(site / style.group(1))

    carried = []
    for module in sys.argv[4:]:
        data = base64.b64encode((site / module).read_bytes()).decode("ascii")
        carried.append(f'<script type="application/wasm" data-module="{module}">{data}</script>')

    page = page.replace(style.group(0), f"<style>\n{css}</style>")
    page = page.replace(script.group(0),
                        "\n".join(carried) + f'\n<script type="module">\n{code}</script>')
    page = page.replace("<head>\n", "<head>\n<script>window.flightStandalone = true;</script>\n", 1)
    page = re.sub(r'<p class="site-only">.*?</p>\n', "", page, flags=re.S)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
