#!/usr/bin/env bash
# Every shell block of README.md and docs/*.md marked "<!-- run in tests -->"
# runs as written, in a folder of its own whose build/release is this build
# (the commands name build/release), but for the port it serves on. Servers a
# block leaves running are stopped at the end of the block.
set -euo pipefail
source_dir=$1
build=$(cd "$2" && pwd)
work="$build/readme-commands"
rm -rf "$work"
mkdir -p "$work"
failed=0
for page in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  # The marked blocks of the page, each into a file of its own.
  awk -v out="$work/$(basename "$page" .md)" '
    /<!-- run in tests -->/ { marked = 1; next }
    marked && /^```sh/ { n++; file = out "." n ".sh"; inside = 1; marked = 0; next }
    inside && /^```/ { inside = 0; close(file); next }
    inside { print > file }
    { if (!/^[[:space:]]*$/) marked = 0 }
  ' "$page"
done
# A block that names the documented port gets a free one instead, so that two
# runs on one machine, or a server of the reader's, never meet on it.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
for block in "$work"/*.sh; do
  [ -e "$block" ] || continue
  sed -i "s/^port=6015\b/port=$(free_port)/" "$block"
  folder="${block%.sh}.d"
  mkdir -p "$folder/build"
  ln -s "$build" "$folder/build/release"
  echo "== $(basename "$block")"
  if (cd "$folder" && bash -euo pipefail -c "$(cat "$block")"$'\nkill $(jobs -p) 2>/dev/null || true; wait' ) > "$folder.out" 2>&1; then
    echo "ran"
  else
    echo "FAILED:"; cat "$folder.out"; failed=1
  fi
done
ls "$work"/*.sh > /dev/null 2>&1 || { echo "no marked block found"; exit 1; }
exit $failed
