#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), then each fuzz target for a bounded time on that same build.
#
#   FUZZ_SECONDS  time per fuzz target (default 60); two run at once.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends clang libclang-rt-14-dev >/dev/null

rm -rf build/sanitize
cmake --workflow --preset sanitize

seconds="${FUZZ_SECONDS:-60}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs one target from a copy of its seed corpus; the corpus in the
# repository is never written.
fuzz() {
  local target="$1"
  mkdir -p "$work/$target/corpus" "$work/$target/crashes"
  cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
  if build/sanitize/bin/fuzz_"$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$target/crashes/" "$work/$target/corpus" \
      >"$work/$target.log" 2>&1; then
    echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' \
      "$work/$target.log" | awk '{print $2}') executions, no finding"
  else
    echo "fuzz_$target FAILED:"
    tail -n 40 "$work/$target.log"
    for crash in "$work/$target/crashes"/*; do
      [ -e "$crash" ] && echo "input (base64): $(base64 -w0 "$crash")"
    done
    return 1
  fi
}

status=0
targets=(parse_integer line_reader number_entry message_files)
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for target in "${targets[@]:i:2}"; do
    fuzz "$target" &
    pids+=("$!")
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
done
exit "$status"
