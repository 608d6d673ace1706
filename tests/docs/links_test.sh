#!/usr/bin/env bash
# The README's and docs/'s links: every Markdown link or image that points
# into the repository, [text](path) or ![text](path), names a file that
# exists (relative to the document, any #anchor aside), and every document
# in docs/ is linked from the README, so none is left unreachable.
# Addresses (http:, https:, mailto:) and links within a page (#...) are not
# checked.
# Usage: links_test.sh SOURCE_DIR
set -euo pipefail
source_dir="${1:?source folder}"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

checked=0
for document in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  folder="$(dirname "$document")"
  name="${document#"$source_dir"/}"
  # Inline code can show link syntax without being a link: it is left out.
  while IFS= read -r target; do
    case "$target" in http:* | https:* | mailto:* | '#'*) continue ;; esac
    path="${target%%#*}"
    checked=$((checked + 1))
    [ -e "$folder/$path" ] || fail "$name links to $target, which does not exist"
  done < <(sed 's/`[^`]*`//g' "$document" | grep -o '\]([^)]*)' | sed 's/^](//; s/)$//; s/ .*//')
done

for document in "$source_dir"/docs/*.md; do
  link="docs/$(basename "$document")"
  grep -qF "]($link" "$source_dir/README.md" || fail "README.md does not link to $link"
done

[ "$checked" -gt 0 ] || fail "no links found"
[ "$failures" -eq 0 ] || exit 1
echo "links: $checked checked, all lead to files"
