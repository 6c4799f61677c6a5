#!/usr/bin/env bash
# CI stage: the Windows programs and the release packages.
#
# Cross-builds the nine programs for Windows, runs their unit tests under
# wine, runs the real .exe files under wine on scripted input and compares
# their output byte for byte with the Linux programs, then checks the zip
# and the Linux .tar.gz (the Debian package has a stage of its own). Wine
# uses a private prefix outside the checkout and no display; its server is
# stopped and the prefix removed at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)
step() { echo "--- [$(($(date +%s) - started)) s] $*"; }

step "Installing the cross compiler and wine"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends \
  g++-mingw-w64-x86-64-posix wine wine64 cmake make g++ libgtest-dev \
  groff cmark-gfm

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/iloczynek-wine.XXXXXX")
export WINEPREFIX
stop_wine() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
  fi
}
trap stop_wine EXIT

step "Linux release build and its .tar.gz"
rm -rf build/packages
cmake --preset release
cmake --build --preset release
# The README's quick start as written, with no pupil at the keyboard: the
# program starts in play/, which configuring filled with the samples, and
# ends at the level prompt with the end of its input.
quick=$(cmake --workflow --preset release && (cd play && ../build/release/bin/ilo_10) </dev/null)
grep -q -- '--== Iloczynek - wersja 10.0 ==--' <<<"$quick" &&
  [ -f play/kpoz.txt ] && [ -f play/kneg.txt ] ||
  { echo "the README's quick start did not start ilo_10 in play/ with the samples"; exit 1; }
cpack --preset linux
# The build's list of the programs, one a line.
mapfile -t programs <build/release/programs.txt

tarball=(build/packages/iloczynek-*-Linux.tar.gz)
listing=$(tar -tzf "${tarball[0]}")
for file in "${programs[@]/#/bin/}" "${programs[@]/#/share/man/man6/}" \
  "${programs[@]/#/share/man/pl/man6/}" share/doc/iloczynek/README.pl.md \
  share/doc/iloczynek/examples/kpoz.txt; do
  case "$file" in share/man/*) file="$file.6" ;; esac
  grep -q "^iloczynek-[^/]*-Linux/$file\$" <<<"$listing" ||
    { echo "the .tar.gz lacks $file"; exit 1; }
done
# README.md's command that unpacks it under /usr/local, run as written but
# into a scratch directory: the programs land in bin/, and every path under
# share/doc/iloczynek that README.md names is there, as is every file that
# README.pl.md links from there, and the prefix that the manual pages name.
unpack=$(grep -E '^sudo tar -xzf build/packages/[^ ]*-Linux\.tar\.gz -C /usr/local ' README.md) ||
  { echo "README.md gives no command that unpacks the .tar.gz"; exit 1; }
prefix=$(mktemp -d)
eval "$(sed "s|^sudo ||; s| -C /usr/local | -C $prefix |" <<<"$unpack")"
for file in "${programs[@]/#/bin/}" $(grep -oE 'share/doc/iloczynek[A-Za-z0-9._/-]*' README.md |
  sed 's|[./]*$||' | sort -u) $(grep -oE '\]\([^)#:]+\)' README.pl.md |
  sed 's|^](|share/doc/iloczynek/|; s/)$//; s/ .*//'); do
  [ -e "$prefix/$file" ] || { echo "README.md names $file; the .tar.gz unpacked by its command has none"; exit 1; }
done
grep -q '/usr/local/share/doc/iloczynek' "$prefix/share/man/man6/iloczynek.6" ||
  { echo "the .tar.gz's manual page does not name /usr/local"; exit 1; }
rm -rf "$prefix"

step "README.md's commands that remove an installation"
# cmake --install into a scratch prefix, then the command that removes
# what its manifest lists: no file is left.
prefix=$(mktemp -d)
cmake --install build/release --prefix "$prefix" >/dev/null
xargs -d '\n' rm -f -- < build/release/install_manifest.txt
left=$(find "$prefix" -type f)
[ -z "$left" ] || { echo "removing by install_manifest.txt left: $left"; exit 1; }
rm -rf "$prefix"
# The .tar.gz unpacked under /usr/local by README.md's command: the command
# iloczynek there starts a program in a scratch home with the samples, and
# the command that removes it leaves none of the archive's files.
[ ! -e /usr/local/bin/iloczynek ] ||
  { echo "/usr/local/bin/iloczynek is there already; not touching it"; exit 1; }
tar -xzf build/packages/iloczynek-10.0.0-Linux.tar.gz -C /usr/local --strip-components=1
home=$(mktemp -d)
out=$(printf -- '-1\n' | HOME=$home /usr/local/bin/iloczynek ilo_04)
[ "${out%%$'\n'*}" = $'--== Iloczynek - wersja 4.0 ==--\r' ] &&
  cmp /usr/local/share/iloczynek/kpoz.txt "$home/Iloczynek/kpoz.txt" ||
  { echo "iloczynek from the .tar.gz did not start ilo_04 with the samples"; exit 1; }
rm -rf "$home"
tar -tzf build/packages/iloczynek-10.0.0-Linux.tar.gz | sed -n 's|^[^/]*/\(.*[^/]\)$|/usr/local/\1|p' | xargs -d '\n' rm -f --
left=$(tar -tzf "${tarball[0]}" | sed -n 's|^[^/]*/\(.*[^/]\)$|/usr/local/\1|p' |
  while read -r file; do [ ! -e "$file" ] || echo "$file"; done)
[ -z "$left" ] || { echo "removing the .tar.gz left: $left"; exit 1; }

step "Windows build and unit tests under wine"
cmake --workflow --preset windows

step "Windows programs under wine against the Linux programs"
bash .ci/windows-e2e.sh build/release/bin build/windows/bin

step "Windows zip"
# The manual pages render without a warning (groff -ww): none may be in
# the log of the documents' build.
rm -f build/windows/doc/*.html
docs_log=$(cmake --build --preset windows --target ilo_zip_docs 2>&1) ||
  { echo "$docs_log"; exit 1; }
if grep -q 'warning:' <<<"$docs_log"; then
  echo "$docs_log"; echo "rendering the manual pages warns"; exit 1
fi
cpack --preset windows
zip=(build/packages/iloczynek-*-win64.zip)
listing=$(cmake -E tar tf "${zip[0]}")
# The samples lie beside the programs, where a double-clicked ilo_10.exe
# looks for them; the manuals have names of their own, not the web page's.
for file in "${programs[@]/%/.exe}" CZYTAJ.txt README.txt LICENSE.txt \
  poradnik.html manual.html podrecznik.html kpoz.txt kneg.txt; do
  grep -q "^iloczynek-[^/]*-win64/$file\$" <<<"$listing" ||
    { echo "the zip lacks $file"; exit 1; }
done
if grep -q "^iloczynek-[^/]*-win64/iloczynek.html\$" <<<"$listing"; then
  echo "the zip holds a file named as the web page"; exit 1
fi
# The text files open with a double-click: CR LF line ends, none bare.
unzipped=$(mktemp -d)
(cd "$unzipped" && cmake -E tar xf "$OLDPWD/${zip[0]}")
folder=$(echo "$unzipped"/iloczynek-*-win64)
for file in CZYTAJ.txt README.txt LICENSE.txt; do
  text="$folder/$file"
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] ||
    { echo "$file in the zip has line ends other than CR LF"; exit 1; }
done
# CZYTAJ.txt fits Notepad's window (78 characters a line), names only files
# of the folder (but the reports the programs write), and gives a path that
# goes through the zip's own folder.
width=$(tr -d '\r' <"$folder/CZYTAJ.txt" | LC_ALL=C.UTF-8 wc -L)
[ "$width" -le 78 ] || { echo "CZYTAJ.txt has a line of $width characters"; exit 1; }
for file in $(grep -oE '[A-Za-z0-9_.-]+\.(exe|txt|html)' "$folder/CZYTAJ.txt" |
  grep -v '^raport' | sort -u); do
  [ -e "$folder/$file" ] || { echo "CZYTAJ.txt names $file; the zip has none"; exit 1; }
done
path=$(grep -oE 'C:\\[A-Za-z]+\\[^\\ ]+\\ilo_10\.exe' "$folder/CZYTAJ.txt") ||
  { echo "CZYTAJ.txt gives no full path of ilo_10.exe"; exit 1; }
inner=${path#C:\\*\\}
[ "${inner%%\\*}" = "$(basename "$folder")" ] ||
  { echo "CZYTAJ.txt gives $path; the zip's folder is $(basename "$folder")"; exit 1; }
# The files that README.md ("Installing on Windows") and README.pl.md (its
# paragraph on Windows) say the folder holds are there: every name of a
# program, a text or a page in them but the report the programs write and
# the web page, which they name as not in the zip.
for doc in README.md README.pl.md; do
  said=$(if [ "$doc" = README.md ]; then
      awk '/^### / { inside = ($0 == "### Installing on Windows") } inside' "$doc"
    else
      awk -v RS= '/^\*\*Windows\.\*\* Archiwum/' "$doc"
    fi | grep -oE '`[A-Za-z0-9_.-]+\.(exe|txt|html)`' | tr -d '`' |
    grep -vx -e raport.txt -e iloczynek.html | sort -u) ||
    { echo "$doc names no file of the zip where it describes it"; exit 1; }
  for file in $said; do
    [ -e "$folder/$file" ] || { echo "$doc says the zip holds $file; it has none"; exit 1; }
  done
done
# The guide for teachers reads in a browser: rendered (no Markdown left),
# its picture inside it.
guide="$folder/poradnik.html"
grep -q '<table>' "$guide" && grep -q 'src="data:image/png;base64,' "$guide" ||
  { echo "poradnik.html lacks its tables or its picture"; exit 1; }
if grep -Eq '\*\*|^```|src="[^d]' "$guide"; then
  echo "poradnik.html holds Markdown or a picture from outside"; exit 1
fi
# The manuals describe the Windows programs: Ctrl-Break and the status of
# an interrupted program, not signals.
for file in manual.html podrecznik.html; do
  grep -q 'Ctrl-Break' "$folder/$file" && grep -q '0xC000013A' "$folder/$file" ||
    { echo "$file does not describe the Windows programs"; exit 1; }
  if grep -Eq 'SIGHUP|SIGTERM|128 \+ n' "$folder/$file"; then
    echo "$file describes the Linux programs"; exit 1
  fi
  # The banner is quoted whole, never broken across lines.
  grep -Eq -- '--==(&nbsp;[^ ]+)+&nbsp;==--' "$folder/$file" ||
    { echo "$file breaks the banner"; exit 1; }
done
rm -rf "$unzipped"

stop_wine
trap - EXIT
echo "--- Windows stage took $(($(date +%s) - started)) s"
