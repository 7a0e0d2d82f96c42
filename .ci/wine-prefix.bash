# A wine prefix of its own for the Windows tests, sourced by .ci/run.
# start_wine makes it and keeps a server up for it (without one every run
# waits for the last one's server to go), with no debug output and no
# dialogs: the mono and gecko installers are not offered, and nothing reads
# the terminal. stop_wine ends the server and removes the prefix and the
# server's socket directory.

wine_prefix=""

start_wine() {
  wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/briskole-wine-XXXXXX")
  export WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
  # The server first, so that the services wineboot starts stay up with it
  # and no test's run starts them again holding the test's output open.
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot --init </dev/null >/dev/null 2>&1
  # Without a display wine's desktop can not start, and a console that wants
  # it for its first key (to look up the keyboard) drops the keys typed until
  # then. Its null display driver gives a desktop; the prefix is started once
  # more so that the desktop is up before the first test.
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wineserver -k
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1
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
