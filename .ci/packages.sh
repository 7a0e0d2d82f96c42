#!/usr/bin/env bash
# CI: makes every package with packaging/make-packages.sh (into
# build-packages/), checks each .deb with lintian (no error, no warning),
# then uses them as a sysop would:
#  - installs the host's .deb with dpkg -i on this machine, runs the
#    installed briskole and make-laston, finds the page with man -w,
#    verifies the installed systemd units, then removes and purges the
#    package (its maintainer scripts where systemd does not run) and checks
#    that nothing of it is left;
#  - unpacks each foreign .deb with dpkg-deb -x and runs its program under
#    qemu-user on the example board it carries;
#  - unpacks each zip, finds README.txt and the manual briskole.txt in it
#    with CR LF line ends, and runs its briskole.exe under wine on its
#    example board.
# Every board's bulletins must be the bytes of tests/golden/example-board.
# Run as root from the top of the tree: bash .ci/packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

source .ci/need.bash
need_command cmake cmake
need_command ninja ninja-build
need_command g++ g++
need_command aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
need_command arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf
need_command s390x-linux-gnu-g++ g++-s390x-linux-gnu
command -v qemu-aarch64 >/dev/null && command -v qemu-arm >/dev/null && command -v qemu-s390x >/dev/null ||
  needed+=(qemu-user)
need_command x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
[ -x /usr/lib/wine/wine64 ] || needed+=(wine64)
command -v wineboot >/dev/null && command -v wineserver >/dev/null || needed+=(wine)
if [ -f cmake/toolchains/mingw32.cmake ]; then
  need_command i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
  # The 32-bit zip runs under wine32.
  need_wine32
fi
need_command lintian lintian
need_command man man-db
need_command systemd-analyze systemd
need_command unzip unzip
# The zips' manual is made from the page with groff.
need_command groff groff-base
install_needed

out=$top/build-packages
echo "== packages"
packaging/make-packages.sh "$out"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$out/build-host/CMakeCache.txt")
[ -n "$version" ] || { echo "FAIL: no project version in the host build"; exit 1; }
host_arch=$(dpkg --print-architecture)
debs=()
for arch in "$host_arch" arm64 armhf s390x; do
  deb=$out/briskole_$version-1_$arch.deb
  [ -f "$deb" ] || { echo "FAIL: no $(basename "$deb")"; exit 1; }
  debs+=("$deb")
done
zips=("$out/briskole-$version-win64.zip")
[ -f cmake/toolchains/mingw32.cmake ] && zips+=("$out/briskole-$version-win32.zip")
for zip in "${zips[@]}"; do
  [ -f "$zip" ] || { echo "FAIL: no $(basename "$zip")"; exit 1; }
done

source .ci/wine-prefix.bash
work=$(mktemp -d)
installed=
cleanup() {
  # A package this run installed goes again, also when a check failed.
  if [ -n "$installed" ]; then dpkg --purge briskole > /dev/null || true; fi
  stop_wine
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The records of a history file, one a line in hexadecimal: of the first
# layout (92-byte records and nothing else) or of the new one (a 24-byte
# header, then 100-byte entries: the record and when it was first seen).
history_records() {
  if cmp -s -n 14 <(printf 'BRISKOLE.HIS v') "$1"; then
    tail -c +25 "$1" | od -An -v -tx1 | tr -s ' ' '\n' | grep . |
      awk '{ i = (NR - 1) % 100; if (i < 92) printf "%s", $0; if (i == 99) print "" }'
  else
    od -An -v -tx1 "$1" | tr -s ' ' '\n' | grep . | awk '{ printf "%s", $0; if (NR % 92 == 0) print "" }'
  fi
}

# The bulletins and lists in the board directory $2 are those of the
# example board, and its history keeps its callers, now in the new layout
# ($1 names what ran).
check_example_board() {
  local what=$1 board=$2 file
  for file in lastcall.rip lastcall.ans lastcall.asc lastten.rip lastten.ans lastten.asc; do
    cmp -s "$top/tests/golden/example-board/$file" "$board/text/$file" ||
      fail "$what: text/$file is not tests/golden/example-board/$file"
  done
  cmp -s -n 14 <(printf 'BRISKOLE.HIS v') "$board/briskole.his" || fail "$what: briskole.his was not converted"
  [ "$(history_records "$top/examples/board/briskole.his")" = "$(history_records "$board/briskole.his")" ] ||
    fail "$what: briskole.his lost or changed callers"
}

echo "== lintian"
for deb in "${debs[@]}"; do
  # Its caches go in the stage's own directory, which is removed at the end.
  TMPDIR="$work" lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || fail "lintian: $(basename "$deb")"
  grep -v 'running with root privileges' "$work/lintian.log" || true
done

echo "== control fields"
for deb in "${debs[@]}"; do
  name=$(basename "$deb" .deb)
  arch=${name##*_}
  [ "$(dpkg-deb -f "$deb" Package)" = briskole ] || fail "$name: Package is not briskole"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "$name: Version is not $version-1"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$name: Architecture is not $arch"
  [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "$name: Section is not utils"
  [ "$(dpkg-deb -f "$deb" Priority)" = optional ] || fail "$name: Priority is not optional"
  [ -z "$(dpkg-deb -f "$deb" Depends Pre-Depends Recommends)" ] || fail "$name: it depends on other packages"
  # The maintainer scripts of a package with units, and no others: none
  # enables or starts a unit.
  scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed -n 's|^\./||; /inst$\|rm$/p' | sort | tr '\n' ' ')
  [ "$scripts" = "postinst postrm prerm " ] || fail "$name: its maintainer scripts are: $scripts"
done

echo "== the host's package, installed with dpkg -i"
deb=${debs[0]}
if dpkg-query -W briskole > /dev/null 2>&1 || [ -e /usr/bin/briskole ]; then
  fail "briskole is installed on this machine already; not touching it"
  exit 1
fi
# dpkg waits for no other apt or dpkg: try again while its lock is held.
for try in $(seq 60); do
  installed=yes
  if dpkg -i "$deb" > "$work/dpkg.log" 2>&1; then break; fi
  grep -q 'lock' "$work/dpkg.log" && [ "$try" -lt 60 ] || { cat "$work/dpkg.log"; fail "dpkg -i"; exit 1; }
  installed=
  sleep 5
done
dpkg -L briskole > "$work/files"
[ "$(command -v briskole)" = /usr/bin/briskole ] || fail "briskole is not /usr/bin/briskole on the PATH"
[ "$(briskole --version)" = "briskole $version" ] || fail "briskole --version says: $(briskole --version)"
[ "$(man -w briskole)" = /usr/share/man/man1/briskole.1.gz ] || fail "man -w briskole says: $(man -w briskole)"
LC_ALL=C.UTF-8 MANWIDTH=80 man briskole 2> "$work/man.err" | grep '^NAME' > /dev/null || fail "man briskole shows no page"
[ -s "$work/man.err" ] && { cat "$work/man.err"; fail "man briskole warns"; }
doc=/usr/share/doc/briskole

# A board set up as the README says: a record from the installed
# make-laston, briskole.cfg from CONFIG's answers, then a run.
board=$work/board
mkdir -p "$board/text"
"$doc/examples/make-laston" -o "$board/LASTON.DAT" || fail "make-laston"
(cd "$board" && printf 'The Example Board\n%s\n%s/text/lastcall\ny\n' "$board" "$board" |
  briskole CONFIG > "$work/config.log" 2>&1) || { cat "$work/config.log"; fail "briskole CONFIG"; }
(cd "$board" && briskole > "$work/run.log" 2>&1) || { cat "$work/run.log"; fail "briskole on the new board"; }
for file in lastcall.rip lastcall.ans lastcall.asc; do
  cmp -s "$top/tests/golden/example-board/$file" "$board/text/$file" ||
    fail "the new board's text/$file is not tests/golden/example-board/$file"
done
# The example board as installed, copied and run.
cp -r "$doc/examples/board" "$work/example"
(cd "$work/example" && briskole > "$work/example.log" 2>&1) || { cat "$work/example.log"; fail "briskole on the example board"; }
check_example_board "the installed example board" "$work/example"

mapfile -t units < <(grep -E '^/usr/lib/systemd/system/briskole.*\.service$' "$work/files")
[ ${#units[@]} -ge 1 ] || fail "no unit in /usr/lib/systemd/system"
mkdir -p "$work/instances"
for unit in "${units[@]}"; do
  # A template is verified as the instance of a board, /srv/bbs.
  checked=$unit
  case $unit in
    *@.service) checked=$work/instances/$(basename "${unit/@./@srv-bbs.}"); cp "$unit" "$checked" ;;
  esac
  # Warnings count as failures: systemd-analyze says what it would ignore.
  verify=$(systemd-analyze verify --man=no "$checked" 2>&1) || fail "systemd-analyze verify $checked: $verify"
  [ -z "$verify" ] || fail "systemd-analyze verify $checked: $verify"
  grep -q '^ExecStart=/usr/bin/briskole ' "$unit" || fail "$unit does not start /usr/bin/briskole"
  grep -qx 'ExecStartPre=/usr/bin/briskole CHECK -q' "$unit" || fail "$unit does not check the board first"
done
# The manual page's drop-in gives a board to the installed unit.
mkdir -p "$work/units/briskole.service.d"
cp /usr/lib/systemd/system/briskole.service "$work/units/"
printf '[Service]\nUser=sysop\nGroup=sysop\nWorkingDirectory=/srv/bbs/briskole\nReadWritePaths=\nReadWritePaths=/srv/bbs/text\n' \
  > "$work/units/briskole.service.d/override.conf"
verify=$(systemd-analyze verify --man=no "$work/units/briskole.service" 2>&1) && [ -z "$verify" ] ||
  fail "the manual page's drop-in: $verify"
# Installed, not enabled: the sysop enables a board.
find /etc/systemd -name 'briskole*' | grep . && fail "a unit is enabled"

# Where systemd does not run (a chroot, this machine's container), the
# scripts do nothing that fails.
dpkg -r briskole > "$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r"; }
while read -r path; do
  # Directories such as /usr/bin stay for others; the package's own go.
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    case $path in /usr/share/doc/briskole*) fail "dpkg -r left $path" ;; esac
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "dpkg -r left $path"
  fi
done < "$work/files"
# With no conffiles, dpkg -r leaves nothing to purge but the postrm's own
# part; purge what is left.
if [ "$(dpkg-query -W -f='${db:Status-Status}' briskole 2>/dev/null)" = config-files ]; then
  dpkg --purge briskole > "$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge"; }
fi
installed=
dpkg-query -W briskole > /dev/null 2>&1 && fail "dpkg still knows briskole after the purge"
ls /var/lib/dpkg/info/briskole.* 2> /dev/null && fail "the purge left dpkg's files of briskole"
hash -r
command -v briskole && fail "briskole is still on the PATH"

echo "== the foreign packages, unpacked and run under qemu-user"
for deb in "${debs[@]:1}"; do
  arch=$(dpkg-deb -f "$deb" Architecture)
  case $arch in
    arm64) qemu=qemu-aarch64 ;;
    armhf) qemu=qemu-arm ;;
    s390x) qemu=qemu-s390x ;;
  esac
  root=$work/$arch
  dpkg-deb -x "$deb" "$root"
  [ "$("$qemu" "$root/usr/bin/briskole" --version)" = "briskole $version" ] || fail "$arch: briskole --version"
  cp -r "$root/usr/share/doc/briskole/examples/board" "$root/board"
  (cd "$root/board" && "$qemu" "$root/usr/bin/briskole" > "$work/$arch.log" 2>&1) ||
    { cat "$work/$arch.log"; fail "$arch: briskole on the example board"; }
  check_example_board "$arch" "$root/board"
done

echo "== the zips, unpacked and run under wine"
start_wine
for zip in "${zips[@]}"; do
  name=$(basename "$zip" .zip)
  case $name in
    *-win64) loader=/usr/lib/wine/wine64 ;;
    *) loader=/usr/lib/wine/wine ;;
  esac
  unzip -q "$zip" -d "$work/$name.unzipped"
  root=$work/$name.unzipped/$name
  for file in briskole.exe README.txt briskole.txt LICENSE.txt examples/board/BRISKOLE.CFG examples/board/LASTON.DAT; do
    [ -f "$root/$file" ] || fail "$name: no $file"
  done
  # The manual as text: the page's sections, and README.txt sends its reader there.
  [ -f "$root/briskole.txt" ] && { grep -q $'^DESCRIPTION\r$' "$root/briskole.txt" || fail "$name: briskole.txt is no manual"; }
  grep -q 'briskole\.txt' "$root/README.txt" || fail "$name: README.txt does not name briskole.txt"
  for file in README.txt briskole.txt LICENSE.txt; do
    # Every line ends in CR LF.
    [ -f "$root/$file" ] && LC_ALL=C grep -q $'[^\r]$\|^$' "$root/$file" && fail "$name: $file has a line without CR LF"
  done
  # The Windows build names its system after the version.
  shown=$(under_wine "$loader" "$root/briskole.exe" --version </dev/null | tr -d '\r')
  [[ $shown == "briskole $version (Windows "* ]] || fail "$name: briskole.exe --version says: $shown"
  (cd "$root/examples/board" && under_wine "$loader" ../../briskole.exe </dev/null > "$work/$name.log" 2>&1) ||
    { cat "$work/$name.log"; fail "$name: briskole.exe on the example board"; }
  check_example_board "$name" "$root/examples/board"
done
stop_wine

[ $failed -eq 0 ] && echo "== every package made, installed, run and removed"
exit $failed
