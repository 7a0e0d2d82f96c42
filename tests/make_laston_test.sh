#!/usr/bin/env bash
# The committed last-callers files are what examples/make-laston makes for
# the values given here, and make-laston refuses values that do not fit.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
make_laston=$top/examples/make-laston
failed=0

check() {
  local file=$1
  shift
  if ! cmp "$top/$file" <("$make_laston" "$@"); then
    echo "FAIL: $file is not what make-laston $* makes"
    failed=1
  fi
}

# The example board: the defaults.
check examples/board/LASTON.DAT
# Bytes 80h-FFh in every text, a negative caller number, new-user flag FF00h.
check tests/golden/high-bytes/LASTON.DAT \
  --number -1234567 \
  --name '\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90 \x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F\xA0\xA1' \
  --location '\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0, \xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD' \
  --speed '9600\xE0' \
  --time '\xC4\xCD\xDB\xE1\xEA\xF0\xFE\xFF' \
  --new-user -256

refuses() {
  local why=$1
  shift
  if "$make_laston" "$@" > /dev/null 2>&1; then
    echo "FAIL: make-laston $* should fail: $why"
    failed=1
  fi
}

refuses "name of 37 bytes" --name "$(printf '%37s' '')"
refuses "time of 9 bytes" --time '\x01\x02\x03\x04\x05\x06\x07\x08\x09'
refuses "number above 32 bits" --number 2147483648
refuses "number below 32 bits" --number -2147483649
refuses "new-user flag above 16 bits" --new-user 32768
refuses "number not a number" --number 12a
refuses "option without a value" --name
refuses "unknown option" --colour red

exit $failed
