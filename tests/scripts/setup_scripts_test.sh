#!/usr/bin/env bash
# The scripts that set a machine up, run against stand-ins for the system's
# programs (id, dpkg-query, sudo, apt-get, tar, xz) on a PATH of their own,
# so every case runs the same on any machine and installs nothing:
#   - scripts/install-dependencies asks apt-get for each set's packages,
#     through sudo only when not root, and without sudo says what to do and
#     stops before apt-get;
#   - scripts/fetch-adplug-source tells how to build without the web page
#     whenever it cannot fetch, a failing mktemp included.
# Usage: setup_scripts_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$(cd "${1:?source folder}" && pwd)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
problems=0
fail() { echo "FAIL: $*" >&2; problems=$((problems + 1)); }

# The stand-ins. dpkg-query reports every package installed or none
# (FAKE_INSTALLED); id answers FAKE_UID; sudo, apt-get, tar and xz write
# their command lines to FAKE_LOG (sudo then runs the rest).
stand_ins="$root/bin"
mkdir -p "$stand_ins"
for program in bash env grep mktemp; do
  ln -s "$(command -v "$program")" "$stand_ins/$program"
done
cat >"$stand_ins/dpkg-query" <<'EOF'
#!/usr/bin/env bash
if [ "$FAKE_INSTALLED" = yes ]; then printf 'install ok installed'; else printf 'unknown ok not-installed'; fi
EOF
cat >"$stand_ins/id" <<'EOF'
#!/usr/bin/env bash
case "$1" in -u) echo "$FAKE_UID" ;; -un) echo someone ;; esac
EOF
cat >"$stand_ins/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo $*" >>"$FAKE_LOG"
exec "$@"
EOF
for program in apt-get tar xz; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$FAKE_LOG"\n' "$program" >"$stand_ins/$program"
done
chmod +x "$stand_ins"/*
# PATHs: every stand-in, or all but one of them.
path_of() {
  [ "$1" = all ] && { echo "$stand_ins"; return; }
  local left_out="${1#no-}" folder="$root/path-$1"
  if [ ! -d "$folder" ]; then
    mkdir -p "$folder"
    for program in "$stand_ins"/*; do
      [ "$(basename "$program")" = "$left_out" ] || ln -s "$(readlink -f "$program")" "$folder/$(basename "$program")"
    done
  fi
  echo "$folder"
}

# A caller named as the README names its commands (scripts/play), whose
# name the advice without sudo is to give.
mkdir -p "$root/scripts"
printf '#!/usr/bin/env bash\n"%s/scripts/install-dependencies" "$@"\nexit $?\n' "$source_dir" >"$root/scripts/play"
chmod +x "$root/scripts/play"

install="$source_dir/scripts/install-dependencies"
fetch="$source_dir/scripts/fetch-adplug-source"
# One case a line, fields split by ';': the program, its arguments, the
# PATH (all, or no-PROGRAM for all but that stand-in), the user id, whether
# every package counts as installed, TMPDIR, the exit code expected, the
# words apt-get's install line must hold, those it must not (each list
# split by ','), what standard error must hold and what it must not (- for
# no check).
cases=(
  "$install;player;all;0;no;/tmp;0;g++,cmake,libsdl2-dev,console-data;sudo,help2man,chromium;-;-"
  "$install;player;all;1000;no;/tmp;0;sudo,g++;-;-;-"
  "$install;player;no-sudo;1000;no;/tmp;1;-;apt-get;takes root, and there is no sudo here;-"
  "$root/scripts/play;player;no-sudo;1000;no;/tmp;1;-;apt-get;(su -c $root/scripts/play);-"
  "$install;player;no-sudo;1000;yes;/tmp;0;-;apt-get;-;no sudo"
  "$install;package;all;0;no;/tmp;0;g++,libsdl2-dev,help2man,dpkg-dev,file,g++-multilib;emscripten,chromium,ffmpeg,dosbox,clang;-;-"
  "$install;web;all;0;no;/tmp;0;emscripten,nodejs,tar,xz-utils;g++,help2man,chromium;-;-"
  "$install;package web;all;0;no;/tmp;0;help2man,g++-multilib,emscripten;chromium,ffmpeg,xvfb;-;-"
  "$install;;all;0;no;/tmp;0;g++,help2man,emscripten,chromium,ffmpeg,dosbox,clang,xvfb;-;-;-"
  "$install;everything;all;0;no;/tmp;2;-;apt-get;usage;-"
  "$fetch;$root/adplug;all;0;no;$root/missing;1;-;apt-get;cannot make a temporary folder;-"
  "$fetch;$root/adplug;all;0;no;$root/missing;1;-;-;-DTEXTSHOW_WEB=OFF;-"
  "$fetch;$root/adplug;no-xz;0;no;/tmp;1;-;apt-get;the program xz is missing;-"
  "$fetch;$root/adplug;no-xz;0;no;/tmp;1;-;-;-DTEXTSHOW_WEB=OFF;-"
)

passed=0
failed=0
for line in "${cases[@]}"; do
  problems_before=$problems
  IFS=';' read -r program arguments path uid installed tmp expected wanted unwanted said unsaid <<<"$line"
  what="$(basename "$program") $arguments (PATH $path, uid $uid, installed $installed, TMPDIR $tmp)"
  : >"$root/log"
  code=0
  # shellcheck disable=SC2086 # the arguments are words
  env -i PATH="$(path_of "$path")" TMPDIR="$tmp" FAKE_LOG="$root/log" FAKE_UID="$uid" FAKE_INSTALLED="$installed" \
    "$program" $arguments >/dev/null 2>"$root/said" || code=$?
  [ "$code" -eq "$expected" ] || fail "$what: exit $code, not $expected; it said: $(<"$root/said")"
  # apt-get's install line (or sudo's, which holds it), as words.
  asked=" $( (grep -h 'install' "$root/log" || true) | tr '\n' ' ') "
  IFS=',' read -r -a words <<<"$wanted"
  for word in "${words[@]}"; do
    [ "$word" = - ] || [[ "$asked" == *" $word "* ]] || fail "$what: not asked for $word: $(<"$root/log")"
  done
  IFS=',' read -r -a words <<<"$unwanted"
  for word in "${words[@]}"; do
    if [ "$word" = apt-get ]; then
      [ ! -s "$root/log" ] || fail "$what: it ran $(<"$root/log")"
    elif [ "$word" != - ] && [[ "$asked" == *" $word "* ]]; then
      fail "$what: asked for $word: $(<"$root/log")"
    fi
  done
  [ "$said" = - ] || grep -qF -- "$said" "$root/said" || fail "$what: did not say \"$said\": $(<"$root/said")"
  [ "$unsaid" = - ] || ! grep -qF -- "$unsaid" "$root/said" || fail "$what: said \"$unsaid\": $(<"$root/said")"
  [ ! -e "$root/adplug" ] || fail "$what: left $root/adplug behind"
  if [ "$problems" -eq "$problems_before" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
