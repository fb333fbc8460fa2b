#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a temporary root with
# dpkg -x and checks that the installed program folder works on its own: the files are
# in place, the MIME types compile, and kalmet-cli reads its dictionaries from there.
# The installed program folder is never written to, writable or not, by root too: the
# log goes to the user's state folder. Then the package is installed into a private dpkg
# root and purged: nothing of it stays in /opt/kalmet, not even what an older version
# wrote there.
# Usage: package_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

fail() { echo "package_test: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/kalmet_*_amd64.deb)
[ -f "${debs[0]}" ] || fail "no kalmet_<version>_amd64.deb in the cpack output"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = kalmet ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
# xdg-mime without a desktop reads the MIME database only through File::MimeInfo.
dpkg-deb -f "$deb" Recommends | grep -q 'libfile-mimeinfo-perl' ||
  fail "the package does not recommend libfile-mimeinfo-perl"

root=$work/root
dpkg -x "$deb" "$root"
prog=$root/opt/kalmet/bin
for f in kalmet kalmet-cli libtrelbo.so libmarnel.so libchrn.so libquorvo.so \
         Dictionary/Variables/Variables.xml Dictionary/Dictionary/VocEvent.xml Help/kalmet.html; do
  [ -e "$prog/$f" ] || fail "missing /opt/kalmet/bin/$f"
done
for f in usr/local/bin/kalmet usr/local/bin/kalmet-cli usr/share/applications/kalmet.desktop \
         usr/share/mime/packages/kalmet.xml usr/share/icons/hicolor/scalable/apps/kalmet.svg; do
  [ -e "$root/$f" ] || fail "missing /$f"
done
grep -q '"/opt/kalmet/bin/kalmet"' "$root/usr/local/bin/kalmet" || fail "launcher target"
grep -q '^Exec=/opt/kalmet/bin/kalmet %f$' "$root/usr/share/applications/kalmet.desktop" ||
  fail "desktop entry Exec"
# Nothing installed may reach back into the build tree.
if readelf -d "$prog/kalmet-cli" "$prog"/*.so | grep -E 'R(UN)?PATH' | grep -v '\[\$ORIGIN\]'; then
  fail "a search path other than \$ORIGIN"
fi

# The MIME types compile and map the session extensions, in either case.
if command -v update-mime-database >/dev/null; then
  update-mime-database "$root/usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
  grep -q 'application/x-kalmet-z4k:\*\.z4k' "$root/usr/share/mime/globs2" || fail "z4k glob"
  grep -q 'application/x-kalmet-z5k:\*\.z5k' "$root/usr/share/mime/globs2" || fail "z5k glob"
  grep -q 'SessionReadedData' "$root/usr/share/mime/XMLnamespaces" || fail "xml root element"
fi

# A double click opens a session whatever the desktop: the package's types merged into the
# system's database as dpkg's trigger merges them, then asked as xdg-mime asks without a
# desktop (File::MimeInfo), under GNOME and Xfce (GIO), and as GIO itself answers.
for tool in update-mime-database xdg-mime gio mimetype; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
data=$work/share
mkdir -p "$data/mime/packages" "$work/files"
cp /usr/share/mime/packages/*.xml "$root/usr/share/mime/packages/kalmet.xml" "$data/mime/packages/"
update-mime-database "$data/mime" >/dev/null 2>&1 || fail "update-mime-database with the system's types"
declare -A expected=(
  [session.xml]=application/x-kalmet-session+xml [other.xml]=application/xml
  [session.Z4K]=application/x-kalmet-z4k [session.Z5K]=application/x-kalmet-z5k
  [lower.z5k]=application/x-kalmet-z5k
)
cp "$source/samples/ksu-v1-pump.xml" "$work/files/session.xml"
cp "$source/samples/ksu-v1-pump.Z4K" "$work/files/session.Z4K"
cp "$source/samples/ksu-v2-pump.Z5K" "$work/files/session.Z5K"
cp "$source/samples/ksu-v0-pump.Z5K" "$work/files/lower.z5k"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<settings><value/></settings>\n' >"$work/files/other.xml"
desktop_env() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_DATA_DIRS="$data" ${1:+XDG_CURRENT_DESKTOP=$1} "${@:2}"
}
for name in "${!expected[@]}"; do
  file=$work/files/$name
  for desktop in "" GNOME XFCE; do
    got=$(desktop_env "$desktop" xdg-mime query filetype "$file" 2>/dev/null || true)
    [ "$got" = "${expected[$name]}" ] ||
      fail "xdg-mime query filetype $name (desktop \"$desktop\"): \"$got\", not ${expected[$name]}"
  done
  got=$(desktop_env "" gio info -a standard::content-type "$file" 2>/dev/null |
        sed -n 's/^ *standard::content-type: //p')
  [ "$got" = "${expected[$name]}" ] || fail "gio info $name: \"$got\", not ${expected[$name]}"
done

# Run from the unpacked root with a clean environment: the folder is installed (its
# marker says so), so nothing is written into it although it is writable here.
[ -f "$prog/Kalmet.installed" ] || fail "no installation marker /opt/kalmet/bin/Kalmet.installed"
mkdir -p "$work/home"
run() { env -i PATH=/usr/bin:/bin HOME="$work/home" "$@"; }
out=$(run "$prog/kalmet-cli" dictionary) || fail "kalmet-cli dictionary failed"
echo "$out" | grep -q '^variables=[1-9]' || fail "no dictionaries read: $out"
sample=$source/samples/ksu-v0-pump.Z4K
run "$prog/kalmet-cli" info "$sample" | grep -qi '^kind: z4k' || fail "kalmet-cli info $sample"
[ ! -e "$prog/Logs" ] || fail "a log written into the installed program folder (user $(id -u))"
ls "$work"/home/.local/state/Kalmet/Logs/*_kalmet-cli.log >/dev/null 2>&1 ||
  fail "no log in ~/.local/state/Kalmet/Logs"
run XDG_STATE_HOME="$work/state" "$prog/kalmet-cli" info "$sample" >/dev/null ||
  fail "kalmet-cli info with XDG_STATE_HOME failed"
ls "$work"/state/Kalmet/Logs/*_kalmet-cli.log >/dev/null 2>&1 ||
  fail "no log in \$XDG_STATE_HOME/Kalmet/Logs"
# Read-only, as an installation is for a user.
chmod -R a-w "$prog"
run "$prog/kalmet-cli" info "$sample" | grep -qi '^kind: z4k' || fail "kalmet-cli info, read-only"
[ ! -e "$prog/Logs" ] && [ ! -e "$prog/Kalmet.ini" ] ||
  fail "the installed program folder was written to"

# Installed into a private dpkg root and purged, as apt-get purge does it: nothing stays in
# /opt/kalmet, also when an older version had written its log and settings there as root.
sys=$work/sys
mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates"
: >"$sys/var/lib/dpkg/status"
dpkg_root() {
  dpkg --root="$sys" --force-not-root --force-depends --force-script-chrootless \
    --log=/dev/null "$@" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg $*"; }
}
dpkg_root --install "$deb"
installed=$sys/opt/kalmet/bin
run "$installed/kalmet-cli" info "$sample" >/dev/null || fail "the installed kalmet-cli failed"
[ ! -e "$installed/Logs" ] || fail "a log written into the installed program folder"
mkdir -p "$installed/Logs"
echo "older version" >"$installed/Logs/2025_01_01_kalmet-cli.log"
echo "[MainForm]" >"$installed/Kalmet.ini"
dpkg_root --purge kalmet
if [ -e "$sys/opt/kalmet" ]; then
  find "$sys/opt/kalmet" >&2
  fail "dpkg --purge left /opt/kalmet behind"
fi
echo "package_test: ok ($(basename "$deb"))"
