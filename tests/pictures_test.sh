#!/usr/bin/env bash
# The pictures committed in docs/pictures are what docs/pictures.sh makes
# with the program in $1; the web page's only where Chromium is installed
# (the web stage installs it), which is said otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$top/docs/pictures.sh" "$1" "$out" > /dev/null
failed=0
pictures=(lastcall-ans.png lastcall-asc.png lastten-ans.png lastten-asc.png config-form.png
  art-lastcall-ans.png art-lastcall-asc.png art-lastten-ans.png art-lastten-asc.png)
if command -v chromium > /dev/null; then
  pictures+=(web-page.png)
else
  echo "NOTE: docs/pictures/web-page.png not checked: chromium is not installed (bash .ci/web.sh checks it)"
fi
for picture in "${pictures[@]}"; do
  if ! cmp -s "$out/$picture" "$top/docs/pictures/$picture"; then
    echo "FAIL: docs/pictures/$picture is not current: run docs/pictures.sh and commit it"
    failed=1
  fi
done
exit $failed
