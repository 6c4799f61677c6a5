#!/usr/bin/env bash
# CI stage: the web page.
#
# Builds build/web/iloczynek.html with Debian's emscripten (the web preset,
# README), builds the console side of the dialogue comparison natively, and
# runs the page's tests with node's test runner: the dialogue of every
# program in the web module against the console routines on the same input
# and clock values, the platform's contract suites over the page's platform
# (build/web/platform_contract.js, a module of their own, with a scripted
# host), the page's entries, Stop, the display's reading of bytes, a
# message file's lines as the kernel counts them and the browser storage; and the page itself in Debian's Chromium,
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
# zopfli packs the drills' WebAssembly into the page; zbar-tools reads the
# teacher's QR code back from a picture of the page,
# poppler-utils the text of the worksheets printed to PDF.
apt-get install -y --no-install-recommends emscripten zopfli chromium cmake make g++ nginx \
  libgtest-dev zbar-tools poppler-utils >/dev/null
# The machine's Node.js (with its npm) serves when there is one.
if ! command -v node >/dev/null; then
  apt-get install -y --no-install-recommends nodejs >/dev/null
fi
if ! command -v npm >/dev/null; then
  apt-get install -y --no-install-recommends npm >/dev/null
fi
node --version
# The page builds with Node.js 18 (Debian 12's); its tests need 20.
node_major=$(node -p 'process.versions.node.split(".")[0]')
[ "$node_major" -ge 20 ] || {
  echo "the page's tests need Node.js 20 or newer; this is $(node --version) (web/README.md, \"Tests\")"
  exit 1
}
# sed reads to the end: head would leave emcc writing into a closed pipe.
emcc --version | sed -n 1p
chromium --version 2>/dev/null

step "The page's npm packages (web/package-lock.json)"
(cd web && npm ci --ignore-scripts --no-audit --no-fund)

step "The page: cmake --workflow --preset web"
rm -rf build/web
cmake --workflow --preset web
ls -l build/web/iloczynek.html build/web/iloczynek.webmanifest \
  build/web/iloczynek-sw.js build/web/iloczynek-csp.conf build/web/platform_contract.js

step "The page's size as bench/README.md gives it"
# The sentence that gives the page's size as built now: its bytes, its KiB
# and which side of the 200 KB target it is on must be the built file's.
size=$(stat -c %s build/web/iloczynek.html)
kib=$(( (size + 512) / 1024 ))
side=under
[ "$size" -lt 200000 ] || side=over
grouped=$(sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$size")
expected="The page as built now is **$grouped bytes** ($kib KiB), $side the 200 KB target"
published=$(tr -s ' \n' '  ' <bench/README.md |
  grep -oE 'The page as built now is \*\*[0-9,]+ bytes\*\* \([0-9]+ KiB\), [a-z]+ the 200 KB target') ||
  { echo "bench/README.md gives no size of the page as built now"; exit 1; }
[ "$published" = "$expected" ] ||
  { echo "bench/README.md: \"$published\"; the page built: \"$expected\""; exit 1; }
echo "$published"

step "The console routines' side of the comparison"
rm -rf build/web-reference
cmake -S . -B build/web-reference -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON >/dev/null
cmake --build build/web-reference --target ilo_web_reference -j 2

step "The page's tests"
# One file alone first, as web/README.md gives it, then all of them.
(cd web && node --test test/view.test.mjs)
(cd web && node --test --test-concurrency=4 test/*.test.mjs)

step "The tests without a browser under Debian's own Node.js"
# Debian 12's nodejs (18) builds the page, and every test that drives no
# browser (none that imports page.mjs, where playwright-core comes in) runs
# on it too. Its package and libnode are unpacked into a scratch directory,
# beside the machine's own Node.js; the JavaScript modules libnode loads from
# /usr/share/nodejs come from their Debian packages.
debian_node=$(apt-cache madison nodejs | awk '$0 ~ /debian\.org/ { print $3; exit }')
if [ -n "$debian_node" ]; then
  apt-get install -y --no-install-recommends node-acorn node-cjs-module-lexer \
    node-undici >/dev/null
  node_dir=$(mktemp -d)
  trap 'rm -rf "$node_dir"' EXIT
  (cd "$node_dir" && apt-get download -q "nodejs=$debian_node" \
    "libnode108=$debian_node" >/dev/null 2>&1 &&
    for deb in ./*.deb; do dpkg-deb -x "$deb" root; done)
  debian_node_run() {
    LD_LIBRARY_PATH="$node_dir/root/usr/lib/x86_64-linux-gnu" \
      "$node_dir/root/usr/bin/node" "$@"
  }
  echo "Debian's Node.js $(debian_node_run --version)"
  mapfile -t unit_tests < <(cd web && grep -L -e 'page\.mjs' -e playwright test/*.test.mjs)
  (cd web && debian_node_run --test "${unit_tests[@]}")
else
  echo "no Node.js from Debian's archive here: left out"
fi
step "web stage passed"
