#!/usr/bin/env bash
# Static checks: every source file follows .clang-format, and clang-tidy
# (.clang-tidy) and cppcheck (.cppcheck-suppressions) find nothing in the
# project's own code. The *_test.cc files are left to the compiler and the
# sanitizers: GoogleTest's macros only add noise to these tools. Last, every
# command the contributors' documents give is one that CI runs
# (.ci/doc-commands.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
# libbenchmark-dev: the lint preset configures the benchmarks too, so that
# clang-tidy has compile commands for bench/.
apt-get install -y --no-install-recommends clang clang-format clang-tidy \
  cppcheck libbenchmark-dev >/dev/null

mapfile -t all_sources < <(git ls-files '*.cc' '*.h')
# The Windows platform is compiled, warnings as errors, by the Windows
# stage, and the web page's C++ (platform_web.cc, web/src/) by the web
# stage; their headers (windows.h, emscripten.h) are not here.
mapfile -t own_code < <(git ls-files '*.cc' |
  grep -v -e '_test\.cc$' -e '_windows\.cc$' -e '_web\.cc$' -e '^web/src/')

echo "--- clang-format (${#all_sources[@]} files)"
clang-format --dry-run -Werror "${all_sources[@]}"

echo "--- clang-tidy (${#own_code[@]} files)"
rm -rf build/lint
cmake --preset lint >/dev/null
# clang prints "N warnings generated" for what the header filter hides.
printf '%s\n' "${own_code[@]}" |
  xargs -P 2 -n 4 clang-tidy -p build/lint --quiet 2>&1 |
  sed -u '/^[0-9]* warnings\? generated\.$/d'

echo "--- cppcheck"
cppcheck -I. --std=c++17 --enable=warning,style,performance,portability \
  --inline-suppr --suppressions-list=.cppcheck-suppressions \
  --error-exitcode=1 -q "${own_code[@]}"

echo "--- the documents' commands"
bash .ci/doc-commands.sh

echo "static checks passed"
