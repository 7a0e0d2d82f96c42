# What a CI stage installs when it is missing, for .ci/run and for each
# .ci/<stage>.sh, which may also run alone: `source .ci/need.bash`, list
# what the stage needs, then install_needed.

needed=()
# need_command COMMAND PACKAGE, need_file PATH-OR-GLOB PACKAGE: PACKAGE is
# installed by install_needed when COMMAND or PATH is missing.
need_command() { command -v "$1" >/dev/null || needed+=("$2"); }
need_file() { compgen -G "$1" >/dev/null || needed+=("$2"); }
apt_updated=0
install_needed() {
  if [ ${#needed[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    [ $apt_updated = 1 ] || apt-get update -q
    apt_updated=1
    apt-get install -y -q "${needed[@]}"
  fi
  needed=()
}
need_build_tools() {
  need_command cmake cmake
  need_command ninja ninja-build
  need_command g++ g++
  need_file /usr/include/gtest/gtest.h libgtest-dev
  need_file /usr/src/googletest/CMakeLists.txt googletest
}
# What the host's process and terminal tests drive or check.
need_test_tools() {
  need_command tmux tmux
  need_command strace strace
  need_command ansilove ansilove
  need_command man man-db
  need_command pgrep procps
  need_command systemd-analyze systemd
}
# wine32, which runs 32-bit Windows programs; on a fresh machine the i386
# architecture is added first.
need_wine32() {
  if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    needed+=(wine32:i386)
  fi
}
