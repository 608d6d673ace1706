#!/usr/bin/env bash
# The programs as installed: `cmake --install` into a folder of its own
# (then moved, as a package's files may be unpacked anywhere), then the installed
# textshow-author builds presentations from the installed player and its
# data (the DOS player and the web page's files when the build made them),
# and the built presentation plays headless to its end.
# Usage: installed_programs_test.sh BUILD_DIR ART_DIR SONG [dos] [web]
#   (dos, web: the build made the DOS programs, the web page's files)
set -euo pipefail
build="${1:?build folder}"
art="${2:?art folder}"
song="${3:?song}"
shift 3
dos=false
web=false
for part in "$@"; do
  case "$part" in dos) dos=true ;; web) web=true ;; *) echo "unknown part $part" >&2; exit 2 ;; esac
done
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Installed in one place, then moved, as a package's files may be unpacked
# anywhere: the installed tool finds what it needs from where it is.
cmake --install "$build" --prefix "$root/stage/usr" >"$root/install.log" || { cat "$root/install.log"; fail "cmake --install"; }
mkdir "$root/moved"
mv "$root/stage/usr" "$root/moved/usr"
prefix="$root/moved/usr"
for file in bin/textshow bin/textshow-author share/doc/textshow/README.md share/doc/textshow/docs/trace.md \
  share/doc/textshow/genmidi.LICENSE \
  share/doc/textshow/copyright; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
if command -v help2man >/dev/null; then
  for page in textshow textshow-author; do
    manual="$prefix/share/man/man1/$page.1.gz"
    [ -f "$manual" ] || fail "the manual page $page.1.gz is not installed"
    zcat "$manual" | grep -qF '\-\-version' || fail "$page.1 does not list --version"
  done
  zcat "$prefix/share/man/man1/textshow-author.1.gz" | grep -qF 'block\-out' ||
    fail "textshow-author.1 does not tell the commands' options"
  # What each page must hold beyond --help, section by section: the page,
  # the section's title and a line of it (as help2man writes it).
  sections=(
    "textshow|OPTIONS|/usr/share/doc/textshow/docs/trace.md"
    "textshow|EXAMPLES|\fBtextshow \-\-display terminal\fR"
    "textshow|SEE ALSO|.BR textshow\-author (1)"
    "textshow-author|EXAMPLES|\fBtextshow\-author build \-\-screen art.ans \-\-song tune.cmf \-o show\fR"
    "textshow-author|SEE ALSO|.BR textshow (1),"
    "textshow-author|SEE ALSO|/usr/share/doc/textshow/README.md"
  )
  for line in "${sections[@]}"; do
    IFS='|' read -r page section fragment <<<"$line"
    zcat "$prefix/share/man/man1/$page.1.gz" | awk -v name="$section" '
      /^\.SH / { title = $0; sub(/^\.SH +/, "", title); gsub(/"/, "", title); inside = title == name; next }
      inside' | grep -qF -- "$fragment" || fail "$page.1 has no \"$fragment\" in $section"
  done
fi

"$prefix/bin/textshow" --version | grep -q '^textshow ' || fail "textshow --version"
"$prefix/bin/textshow-author" build --screen "$art/endoom.bin" --song "$song" \
  --open fold --prompt-row 12 -o "$root/show" || fail "the installed textshow-author build"
"$root/show" --display none --keys enter@wait+0.5 --screenshot "$root/shot.png" || fail "the presentation it built"
[ -s "$root/shot.png" ] || fail "no screenshot"
"$prefix/bin/textshow-author" info "$root/show" | grep -q 'fold' || fail "info on the built presentation"

if $dos; then
  "$prefix/bin/textshow-author" build --target dos --screen "$art/endoom.bin" -o "$root/SHOW.EXE" ||
    fail "a DOS copy from the installed DOS player"
  [ "$(head -c 2 "$root/SHOW.EXE")" = "MZ" ] || fail "SHOW.EXE is not a DOS program"
fi
if $web; then
  "$prefix/bin/textshow-author" web "$root/show" -o "$root/page" || fail "a page from the installed page's files"
  for file in index.html textshow.js textshow.wasm; do
    [ -s "$root/page/$file" ] || fail "the page has no $file"
  done
fi
echo "installed programs: all checks passed"
