#!/usr/bin/env bash
# CI stage: the manual pages and the Debian package, built the Debian way
# from a clean copy of the source tree (dpkg-buildpackage, which also runs
# every test), checked by lintian (normal and pedantic: both must report
# nothing), checked for the hardening of its programs and for what the
# documents say of it, then installed, tried and removed.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)
step() { echo "--- [$(($(date +%s) - started)) s] $*"; }

step "Installing the packaging tools"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends \
  build-essential debhelper cmake make g++ libgtest-dev lintian man-db \
  groff-base binutils blhc desktop-file-utils

step "The two manual pages carry the same sections"
# Each section of the Polish page names, in a comment on the line above
# it, the English section it renders; the English headings, in order, and
# those names must be the same list.
english=$(sed -n 's/^\.SH //p' man/iloczynek.6.in | tr -d '"')
polish=$(awk '/^\.SH / {
    if (previous ~ /^\.\\" EN: /) print substr(previous, 9)
    else print "(no EN: comment above " $0 ")"
  }
  { previous = $0 }' man/pl/iloczynek.6.in)
if [ "$english" != "$polish" ]; then
  echo "man/iloczynek.6.in and man/pl/iloczynek.6.in differ in sections:"
  diff <(echo "$english") <(echo "$polish") || true
  exit 1
fi
echo "$(wc -l <<<"$english") sections in each"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -S Version)
src="$work/iloczynek-$version"
mkdir "$src"
# The tree as a fresh checkout has it: no build directories.
tar --exclude=./build --exclude='./obj-*' --exclude=./play \
  --exclude=./debian/iloczynek --exclude=./debian/.debhelper -cf - . |
  tar -xf - -C "$src"

step "dpkg-buildpackage -us -uc -b"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-2}" \
  dpkg-buildpackage -us -uc -b) 2>&1 | tee "$work/build.log"
deb="$work/iloczynek_${version}_amd64.deb"
changes="$work/iloczynek_${version}_amd64.changes"

step "Hardening flags in the build log (blhc)"
# Every compile with fortification, stack protector and -O2, every link
# with RELRO and immediate binding. PIE is the compiler's default here.
blhc --bindnow "$work/build.log"

step "lintian"
for mode in normal pedantic; do
  options=()
  [ "$mode" = normal ] || options=(--pedantic)
  # Its notice about running as root (CI runs as root) is no finding.
  report=$(lintian "${options[@]}" "$changes" 2>&1 |
    grep -v '^running with root privileges is not recommended!$') || true
  echo "lintian ($mode): ${report:-nothing to report}"
  [ -z "$report" ] || { echo "lintian ($mode) reports the above"; exit 1; }
done

step "Contents and hardening"
dpkg-deb -I "$deb" | grep -E 'Section|Installed-Size|Depends'
contents=$(dpkg-deb -c "$deb")
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"

step "What the documents say of the package"
# A size that a README gives in a paragraph on the installed package is
# the package's own, in KiB as dpkg-deb gives it.
size=$(dpkg-deb -f "$deb" Installed-Size)
for doc in README.md README.pl.md; do
  figures=$(awk -v RS= '/[Ii]nstalled|zainstalowan|Installed-Size/' "$doc" |
    grep -oE '[0-9][0-9,. ]*(KiB|kB|KB|MiB|MB|GB)' || true)
  while read -r figure; do
    [ -z "$figure" ] || [ "$figure" = "$size KiB" ] ||
      { echo "$doc gives the installed size as $figure; the package takes $size KiB"; exit 1; }
  done <<<"$figures"
done
# Every path under /usr/share/doc/iloczynek that the READMEs and the
# installed manual pages name is in the package, and so is every README
# that the pages name in that directory.
pages=$(zcat "$unpacked"/usr/share/man/man6/iloczynek.6.gz \
  "$unpacked"/usr/share/man/pl/man6/iloczynek.6.gz | grep -v '^\.\\"')
named=$({
  grep -oE 'README\.[A-Za-z.]*[A-Za-z]' <<<"$pages" |
    sed 's|^|/usr/share/doc/iloczynek/|'
  { cat README.md README.pl.md; echo "$pages"; } |
    grep -oE '/usr/share/doc/iloczynek[A-Za-z0-9._/*-]*' | sed 's|[./]*$||'
} | sort -u)
[ -n "$named" ] || { echo "the documents name no file of the package"; exit 1; }
while read -r path; do
  compgen -G "$unpacked$path" >/dev/null ||
    { echo "the documents name $path; the package has no such file"; exit 1; }
done <<<"$named"
echo "$(wc -l <<<"$named") paths named, all in the package:" $named
# A picture or file that a README links by a relative path opens from the
# README installed in the documentation directory.
for doc in README.md README.pl.md; do
  while read -r target; do
    [ -n "$target" ] || continue
    [ -e "$unpacked/usr/share/doc/iloczynek/$target" ] ||
      { echo "$doc links $target; the package has no such file beside it"; exit 1; }
  done < <(grep -oE '\]\([^)#:]+\)' "$doc" | sed 's/^](//; s/)$//; s/ .*//')
done
# The build's list of the programs, one a line.
list=("$src"/obj-*/programs.txt)
mapfile -t programs <"${list[0]}"
for program in "${programs[@]}"; do
  for file in usr/games/$program usr/share/man/man6/$program.6.gz \
    usr/share/man/pl/man6/$program.6.gz; do
    grep -Eq " \./$file( -> .*)?\$" <<<"$contents" || { echo "the .deb lacks $file"; exit 1; }
  done
  binary="$unpacked/usr/games/$program"
  # Captured first: grep -q would leave readelf a broken pipe (pipefail).
  header=$(readelf -h "$binary")
  segments=$(readelf -lW "$binary")
  dynamic=$(readelf -dW "$binary")
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q 'Type: *DYN' <<<"$header" || { echo "$program: not PIE"; exit 1; }
  grep -q GNU_RELRO <<<"$segments" || { echo "$program: no RELRO"; exit 1; }
  grep -Eq 'FLAGS.*(BIND_NOW|NOW)' <<<"$dynamic" ||
    { echo "$program: no immediate binding"; exit 1; }
  grep -q __stack_chk_fail <<<"$symbols" ||
    { echo "$program: no stack protector"; exit 1; }
done
# The command iloczynek, the samples it copies and a desktop entry for each
# program, each entry one that desktop-file-validate accepts.
for program in "${programs[@]}"; do
  entry=usr/share/applications/iloczynek-$program.desktop
  grep -Eq " \./$entry\$" <<<"$contents" || { echo "the .deb lacks $entry"; exit 1; }
  grep -qx "Exec=/usr/games/iloczynek $program" "$unpacked/$entry" ||
    { echo "$entry does not start $program"; exit 1; }
done
desktop-file-validate "$unpacked"/usr/share/applications/iloczynek-*.desktop
for file in usr/games/iloczynek usr/share/iloczynek/kpoz.txt \
  usr/share/iloczynek/kneg.txt \
  usr/share/man/man6/iloczynek.6.gz usr/share/man/pl/man6/iloczynek.6.gz \
  usr/share/doc/iloczynek/copyright usr/share/doc/iloczynek/changelog.gz \
  usr/share/doc/iloczynek/README.md.gz usr/share/doc/iloczynek/README.pl.md.gz \
  usr/share/doc/iloczynek/examples/kpoz.txt \
  usr/share/doc/iloczynek/examples/kneg.txt; do
  grep -Eq " \./$file( -> .*)?\$" <<<"$contents" || { echo "the .deb lacks $file"; exit 1; }
done

step "Installing, trying and removing the package"
apt-get install -y --no-install-recommends "$deb"
/usr/games/ilo_10 --version
/usr/games/ilo_10 --help >/dev/null
# The link pages lead to the one page, in each language.
[ "$(man -w ilo_10)" = /usr/share/man/man6/iloczynek.6.gz ]
[ "$(man -L pl -w ilo_10)" = /usr/share/man/pl/man6/iloczynek.6.gz ]
for page in /usr/share/man/man6/iloczynek.6.gz /usr/share/man/pl/man6/iloczynek.6.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done
# The samples in the documentation directory, as the guide tells teachers.
play="$work/play"
mkdir "$play"
cp /usr/share/doc/iloczynek/examples/k*.txt "$play"
(cd "$play" && printf '1\nkoniec\n' | /usr/games/ilo_10 >/dev/null)
# The command, as the desktop entries run it, in a scratch home: it makes
# the pupil's folder, copies the samples there, starts the program there
# and keeps a teacher's edits on the next start.
# (As README.md gives them; /usr/games is on every ordinary user's PATH.)
home="$work/home"
mkdir "$home"
export PATH="$PATH:/usr/games"
listing=$(HOME=$home iloczynek)
grep -q "^  ilo_10 " <<<"$listing" || { echo "iloczynek lists no ilo_10"; exit 1; }
out=$(printf -- '-1\n' | HOME=$home iloczynek ilo_04)
[ "${out%%$'\n'*}" = $'--== Iloczynek - wersja 4.0 ==--\r' ] ||
  { echo "iloczynek ilo_04 did not start ilo_04"; exit 1; }
cmp /usr/share/iloczynek/kpoz.txt "$home/Iloczynek/kpoz.txt"
echo 'Super' >"$home/Iloczynek/kpoz.txt"
printf '1\n0\nkoniec\n' | HOME=$home iloczynek ilo_10 >/dev/null
[ "$(cat "$home/Iloczynek/kpoz.txt")" = Super ] ||
  { echo "iloczynek overwrote an edited kpoz.txt"; exit 1; }
[ -f "$home/Iloczynek/raport.txt" ] ||
  { echo "ilo_10 started by iloczynek wrote no report in the pupil's folder"; exit 1; }
dpkg -r iloczynek
echo "--- Debian package stage took $(($(date +%s) - started)) s"
