#!/usr/bin/env bash
# The flight recorder's manual page and its --help name the same options and show the same
# examples: an option added to one and not the other is a page that no longer says what the
# command does.
#   manual_page_test.sh FLIGHTCAP MANUAL_PAGE_SOURCE
set -euo pipefail
flightcap=$1
page=$2
options() { grep -o -E -- '--[a-z][a-z-]*' | sort -u; }
from_help=$("$flightcap" --help | options)
from_page=$(options <"$page")
if [ "$from_help" != "$from_page" ]; then
    echo "FAIL: --help and the manual page name different options (< help only, > page only):"
    diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]'
    exit 1
fi
echo "$(echo "$from_help" | wc -l) options, named alike in --help and the manual page"
examples() { sed -n "$1"; }
help_examples=$("$flightcap" --help | examples 's/^  \(flightcap .*\)$/\1/p')
page_examples=$(examples 's/^\*\(flightcap .*\)\*$/\1/p' <"$page")
if [ "$help_examples" != "$page_examples" ]; then
    echo "FAIL: --help and the manual page show different examples (< help only, > page only):"
    diff <(echo "$help_examples") <(echo "$page_examples") | grep '^[<>]'
    exit 1
fi
echo "$(echo "$help_examples" | wc -l) examples, alike in --help and the manual page"
