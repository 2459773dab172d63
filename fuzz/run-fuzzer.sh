#!/bin/sh
# run-fuzzer.sh FUZZER SEED_DIR [DICT]: a short fuzz run over a copy of the seeds, for
# QUORVELL_FUZZ_SECONDS seconds (default 20).
set -e
fuzzer=$1 seeds=$2 dict=${3:-}
seconds=${QUORVELL_FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
[ -d "$seeds" ] && cp -r "$seeds"/. "$work/corpus/" 2>/dev/null || true
cd "$work"
# Not exec: the EXIT trap must still remove the working folder.
"$fuzzer" ${dict:+-dict="$dict"} -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 corpus
