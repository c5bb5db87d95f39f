#!/usr/bin/env bash
# Checks the tracked sources with the formatter and the linters, each over its own files:
# clang-format-14 (the C++ against .clang-format, changing nothing), shellcheck (the shell
# scripts), pyflakes3 (the Python) and eslint (the site's, the page benchmark's and the Node
# tests' JavaScript by .eslintrc.yaml, and the page template's inline script). Prints each one's
# findings and fails if any of them found something. The files are the ones git tracks, chosen
# by extension or, for a name without one, by its #! line (build/ and node_modules/ are never
# tracked). scripts/setup.sh lint installs the four.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "lint: not in a git work tree: the files checked are the tracked ones" >&2
    exit 1
fi

cpp=() shell=() python=() javascript=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue # deleted from the work tree but still in the index
    case $file in
    *.cpp | *.cc | *.h | *.hpp) cpp+=("$file") ;;
    *.sh) shell+=("$file") ;;
    *.py) python+=("$file") ;;
    *.js | *.mjs | *.cjs) javascript+=("$file") ;;
    *)
        case ${file##*/} in *.*) continue ;; esac
        first=
        IFS= read -r first <"$file" || true
        case $first in
        '#!'*python*) python+=("$file") ;;
        '#!'*[/\ ]sh | '#!'*[/\ ]sh\ * | '#!'*[/\ ]bash | '#!'*[/\ ]bash\ *) shell+=("$file") ;;
        esac
        ;;
    esac
done < <(git ls-files -z)

need() {
    command -v "$1" >/dev/null 2>&1 && return
    echo "lint: no $1 on PATH (scripts/setup.sh lint installs it)" >&2
    return 1
}

# The layout is clang-format 14's: another version lays some code out otherwise.
formatting() {
    need clang-format-14 || return
    [ ${#cpp[@]} -gt 0 ] || return 0
    local findings
    findings=$(clang-format-14 --dry-run -Werror "${cpp[@]}" 2>&1) && return
    echo "$findings"
    local files
    files=$(sed -n 's/^\([^: ]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
        <<<"$findings" | sort -u)
    echo "clang-format: $(wc -l <<<"$files") files differ from the layout;" \
        "clang-format-14 -i FILE... lays them out"
    return 1
}

shell_scripts() {
    need shellcheck || return
    [ ${#shell[@]} -eq 0 ] || shellcheck "${shell[@]}"
}

python_modules() {
    need pyflakes3 || return
    [ ${#python[@]} -eq 0 ] || pyflakes3 "${python[@]}"
}

# Debian's Node.js finds Debian's modules, ESLint's own among them, in /usr/share/nodejs; other
# builds of Node.js (NodeSource's) are told where. The page template's inline script is checked
# with every other line blanked, so that its findings give the template's own line numbers.
javascript_modules() {
    need eslint || return
    local status=0
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    [ ${#javascript[@]} -eq 0 ] || eslint --max-warnings 0 "${javascript[@]}" || status=1
    local template=platform/web/page.html.in script
    script=$(awk '/^<script>$/ { inside = 1; print ""; next } /^<\/script>$/ { inside = 0 }
                  { print inside ? $0 : "" }' "$template")
    if ! grep -q '[^[:space:]]' <<<"$script"; then
        echo "lint: no <script> line and </script> line around an inline script in $template" >&2
        status=1
    fi
    eslint --max-warnings 0 --stdin --stdin-filename "$template" <<<"$script" || status=1
    return $status
}

failed=()
# lint NAME FUNCTION: runs one linter over its files, noting a failure.
lint() {
    echo "== lint: $1"
    "$2" || failed+=("$1")
}
lint clang-format formatting
lint shellcheck shell_scripts
lint pyflakes python_modules
lint eslint javascript_modules

if [ ${#failed[@]} -gt 0 ]; then
    echo "lint: findings from ${failed[*]}" >&2
    exit 1
fi
echo "lint: ${#cpp[@]} C++, ${#shell[@]} shell, ${#python[@]} Python and" \
    "${#javascript[@]} JavaScript files clean"
