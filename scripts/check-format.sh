#!/usr/bin/env bash
# Fails, naming each file and line, when clang-format would change any of the project's C++ files
# (.clang-format holds the style). The test suite runs it; `clang-format -i FILE` fixes a file.
# Uses clang-format 14, Debian 12's, as the style was written with it; other versions may disagree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

format=$(command -v clang-format-14 || command -v clang-format) || { echo "check-format: clang-format is not installed" >&2; exit 2; }

# The tracked files when this is a git checkout, otherwise every C++ file outside the build trees.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c' '*.hpp' '*.mm')
else
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' -o -name '*.mm' \) -print | sort)
fi

"$format" --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files as .clang-format writes them"
