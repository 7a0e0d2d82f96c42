# A wine prefix of its own for the Windows tests, sourced by .ci/run and
# .ci/win32.sh. start_wine makes it and keeps a server and a desktop up for
# it (without a server every run waits for the last one's server to go),
# with no debug output and no dialogs: the mono and gecko installers are not
# offered, and nothing reads the terminal. stop_wine ends the server, and
# with it every program of the prefix, and removes the prefix and the
# server's socket directory. under_wine runs a command, ctest say, whose
# programs run under wine.

wine_prefix=""

start_wine() {
  wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/briskole-wine-XXXXXX")
  export WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
  # The server first, so that the services wineboot starts stay up with it
  # and no test's run starts them again holding the test's output open.
  wineserver -p </dev/null >/dev/null 2>&1
  under_wine wineboot --init </dev/null >/dev/null 2>&1
  # Without a display wine's desktop can not start, and a console that wants
  # it for its first key (to look up the keyboard) drops the keys typed until
  # then. Its null display driver gives a desktop; the prefix is started once
  # more so that the desktop is up before the first test.
  under_wine /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wineserver -k
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
  under_wine wineboot </dev/null >/dev/null 2>&1
  # Wine's desktop ends a few seconds after its last program, and the next
  # program that wants it (any test that makes a console) starts it again,
  # handing it that test's output: ctest then waits for the desktop to end,
  # which the other tests can put off past the test's time limit. One
  # started here with no output of its own stays up until the server ends;
  # it is started once the boot's desktop has ended (beside it, it would
  # end at once), and start_wine returns once it is up.
  local tries
  for tries in $(seq 40); do desktop_up || break; sleep 0.25; done
  under_wine /usr/lib/wine/wine64 explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  disown
  for tries in $(seq 40); do ! desktop_up || break; sleep 0.25; done
}

# Whether a desktop runs (a wine program's command line is its own).
desktop_up() {
  grep -qs 'explorer\.exe' /proc/[0-9]*/cmdline
}

# Wine maps a few pages of every program at a fixed address; with the
# address space laid out at random, about one start in several thousand finds
# that place taken and ends with status 1 before the program runs, printing
# nothing ("failed to map the shared user data", an error WINEDEBUG=-all
# hides). With a fixed layout, which the command's children keep, the place
# was free in every one of 24,000 starts here.
under_wine() {
  setarch -R "$@"
}

stop_wine() {
  [ -n "$wine_prefix" ] || return 0
  WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
  # The server's socket directory is named after the prefix's device and inode.
  local socket dir
  socket=$(printf 'server-%x-%x' "0x$(stat -c %D "$wine_prefix")" "$(stat -c %i "$wine_prefix")")
  for dir in "${TMPDIR:-/tmp}"/wine-*/"$socket" /tmp/wine-*/"$socket"; do
    [ -d "$dir" ] && rm -rf "$dir" && rmdir --ignore-fail-on-non-empty "$(dirname "$dir")"
  done
  rm -rf "$wine_prefix"
  wine_prefix=""
}
