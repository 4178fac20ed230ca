#!/usr/bin/env bash
# Formats the C++ files a change touched with the repository's .clang-format:
# those changed against origin/main (or HEAD where there is no origin), the
# uncommitted ones and the untracked ones.
#   scripts/format.sh [--check] [<base>]
# --check changes nothing: it lists the files that need formatting and fails
# when there are any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
base=${1:-}
if [[ -z $base ]]; then
  if git rev-parse --verify --quiet origin/main >/dev/null; then
    base=origin/main
  else
    base=HEAD
  fi
fi
git rev-parse --verify --quiet "$base^{commit}" >/dev/null || { echo "format.sh: no such revision: $base" >&2; exit 2; }

mapfile -t files < <(
  {
    git diff --name-only --diff-filter=ACMR "$(git merge-base "$base" HEAD)" -- '*.h' '*.cpp'
    git ls-files --others --exclude-standard -- '*.h' '*.cpp'
  } | sort -u
)
[[ ${#files[@]} -eq 0 ]] && exit 0

if [[ $check -eq 0 ]]; then
  clang-format -i -- "${files[@]}"
  exit 0
fi
status=0
for file in "${files[@]}"; do
  if ! clang-format --dry-run --Werror -- "$file" >/dev/null 2>&1; then
    echo "$file"
    status=1
  fi
done
exit $status
