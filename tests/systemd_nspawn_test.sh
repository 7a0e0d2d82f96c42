#!/usr/bin/env bash
# The shipped units under a real systemd, booted in a container: each board
# (one with briskole@.service, one with briskole.service, both with a list)
# gets its bulletins and lists within 2 s of a change of LASTON.DAT, and the
# journal shows the watch's lines at their priorities and no denied system
# call. A third board, whose bulletins lie outside the unit's
# ReadWritePaths=, fails to start with CHECK's FAIL line in the journal
# and is tried again; after the drop-in that names the directory and a
# restart, its bulletins follow.
#
#   tests/systemd_nspawn_test.sh BRISKOLE [CACHE]
#
# BRISKOLE is the program to run (a static build, as the container is a
# plain Debian tree); CACHE is where the Debian tree is kept between runs
# (default: the directory of BRISKOLE), made once with debootstrap. Needs
# root, debootstrap and systemd-nspawn; exits with 77 (skipped) only when
# the machine can not start a container, saying why.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "$1")
cache=$(realpath "${2:-$(dirname "$binary")}")/nspawn
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "systemd-nspawn needs root"
command -v systemd-nspawn > /dev/null || skip "systemd-nspawn is not installed (systemd-container)"
command -v debootstrap > /dev/null || skip "debootstrap is not installed"

tree=$cache/tree
if [ ! -f "$tree/.briskole-complete" ]; then
  mkdir -p "$cache"
  rm -rf "$tree.tmp"
  echo "making the container's tree in $tree (once)"
  debootstrap --variant=minbase --include=systemd,dbus bookworm "$tree.tmp" http://deb.debian.org/debian \
    > "$cache/debootstrap.log" 2>&1 || { tail -20 "$cache/debootstrap.log"; echo "FAIL: debootstrap"; exit 1; }
  rm -rf "$tree"
  mv "$tree.tmp" "$tree"
  touch "$tree/.briskole-complete"
fi

work=$(mktemp -d)
nspawn=
cleanup() {
  if [ -n "$nspawn" ] && kill -0 "$nspawn" 2> /dev/null; then
    kill "$nspawn" 2> /dev/null || true
    for _ in $(seq 50); do kill -0 "$nspawn" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$nspawn" 2> /dev/null || true
  fi
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A container that runs a command at all, or the reason this machine can not.
if ! out=$(systemd-nspawn -q -D "$tree" --volatile=overlay --register=no --keep-unit /bin/true 2>&1); then
  skip "this machine can not start a container: $out"
fi

# The boards, on the host, bound to /home in the container.
make_laston() { bash "$top/examples/make-laston" "$@"; }
home=$work/home
mkdir -p "$home/bbs/text" "$home/bbs/briskole"
make_laston --number 1 --name "FIRST CALLER" > "$home/bbs/LASTON.DAT"
# The template's board: everything in /home/bbs, its instance.
printf 'One BBS\r\n/home/bbs/LASTON.DAT\r\ntext/one\r\ny\r\nlist=text/oneten\r\n' > "$home/bbs/briskole.cfg"
# The single unit's board, given to it by a drop-in, as its comments say:
# briskole.cfg in a directory of its own below the one the unit may write.
printf 'Two BBS\r\n/home/bbs/LASTON.DAT\r\n/home/bbs/text/lastcall\r\ny\r\nlist=/home/bbs/text/lastten\r\n' \
  > "$home/bbs/briskole/briskole.cfg"
mkdir -p "$work/briskole.service.d"
printf '[Service]\nWorkingDirectory=/home/bbs/briskole\n' > "$work/briskole.service.d/board.conf"
# The third board's bulletins, in /srv/text3 of the container.
mkdir -p "$home/bbs3"
make_laston --number 3 --name "THIRD CALLER" > "$home/bbs3/LASTON.DAT"
printf 'Three BBS\r\nLASTON.DAT\r\n/srv/text3/three\r\ny\r\n' > "$home/bbs3/briskole.cfg"
chown -R 4242:4242 "$home"

# The units exactly as shipped.
binds=(--bind="$home:/home" --bind-ro="$binary:/usr/local/bin/briskole")
for unit in briskole.service briskole@.service; do
  binds+=(--bind-ro="$top/examples/$unit:/etc/systemd/system/$unit")
done
binds+=(--bind-ro="$work/briskole.service.d:/etc/systemd/system/briskole.service.d")

systemd-nspawn -q -b -D "$tree" --volatile=overlay --register=no --keep-unit --console=passive \
  "${binds[@]}" > "$work/console.log" 2>&1 < /dev/null &
nspawn=$!

# The container's init: the process named systemd below systemd-nspawn
# (its child, or the child of a helper it starts first); looked for again
# until it is there, since a helper found early goes away.
container_init() {
  local pid
  for pid in $(ps -o pid= --ppid "$nspawn"); do
    [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = systemd ] && { echo "$pid"; return; }
    for pid in $(ps -o pid= --ppid "$pid"); do
      [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = systemd ] && { echo "$pid"; return; }
    done
  done
}
leader=
for _ in $(seq 100); do
  leader=$(container_init)
  [ -n "$leader" ] && break
  sleep 0.1
done
[ -n "$leader" ] || { cat "$work/console.log"; echo "FAIL: the container did not start"; exit 1; }
inside() { nsenter -a -t "$leader" "$@"; }
state=
for _ in $(seq 300); do
  state=$(inside systemctl is-system-running 2> /dev/null || true)
  case $state in running | degraded) break ;; esac
  sleep 0.1
done
case $state in running | degraded) ;; *) echo "FAIL: the container's systemd is '$state'"; exit 1 ;; esac

fail=0
check() {  # check WHAT COMMAND...: runs the command, notes a failure
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what"
    fail=1
  fi
}
# Waits up to $1 seconds until every file named holds the text $2.
all_hold() {
  local limit=$1 text=$2
  shift 2
  local end=$(($(date +%s%N) + limit * 1000000000))
  while :; do
    local missing=0
    for file in "$@"; do
      grep -qaF "$text" "$file" 2> /dev/null || missing=1
    done
    [ $missing -eq 0 ] && return 0
    [ "$(date +%s%N)" -lt $end ] || return 1
    sleep 0.05
  done
}

files_one=("$home/bbs/text/one."{rip,ans,asc} "$home/bbs/text/oneten."{rip,ans,asc})
files_two=("$home/bbs/text/lastcall."{rip,ans,asc} "$home/bbs/text/lastten."{rip,ans,asc})
# The BBS's account that the units name, owner of the board.
inside useradd --uid 4242 --user-group --no-create-home bbs
inside systemctl enable --now briskole@home-bbs.service briskole.service > "$work/enable.log" 2>&1 ||
  { cat "$work/enable.log"; echo "FAIL: systemctl enable --now"; exit 1; }
check "the first caller in every bulletin and list" all_hold 10 "FIRST CALLER" "${files_one[@]}" "${files_two[@]}"

make_laston --number 2 --name "SECOND CALLER" > "$work/record"
cat "$work/record" > "$home/bbs/LASTON.DAT"
check "the second caller within 2 s in every bulletin and list" \
  all_hold 2 "SECOND CALLER" "${files_one[@]}" "${files_two[@]}"
# Its 24-byte header and two entries of 100 bytes (the record and when it was first seen).
check "the history of each board holds both callers" \
  test "$(stat -c %s "$home/bbs/briskole.his")" -eq 224 -a "$(stat -c %s "$home/bbs/briskole/briskole.his")" -eq 224

for unit in briskole@home-bbs.service briskole.service; do
  check "$unit is active" inside systemctl is-active --quiet "$unit"
  # The program's own lines, not systemd's about the unit.
  own=(journalctl -q --no-pager -o cat -u "$unit" -t briskole)
  journal=$(inside "${own[@]}")
  # Without their own time, at the priority of an update.
  check "$unit: the update in the journal, at priority info" \
    grep -qx "SECOND CALLER, caller 2: wrote .*" <<< "$(inside "${own[@]}" -p info..info)"
  check "$unit: no failure or notice in the journal" test -z "$(inside "${own[@]}" -p notice)"
  if grep -qiE "denied|not permitted|seccomp" <<< "$journal"; then
    echo "FAIL: $unit: a denied call in the journal:"
    echo "$journal"
    fail=1
  fi
done
# A failure reaches the journal at its own priority.
make_laston --number 3 --name "BAD SPEED" --speed 9E99 > "$home/bbs/LASTON.DAT"
failed_in_journal() {
  for _ in $(seq 40); do
    inside journalctl -q --no-pager -o cat -u "$1" -t briskole -p err..err | grep -q "^Please run BRISKOLE CONFIG" &&
      return 0
    sleep 0.05
  done
  return 1
}
for unit in briskole@home-bbs.service briskole.service; do
  check "$unit: a failure in the journal, at priority err" failed_in_journal "$unit"
done
# A bulletin directory outside the unit's ReadWritePaths=: the user may
# write there, the sandbox may not. CHECK fails the start and says so.
three=briskole@home-bbs3.service
inside mkdir -p /srv/text3
inside chown bbs:bbs /srv/text3
check "$three: a failed start" test "$(inside systemctl start "$three" > /dev/null 2>&1; echo $?)" -ne 0
# At priority err, as the journal read it from the line's start.
# The run's own cause: the first bulletin it would write, and the fix.
fail_line='FAIL /srv/text3/three.rip: Read-only file system (the service may not write /srv/text3: add it to'
fail_line+=" ReadWritePaths= with \`systemctl edit $three\`, then restart)"
fail_in_journal() {
  for _ in $(seq 40); do
    inside journalctl -q --no-pager -o cat -u "$three" -t briskole -p err..err | grep -qxF "$fail_line" && return 0
    sleep 0.05
  done
  return 1
}
check "$three: CHECK's FAIL line in the journal" fail_in_journal
check "$three: tried again by Restart=" test "$(inside systemctl show -P SubState "$three")" = auto-restart
check "$three: no bulletin written" test ! -e "/proc/$leader/root/srv/text3/three.asc"
inside mkdir -p "/etc/systemd/system/$three.d"
inside sh -c "printf '[Service]\nReadWritePaths=/srv/text3\n' > /etc/systemd/system/$three.d/text3.conf"
inside systemctl daemon-reload
inside systemctl restart "$three" || true
check "$three: after the drop-in and a restart, the bulletins" \
  all_hold 10 "THIRD CALLER" "/proc/$leader/root/srv/text3/three."{rip,ans,asc}
check "$three is active" inside systemctl is-active --quiet "$three"

# The kernel's record of a system call the filter refused, if it keeps one.
check "no system call refused by the filter" \
  test -z "$(inside journalctl -q --no-pager -k -g 'SECCOMP|audit.*syscall' 2> /dev/null || true)"

if [ $fail -ne 0 ]; then
  for unit in briskole@home-bbs.service briskole.service briskole@home-bbs3.service; do
    echo "== journal of $unit"
    inside journalctl -q --no-pager -u "$unit" || true
  done
fi
inside systemctl poweroff > /dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$nspawn" 2> /dev/null || break; sleep 0.1; done
exit $fail
