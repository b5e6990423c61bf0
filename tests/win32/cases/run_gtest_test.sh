#!/usr/bin/env bash
# run_gtest.sh over the outputs and exit statuses of made-up programs: it passes exactly the runs that
# reached their own closing summary with every test passed or skipped and ended with status 0.
set -u
runner="$(dirname "$0")/../support/run_gtest.sh"
failed=0

summary() {  # summary RAN PASSED [SKIPPED]
    printf '[==========] %s tests from 1 test suite ran. (5 ms total)\n' "$1"
    printf '[  PASSED  ] %s tests.\n' "$2"
    if [ -n "${3:-}" ]; then
        printf '[  SKIPPED ] %s test, listed below:\n[  SKIPPED ] Suite.Skipped\n' "$3"
    fi
}
started() {
    printf 'Running main() from gtest_main.cc\n[==========] Running 3 tests from 1 test suite.\n'
    printf '[ RUN      ] Suite.First\n[       OK ] Suite.First (1 ms)\n'
}
export -f summary started

# check NAME pass|fail SCRIPT: the made-up program is bash running SCRIPT.
check() {
    local name=$1 expected=$2 script=$3 output actual=pass
    output=$(bash "$runner" bash -c "$script" 2>&1) || actual=fail
    if [ "$actual" != "$expected" ]; then
        echo "FAILED: $name: run_gtest.sh said $actual, not $expected"
        printf '%s\n' "$output" | sed 's/^/    /'
        failed=1
    fi
}

check "every test passed" pass 'started; summary 3 3'
check "some tests skipped" pass 'started; summary 3 2 1'
check "a summary, then status 3" fail 'started; summary 3 3; exit 3'
check "died part-way with status 0" fail 'started'
check "no output at all" fail 'true'
check "status 0 after a crash report" fail 'started; echo "wine: Unhandled page fault on read access"; summary 3 3'
check "a failed test" fail 'started; summary 3 2; echo "[  FAILED  ] 1 test, listed below:"'
check "fewer passed than ran" fail 'started; summary 3 2'
check "no test ran" fail 'printf "[==========] 0 tests from 0 test suites ran. (0 ms total)\n[  PASSED  ] 0 tests.\n"'

if [ $failed -ne 0 ]; then
    echo "run_gtest.sh test failed"
    exit 1
fi
echo "run_gtest.sh test passed"
