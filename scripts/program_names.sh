#!/usr/bin/env bash
# Prints the programs' names, one a line, in the order of their definitions: the lines of
# scenes/programs.cmake that start a flight_add_program() call, which the build checks name
# every program. For the scripts and tests in shell, those that run before any build included.
set -euo pipefail
sed -n 's/^flight_add_program(\([a-z0-9]*\)[ )].*$/\1/p' "$(dirname "$0")/../scenes/programs.cmake"
