#!/usr/bin/env bash
# CI stage: the web page.
#
# Builds build/web/iloczynek.html with Debian's emscripten (the web preset,
# README), builds the console side of the dialogue comparison natively, and
# runs the page's tests with node's test runner: the dialogue of every
# program in the web module against the console routines on the same input
# and clock values, the page's entries, Stop, the display's reading of bytes
# and the browser storage; and the page itself in Debian's Chromium,
# headless: from disk, on a phone and a tablet with touch, by the keyboard
# alone, under axe-core (from web/package-lock.json), and served over http
# and then offline, and by nginx with the README's example block (Debian's
# nginx package; the test runs its own nginx on a free port).
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)
step() { echo "--- [$(($(date +%s) - started)) s] $*"; }

step "Installing emscripten, chromium and node"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends emscripten chromium cmake make g++ nginx \
  libgtest-dev >/dev/null
# The machine's Node.js (with its npm) serves when there is one.
if ! command -v node >/dev/null; then
  apt-get install -y --no-install-recommends nodejs >/dev/null
fi
if ! command -v npm >/dev/null; then
  apt-get install -y --no-install-recommends npm >/dev/null
fi
node --version
emcc --version | head -n 1
chromium --version 2>/dev/null

step "The page's npm packages (web/package-lock.json)"
(cd web && npm ci --ignore-scripts --no-audit --no-fund)

step "The page: cmake --workflow --preset web"
rm -rf build/web
cmake --workflow --preset web
ls -l build/web/iloczynek.html build/web/iloczynek.webmanifest \
  build/web/iloczynek-sw.js

step "The console routines' side of the comparison"
rm -rf build/web-reference
cmake -S . -B build/web-reference -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON >/dev/null
cmake --build build/web-reference --target ilo_web_reference -j 2

step "The page's tests"
(cd web && node --test test/*.test.mjs)
step "web stage passed"
