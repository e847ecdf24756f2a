#!/usr/bin/env bash
# What the include roots cannot stop: saver code naming a system header (X11,
# POSIX, FreeType) or a header of the platform by a relative path. The saver
# includes win16.h and its own headers only, and nothing in the tree includes
# by a path that starts with ./ or ../.
#   bash test_includes.sh SOURCE_DIR
set -euo pipefail
cd "${1:?usage: test_includes.sh SOURCE_DIR}"

mapfile -t saver < <(find shell saver settings password res -name '*.cpp' -o -name '*.h' | sort)
((${#saver[@]} > 0)) || { echo "FAIL: found no saver source"; exit 1; }
mapfile -t all < <(find platform tests bench tools "${saver[@]}" -name '*.cpp' -o -name '*.h' | sort -u)

failures=0
while IFS= read -r hit; do
  echo "FAIL: saver code includes what it may not: $hit"
  failures=$((failures + 1))
done < <(grep -nE '^\s*#\s*include' "${saver[@]}" |
           grep -vE '#\s*include\s*"(win16\.h|(shell|saver|settings|password|res)/[A-Za-z0-9_]+\.h)"\s*(//.*)?$' || true)
while IFS= read -r hit; do
  echo "FAIL: an include by a relative path: $hit"
  failures=$((failures + 1))
done < <(grep -nE '^\s*#\s*include\s*"\.\.?/' "${all[@]}" || true)
((failures == 0)) || exit 1
echo "${#saver[@]} saver files include only win16.h and their own headers"
