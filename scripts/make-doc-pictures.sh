#!/bin/sh
# Makes the pictures of docs/pictures/ from headless runs of the programs:
# the sessions listed in docs/pictures/sessions/pictures.list.
#   scripts/make-doc-pictures.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR holds designer-ega, designer-cga and print-decoder (default
# build/release); the pictures go to OUT_DIR (default docs/pictures).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=${2:-$root/docs/pictures}
sessions=$root/docs/pictures/sessions
build=$(cd "$build" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
for p in designer-ega designer-cga print-decoder; do
  if [ ! -x "$build/$p" ]; then
    echo "make-doc-pictures: $build/$p is missing: build first" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/doc-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
while read -r name program kind parts; do
  case "$name" in ''|'#'*) continue ;; esac
  run=$work/$name
  mkdir "$run"
  for part in $parts; do
    cat "$sessions/$part.script" >> "$run/session.script"
  done
  case "$kind" in
    screen)
      (cd "$run" && "$build/$program" --headless --script session.script \
        --screenshot "$out/$name.png") || { echo "make-doc-pictures: $name: the run failed" >&2; status=1; continue; } ;;
    print)
      (cd "$run" && "$build/$program" --headless --script session.script --printer print.prn &&
        "$build/print-decoder" print.prn "$out/$name.png" > /dev/null) ||
        { echo "make-doc-pictures: $name: the run or the decoding failed" >&2; status=1; continue; } ;;
    *)
      echo "make-doc-pictures: $name: unknown kind '$kind'" >&2; status=1; continue ;;
  esac
  echo "$out/$name.png"
done < "$sessions/pictures.list"
exit $status
