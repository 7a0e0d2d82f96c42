#!/usr/bin/env bash
# The board's web page in a real browser, headless Chromium (Debian's
# chromium): the example board's page, and SHOW --html's page of its
# bulletin, are shown and each screen on them is compared cell by cell with
# ansilove's picture of the same .ans file (tests/web/cells.py says how the
# cells are found in each picture); the hostile board's page, as
# Chromium's DOM holds it, has no element, attribute or link that its
# callers' or its network's texts made, and shows each of them as given
# (tests/web/dom.py). No page refers to anything outside itself or holds a
# script. Each page is one a run of the program wrote: the example board's
# here, the hostile board's kept in tests/golden/hostile with the texts it
# must show, which GoldenPages, run first, makes again by a run and
# compares. Installs what it needs when it is missing, builds the host's
# program and tests and runs the page's own tests first, and the pictures'
# (the README's picture of the page is taken with Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
source .ci/need.bash
need_build_tools
need_command chromium chromium
need_command ansilove ansilove
need_command python3 python3
# The browser's own monospace font on Debian, and one to embed.
need_file /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf fonts-dejavu-core
font=/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf
need_file $font fonts-liberation
install_needed
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build --output-on-failure --no-tests=error \
  -R '^((Html[A-Za-z]*|GoldenPages|WebPageRun|Show)\..*|pictures_current)$' </dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Chromium as a user's would run, with nothing of its own to fetch; as
# root (CI) it starts only without its sandbox.
browser() {
  local root=()
  [ "$(id -u)" -ne 0 ] || root=(--no-sandbox)
  timeout 120 chromium --headless "${root[@]}" --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --hide-scrollbars --force-device-scale-factor=1 \
    --window-size=1000,1400 "$@" 2>> "$work/chromium.log"
}

# The example board's page as a run writes it, again with the font
# embedded, and SHOW's page of its bulletin; the hostile board's page.
cp -r examples/board "$work/board"
rm -f "$work/board/text/"*
sed -i 's/^#html=/html=/' "$work/board/BRISKOLE.CFG"
cp -r "$work/board" "$work/font-board"
printf 'htmlfont=%s\r\n' "$font" >> "$work/font-board/BRISKOLE.CFG"
(cd "$work/board" && "$top/build/briskole" -q)
(cd "$work/font-board" && "$top/build/briskole" -q)
cp "$work/board/text/lastcall.html" "$work/board.html"
cp "$work/font-board/text/lastcall.html" "$work/font.html"
(cd "$work/board" && "$top/build/briskole" SHOW --html text/lastcall.ans) > "$work/show.html"
cp tests/golden/hostile/lastcall.html "$work/hostile.html"
cp tests/golden/hostile/lastcall-texts.txt "$work/hostile.txt"

# (An embedded font is data, whose base64 may hold "//".)
for page in board font show hostile; do
  if sed 's|url(data:[^)]*)|url(data)|g' "$work/$page.html" | grep -E -i -n -o '.{0,30}(https?:|//|<script).{0,30}'; then
    echo "FAIL: the $page page refers outside itself or holds a script"
    failed=1
  fi
done

# ansilove is no BBS: %CL is a clear screen to it, and %PA (the BBS's own
# prompt) is nothing drawn.
for display in lastcall lastten; do
  sed 's/%CL/\x1b[2J\x1b[H/g; s/%PA//g' "$work/board/text/$display.ans" > "$work/$display.ans"
  ansilove -q -t ans -o "$work/$display.png" "$work/$display.ans" > /dev/null
done

browser --screenshot="$work/board.png" "file://$work/board.html" > /dev/null
browser --screenshot="$work/show.png" "file://$work/show.html" > /dev/null
browser --screenshot="$work/font.png" "file://$work/font.html" > /dev/null
python3 tests/web/cells.py "$work/board.png" "$work/lastcall.png" "$work/lastten.png" || failed=1
python3 tests/web/cells.py "$work/show.png" "$work/lastcall.png" || failed=1
# The embedded font, which the policy lets in as data only: its cells are
# its own 0.6em (9.60 pixels), not the browser's font's. (The bulletin
# alone: this font draws the shades of the list as a flat mix of the two
# colours, which holds no ink to find.)
python3 tests/web/cells.py --cell-width=9.60 "$work/font.png" "$work/lastcall.png" || failed=1

browser --dump-dom "file://$work/board.html" > "$work/board.dom"
browser --dump-dom "file://$work/hostile.html" > "$work/hostile.dom"
python3 tests/web/dom.py "$work/board.dom" || failed=1
python3 tests/web/dom.py "$work/hostile.dom" "$work/hostile.txt" || failed=1

if [ $failed -ne 0 ]; then
  echo "== web: Chromium said:"
  tail -20 "$work/chromium.log"
fi
exit $failed
