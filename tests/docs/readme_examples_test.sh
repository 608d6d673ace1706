#!/usr/bin/env bash
# The README's shell examples, run as a user would run them: with the
# build's textshow and textshow-author first on the PATH, from a fresh
# folder that holds what a clone ships for them (tests/fixtures/art).
#
# Which lines are examples:
#   - A fenced block opened with ```sh is run. Each of its lines is one
#     command; a line ending in a backslash goes on on the next line. Blank
#     lines and lines starting with # are left out; a trailing "# ..." is a
#     comment, as in bash.
#   - ```sh needs=PART[,PART...] runs only when the build made each PART:
#     dos (the DOS player), web (the web page's files), ffmpeg (found on the
#     PATH, for render --video and --gif). Otherwise its commands are counted
#     as skipped, with the reason. (A Markdown viewer shows only "sh".)
#   - Any other block (```console for commands that need a display, a live
#     terminal, root, the package installed or a server left running) is
#     shown, not run: give such a command a headless variant in a ```sh block.
#
# How they run: in order, each in a bash of its own, in one folder, so an
# example may use a file an earlier one wrote; standard input empty, no
# DISPLAY or WAYLAND_DISPLAY (a run that would open a window fails instead),
# HOME inside the folder, at most two minutes each. The test fails at the
# first example that exits non-zero, naming its line in the README, and
# fails too when a ```sh example names a build tree (build/...), since the
# README speaks of the installed programs, or when it finds no example.
#
# Usage: readme_examples_test.sh SOURCE_DIR PLAYER_DIR TOOL_DIR [dos] [web]
#   SOURCE_DIR: the checkout (README.md, tests/fixtures/art);
#   PLAYER_DIR, TOOL_DIR: the folders of the built textshow and textshow-author;
#   dos, web: the build made the DOS programs, the web page's files.
set -euo pipefail
source_dir="$(cd "${1:?source folder}" && pwd)"
player_dir="$(cd "${2:?folder of textshow}" && pwd)"
tool_dir="$(cd "${3:?folder of textshow-author}" && pwd)"
shift 3
declare -A built=([dos]=false [web]=false [ffmpeg]=false)
for part in "$@"; do
  case "$part" in dos | web) built[$part]=true ;; *) echo "unknown part $part" >&2; exit 2 ;; esac
done
command -v ffmpeg >/dev/null && built[ffmpeg]=true
readme="$source_dir/README.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# LINE<TAB>NEEDS<TAB>COMMAND for each example; NEEDS is "-" or a comma list.
awk '
  function flush() { if (command != "") print start "\t" needs "\t" command; command = "" }
  # A fence is three backticks and an info string without one (a line
  # that opens with inline code, ```` ```sh ````, is no fence).
  /^```[^`]*$/ {
    if (!inside) {
      inside = 1; run = 0
      if ($1 == "```sh") {
        run = 1; needs = "-"
        for (i = 2; i <= NF; i++) {
          if ($i ~ /^needs=[a-z,]+$/) needs = substr($i, 7)
          else { print NR "\tbad\t" $0; exit }
        }
      }
      next
    }
    if ($0 == "```") { flush(); inside = 0; next }
  }
  inside && run {
    line = $0
    if (command == "") {
      if (line ~ /^[ \t]*(#|$)/) next
      start = NR
    } else {
      sub(/^[ \t]+/, "", line)
    }
    if (line ~ /\\$/) {
      line = substr(line, 1, length(line) - 1)
      sub(/[ \t]+$/, "", line)
      command = command line " "
      next
    }
    command = command line
    flush()
  }
  END { if (inside) print NR "\tunclosed\t" }
' "$readme" >"$work/examples.tsv"

mkdir -p "$work/clone/tests/fixtures" "$work/home"
cp -r "$source_dir/tests/fixtures/art" "$work/clone/tests/fixtures/"
export PATH="$player_dir:$tool_dir:$PATH" HOME="$work/home"
unset DISPLAY WAYLAND_DISPLAY
[ "$(command -v textshow)" = "$player_dir/textshow" ] || fail "textshow on the PATH is not the build's"
[ "$(command -v textshow-author)" = "$tool_dir/textshow-author" ] || fail "textshow-author on the PATH is not the build's"

# build/ at the start of a path: build/release/..., ./build/debug/...
build_tree='(^|[^[:alnum:]_.-]|[^[:alnum:]_-]\.)build/'
ran=0
skipped=0
declare -A skip_reasons=()
while IFS=$'\t' read -r line needs command; do
  case "$needs" in
    bad) fail "README.md:$line: a fence \"$command\": only needs=PART[,PART] may follow sh" ;;
    unclosed) fail "README.md: a \`\`\`sh block is not closed by the end" ;;
  esac
  if [[ "$command" =~ $build_tree ]]; then
    fail "README.md:$line: the example names a build tree (the README's examples are for the installed programs): $command"
  fi
  missing=""
  if [ "$needs" != "-" ]; then
    IFS=, read -ra parts <<<"$needs"
    for part in "${parts[@]}"; do
      [ -n "${built[$part]+set}" ] || fail "README.md:$line: needs=$part: the parts are dos, web and ffmpeg"
      ${built[$part]} || missing="$part"
    done
  fi
  if [ -n "$missing" ]; then
    skipped=$((skipped + 1))
    skip_reasons[$missing]=$((${skip_reasons[$missing]:-0} + 1))
    continue
  fi
  echo "README.md:$line: $command"
  status=0
  (cd "$work/clone" && timeout 120 bash -c "$command" </dev/null >"$work/output" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 20 "$work/output" >&2
    if [ "$status" -eq 124 ]; then
      fail "README.md:$line: the example did not finish within two minutes: $command"
    fi
    fail "README.md:$line: the example exited with status $status: $command"
  fi
  ran=$((ran + 1))
done <"$work/examples.tsv"

[ $((ran + skipped)) -gt 0 ] || fail "README.md has no \`\`\`sh examples"
for part in "${!skip_reasons[@]}"; do
  case "$part" in
    dos) why="the build made no DOS player" ;;
    web) why="the build made no web page's files" ;;
    ffmpeg) why="no ffmpeg on the PATH" ;;
  esac
  echo "skipped ${skip_reasons[$part]} examples: $why"
done
echo "README examples: $ran ran and passed, $skipped skipped"
