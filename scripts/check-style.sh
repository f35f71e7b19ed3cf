#!/usr/bin/env bash
# Checks the house rules a compiler does not: file names, tests that mirror the sources, suite
# names, and the formatting. Prints every breach and exits non-zero if there was one.
#   scripts/check-style.sh            everything
#   scripts/check-style.sh --names    the names only (no clang-format needed)
set -u
cd "$(dirname "$0")/.."
failures=0
fail() { echo "style: $*"; failures=$((failures + 1)); }

# The names the game's own design fixes keep their spelling; every other file is snake_case.
fixed_names='^(ChatPageState|Parser)$'
while IFS= read -r file; do
  stem=$(basename "${file%.*}")
  [[ $stem =~ $fixed_names ]] && continue
  [[ $stem =~ ^[a-z0-9_]+$ ]] || fail "$file: file names are snake_case"
done < <(git ls-files 'src/*.h' 'src/*.cpp' 'tools/*.h' 'tools/*.cpp' 'chat_server/*.h' 'chat_server/*.cpp' 'bench/*.h' 'bench/*.cpp' 'tests/*.h' 'tests/*.cpp' 'fuzz/*.cpp')

# "ChatPageState" -> "chat_page_state", "game_page" -> "game_page".
snake() { sed -E 's/([a-z0-9])([A-Z])/\1_\2/g' <<<"$1" | tr '[:upper:]' '[:lower:]'; }
# "GamePageClockTest" -> "gamepageclocktest", "game_page" -> "gamepage".
squash() { tr -d '_' <<<"$1" | tr '[:upper:]' '[:lower:]'; }

# Every test file is <name>_test.cpp beside the folder of the file it tests, and each of its
# suites is named after it: GamePageTest, or GamePageClockTest for one side of it.
while IFS= read -r test; do
  case $test in tests/support/* | tests/e2e/* | tests/test_main.cpp) continue ;; esac
  name=$(basename "$test")
  if [[ $name != *_test.cpp ]]; then
    fail "$test: a test file is named <file under test>_test.cpp"
    continue
  fi
  stem=${name%_test.cpp}
  folder=$(dirname "${test#tests}")
  folder=${folder#/}
  if [[ $folder != session ]]; then
    # The chat server is a program of its own at the top of the tree; its tests mirror it there.
    if [[ $folder == tools/* || $folder == chat_server ]]; then home=$folder; else home=src${folder:+/$folder}; fi
    found=""
    for source in "$home"/*.h "$home"/*.cpp; do
      [[ -e $source ]] || continue
      [[ $(snake "$(basename "${source%.*}")") == "$stem" ]] && found=$source && break
    done
    [[ -n $found ]] || fail "$test: no $home/$stem.* to mirror"
  fi
  prefix=$(squash "$stem")
  while IFS= read -r suite; do
    squashed=$(squash "$suite")
    [[ $squashed == "$prefix"* && $suite == *Test ]] || fail "$test: suite $suite is not named after $stem (<File>...Test)"
  done < <(grep -oE '^(TEST|TEST_F|TEST_P)\([A-Za-z0-9_]+' "$test" | sed -E 's/.*\(//' | sort -u)
done < <(git ls-files 'tests/*.cpp')

if [[ ${1:-} != --names ]]; then
  if ! command -v clang-format >/dev/null; then
    fail "clang-format is not installed (scripts/install-deps.sh installs it)"
  else
    unformatted=$(git ls-files 'src/*.h' 'src/*.cpp' 'tools/*.h' 'tools/*.cpp' 'chat_server/*.h' 'chat_server/*.cpp' 'bench/*.h' 'bench/*.cpp' \
      'tests/*.h' 'tests/*.cpp' 'fuzz/*.cpp' |
      xargs clang-format --dry-run --Werror 2>&1 | grep -E '^[^ ].*: error:' | sed -E 's/:[0-9]+:[0-9]+: error:.*//' | sort -u)
    for file in $unformatted; do
      fail "$file: not formatted (clang-format -i $file)"
    done
  fi
fi

if ((failures)); then
  echo "style: $failures breach(es)"
  exit 1
fi
echo "style: names, mirrored tests, suites and formatting as the house has them"
