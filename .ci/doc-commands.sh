#!/usr/bin/env bash
# Every command that the contributors' documents give in a shell block, and
# every command of the README's quick start, of its command iloczynek and of
# removing an installation, is one that CI runs as written:
# each must stand whole in a command line of .ci/run or a script in .ci/,
# with nothing added but what comes around a command (a redirection, a
# pipe, &&, a $( ) that captures it). An apt-get install may name more
# packages in CI, and CI's -y is left out. A document whose command CI does
# not run fails here; CI running a command that fails fails the stage that
# runs it.
#
#   bash .ci/doc-commands.sh        (from anywhere in the checkout; seconds)
set -euo pipefail
cd "$(dirname "$0")/.."

# The command lines of the ```sh blocks of a Markdown file (of one section
# only, when a heading is given with its #s: up to the next heading of its
# level or above): continuation lines joined, comments and a leading sudo
# dropped, blanks collapsed.
commands() {
  awk -v section="${2:-}" '
    /^#+ / && section != "" {
      level = index($0, " ") - 1
      if ($0 == section) { inside = 1; depth = level }
      else if (inside && level <= depth) inside = 0
    }
    section == "" { inside = 1 }
    /^```/ { block = inside && !block && $0 == "```sh"; if ($0 == "```") block = 0; next }
    block {
      line = held $0
      if (line ~ /\\$/) { held = substr(line, 1, length(line) - 1); next }
      held = ""
      sub(/[ \t]+#.*$/, "", line)
      sub(/^[ \t]*sudo /, "", line)
      gsub(/[ \t]+/, " ", line)
      sub(/^ /, "", line); sub(/ $/, "", line)
      if (line != "" && line !~ /^#/) print line
    }' "$1"
}

# CI's command lines: continuation lines joined, comments dropped, apt-get's
# -y left out, blanks collapsed.
ci_lines() {
  cat .ci/run .ci/*.sh .ci/stages/*.sh | awk '
    { line = held $0 }
    line ~ /\\$/ { held = substr(line, 1, length(line) - 1); next }
    { held = "" }
    line ~ /^[ \t]*#/ { next }
    {
      gsub(/[ \t]+/, " ", line)
      gsub(/ -y /, " ", line)
      print line
    }'
}

ci=$(ci_lines)
failed=0
checked=0
for source in "CONTRIBUTING.md:" "web/README.md:" "README.md:## Quick start" \
  "README.md:### Starting a program in the pupil's folder" \
  "README.md:### Removing an installation"; do
  file=${source%%:*}
  section=${source#*:}
  [ -e "$file" ] || { echo "$file is missing"; failed=1; continue; }
  found=0
  while IFS= read -r command; do
    found=1
    checked=$((checked + 1))
    # (Handed over in the environment: awk -v would read its backslashes
    # as escapes.)
    if ! command="$command" awk '
      # The words of an apt-get install line, packages in any order.
      function words(text, set,   n, i, w) {
        n = split(text, w, " ")
        for (i = 1; i <= n; i++) if (w[i] !~ /^[<>2&|]/) set[w[i]] = 1
      }
      BEGIN { command = ENVIRON["command"]; apt = command ~ /^apt-get install / }
      apt && /apt-get install / {
        split("", want); split("", have)
        words(command, want); words(substr($0, index($0, "apt-get install ")), have)
        ok = 1
        for (w in want) if (!(w in have)) ok = 0
        if (ok) { found = 1; exit }
        next
      }
      {
        rest = $0; offset = 0
        while ((at = index(rest, command)) > 0) {
          before = substr($0, offset + at - 1, 1)
          after = substr(rest, at + length(command))
          if ((offset + at == 1 || before ~ /[ (]/) &&
              (after == "" || after ~ /^ *([<>|&;)]|2>)/)) { found = 1; exit }
          offset += at; rest = substr(rest, at + 1)
        }
      }
      END { exit !found }' <<<"$ci"; then
      echo "$file${section:+ ($section)} gives a command that CI does not run: $command"
      failed=1
    fi
  done < <(commands "$file" "$section")
  [ "$found" = 1 ] || { echo "$file${section:+ ($section)} gives no command"; failed=1; }
done
[ "$failed" = 0 ] || exit 1
echo "documented commands: all $checked run by CI"
