#!/usr/bin/env bash
# Builds the benchmarks in bench/ so that they keep compiling, and runs the
# standard tools the benchmarks use (hyperfine, /usr/bin/time) once briefly
# on them, so that the commands in bench/README.md keep working. The
# figures themselves need a quiet machine and are read by a person.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends cmake make g++ gcc libbenchmark-dev \
  hyperfine time jq

rm -rf build/bench
cmake --workflow --preset bench
bin=$PWD/build/bench/bin
for program in ilo_bench_typing ilo_bench_startup_peer \
               ilo_bench_message_files ilo_bench_long_run; do
  test -x "$bin/$program"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
hyperfine -N --warmup 1 --runs 3 "$bin/ilo_10" "$bin/ilo_bench_startup_peer"
printf 'a\r\nb\r\nc\r\n' >lines.txt
[ "$(/usr/bin/time -f '%M KiB' "$bin/ilo_bench_message_files" count lines.txt)" = 3 ]
[ "$("$bin/ilo_bench_message_files" pick lines.txt 3 2)" = "1 c" ]
