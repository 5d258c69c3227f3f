#!/usr/bin/env bash
# scripts/install, as scripts/run calls it, into a home folder of the test's own: the program's
# folder is laid out with everything the program looks for beside it, and a second layout
# replaces the shipped files and keeps the user's.
#   install_test.sh <source dir> <build dir>
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
fail() { echo "FAILED: $*" >&2; exit 1; }

folder=$("$src/scripts/install" "$build" | tail -n 1)
[ "$folder" = "$HOME/.local/share/corvane" ] || fail "laid out in '$folder'"
shipped=(corvane corvane-dispatch corvane_help.html corvane_about.jpg corvane_sample_data.cvd
         Standard.rep "Standard manual reset.red" default_brands.db standard_sizes.db)
for f in "${shipped[@]}"; do
  [ -s "$folder/$f" ] || fail "$f is not in the program's folder"
done
[ -x "$folder/corvane" ] && [ -x "$folder/corvane-dispatch" ] || fail "the programs cannot be run"
for f in corvane.ini data customers tasks; do
  [ ! -e "$folder/$f" ] || fail "$f was shipped"
done

# What the user has there by now: a reading, the ini file, a customer, a job; and a shipped
# file that is out of date.
mkdir -p "$folder/data" "$folder/customers/North Bar" "$folder/tasks"
printf 'reading' >"$folder/data/Daily(2024-03-01_0800).cvd"
printf '[Ports]\r\nCOM3=/dev/ttyUSB0\r\n' >"$folder/corvane.ini"
printf 'customer' >"$folder/customers/North Bar/customer.ini"
printf 'job' >"$folder/tasks/cv_Daily.job"
printf 'old help' >"$folder/corvane_help.html"
(cd "$folder" && sha1sum "data/Daily(2024-03-01_0800).cvd" corvane.ini "customers/North Bar/customer.ini" \
  tasks/cv_Daily.job) >"$tmp/kept"

[ "$("$src/scripts/install" "$build" | tail -n 1)" = "$folder" ] || fail "the second layout went elsewhere"
(cd "$folder" && sha1sum -c --quiet "$tmp/kept") || fail "the user's files changed"
[ "$(cat "$folder/data/Daily(2024-03-01_0800).cvd")" = reading ] || fail "the reading is gone"
cmp -s "$folder/corvane_help.html" "$build/corvane_help.html" || fail "the help page was not replaced"
[ "$("$folder/corvane" --version)" = "$("$build/corvane" --version)" ] || fail "the installed program does not answer"

# XDG_DATA_HOME moves the default; a folder inside the build tree or the checkout is refused,
# named by its absolute path or relative to where the command runs. The checkout's own folder is
# made outside the build tree, where only the checkout guard can refuse it.
[ "$(XDG_DATA_HOME="$tmp/xdg" "$src/scripts/install" "$build" | tail -n 1)" = "$tmp/xdg/corvane" ] \
  || fail "XDG_DATA_HOME is not followed"
inside="corvane-install-test-$$"
trap 'rm -rf "$tmp" "$build/$inside" "$src/$inside"' EXIT
refused() { # <folder to run in> <folder given> <the folder it would make>
  if (cd "$1" && "$src/scripts/install" "$build" "$2") >/dev/null 2>&1; then fail "laid out in $3"; fi
  [ ! -e "$3" ] || fail "a folder was made at $3"
}
refused "$tmp" "$build/$inside" "$build/$inside"
refused "$build" "$inside" "$build/$inside"
refused "$tmp" "$src/$inside" "$src/$inside"
refused "$src" "$inside" "$src/$inside"
echo "ok"
