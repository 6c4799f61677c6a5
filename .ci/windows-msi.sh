#!/usr/bin/env bash
# The MSI package under wine, as a school would use it: its tables
# (msiinfo), its files against the zip's, then in a private wine prefix a
# silent install of an older package (9.9.9, built here from the same
# source), a pupil's first use through the launcher, a teacher's edits, the
# upgrade to this version with the READMEs' own command, the Start-menu
# shortcuts (.lnk targets, arguments and working folders) and a run of each,
# and the READMEs' silent removal, which must leave the pupil's folder alone.
#
# usage: .ci/windows-msi.sh <Windows build tree>
# e.g.   .ci/windows-msi.sh build/windows
#        (after cmake --build --preset windows --target ilo_msi, and
#        cpack --preset windows for the comparison with the zip)
# Needs wine, msitools, wixl, python3. ILO_MSI_KEEP=1 keeps the work folder.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <Windows build tree>" >&2
  exit 2
fi
tree=$(cd "$1" && pwd) || exit 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache=$tree/CMakeCache.txt
[ -f "$cache" ] || { echo "no build tree at $1" >&2; exit 2; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
package_dir=$(sed -n 's/^ILO_PACKAGE_DIR:PATH=//p' "$cache")
msi_name=iloczynek-$version-win64.msi
msi=$package_dir/$msi_name
[ -f "$msi" ] || { echo "no $msi: build the target ilo_msi first" >&2; exit 2; }
mapfile -t programs <"$tree/programs.txt"
# Each program's title, the name of its Start-menu entry, and its edition,
# which its banner shows.
declare -A title edition
while IFS=$'\t' read -r name number _ _ _ _ _ _ text _; do
  title[$name]=$text
  edition[$name]=$number
done < <(grep -v -e '^#' -e '^$' "$source_dir/editions/programs.tsv")
upgrade_code=$(sed -n 's/^set(ILO_MSI_UPGRADE_CODE \(.*\))$/{\1}/p' \
  "$source_dir/cmake/IloMsi.cmake")
[ -n "$upgrade_code" ] || { echo "no upgrade code in cmake/IloMsi.cmake" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/iloczynek-msi.XXXXXX") || exit 2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# --- The tables --------------------------------------------------------------

table() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r\0'; }

# Shortcut: Directory_, Name, Target, Arguments, WkDir of each entry.
expected=$(
  for program in "${programs[@]}"; do
    printf '%s\t%s\t%s\t%s\t%s\n' IloczynekMenu "$program|${title[$program]}" \
      '[INSTALLDIR]iloczynek.exe' "$program" INSTALLDIR
  done
  printf '%s\t%s\t%s\t%s\t%s\n' IloczynekMenu 'podrecz|Podręcznik' \
    '[INSTALLDIR]podrecznik.html' '' INSTALLDIR
)
actual=$(table Shortcut | awk -F'\t' -v OFS='\t' '{ print $2, $3, $5, $6, $12 }')
if [ "$(sort <<<"$actual")" != "$(sort <<<"$expected")" ]; then
  fail "the Shortcut table is not one entry per program and the manual"
  diff <(sort <<<"$expected") <(sort <<<"$actual")
fi

# Upgrade: a newer package detected as a downgrade, an older one removed.
expected=$(printf '%s\t\t%s\t\t1\t\tWIX_UPGRADE_DETECTED\n%s\t%s\t\t\t2\t\tWIX_DOWNGRADE_DETECTED\n' \
  "$upgrade_code" "$version" "$upgrade_code" "$version")
actual=$(table Upgrade)
if [ "$(sort <<<"$actual")" != "$(sort <<<"$expected")" ]; then
  fail "the Upgrade table is not the major upgrade of $upgrade_code"
  diff <(sort <<<"$expected") <(sort <<<"$actual")
fi

properties=$(table Property)
property() { awk -F'\t' -v name="$1" '$1 == name { print $2 }' <<<"$properties"; }
for pair in "ProductName=Iloczynek" "ProductVersion=$version" "ALLUSERS=1" \
  "UpgradeCode=$upgrade_code" "ARPNOMODIFY=1" "ProductLanguage=1045"; do
  [ "$(property "${pair%%=*}")" = "${pair#*=}" ] ||
    fail "property ${pair%%=*} is '$(property "${pair%%=*}")', not '${pair#*=}'"
done
property ARPCOMMENTS | grep -q 'Licencja MIT: LICENSE.txt' ||
  fail "Apps & features gets no licence (ARPCOMMENTS)"
[ "$(msiinfo export "$msi" _ForceCodepage | tr -d '\r\0' | tail -1)" = \
  $'1250\t_ForceCodepage' ] || fail "the package's code page is not 1250"

# --- The files: the zip's, byte for byte, and the launcher -------------------

extract=$work/extract
mkdir -p "$extract"
msiextract -C "$extract" "$msi" >/dev/null || fail "msiextract failed"
installed=$(find "$extract" -type f -printf '%P\n' | sort)
zips=("$package_dir"/iloczynek-"$version"-win64.zip)
if [ -f "${zips[0]}" ]; then
  unzipped=$work/zip
  mkdir -p "$unzipped"
  (cd "$unzipped" && cmake -E tar xf "${zips[0]}")
  folder=$(echo "$unzipped"/iloczynek-*-win64)
  zip_files=$( (cd "$folder" && find . -type f -printf '%P\n') | sort)
  expected=$(printf '%s\n' $zip_files iloczynek.exe | sed 's|^|Iloczynek/|' | sort)
  if [ "$installed" != "$expected" ]; then
    fail "the package's files are not the zip's and iloczynek.exe"
    diff <(echo "$expected") <(echo "$installed")
  fi
  # Stripping writes the time it runs into a program's PE header (and so
  # into its checksum): the zip's and the package's programs may differ in
  # those two fields, and in nothing else.
  for file in $zip_files; do
    differences=$(cmp -l "$folder/$file" "$extract/Iloczynek/$file" 2>&1 | awk '{ print $1 }')
    [ -z "$differences" ] && continue
    case $file in
    *.exe)
      pe=$(od -A n -t u4 -j 60 -N 4 "$folder/$file" | tr -d ' ')
      others=$(awk -v pe="$pe" '!(($1 > pe + 8 && $1 <= pe + 12) ||
        ($1 > pe + 88 && $1 <= pe + 92))' <<<"$differences")
      [ -z "$others" ] && continue
      ;;
    esac
    # The installed copy has a CZYTAJ.txt of its own (doc/CZYTAJ-msi.txt).
    if [ "$file" = CZYTAJ.txt ] &&
      cmp -s "$tree/doc/msi/CZYTAJ.txt" "$extract/Iloczynek/$file"; then
      continue
    fi
    fail "$file in the package differs from the zip's"
  done
else
  echo "(no zip in $package_dir: the files are not compared with it)"
fi
package_files=$(sed 's|^Iloczynek/||' <<<"$installed")

# --- The READMEs' commands ------------------------------------------------------

for doc in README.md README.pl.md doc/CZYTAJ.txt doc/CZYTAJ-msi.txt; do
  for command in "msiexec /i $msi_name /qn" "msiexec /x $msi_name /qn"; do
    grep -qF "$command" "$source_dir/$doc" || fail "$doc does not give '$command'"
  done
  grep -qE '(Documents|Dokumenty)\\Iloczynek' "$source_dir/$doc" ||
    fail "$doc does not say that the reports go to Documents\\Iloczynek"
done
mapfile -t documented < <(cd "$source_dir" &&
  grep -ohE 'msiexec( +[^ `]+)+' README.md README.pl.md doc/CZYTAJ.txt doc/CZYTAJ-msi.txt |
  sed 's/[.,;:)]*$//' | sort -u)
for command in "${documented[@]}"; do
  case "$command" in
  "msiexec /i $msi_name /qn" | "msiexec /x $msi_name /qn") ;;
  *) fail "a README gives '$command', which this test does not run" ;;
  esac
done

# --- Under wine -----------------------------------------------------------------

export WINEPREFIX=$work/wineprefix HOME=$work/home WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  if [ -n "${ILO_MSI_KEEP:-}" ]; then
    echo "kept $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
# The wrapper starts the server detached (the hang trap of wine's helpers).
wine_run() { /bin/sh "$source_dir/cmake/wine-run.sh" "$@"; }
unix_path() { wine_run winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# The older package, from the same source.
old_msi=$work/old/iloczynek-9.9.9-win64.msi
cmake -DWXS="$tree/msi/iloczynek.wxs" -DSTAGE="$tree/msi/stage" \
  -DVERSION=9.9.9 -DOUT="$old_msi" -P "$source_dir/cmake/IloMsiBuild.cmake" ||
  { fail "the older package did not build"; exit 1; }
old_code=$(msiinfo export "$old_msi" Property | tr -d '\r\0' |
  awk -F'\t' '$1 == "ProductCode" { print $2 }')
new_code=$(property ProductCode)

started=$(now)
wine_run wineboot -i </dev/null >/dev/null 2>&1
prefix_time=$(seconds "$started" "$(now)")

program_files=$WINEPREFIX/drive_c/Program\ Files/Iloczynek
users=("$WINEPREFIX"/drive_c/users/*)
profile=""
for user in "${users[@]}"; do
  [ "${user##*/}" = Public ] || profile=$user
done
pupil=$profile/Documents/Iloczynek
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# msiexec <arguments...>, in the folder of the package named, timed.
msiexec_in() {
  local dir=$1
  shift
  local start
  start=$(now)
  (cd "$dir" && wine_run msiexec "$@" </dev/null >"$work/msiexec.out" 2>&1) ||
    fail "msiexec $* failed: $(cat "$work/msiexec.out")"
  last_time=$(seconds "$start" "$(now)")
}

installed_files() {
  [ -d "$program_files" ] && (cd "$program_files" && find . -type f -printf '%P\n') | sort
}

# 1. The older package, silently.
msiexec_in "$work/old" /i iloczynek-9.9.9-win64.msi /qn
old_install_time=$last_time
[ "$(installed_files)" = "$package_files" ] ||
  fail "9.9.9 did not install the package's files under Program Files\\Iloczynek"
wine_run reg query "$uninstall_key\\$old_code" /v DisplayVersion 2>/dev/null |
  grep -q '9\.9\.9' || fail "9.9.9 is not in Apps & features"

# 2. The pupil's first use: the launcher makes Documents\Iloczynek, copies
# the samples and starts the program there.
[ ! -e "$pupil" ] || fail "Documents\\Iloczynek exists before the first use"
printf '1\r\nx\r\nkoniec\r\n\r\n' >"$work/one-wrong.in"
(cd "$program_files" && wine_run ./iloczynek.exe ilo_10 \
  <"$work/one-wrong.in" >"$work/first.out" 2>"$work/first.err")
status=$?
[ "$status" = 0 ] || fail "first use: status $status: $(cat "$work/first.err")"
for sample in kpoz.txt kneg.txt; do
  cmp -s "$source_dir/examples/$sample" "$pupil/$sample" ||
    fail "first use: Documents\\Iloczynek has no copy of the sample $sample"
done
report_one=$'Ilosc zadanych pytan: 1\r\n  Odpowiedzi poprawnych : 0 (0%)\r\n  Odpowiedzi negatywnych: 1 (100%)\r\n\r\nOtrzymana ocena to: Jedynka (1.0)\r\n'
cmp -s "$pupil/raport.txt" <(printf '%s' "$report_one") ||
  fail "first use: Documents\\Iloczynek\\raport.txt is not the session's report"
scolded=0
while IFS= read -r line; do
  line=${line%$'\r'}
  [ -n "$line" ] && grep -qF "$line" "$work/first.out" && scolded=1
done <"$source_dir/examples/kneg.txt"
[ "$scolded" = 1 ] || fail "first use: the verdict is not a line of the sample kneg.txt"
[ ! -e "$program_files/raport.txt" ] || fail "first use: a report in Program Files"

# 3. The teacher's edits: a text of her own, a sample deleted.
printf 'Brawo, Ania!\r\n' >"$pupil/kpoz.txt"
rm "$pupil/kneg.txt"
cp -p "$pupil/raport.txt" "$pupil/kpoz.txt" "$work/"

# 4. The upgrade, with the READMEs' command, in the package's folder.
msiexec_in "$package_dir" /i "$msi_name" /qn
upgrade_time=$last_time
[ "$(installed_files)" = "$package_files" ] ||
  fail "the upgrade did not leave the package's files under Program Files\\Iloczynek"
cmp -s "$program_files/ilo_10.exe" "$extract/Iloczynek/ilo_10.exe" ||
  fail "after the upgrade ilo_10.exe is not this package's"
wine_run reg query "$uninstall_key\\$new_code" >"$work/arp.txt" 2>/dev/null ||
  fail "$version is not in Apps & features"
tr -d '\r' <"$work/arp.txt" >"$work/arp"
for value in "DisplayName.*Iloczynek" "DisplayVersion.*$version" \
  'Comments.*Licencja MIT' 'InstallLocation.*C:\\Program Files\\Iloczynek' \
  'NoModify.*0x1'; do
  grep -q "$value" "$work/arp" || fail "Apps & features lacks $value"
done
if wine_run reg query "$uninstall_key\\$old_code" >/dev/null 2>&1; then
  fail "the upgrade left 9.9.9 in Apps & features"
fi
cmp -s "$work/raport.txt" "$pupil/raport.txt" && cmp -s "$work/kpoz.txt" "$pupil/kpoz.txt" ||
  fail "the upgrade changed the pupil's files"
[ ! -e "$pupil/kneg.txt" ] || fail "the upgrade put kneg.txt back by itself"

# An older package over this one is refused, and changes nothing.
if (cd "$work/old" && wine_run msiexec /i iloczynek-9.9.9-win64.msi /qn \
  </dev/null >"$work/downgrade.out" 2>&1); then
  fail "9.9.9 installed over $version"
fi
wine_run reg query "$uninstall_key\\$new_code" /v DisplayVersion 2>/dev/null |
  grep -q "$version" || fail "the refused 9.9.9 removed $version"
if wine_run reg query "$uninstall_key\\$old_code" >/dev/null 2>&1; then
  fail "the refused 9.9.9 is in Apps & features"
fi
[ "$(installed_files)" = "$package_files" ] &&
  cmp -s "$program_files/ilo_10.exe" "$extract/Iloczynek/ilo_10.exe" ||
  fail "the refused 9.9.9 changed the files under Program Files\\Iloczynek"

# 5. The Start menu. Real Windows puts a per-machine package's entries in
# the common Start menu (ProgramData); wine (8.0) puts them in the
# installing user's: either will do here, one of them.
menus=()
for menu in "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Iloczynek" \
  "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Iloczynek"; do
  [ -d "$menu" ] && menus+=("$menu")
done
if [ "${#menus[@]}" != 1 ]; then
  fail "not one Start-menu folder Iloczynek: ${menus[*]}"
  exit 1
fi
menu=${menus[0]}
expected=$(
  for program in "${programs[@]}"; do echo "${title[$program]}.lnk"; done
  echo "Podręcznik.lnk"
)
actual=$(ls -A "$menu")
if [ "$(sort <<<"$actual")" != "$(sort <<<"$expected")" ]; then
  fail "the Start-menu folder holds other entries"
  diff <(sort <<<"$expected") <(sort <<<"$actual")
fi

# A shortcut's target, arguments and working folder, separated by '|', from
# its bytes (the Shell Link format: header, ID list, link info, strings).
read_link() {
  python3 - "$1" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"L\0\0\0", "not a shell link"
flags = struct.unpack_from("<I", data, 0x14)[0]
pos = 0x4C
if flags & 0x1:  # HasLinkTargetIDList
    pos += 2 + struct.unpack_from("<H", data, pos)[0]
target = ""
if flags & 0x2:  # HasLinkInfo
    size, header, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, pos)
    def ansi(offset):
        return data[offset:data.index(b"\0", offset)].decode("cp1252")
    def wide(offset):
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    if info_flags & 1:
        if header >= 0x24:
            base_u, suffix_u = struct.unpack_from("<2I", data, pos + 0x1C)
            target = wide(pos + base_u) + wide(pos + suffix_u)
        else:
            target = ansi(pos + base) + ansi(pos + suffix)
    pos += size
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"),
                  (0x20, "args"), (0x40, "icon")):
    if flags & bit:
        count = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        if flags & 0x80:  # IsUnicode
            strings[name] = data[pos:pos + 2 * count].decode("utf-16-le")
            pos += 2 * count
        else:
            strings[name] = data[pos:pos + count].decode("cp1252")
            pos += count
print("|".join(value.rstrip("\0") for value in (
    target, strings.get("args", ""), strings.get("workdir", ""))))
PYTHON
}

install_dir='C:\Program Files\Iloczynek\'
declare -A quit_input
for program in "${programs[@]}"; do
  link="$menu/${title[$program]}.lnk"
  [ -f "$link" ] || continue
  fields=$(read_link "$link") || { fail "$link: not a shell link"; continue; }
  IFS='|' read -r target arguments folder <<<"$fields"
  [ "$target" = "${install_dir}iloczynek.exe" ] && [ "$arguments" = "$program" ] &&
    [ "${folder%\\}\\" = "$install_dir" ] ||
    fail "${title[$program]}.lnk: target '$target', arguments '$arguments', folder '$folder'"
  case $program in
    ilo_0[456]*) quit_input[$program]='-1\r\n' ;;
    ilo_10) quit_input[$program]='1\r\nkoniec\r\n' ;;
    *) quit_input[$program]='koniec\r\n' ;;
  esac
done
if [ -f "$menu/Podręcznik.lnk" ]; then
  fields=$(read_link "$menu/Podręcznik.lnk")
  IFS='|' read -r target arguments folder <<<"$fields"
  [ "$target" = "${install_dir}podrecznik.html" ] && [ -z "$arguments" ] ||
    fail "Podręcznik.lnk: target '$target', arguments '$arguments'"
fi

# 6. Each entry run as its shortcut says, in the shortcut's working folder:
# ilo_10 with two wrong answers, the others ended at the first prompt.
run_entry() {
  local program=$1 input=$2 out=$3
  local fields target arguments folder
  fields=$(read_link "$menu/${title[$program]}.lnk") || return 99
  IFS='|' read -r target arguments folder <<<"$fields"
  (cd "$(unix_path "$folder")" &&
    wine_run "$(unix_path "$target")" $arguments <"$input" >"$out" 2>"$out.err")
}
printf '1\r\nx\r\n+x\r\nkoniec\r\n\r\n' >"$work/two-wrong.in"
run_entry ilo_10 "$work/two-wrong.in" "$work/entry.out"
status=$?
[ "$status" = 0 ] || fail "the ilo_10 entry: status $status: $(cat "$work/entry.out.err")"
report_two=$'Ilosc zadanych pytan: 2\r\n  Odpowiedzi poprawnych : 0 (0%)\r\n  Odpowiedzi negatywnych: 2 (100%)\r\n\r\nOtrzymana ocena to: Jedynka (1.0)\r\n'
cmp -s "$pupil/raport.txt" <(printf '%s' "$report_two") ||
  fail "the ilo_10 entry did not write its report in Documents\\Iloczynek"
cmp -s "$work/kpoz.txt" "$pupil/kpoz.txt" || fail "the ilo_10 entry overwrote the teacher's kpoz.txt"
cmp -s "$source_dir/examples/kneg.txt" "$pupil/kneg.txt" ||
  fail "the ilo_10 entry did not bring back the deleted sample kneg.txt"
[ ! -e "$program_files/raport.txt" ] || fail "the ilo_10 entry wrote a report in Program Files"
for program in "${programs[@]}"; do
  [ "$program" = ilo_10 ] && continue
  printf -- "${quit_input[$program]:-koniec\r\n}" >"$work/$program.in"
  (
    run_entry "$program" "$work/$program.in" "$work/$program.out"
    echo $? >"$work/$program.status"
  ) &
done
wait
for program in "${programs[@]}"; do
  [ "$program" = ilo_10 ] && continue
  [ "$(cat "$work/$program.status")" = 0 ] &&
    grep -qF "${edition[$program]}" "$work/$program.out" 2>/dev/null ||
    fail "the $program entry did not run its program: status" \
      "$(cat "$work/$program.status"), $(cat "$work/$program.out.err" 2>/dev/null)"
done

# 7. The launcher starts nothing but a console program of the table, by its
# exact name: not the page's drill, nor a look-alike name that a code page's
# best fit would turn into one (full-width letters, a dotless i, an l with a
# stroke). What it offers instead is the list of the console programs.
offered="iloczynek: podaj jeden program: $(printf '%s, ' "${programs[@]}")"
offered=${offered%, }
for argument in ../ilo_10 cmd ilo_10.exe '' practice 'ｉｌｏ＿１０' 'ılo_10' 'iło_10' \
  'ilo＿08'; do
  (cd "$program_files" && wine_run ./iloczynek.exe "$argument" \
    </dev/null >"$work/refused.out" 2>"$work/refused.err")
  status=$?
  [ "$status" = 1 ] && [ "$(head -n 1 "$work/refused.err" | tr -d '\r')" = "$offered" ] ||
    fail "the launcher took '$argument' (status $status): $(head -n 1 "$work/refused.err")"
done

# 8. Removal, with the READMEs' command: the programs, the Start menu and
# the entry in Apps & features go; the pupil's folder stays as it is.
cp -p "$pupil/raport.txt" "$work/raport.txt"
msiexec_in "$package_dir" /x "$msi_name" /qn
remove_time=$last_time
[ ! -e "$program_files" ] || fail "removal left $(installed_files | tr '\n' ' ') in Program Files\\Iloczynek"
[ ! -e "$menu" ] || fail "removal left the Start-menu folder"
if wine_run reg query "$uninstall_key\\$new_code" >/dev/null 2>&1; then
  fail "removal left Iloczynek in Apps & features"
fi
if wine_run reg query 'HKLM\Software\Iloczynek' >/dev/null 2>&1; then
  fail "removal left HKLM\\Software\\Iloczynek"
fi
[ "$(ls -A "$pupil" | tr '\n' ' ')" = "kneg.txt kpoz.txt raport.txt " ] &&
  cmp -s "$work/raport.txt" "$pupil/raport.txt" && cmp -s "$work/kpoz.txt" "$pupil/kpoz.txt" ||
  fail "removal changed the pupil's folder: $(ls -A "$pupil" | tr '\n' ' ')"

size=$(stat -c %s "$msi")
echo "windows-msi: $msi_name is $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1048576 }') MiB);" \
  "under wine: new prefix ${prefix_time} s, install of 9.9.9 ${old_install_time} s," \
  "upgrade to $version ${upgrade_time} s, removal ${remove_time} s"
if [ "$failures" -ne 0 ]; then
  echo "windows-msi: $failures check(s) failed"
  exit 1
fi
echo "windows-msi: all checks passed"
