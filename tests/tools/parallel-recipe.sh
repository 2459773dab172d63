#!/usr/bin/env bash
# parallel-recipe.sh SCANNER SOURCE_DIR: the README's recipe for spreading a collection
# over several machines with GNU parallel, run on this machine alone (-S :), must give
# exactly what one quorvell-scan run over the same folder gives. Exit status 77 (skipped)
# without GNU parallel.
set -euo pipefail
scanner=$1 source=$2
if ! command -v parallel >/dev/null; then
  echo "skipped: GNU parallel is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
maps=$work/maps
mkdir -p "$maps/a" "$maps/b b"
cp "$source/demo/demo.w3x" "$maps/a/demo.w3x"
cp "$source/demo/demo.w3x" "$maps/b b/demo copy.W3X"
printf 'not a map' >"$maps/b b/notes.w3m"
shared=${QUORVELL_MAPS_DIR:-$source/../shared/maps}
if [ -d "$shared" ]; then
  cp "$shared"/*.w3[xm] "$maps/a/"
fi

# The recipe, with this machine as the only one: ":" in the login list.
echo : >"$work/machines"
(cd "$work" && find maps -type f \( -iname '*.w3x' -o -iname '*.w3m' \) -print0 |
  LC_ALL=C sort -z |
  parallel -0 --sshloginfile machines --keep-order -X -N 8 \
    "$scanner" --format jsonl --quiet -- >recipe.jsonl) || true

(cd "$work" && "$scanner" --format jsonl --quiet maps >direct.jsonl) || true
if ! cmp -s "$work/recipe.jsonl" "$work/direct.jsonl"; then
  echo "the recipe's output differs from one run over the folder:"
  diff "$work/direct.jsonl" "$work/recipe.jsonl" | head -20
  exit 1
fi
echo "recipe: $(grep -c '"status"' "$work/recipe.jsonl") maps, the same output as one run"
