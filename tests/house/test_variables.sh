#!/usr/bin/env bash
# Every PELORIN_* variable that the platform names is documented: in README's
# table, in both manual pages and, unless it is only for the keeper or the
# benchmarks, in --help. One that only the tests set is in README's table.
# And the environment has one reader: only platform/core/options.cpp calls
# getenv; every layer asks its table.
#   bash test_variables.sh SOURCE_DIR
set -euo pipefail
cd "${1:?usage: test_variables.sh SOURCE_DIR}"

not_in_help=" PELORIN_KEEPER PELORIN_TRACE_WINDOWS "
not_in_manual=" PELORIN_TRACE_WINDOWS "
mapfile -t names < <(grep -rhoE '"PELORIN_[A-Z0-9_]+"' platform | tr -d '"' | sort -u)
((${#names[@]} > 0)) || { echo "FAIL: found no variable in platform/"; exit 1; }

failures=0
while read -r file; do
  echo "FAIL: $file reads the environment itself; ask platform/core/options.h"
  failures=$((failures + 1))
done < <(grep -rlE '\b(secure_)?getenv\b' platform | grep -vx 'platform/core/options.cpp' || true)
for name in "${names[@]}"; do
  grep -qF "| \`$name\` |" README.md || { echo "FAIL: $name is not in README.md's table"; failures=$((failures + 1)); }
  if [[ $not_in_manual != *" $name "* ]]; then
    for page in man/en/pelorin.scr.1 man/ja/pelorin.scr.1; do
      grep -qx "\.B $name" "$page" || { echo "FAIL: $name is not in $page"; failures=$((failures + 1)); }
    done
  fi
  if [[ $not_in_help != *" $name "* ]]; then
    grep -qF "\"  $name " platform/usage.cpp || { echo "FAIL: $name is not in --help (platform/usage.cpp)"; failures=$((failures + 1)); }
  fi
done
((failures == 0)) || exit 1
echo "${#names[@]} variables, each documented"
