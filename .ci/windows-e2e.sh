#!/usr/bin/env bash
# End-to-end runs of the Windows programs under wine, each compared byte for
# byte with the Linux program run on the same input in the same kind of
# directory. Only the drawn pair (and, where the texts are drawn, the
# verdict) depends on the clock; those are masked on both sides, everything
# else must match exactly.
#
# usage: .ci/windows-e2e.sh <Linux bin dir> <Windows bin dir>
# e.g.   .ci/windows-e2e.sh build/release/bin build/windows/bin
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <Linux bin dir> <Windows bin dir>" >&2
  exit 2
fi
linux_bin=$(cd "$1" && pwd) || exit 2
windows_bin=$(cd "$2" && pwd) || exit 2
wrapper="$(cd "$(dirname "$0")/.." && pwd)/cmake/wine-run.sh"
# The build tree that holds the Windows programs: its list of the programs
# (programs.txt) and the input that quits each at once (program_quits.tsv),
# both written by CMake from editions/programs.tsv.
tree=$windows_bin
while [ "$tree" != / ] && [ ! -f "$tree/CMakeCache.txt" ]; do
  tree=$(dirname "$tree")
done
[ -f "$tree/programs.txt" ] || { echo "no build tree above $windows_bin" >&2; exit 2; }
mapfile -t programs <"$tree/programs.txt"
[ -f "$tree/program_quits.tsv" ] || { echo "no program_quits.tsv in $tree" >&2; exit 2; }
declare -A quit_input
while IFS=$'\t' read -r name input; do
  quit_input[$name]=$input
done <"$tree/program_quits.tsv"
work=$(mktemp -d "${TMPDIR:-/tmp}/iloczynek-e2e.XXXXXX") || exit 2
[ -n "${ILO_E2E_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# start <case> <program> <input bytes (printf format) | -closed> [-closed]
# Starts the program on both sides in the background, each in its own
# directory <work>/<case>/{linux,windows}/run, which the caller may have
# filled beforehand. Output, errors and status land beside that directory.
# A fourth argument -closed closes standard output.
start() {
  local name=$1 program=$2 input=-closed out=${4:-}
  local side
  if [ "$3" != -closed ]; then
    input="$work/$name.in"
    printf -- "$3" >"$input"
  fi
  for side in linux windows; do
    local dir="$work/$name/$side"
    mkdir -p "$dir/run"
    (
      cd "$dir/run" || exit
      local command=("$linux_bin/$program")
      [ "$side" = windows ] && command=(/bin/sh "$wrapper" "$windows_bin/$program.exe")
      if [ "$input" = -closed ]; then exec 0<&-; else exec 0<"$input"; fi
      if [ "$out" = -closed ]; then exec 1>&-; else exec 1>"$dir/out"; fi
      "${command[@]}" 2>"$dir/err"
      echo $? >"$dir/status"
    ) &
  done
}

# The pair of every prompt and the product of every correction line.
mask_pairs() {
  sed -E -e 's/[0-9]+ x [0-9]+ = /A x B = /g' \
    -e 's/Prawidlowy wynik to [0-9]+\./Prawidlowy wynik to P./g' "$1"
}
# ... and the verdict typed right after a prompt, where it is drawn.
mask_verdicts() {
  mask_pairs "$1" | sed -E -e 's/= {5}[^\r]*\r$/=      V\r/'
}

# compare <case> <mask function>: same masked output and the same status.
compare() {
  local name=$1 mask=$2 dir="$work/$1"
  local status_linux status_windows
  status_linux=$(cat "$dir/linux/status" 2>/dev/null)
  status_windows=$(cat "$dir/windows/status" 2>/dev/null)
  if [ "$status_linux" != "$status_windows" ]; then
    fail "$name: exit status $status_windows under wine, $status_linux on Linux"
    sed 's/^/  wine stderr: /' "$dir/windows/err"
  fi
  [ -f "$dir/linux/out" ] || return 0
  if ! cmp -s <("$mask" "$dir/linux/out") <("$mask" "$dir/windows/out"); then
    fail "$name: output differs (masked, Linux then wine)"
    diff <("$mask" "$dir/linux/out" | od -c) \
      <("$mask" "$dir/windows/out" | od -c) | head -20
  fi
  # Every line end is a single CR LF.
  if LC_ALL=C grep -q $'\r\r' "$dir/windows/out" ||
    [ "$(tr -cd '\n' <"$dir/windows/out" | wc -c)" != \
      "$(LC_ALL=C grep -c $'\r$' "$dir/windows/out")" ]; then
    fail "$name: a line end under wine is not a single CR LF"
  fi
}

# --- Cases ------------------------------------------------------------------

# Banner and the quit signal at the first prompt, every program: the quit
# number or word, after the level where the program asks for one.
for program in "${programs[@]}"; do
  if [ -z "${quit_input[$program]:-}" ]; then
    fail "quit-$program: no quit input in $tree/program_quits.tsv"
    continue
  fi
  start "quit-$program" "$program" "${quit_input[$program]}"
done

# End of input at the first prompt, and a closed standard input.
start eof-ilo_04 ilo_04 ''
start eof-ilo_10 ilo_10 '2\n'
start closed-ilo_07 ilo_07 -closed
# Standard output closed: the first write fails.
start no-stdout-ilo_04 ilo_04 '-1\r\n' -closed

# Edition 8.0: one wrong answer, the summary and the closing pause.
start summary-ilo_08 ilo_08 'x\r\nkoniec\r\n\r\n'

# Edition 10.0: message files with CR LF, a lone CR and a Ctrl-Z; one line
# each, so the pick is always line 0. An older report, read-only (and hidden
# under wine), is replaced.
for side in linux windows; do
  dir="$work/session-ilo_10/$side/run"
  mkdir -p "$dir"
  printf 'Super\r\n' >"$dir/kpoz.txt"
  printf 'Nie\rdobrze\r\n\x1aignored\r\n' >"$dir/kneg.txt"
  printf 'an older report\r\n' >"$dir/raport.txt"
  chmod 444 "$dir/raport.txt"
done
(cd "$work/session-ilo_10/windows/run" &&
  /bin/sh "$wrapper" attrib +r +h raport.txt >/dev/null 2>&1)
start session-ilo_10 ilo_10 '1\r\nx\r\n+x\r\nkoniec\r\n'

# Edition 10.0: a directory in the way of the report.
for side in linux windows; do
  mkdir -p "$work/blocked-ilo_10/$side/run/raport.txt"
done
start blocked-ilo_10 ilo_10 '1\r\nx\r\nkoniec\r\n'

wait

# --- Checks -----------------------------------------------------------------

for program in "${programs[@]}"; do
  compare "quit-$program" mask_pairs
done
compare eof-ilo_04 mask_pairs
compare eof-ilo_10 mask_pairs
compare closed-ilo_07 mask_pairs
compare no-stdout-ilo_04 mask_pairs
compare summary-ilo_08 mask_verdicts
compare session-ilo_10 mask_pairs
compare blocked-ilo_10 mask_pairs

expected_report=$'Ilosc zadanych pytan: 2\r\n  Odpowiedzi poprawnych : 0 (0%)\r\n  Odpowiedzi negatywnych: 2 (100%)\r\n\r\nOtrzymana ocena to: Jedynka (1.0)\r\n'
for side in linux windows; do
  report="$work/session-ilo_10/$side/run/raport.txt"
  if ! cmp -s "$report" <(printf '%s' "$expected_report"); then
    fail "session-ilo_10: $side report is not the expected five CR LF lines"
    od -c "$report" | head -12
  fi
  if [ "$(stat -c %a "$report")" = 444 ]; then
    fail "session-ilo_10: $side report still has the old read-only mode"
  fi
  if ! LC_ALL=C grep -q 'Niedobrze' "$work/session-ilo_10/$side/out"; then
    fail "session-ilo_10: $side verdict is not the line from kneg.txt"
  fi
done
if [ "$(ls -A "$work/session-ilo_10/windows/run" | tr '\n' ' ')" != \
  "kneg.txt kpoz.txt raport.txt " ]; then
  fail "session-ilo_10: files left under wine: $(ls -A "$work/session-ilo_10/windows/run")"
fi

for side in linux windows; do
  dir="$work/blocked-ilo_10/$side"
  grep -q '^nie mozna zapisac pliku raport.txt: ' "$dir/err" ||
    fail "blocked-ilo_10: no message on $side standard error"
  [ "$(ls -A "$dir/run")" = raport.txt ] && [ -d "$dir/run/raport.txt" ] ||
    fail "blocked-ilo_10: $side left more than the directory behind"
done
[ "$(cat "$work/blocked-ilo_10/windows/status")" = 1 ] ||
  fail "blocked-ilo_10: exit status under wine is not 1"
[ "$(cat "$work/no-stdout-ilo_04/windows/status")" = 1 ] ||
  fail "no-stdout-ilo_04: exit status under wine is not 1"

# --- A read-only report in a folder that refuses new files ----------------
# Under wine alone (the Linux program writes such a report in place): the
# folder is made immutable (chattr +i), so no temporary file can be made
# there. The run fails with the reason and status 1, and the old report is
# as it was: its contents, and still read-only.
dir="$work/refused-ilo_10"
mkdir -p "$dir"
printf '!\r\n' >"$dir/kpoz.txt"
printf '?\r\n' >"$dir/kneg.txt"
printf 'an older report\r\n' >"$dir/raport.txt"
chmod 444 "$dir/raport.txt"
if chattr +i "$dir" 2>/dev/null; then
  (cd "$dir" && printf '1\r\nx\r\nkoniec\r\n\r\n' |
    timeout 120 /bin/sh "$wrapper" "$windows_bin/ilo_10.exe" \
      >"$work/refused.out" 2>"$work/refused.err")
  status=$?
  chattr -i "$dir"
  [ "$status" = 1 ] && grep -q '^nie mozna zapisac pliku raport.txt: ' "$work/refused.err" ||
    fail "refused-ilo_10: status $status, standard error: $(cat "$work/refused.err")"
  [ "$(cat "$dir/raport.txt")" = $'an older report\r' ] ||
    fail "refused-ilo_10: the old report changed"
  [ "$(stat -c %a "$dir/raport.txt")" = 444 ] ||
    fail "refused-ilo_10: the old report is no longer read-only ($(stat -c %a "$dir/raport.txt"))"
else
  echo "windows-e2e: no immutable folder here (chattr +i): the refused-folder case is not run"
fi

# --- The console's code page -----------------------------------------------
# On a console (wine's, on a pseudo-terminal) set to code page 852: a scold
# text in UTF-8 shows its Polish letters, and so does the same text in code
# page 852, while an ASCII one shows as it stands; after the run the console
# is back at 852. Wine writes the screen to the terminal in UTF-8.
screen_text() {
  sed -e 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$1" | tr -d '\r'
}
for kind in utf8 cp852 ascii; do
  dir="$work/console-$kind"
  mkdir -p "$dir"
  case $kind in
  utf8) printf '\xc5\x9awietnie! \xc5\xbc\xc3\xb3\xc5\x82w\r\n' >"$dir/kneg.txt" ;;
  cp852) printf '\x97wietnie! \xbe\xa2\x88w\r\n' >"$dir/kneg.txt" ;;
  ascii) printf 'Swietnie! zolw\r\n' >"$dir/kneg.txt" ;;
  esac
  printf '1\r\nx\r\nkoniec\r\n\r\n' >"$dir/in.txt"
  cp "$windows_bin/ilo_10.exe" "$dir/"
  (cd "$dir" && LC_ALL=C.UTF-8 timeout 120 script -qec \
    "/bin/sh '$wrapper' cmd /c \"chcp 852 & ilo_10.exe < in.txt & chcp\"" \
    /dev/null </dev/null >"$dir/screen" 2>&1)
  shown="Świetnie!"
  [ "$kind" = ascii ] && shown="Swietnie!"
  screen_text "$dir/screen" | grep -q "$shown" ||
    fail "console-$kind: the scold text does not show as '$shown'"
  [ "$(screen_text "$dir/screen" | grep -c '^Active code page: 852$')" = 1 ] &&
    screen_text "$dir/screen" | grep -q 'ENTER\.\.\.Active code page: 852$' ||
    fail "console-$kind: the console is not at code page 852 before and after"
done

if [ "$failures" -ne 0 ]; then
  echo "windows-e2e: $failures check(s) failed"
  exit 1
fi
echo "windows-e2e: all checks passed"
