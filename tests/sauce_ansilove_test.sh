#!/usr/bin/env bash
# The SAUCE records of a run with sauce=yes, read by ansilove -S: the fields
# it shows are the board's, and the picture it draws from the whole file is
# the one it draws from the FileSize bytes the record counts.
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
briskole=$(realpath "$1")
command -v ansilove > /dev/null || { echo "sauce_ansilove_test: ansilove is needed" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r "$top/examples/board" "$work/board"
rm -f "$work/board/text/"*
printf 'sauce=yes\r\n' >> "$work/board/BRISKOLE.CFG"
(cd "$work/board" && "$briskole" > /dev/null)

failed=0
check() {  # check FILE TITLE
  local file=$work/board/text/$1 size info
  size=$(od -An -tu4 -j $(($(stat -c %s "$file") - 128 + 90)) -N4 "$file" | tr -d ' ')
  if [ "$size" -ne $(($(stat -c %s "$file") - 129)) ]; then
    echo "FAIL: $1: FileSize $size is not the bytes before the 1Ah"; failed=1
  fi
  info=$(ansilove -S -o "$work/whole.png" "$file")
  for want in "Id: SAUCE v00" "Title: $2" "Author: The Example Board" "Date: $(date +%Y%m%d)" \
              "Datatype: 1" "Tinfo1: 80" "Tinfos: IBM VGA"; do
    grep -qF "$want" <<< "$info" || { echo "FAIL: $1: ansilove does not show \"$want\""; failed=1; }
  done
  head -c "$size" "$file" > "$work/art.ans"
  ansilove -o "$work/art.png" "$work/art.ans" > /dev/null
  cmp -s "$work/whole.png" "$work/art.png" || { echo "FAIL: $1: the record changes the picture"; failed=1; }
}
check lastcall.ans "Last caller"
check lastcall.asc "Last caller"
check lastten.ans "Last callers"
check lastten.asc "Last callers"
exit $failed
