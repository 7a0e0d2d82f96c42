#!/usr/bin/env bash
# CI: the host's Debian package under a real systemd. Makes the package,
# sets up a minimal Debian (debootstrap) and boots it with systemd-nspawn;
# inside, a boot-time job installs the package, sets up a board as the
# sysop account, gives the installed unit that board with the manual
# page's drop-in, enables it and checks that the watch writes the
# example board's bulletins, follows a new caller, reads its settings
# again on reload and stops with success; the unit for several boards,
# when the package has one, runs a second board the same way. Then, with
# both enabled and running, the package is removed: no BRISKOLE process
# is left; the purge takes away the units and their enable links, and no
# link is left dangling. The container is stopped and removed afterwards.
# Run as root from the top of the tree: bash .ci/package_service.sh
# (DEBOOTSTRAP_MIRROR chooses the Debian mirror).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

source .ci/need.bash
need_command cmake cmake
need_command ninja ninja-build
need_command g++ g++
need_command debootstrap debootstrap
need_command systemd-nspawn systemd-container
install_needed

echo "== the host's package"
build=$top/build-packages/build-service
rm -f "$build/CMakeCache.txt" "$build"/briskole_*.deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKOLE_TESTS=OFF > /dev/null
cmake --build "$build" --target package > /dev/null
debs=("$build"/briskole_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no package made"; exit 1; }

work=$(mktemp -d)
nspawn=
cleanup() {
  if [ -n "$nspawn" ]; then
    kill "$nspawn" 2>/dev/null || true
    wait "$nspawn" 2>/dev/null || true
  fi
  # Nothing may still be mounted below the container's root when it goes.
  if ! findmnt -rn -o TARGET | grep "^$work/" > /dev/null; then rm -rf --one-file-system "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "== a minimal Debian with systemd"
root=$work/root
debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus bookworm "$root" \
  "${DEBOOTSTRAP_MIRROR:-http://deb.debian.org/debian}" > "$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; echo "FAIL: debootstrap"; exit 1; }

mkdir -p "$root/root/check/golden"
cp "${debs[0]}" "$root/root/check/briskole.deb"
cp tests/golden/example-board/lastcall.* "$root/root/check/golden/"
cat > "$root/root/check/check.sh" <<'EOF'
#!/bin/bash
# Writes PASS or FAIL lines to result, then DONE.
exec > /root/check/result 2> /root/check/trace
set -x
pass() { echo "PASS $*"; }
fail() { echo "FAIL $*"; }
board=/srv/bbs/briskole
dpkg -i /root/check/briskole.deb && pass install || fail install
[ "$(systemctl is-enabled briskole)" = disabled ] && pass not-enabled || fail not-enabled
useradd -r -m -d /srv/bbs sysop
mkdir -p $board /srv/bbs/text
/usr/share/doc/briskole/examples/make-laston -o $board/LASTON.DAT
chown -R sysop:sysop /srv/bbs
(cd $board && printf 'The Example Board\n%s\n/srv/bbs/text/lastcall\ny\n' $board |
  runuser -u sysop -- briskole CONFIG) && pass config || fail config
# The manual page's drop-in.
mkdir -p /etc/systemd/system/briskole.service.d
printf '[Service]\nUser=sysop\nGroup=sysop\nWorkingDirectory=%s\nReadWritePaths=\nReadWritePaths=/srv/bbs/text\n' $board \
  > /etc/systemd/system/briskole.service.d/override.conf
systemctl daemon-reload
systemctl enable --now briskole && pass enable || fail enable
sleep 2
[ "$(systemctl is-active briskole)" = active ] && pass active || fail active
same=yes
for f in lastcall.rip lastcall.ans lastcall.asc; do cmp /root/check/golden/$f /srv/bbs/text/$f || same=no; done
[ $same = yes ] && pass bulletins || fail bulletins
runuser -u sysop -- /usr/share/doc/briskole/examples/make-laston --name 'MARY SMITH' -o $board/LASTON.DAT.new
mv $board/LASTON.DAT.new $board/LASTON.DAT
for i in $(seq 20); do grep -q 'MARY SMITH' /srv/bbs/text/lastcall.asc && break; sleep 0.5; done
grep -q 'MARY SMITH' /srv/bbs/text/lastcall.asc && pass follows || fail follows
# SIGHUP brings the bulletins up to date: a removed one comes back.
rm /srv/bbs/text/lastcall.asc
systemctl reload briskole
for i in $(seq 20); do [ -f /srv/bbs/text/lastcall.asc ] && break; sleep 0.5; done
[ -f /srv/bbs/text/lastcall.asc ] && [ "$(systemctl is-active briskole)" = active ] && pass reload || fail reload
systemctl stop briskole
[ "$(systemctl show -P Result briskole)" = success ] && [ "$(systemctl show -P ExecMainStatus briskole)" = 0 ] &&
  pass stop || fail stop
# The unit for several boards, when the package has it: an instance for a
# second board, the user given by a drop-in.
if [ -f /usr/lib/systemd/system/briskole@.service ]; then
  board2=/srv/bbs/board2
  instance=briskole@$(systemd-escape --path $board2).service
  mkdir -p $board2/text
  /usr/share/doc/briskole/examples/make-laston -o $board2/LASTON.DAT
  chown -R sysop:sysop $board2
  (cd $board2 && printf 'The Example Board\n%s\n%s/text/lastcall\ny\n' $board2 $board2 |
    runuser -u sysop -- briskole CONFIG)
  mkdir -p /etc/systemd/system/$instance.d
  printf '[Service]\nUser=sysop\nGroup=sysop\n' > /etc/systemd/system/$instance.d/override.conf
  systemctl daemon-reload
  systemctl enable --now $instance
  for i in $(seq 20); do [ -f $board2/text/lastcall.asc ] && break; sleep 0.5; done
  same=yes
  for f in lastcall.rip lastcall.ans lastcall.asc; do cmp /root/check/golden/$f $board2/text/$f || same=no; done
  [ $same = yes ] && [ "$(systemctl is-active $instance)" = active ] && pass template-bulletins || fail template-bulletins
  rm $board2/text/lastcall.asc
  systemctl reload $instance
  for i in $(seq 20); do [ -f $board2/text/lastcall.asc ] && break; sleep 0.5; done
  [ -f $board2/text/lastcall.asc ] && [ "$(systemctl is-active $instance)" = active ] && pass template-reload ||
    fail template-reload
  systemctl stop $instance
  [ "$(systemctl show -P Result $instance)" = success ] && pass template-stop || fail template-stop
  systemctl start $instance
fi
# Removed while every watch runs, enabled: none goes on running the
# program that is gone, and no enable link is left pointing to nothing.
systemctl start briskole
running() { for comm in /proc/[0-9]*/comm; do [ "$(cat "$comm" 2>/dev/null)" = briskole ] && return 0; done; return 1; }
running && pass running-before-remove || fail running-before-remove
journalctl -u briskole --no-pager > /root/check/journal
[ -n "${instance:-}" ] && journalctl -u $instance --no-pager > /root/check/journal-template
dpkg -r briskole && pass remove || fail remove
sleep 0.5
! running && [ "$(systemctl is-active briskole)" != active ] &&
  { [ -z "${instance:-}" ] || [ "$(systemctl is-active $instance)" != active ]; } && pass remove-stops || fail remove-stops
dpkg --purge briskole && pass purge-runs || fail purge-runs
[ -z "$(find /etc/systemd/system -xtype l)" ] && pass no-dangling-link || { find /etc/systemd/system -xtype l; fail no-dangling-link; }
[ ! -e /usr/lib/systemd/system/briskole.service ] && [ "$(systemctl is-enabled briskole 2>&1)" != disabled ] &&
  pass purge || fail purge
echo DONE
EOF
cat > "$root/etc/systemd/system/briskole-check.service" <<'EOF'
[Unit]
Description=Check of the briskole package
After=multi-user.target

[Service]
Type=oneshot
ExecStart=/bin/bash /root/check/check.sh

[Install]
WantedBy=multi-user.target
EOF
mkdir -p "$root/etc/systemd/system/multi-user.target.wants"
ln -s /etc/systemd/system/briskole-check.service "$root/etc/systemd/system/multi-user.target.wants/"

echo "== booted under systemd-nspawn"
# Without a systemd on the host: no scope of its own, no registration.
systemd-nspawn --keep-unit --register=no --machine="briskole-check-$$" -q -b -D "$root" \
  < /dev/null > "$work/boot.log" 2>&1 &
nspawn=$!
for _ in $(seq 300); do
  grep -qx DONE "$root/root/check/result" 2>/dev/null && break
  kill -0 "$nspawn" 2>/dev/null || break
  sleep 1
done
# SIGTERM shuts the container down.
kill "$nspawn" 2>/dev/null || true
wait "$nspawn" 2>/dev/null || true
nspawn=

result=$(cat "$root/root/check/result" 2>/dev/null || true)
echo "$result"
failed=0
checks=(install not-enabled config enable active bulletins follows reload stop running-before-remove remove
  remove-stops purge-runs no-dangling-link purge)
if dpkg-deb -c "${debs[0]}" | grep '/usr/lib/systemd/system/briskole@\.service$' > /dev/null; then
  checks+=(template-bulletins template-reload template-stop)
fi
for check in "${checks[@]}"; do
  grep -qx "PASS $check" <<< "$result" || { echo "FAIL: $check"; failed=1; }
done
grep -qx DONE <<< "$result" || { echo "FAIL: the check did not finish"; failed=1; }
grep '^FAIL' <<< "$result" > /dev/null && failed=1
if [ $failed -ne 0 ]; then
  echo "-- trace"; cat "$root/root/check/trace" 2>/dev/null || true
  echo "-- journal of the unit"; cat "$root/root/check/journal" 2>/dev/null || true
  cat "$root/root/check/journal-template" 2>/dev/null || true
  echo "-- boot"; tail -40 "$work/boot.log"
else
  echo "== the package's unit runs a board under systemd"
fi
exit $failed
