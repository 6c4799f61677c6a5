#!/usr/bin/env bash
# Builds the benchmarks in bench/ so that they keep compiling. They are not
# run here: their figures need a quiet machine and are read by a person
# (see bench/README.md).
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends cmake make g++ gcc libbenchmark-dev

rm -rf build/bench
cmake --workflow --preset bench
for program in ilo_bench_typing ilo_bench_startup ilo_bench_startup_peer \
               ilo_bench_message_files ilo_bench_long_run; do
  test -x "build/bench/bin/${program}"
done
