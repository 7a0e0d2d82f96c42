#!/usr/bin/env bash
# Renders the README's pictures: the ANSI and the ASCII bulletin and list of
# the example board, its web page as a browser shows it, and the
# configuration form as an 80x25 terminal shows it.
#
#   docs/pictures.sh [BRISKOLE [OUTDIR]]
#
# BRISKOLE is the program to run (default build/briskole), OUTDIR where the
# PNG files go (default docs/pictures). Needs tmux, iconv and ansilove
# (Debian packages tmux, libc-bin, ansilove); the web page needs headless
# Chromium and the DejaVu fonts (chromium, fonts-dejavu-core), without
# which it is left out, saying so. Run again after a change to the
# bulletins, the page or the form, and commit the pictures.
set -euo pipefail
export LC_ALL=C

top=$(cd "$(dirname "$0")/.." && pwd)
briskole=$(realpath "${1:-$top/build/briskole}")
out=$(mkdir -p "${2:-$top/docs/pictures}" && cd "${2:-$top/docs/pictures}" && pwd)
for tool in tmux iconv ansilove; do
  command -v $tool > /dev/null || { echo "pictures.sh: $tool is needed" >&2; exit 77; }
done

work=$(mktemp -d)
socket=$work/tmux-socket  # the server leaves nothing in /tmp
trap 'tmux -S "$socket" kill-server 2> /dev/null || true; rm -rf "$work"' EXIT

# The BBS turns %CL into a cleared screen and %PA into its pause prompt;
# a picture shows neither code.
without_bbs_codes() { sed '/^%CL\r$/d; /^%PA\r$/d' "$1"; }

render() {  # render FILE.ans PNG
  ansilove -q -t ans -o "$2" "$1" > /dev/null
}

# The bulletins of the example board.
cp -r "$top/examples/board" "$work/board"
rm -f "$work/board/text/lastcall."*
(cd "$work/board" && "$briskole" > /dev/null)
for picture in lastcall-ans lastcall-asc lastten-ans lastten-asc; do
  without_bbs_codes "$work/board/text/${picture%-*}.${picture#*-}" > "$work/$picture.ans"
  render "$work/$picture.ans" "$out/$picture.png"
done

# Its web page, in Chromium at the width of the page's screens. Its callers
# last changed at a fixed moment (2026-12-24 11:42:27 UTC), not when this
# script first ran the board, so that the page is the same in every run.
if command -v chromium > /dev/null; then
  printf '\x23\x05\x2d\x6b\x00\x00\x00\x00' |
    dd of="$work/board/briskole.his" bs=1 seek=16 conv=notrunc status=none
  sed -i 's/^#html=/html=/' "$work/board/BRISKOLE.CFG"
  (cd "$work/board" && "$briskole" > /dev/null)
  sandbox=()
  [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
  timeout 120 chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/chromium" --hide-scrollbars \
    --force-device-scale-factor=1 --window-size=840,1480 --screenshot="$out/web-page.png" \
    "file://$work/board/text/lastcall.html" > /dev/null 2>&1
else
  echo "pictures.sh: chromium is not installed: web-page.png left as it is" >&2
fi

# The example art (examples/art) filled for the same board.
sed -i 's/^#art=/art=/; s/^#listart=/listart=/' "$work/board/BRISKOLE.CFG"
cp -r "$top/examples/art" "$work/art"
(cd "$work/board" && "$briskole" > /dev/null)
for picture in lastcall-ans lastcall-asc lastten-ans lastten-asc; do
  without_bbs_codes "$work/board/text/${picture%-*}.${picture#*-}" > "$work/art-$picture.ans"
  render "$work/art-$picture.ans" "$out/art-$picture.png"
done

# The configuration form in an 80x25 tmux pane, waiting for the first answer.
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 'sleep 600' \; set-option -g status off
tmux -S "$socket" respawn-pane -k -t 0 -e TERM=xterm-256color \
  "cd '$work/board' && exec '$briskole' CONFIG"
for _ in $(seq 100); do
  tmux -S "$socket" capture-pane -p -t 0 | grep -q 'Enter your BBS Name' && break
  sleep 0.05
done
sleep 0.2
tmux -S "$socket" capture-pane -e -p -t 0 > "$work/form.txt"

# The capture is UTF-8 with the colours tmux keeps; ansilove reads CP437
# with the 16 colours as bold and non-bold 30-37, on 40-47. Each row goes
# to its own place, so full rows do not wrap.
awk '
  function sgr() { return sprintf("\033[0;%s3%d;4%dm", fg >= 8 ? "1;" : "", fg % 8, bg) }
  BEGIN { fg = 7; bg = 0 }
  {
    line = $0; row = sprintf("\033[%d;1H", NR)
    while (match(line, /\033\[[0-9;]*m/)) {
      row = row substr(line, 1, RSTART - 1)
      n = split(substr(line, RSTART + 2, RLENGTH - 3), codes, ";")
      if (n == 0) { n = 1; codes[1] = 0 }
      for (i = 1; i <= n; i++) {
        c = codes[i] + 0
        if (c == 0) { fg = 7; bg = 0 }
        else if (c >= 30 && c <= 37) fg = c - 30
        else if (c >= 90 && c <= 97) fg = c - 90 + 8
        else if (c == 39) fg = 7
        else if (c >= 40 && c <= 47) bg = c - 40
        else if (c == 49) bg = 0
      }
      row = row sgr()
      line = substr(line, RSTART + RLENGTH)
    }
    printf "%s%s", row, line
  }
  END { printf "\033[0m\033[25;80H \033[0m" }  # a blank in the last cell: all 25 rows
' "$work/form.txt" | iconv -f UTF-8 -t CP437 > "$work/form.ans"
render "$work/form.ans" "$out/config-form.png"

echo "pictures in $out: lastcall-ans.png lastcall-asc.png lastten-ans.png lastten-asc.png web-page.png art-*.png config-form.png"
