#!/usr/bin/env bash
# Runs a GoogleTest program (the command given, e.g. wine-run PROGRAM.exe --gtest_filter=...) and passes
# only when the program ran to its own closing summary with every test passed (or skipped). A program that dies
# part-way prints no summary (and may still end with status 0 under wine): that fails, as does a crash
# report, a failed test, or a filter that selected nothing.
#   bash run_gtest.sh COMMAND...
set -u
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
text=$(tr -d '\r' <"$output")
problem=
ran=$(printf '%s\n' "$text" | sed -n -E 's/^\[==========\] ([0-9]+) tests? from [0-9]+ test suites? ran\..*/\1/p' | tail -n 1)
passed=$(printf '%s\n' "$text" | sed -n -E 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' | tail -n 1)
skipped=$(printf '%s\n' "$text" | sed -n -E 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' | tail -n 1)
if [ "$status" -ne 0 ]; then
    problem="the program ended with status $status"
elif printf '%s\n' "$text" | grep -qE 'Unhandled (exception|page fault)|^wine: .*(fault|exception)'; then
    problem="the program crashed"
elif [ -z "$ran" ]; then
    problem="the program ended without its closing summary"
elif [ "$ran" -eq 0 ]; then
    problem="no test ran"
elif [ $(( ${passed:-0} + ${skipped:-0} )) -ne "$ran" ] || printf '%s\n' "$text" | grep -q '^\[  FAILED  \]'; then
    problem="not every test passed"
fi
if [ -n "$problem" ]; then
    echo "run_gtest.sh: FAILED: $problem"
    exit 1
fi
