#!/usr/bin/env bash
# The folders of src/ form a stack: each includes only itself and the
# folders below it. Tests beside the code may also include tests/support.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
layers=(base console screen config caller bulletin app)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }
failed=0
while IFS= read -r line; do
  file=${line%%:*}
  from=$(basename "$(dirname "$file")")
  to=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<< "$line")
  [ "$to" = support ] && [[ $file == *_test.cpp ]] && continue
  r_from=$(rank "$from")
  r_to=$(rank "$to")
  if [ "$r_from" -lt 0 ] || [ "$r_to" -lt 0 ] || [ "$r_to" -gt "$r_from" ]; then
    echo "FAIL: ${line#"$top"/}: src/$from may not include src/$to"
    failed=1
  fi
done < <(grep -rn '#include "' "$top/src")
exit $failed
