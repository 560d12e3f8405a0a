#!/usr/bin/env bash
# docs/cli.md is morvane-cli's reference and the text of its man page: every command that
# `morvane-cli --help` lists must have its part there ("### COMMAND ..."), and every option that the
# program's help names, and every name that `dump --view` takes, must be written there as code
# (`--option`, `name`).
#   scripts/check-cli-reference.sh MORVANE_CLI [REFERENCE]   (default: docs/cli.md)
set -euo pipefail
cli=$1
doc=${2:-"$(dirname "$0")/../docs/cli.md"}
commands=$("$cli" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
if [ -z "$commands" ]; then
  echo "check-cli-reference: '$cli --help' lists no commands" >&2
  exit 1
fi
missing=0
options=$("$cli" --help | grep -o -- '--[a-z][a-z-]*' || true)
for command in $commands; do
  if ! grep -q "^### $command\( \|$\)" "$doc"; then
    echo "check-cli-reference: $doc has no part '### $command'" >&2
    missing=$((missing + 1))
  fi
  options+=" $("$cli" "$command" --help | grep -o -- '--[a-z][a-z-]*' || true)"
done
for option in $(tr ' ' '\n' <<<"$options" | sort -u); do
  [ "$option" = --help ] && continue
  if ! grep -qF -- "\`$option" "$doc"; then
    echo "check-cli-reference: $doc does not name $option" >&2
    missing=$((missing + 1))
  fi
done
views=$("$cli" dump --help | sed -n 's/.*--view TEXT:{\([^}]*\)}.*/\1/p' | tr ',' ' ')
if [ -z "$views" ]; then
  echo "check-cli-reference: 'dump --help' names no views" >&2
  missing=$((missing + 1))
fi
for view in $views; do
  if ! grep -qF -- "\`$view\`" "$doc"; then
    echo "check-cli-reference: $doc does not name the view $view" >&2
    missing=$((missing + 1))
  fi
done
if [ "$missing" -ne 0 ]; then
  echo "check-cli-reference: $missing commands, options or views of morvane-cli are missing from $doc" >&2
  exit 1
fi
echo "check-cli-reference: $doc names every command ($(echo $commands)), option and view of morvane-cli"
