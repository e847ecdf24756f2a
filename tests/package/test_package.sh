#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build tree,
# checked with lintian, unpacked into a scratch root with dpkg -x, and the
# program run from there, finding its own files.
#   bash test_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=${1:?usage: test_package.sh BUILD_DIR SOURCE_DIR VERSION}
source=${2:?}
version=${3:?}

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian strings; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup --test)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---- the package --------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb="$work/out/pelorin_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { ls "$work/out"; echo "FAIL: no $(basename "$deb")"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == pelorin ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ -n $(field Section) ]] || fail "no Section"
[[ $(field Maintainer) == "The Pelorin authors <"*">" ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Description) == *Windows\ 3.1* ]] || fail "Description: $(field Description)"
depends=$(field Depends)
for p in fonts-ipafont-gothic xdg-utils libc6 libx11-6 libfreetype6; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends lacks $p: $depends"
done
# Every package it depends on is one this system knows.
for p in $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
  dpkg-query -W "$p" >/dev/null 2>&1 || fail "Depends names $p, which dpkg does not know"
done
outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v -e '^\./$' -e '^\./usr/' || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"

# Errors fail the test; warnings and notes are shown.
lint=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lint=$?
echo "--- lintian:"
grep -v 'running with root privileges' "$work/lintian.log" || true
((lint == 0)) || fail "lintian reports errors"

# ---- installed into a scratch root -------------------------------------
root="$work/root"
dpkg -x "$deb" "$root"
scr="$root/usr/bin/pelorin.scr"
for f in usr/share/pelorin/help/pelorin.html usr/share/pelorin/help/control.html \
         usr/share/pelorin/xscreensaver/pelorin.xml usr/share/xscreensaver/config/pelorin.scr.xml \
         usr/share/man/man1/pelorin.scr.1.gz usr/share/man/ja/man1/pelorin.scr.1.gz \
         usr/share/doc/pelorin/LICENSE usr/share/doc/pelorin/copyright usr/share/doc/pelorin/changelog.gz \
         usr/share/applications/pelorin-settings.desktop usr/share/applications/screensavers/pelorin.desktop \
         usr/share/metainfo/org.pelorin.Pelorin.metainfo.xml; do
  [[ -f $root/$f ]] || fail "not installed: /$f"
done
for doc in README.md docs/lock.md docs/xscreensaver.md; do
  [[ -f $root/usr/share/doc/pelorin/$doc || -f $root/usr/share/doc/pelorin/$doc.gz ]] ||
    fail "not installed: /usr/share/doc/pelorin/$doc"
done
# Debian: text documents over 4 kB are compressed (the copyright file never
# is; pictures are compressed already).
big=$(find "$root/usr/share/doc/pelorin" -type f ! -name '*.gz' ! -name '*.png' ! -name copyright -size +4k)
[[ -z $big ]] || fail "uncompressed documents over 4 kB: ${big//$root/}"
# The desktop's entries are valid, the settings' one as the menu needs it.
if command -v desktop-file-validate >/dev/null; then
  for f in "$root"/usr/share/applications/pelorin-settings.desktop "$root"/usr/share/applications/screensavers/pelorin.desktop; do
    desktop-file-validate "$f" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate ${f#"$root"}: $(cat "$work/desktop.log")"
  done
else
  echo "desktop-file-validate is not installed (desktop-file-utils): the desktop files are not validated"
fi
settings="$root/usr/share/applications/pelorin-settings.desktop"
for line in 'Exec=pelorin.scr /c' 'Name[ja]=Pelorin の設定' 'Categories=Settings;DesktopSettings;' 'Icon=pelorin'; do
  grep -qxF "$line" "$settings" || fail "pelorin-settings.desktop lacks '$line'"
done
grep -qxF 'Exec=pelorin.scr -s' "$root/usr/share/applications/screensavers/pelorin.desktop" ||
  fail "the display mode's desktop file does not run 'pelorin.scr -s'"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.pelorin.Pelorin.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
  grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$root/usr/share/metainfo/org.pelorin.Pelorin.metainfo.xml" ||
    fail "the metainfo names no release $version"
else
  echo "appstreamcli is not installed (appstream): the metainfo is not validated"
fi
# The icon in every hicolor size, all made from the one 32 x 32 picture:
# brought back to 32 pixels, each is that picture again.
for n in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${n}x${n}/apps/pelorin.png"
  [[ $(identify -format '%w %h' "$png" 2>/dev/null) == "$n $n" ]] || fail "no ${n}x${n} icon: $png"
done
for n in 64 128 256; do
  convert "$root/usr/share/icons/hicolor/${n}x${n}/apps/pelorin.png" -filter point -resize 32x32 "$work/back.png"
  differ=$(compare -metric AE "$root/usr/share/icons/hicolor/32x32/apps/pelorin.png" "$work/back.png" null: 2>&1 || true)
  [[ $differ == 0 ]] || fail "the ${n}x${n} icon is not the 32 x 32 one enlarged ($differ pixels differ)"
done
cmp -s "$source/data/xscreensaver/pelorin.xml" "$root/usr/share/xscreensaver/config/pelorin.scr.xml" ||
  fail "the xscreensaver settings file differs from data/xscreensaver/pelorin.xml"
link="$root/usr/libexec/xscreensaver/pelorin.scr"
[[ -L $link && $(readlink -f "$link") == "$(readlink -f "$scr")" ]] ||
  fail "/usr/libexec/xscreensaver/pelorin.scr is no link to the program"
for page in man1 ja/man1; do
  zcat "$root/usr/share/man/$page/pelorin.scr.1.gz" | grep -q "^\.TH PELORIN\.SCR 1 .*\"Pelorin $version\"" ||
    fail "the $page manual page does not name version $version"
done
keeper="$root/usr/libexec/pelorin/pelorin-keeper"
program="$root/usr/libexec/pelorin/pelorin.scr"
[[ -x $keeper ]] || fail "not installed: /usr/libexec/pelorin/pelorin-keeper"
[[ -x $program ]] || fail "not installed: /usr/libexec/pelorin/pelorin.scr"
[[ -x $root/usr/libexec/pelorin/pelorin-keeper-wayland ]] || fail "not installed: /usr/libexec/pelorin/pelorin-keeper-wayland"
for exe in "$scr" "$program" "$keeper"; do
  if strings -a "$exe" | grep -F -q -e "$source" -e "$build"; then
    fail "installed ${exe#"$root"} holds a path of the build: $(strings -a "$exe" | grep -F -m 3 -e "$source" -e "$build")"
  fi
done
# What users run maps no library of the program's before it execs the keeper.
needed=$(readelf -d "$scr" | awk '/NEEDED/ { print $NF }' | tr -d '[]' | grep -v -x -e 'libc\.so\.6' -e 'ld-linux.*' || true)
[[ -z $needed ]] || fail "/usr/bin/pelorin.scr needs more than the C library: $needed"

# ---- the installed program ---------------------------------------------
out=$("$scr" --version) || fail "--version ended with $?"
[[ $out == "pelorin.scr $version" ]] || fail "--version says '$out'"
# The launcher finds the program (it answered --version) and the keeper: a
# saver run on X11 reaches the keeper, which finds no display there. The
# keeper runs where it lies, refusing, as it should, to be started by hand.
mkdir -m 700 "$work/keeper-windows"
status=0
out=$(DISPLAY=:32767 PELORIN_VIDEO=x11 PELORIN_WINDIR="$work/keeper-windows" "$scr" /s 2>&1) || status=$?
[[ $status == 2 && $out == *"cannot open the X display :32767"* && $out != *"cannot start"* ]] ||
  fail "a saver run did not reach the installed keeper (status $status): $out"
status=0
out=$("$keeper" 2>&1) || status=$?
[[ $status == 2 && $out == *"started by pelorin.scr"* ]] || fail "the installed keeper ended with $status: $out"

# The configuration dialog, headless: F1 opens the installed help document,
# OK writes back the settings it read from control.ini.
windir="$work/windows"
mkdir -p "$windir"
printf '[ScreenSaver.Pelorin]\r\nEraseFlag=1\r\nBoundFlag=1002\r\n' >"$windir/control.ini"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>%s\n' "$work/viewer.log" >"$work/viewer"
chmod +x "$work/viewer"
printf 'wait 100\nkey F1\nwait 100\nkey Return\nwait 100\n' >"$work/script"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u PELORIN_DATADIR PELORIN_VIDEO=headless PELORIN_WINDIR="$windir" \
  PELORIN_TIME=1700000000 PELORIN_SCRIPT="$work/script" PELORIN_HELP_VIEWER="$work/viewer" \
  "$scr" /c >"$work/run.out" 2>"$work/run.err" || status=$?
[[ $status == 1 ]] || fail "the dialog ended with $status: $(cat "$work/run.err")"
for _ in $(seq 300); do [[ -s $work/viewer.log ]] && break; sleep 0.01; done
[[ $(cat "$work/viewer.log" 2>/dev/null) == "file://$root/usr/share/pelorin/help/pelorin.html" ]] ||
  fail "help opened '$(cat "$work/viewer.log" 2>/dev/null)', not the installed document"
for line in PWProtected=0 EraseFlag=1 BoundFlag=1002 PaletteMode=0; do
  grep -q "^$line"$'\r'"\$" "$windir/control.ini" || fail "control.ini lacks $line: $(cat -A "$windir/control.ini")"
done

if ((failures)); then
  echo "--- package contents"
  dpkg-deb -c "$deb"
  exit 1
fi
echo "package: $(basename "$deb") built, checked and run"
