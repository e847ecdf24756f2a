#!/usr/bin/env bash
# Every test is listed by what it tests: a parameterised case whose
# parameter has no printer shows as "N-byte object <...>", a dump of its
# bytes that says nothing and, holding a pointer, changes from run to run.
set -euo pipefail
build=${1:?usage: test_test_names.sh BUILD_DIR}
list=$(ctest --test-dir "$build" -N)
if bad=$(grep -E 'byte object' <<<"$list"); then
    echo "tests listed by a dump of their parameter (give its type a PrintTo and use"
    echo "pelorin::test::NameFromPrint from tests/support/param_names.h):"
    echo "$bad"
    exit 1
fi
echo "$(grep -c 'Test *#' <<<"$list") tests, each listed by name"
