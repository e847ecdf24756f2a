#!/usr/bin/env bash
# The README's pictures show what the program draws now: scripts/pictures
# makes them again in a scratch folder, and each committed still must match
# the new one pixel for pixel, and the animation frame by frame with the
# same delays. Every picture is shown by the README.
#   bash test_pictures.sh SOURCE_DIR PELORIN_SCR
set -euo pipefail
source_dir=${1:?usage: test_pictures.sh SOURCE_DIR PELORIN_SCR}
program=${2:?usage: test_pictures.sh SOURCE_DIR PELORIN_SCR}
cd "$source_dir"
for tool in optipng apngasm apngdis compare identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup --test)"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

stills=(falling billiard password-prompt configuration change-password)
scripts/pictures --program "$program" "$scratch/new" >/dev/null || { echo "FAIL: scripts/pictures failed"; exit 1; }

# differ OLD NEW: empty when the two pictures are the same pixel for pixel,
# else what differs.
differ() {
  local old_size new_size ae
  old_size=$(identify -format '%wx%h' "$1")
  new_size=$(identify -format '%wx%h' "$2")
  [[ $old_size == "$new_size" ]] || { echo "$old_size, now $new_size"; return; }
  ae=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ $ae == 0 ]] || echo "$ae pixels"
}

failures=0
fail() {
  echo "FAIL: $*; run scripts/pictures and commit docs/images"
  failures=$((failures + 1))
}

for name in "${stills[@]}"; do
  old=docs/images/$name.png
  [[ -f $old ]] || { fail "$old is missing"; continue; }
  what=$(differ "$old" "$scratch/new/$name.png")
  [[ -z $what ]] || fail "$old differs from what the program draws now ($what)"
done

# The animation: both taken apart into whole frames and their delays.
if [[ -f docs/images/ball.png ]]; then
  # apngdis writes the frames beside the file it takes apart.
  mkdir "$scratch/old-frames" "$scratch/new-frames"
  cp docs/images/ball.png "$scratch/old-frames/ball.png"
  cp "$scratch/new/ball.png" "$scratch/new-frames/ball.png"
  (cd "$scratch/old-frames" && apngdis ball.png f >/dev/null) || fail "docs/images/ball.png is no APNG"
  (cd "$scratch/new-frames" && apngdis ball.png f >/dev/null) || fail "the new ball.png is no APNG"
  old_count=$(find "$scratch/old-frames" -name 'f*.png' | wc -l)
  new_count=$(find "$scratch/new-frames" -name 'f*.png' | wc -l)
  if ((new_count == 0)); then
    fail "the new animation has no frames"
  elif ((old_count != new_count)); then
    fail "docs/images/ball.png has $old_count frames, the program now makes $new_count"
  else
    for frame in "$scratch"/new-frames/f*.png; do
      base=$(basename "$frame" .png)
      what=$(differ "$scratch/old-frames/$base.png" "$frame")
      [[ -z $what ]] || fail "frame $base of docs/images/ball.png differs ($what)"
      cmp -s "$scratch/old-frames/$base.txt" "$scratch/new-frames/$base.txt" ||
        fail "frame $base of docs/images/ball.png has another delay"
    done
  fi
else
  fail "docs/images/ball.png is missing"
fi

for name in ball "${stills[@]}"; do
  grep -qF "docs/images/$name.png" README.md || {
    echo "FAIL: README.md does not show docs/images/$name.png"
    failures=$((failures + 1))
  }
done
((failures == 0)) || exit 1
echo "${#stills[@]} stills and the animation's $new_count frames are what the program draws"
