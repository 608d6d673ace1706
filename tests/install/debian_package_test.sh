#!/usr/bin/env bash
# The Debian package as CPack makes it from this build (as scripts/package
# does from its own): its control fields (the libraries' Depends found, the
# big optional programs only suggested), its files (the programs, their
# manual pages, the README where textshow's --help says it is, the
# copyright file), and the copyright file as Debian's machine-readable
# format has it: every licence named has its text, every third-party part
# the package or the source carries has its paragraph.
# Usage: debian_package_test.sh BUILD_DIR [dos] [web]
#   (dos, web: the build made the DOS programs, the web page's files)
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
shift
dos=false
web=false
for part in "$@"; do
  case "$part" in dos) dos=true ;; web) web=true ;; *) echo "unknown part $part" >&2; exit 2 ;; esac
done
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
problems=0
fail() { echo "FAIL: $*" >&2; problems=$((problems + 1)); }

(cd "$root" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$root/out") >"$root/cpack.log" 2>&1 ||
  { cat "$root/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
package=("$root"/out/textshow_*.deb)
[ -f "${package[0]}" ] || { echo "FAIL: cpack wrote no textshow_*.deb" >&2; exit 1; }
deb="${package[0]}"

# Control fields, split by ';': the field, what it must hold, what it must
# not (a regular expression each; - for none). An absent field reads as empty.
fields=(
  "Package;^textshow$;-"
  "Depends;libsdl2-2\.0-0;-"
  "Depends;libadplug;-"
  "Depends;libpng16-16;-"
  "Depends;libgif7;-"
  "Depends;-;ffmpeg"
  "Recommends;-;ffmpeg"
  "Suggests;(^|, )ffmpeg(,|$);-"
  "Suggests;(^|, )dosbox(,|$);-"
)
for line in "${fields[@]}"; do
  IFS=';' read -r field wanted unwanted <<<"$line"
  value="$(dpkg-deb -f "$deb" "$field" || true)"
  [ "$wanted" = - ] || grep -qE -- "$wanted" <<<"$value" || fail "$field is \"$value\", without $wanted"
  [ "$unwanted" = - ] || ! grep -qE -- "$unwanted" <<<"$value" || fail "$field is \"$value\", with $unwanted"
done

# Files the package must hold.
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$root/contents"
files=(
  ./usr/bin/textshow
  ./usr/bin/textshow-author
  ./usr/share/man/man1/textshow.1.gz
  ./usr/share/man/man1/textshow-author.1.gz
  ./usr/share/doc/textshow/copyright
  ./usr/share/doc/textshow/genmidi.LICENSE
)
$dos && files+=(./usr/share/textshow/dos/TEXTSHOW.EXE ./usr/share/textshow/dos/TEXTFM.COM)
$web && files+=(./usr/share/textshow/web/index.html ./usr/share/textshow/web/textshow.wasm)
# The trace's description, where textshow's own --help sends the reader.
readme="$("$build/src/textshow" --help | grep -o '/usr/share/doc/textshow/[A-Za-z/]*\.md' | head -n 1 || true)"
[ -n "$readme" ] || fail "textshow --help names no file in /usr/share/doc/textshow"
files+=(".$readme")
for file in "${files[@]}"; do
  grep -qxF -- "$file" "$root/contents" || fail "the package holds no $file"
done

# The copyright file, as packaged.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/textshow/copyright >"$root/copyright" 2>/dev/null ||
  fail "cannot read the packaged copyright file"
# Its structure: one problem a line, from paragraphs split at blank lines.
# A Files paragraph needs Files, Copyright and License; a licence given by
# name alone (no text under it) needs a stand-alone License paragraph of
# that name, and each stand-alone one must be used. Names are split at
# " or " and " and "; "NAME with X exception" is one name.
awk '
  function flush() {
    if (n == 0) return
    ++paragraph
    if (paragraph == 1) {
      if (format != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        print "the first paragraph has no Format: of the 1.0 format (\"" format "\")"
    } else if (files != "") {
      if (copyright == "") print "Files: " files " has no Copyright"
      if (license == "") print "Files: " files " has no License"
      else if (!license_text) {
        count = split(license, names, / +(or|and) +/)
        for (i = 1; i <= count; ++i) wanted[names[i]] = "Files: " files
      }
    } else if (license != "") {
      if (!license_text) print "the stand-alone License: " license " has no text"
      if (license in given) print "License: " license " is given twice"
      given[license] = 1
    } else print "paragraph " paragraph " is neither Files nor License"
    n = 0; files = ""; copyright = ""; license = ""; license_text = 0; field = ""
  }
  /^[ \t]*$/ { flush(); next }
  /^[ \t]/ { if (field == "license") license_text = 1; else if (field == "files") files = files " " $1; next }
  {
    ++n
    field = tolower($1); sub(/:$/, "", field)
    value = $0; sub(/^[^:]*:[ \t]*/, "", value)
    if (field == "format") format = value
    else if (field == "files") files = value
    else if (field == "copyright") copyright = value == "" ? "(on the lines below)" : value
    else if (field == "license") license = value
  }
  END {
    flush()
    for (name in wanted) if (!(name in given)) print wanted[name] " names " name ", whose text is nowhere"
    for (name in given) if (!(name in wanted)) print "the stand-alone License: " name " is used by no Files paragraph"
  }' "$root/copyright" >"$root/structure"
while read -r problem; do
  fail "copyright: $problem"
done <"$root/structure"
# The parts each need a paragraph: a Files pattern and its licence.
parts=(
  "*|Expat"
  "assets/genmidi.lmp|BSD-3-Clause"
  "tests/fixtures/art/endoom.bin|BSD-3-Clause"
  "tests/fixtures/art/bs-alove.ans|BSD-2-Clause"
  "tests/fixtures/art/bs-alove.bin|BSD-2-Clause"
  "tests/fixtures/art/bs-alove.xb|BSD-2-Clause"
  "tests/fixtures/art/bs-ansilove.ans|BSD-2-Clause"
  "/usr/share/consolefonts/default8x16.psf.gz|GPL-2"
  "/usr/include/CLI/*|BSD-3-Clause"
)
$web && parts+=(
  "/usr/include/xxhash.h|BSD-2-Clause"
  "build/*/wasm-deps/adplug/src/*|LGPL-2.1+"
  "/usr/share/emscripten/*|Expat or NCSA"
)
for line in "${parts[@]}"; do
  IFS='|' read -r pattern license <<<"$line"
  # The paragraph whose Files lists the pattern, and its License line.
  found="$(awk -v pattern="$pattern" '
    /^[ \t]*$/ { matched = 0; listing = 0; next }
    /^[ \t]/ { if (listing) for (i = 1; i <= NF; ++i) if ($i == pattern) matched = 1; next }
    { listing = 0 }
    /^Files:/ { listing = 1; for (i = 2; i <= NF; ++i) if ($i == pattern) matched = 1; next }
    matched && /^License:/ { sub(/^License:[ \t]*/, ""); print; exit }' "$root/copyright")"
  [ -n "$found" ] || fail "copyright: no Files paragraph lists $pattern"
  [ -z "$found" ] || [ "$found" = "$license" ] || fail "copyright: $pattern is under \"$found\", not $license"
done

if [ "$problems" -ne 0 ]; then
  echo "the Debian package: $problems problems" >&2
  exit 1
fi
echo "the Debian package: all checks passed"
