#!/usr/bin/env bash
# Builds the 32-bit Windows programs and packs them, with the example study and a readme, into
# out/txcollusion-<version>-win32.zip, ready to copy to a Windows machine.
#
#   scripts/release.sh                        build (or update) and pack
#   scripts/release.sh --build-only           build (or update) only
#   scripts/release.sh --build-only --tests   the same tree with its tests: what scripts/windows_tests.sh
#                                             runs under Wine is the very program that is packed
#
# TX_WIN32_BUILD: the i686 build folder (default build/win32); an existing build there is reused,
# its tests with it. TX_RELEASE_DIR: where the zip goes (default out/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TX_WIN32_BUILD:-$root/build/win32}"
release_dir="${TX_RELEASE_DIR:-$root/out}"
build_only=0
tests=0
for argument in "$@"; do
  case "$argument" in
    --build-only) build_only=1 ;;
    --tests) tests=1 ;;
    *) echo "usage: $0 [--build-only [--tests]]" >&2; exit 2 ;;
  esac
done

source "$root/scripts/packages.sh"
packages=("${WINDOWS_BUILD_PACKAGES[@]}")
[ "$build_only" -eq 1 ] || packages+=(zip)
ensure_packages "${packages[@]}"
# pugixml, libxml2 and utf8proc for 32-bit Windows, built from Debian's sources (once).
bash "$root/scripts/third_party.sh" mingw-i686

# Optimised and in batches (a unity build) as every test tree is, without debug information (the
# zip gets the programs stripped).
mkdir -p "$build"
configure=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON)
if [ "$tests" -eq 1 ]; then
  configure+=(-DTX_BUILD_TESTS=ON "${TEST_CODE_CMAKE[@]}")
elif [ ! -f "$build/CMakeCache.txt" ]; then
  configure+=(-DTX_BUILD_TESTS=OFF)
fi
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
     "${configure[@]}" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  exit 1
fi
targets=(txcollusion.exe)
available="$(ninja -C "$build" -t targets all)"
if grep -q '^txlauncher\.exe: phony' <<<"$available"; then
  targets+=(txlauncher.exe)
fi
if [ "$tests" -eq 1 ]; then
  ninja -C "$build" -j2
else
  ninja -C "$build" -j2 "${targets[@]}"
fi
[ "$build_only" -eq 1 ] && exit 0

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
name="txcollusion-${version:-unknown}-win32"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
package="$stage/$name"
mkdir -p "$package"

# Debug information stays in the build folder; the zip gets the lean programs.
programs=()
for target in "${targets[@]}"; do
  found="$(find "$build" -name "$target" -type f -not -path '*/CMakeFiles/*' | head -n 1)"
  [ -n "$found" ] || { echo "release: $target was not built" >&2; exit 1; }
  i686-w64-mingw32-strip -o "$package/$target" "$found"
  programs+=("$target")
done

# Output folders named by the example's configuration: the program writes only into existing ones.
example_dirs=()
if [ -d "$root/example" ]; then
  cp -r "$root/example" "$package/example"
  if [ -f "$package/example/study.cfg" ]; then
    while IFS='=' read -r key value; do
      value="${value%$'\r'}"
      value="${value//\\//}"
      case "$key" in saveLogIn | dirVocabularies | dirReports | htmlReport) ;; *) continue ;; esac
      case "$value" in "" | /* | *..* | *:*) continue ;; esac
      mkdir -p "$package/example/$value"
      example_dirs+=("$key=${value//\//\\}")
    done <"$package/example/study.cfg"
  fi
fi

{
  echo "txcollusion $version for 32-bit Windows"
  echo
  echo "txcollusion.exe  console program: runs one collusion study, given the path of its"
  echo "                 configuration file. Exit status: 0 done, 1 a step failed,"
  echo "                 -1 the configuration or message file could not be read."
  if [[ " ${programs[*]} " == *" txlauncher.exe "* ]]; then
    echo "txlauncher.exe   the windowed launcher of the product's Java application."
  fi
  if [ -d "$package/example" ]; then
    echo "example\\         an example study with its configuration study.cfg."
    echo
    echo "To run the example, open a command prompt in this folder and type:"
    echo "  cd example"
    echo "  ..\\txcollusion.exe study.cfg"
    if [ ${#example_dirs[@]} -gt 0 ]; then
      echo "Its results go to these folders, included empty:"
      for entry in "${example_dirs[@]}"; do
        case "${entry%%=*}" in
          saveLogIn) what="the run log log.log" ;;
          dirVocabularies) what="the vocabulary files" ;;
          htmlReport) what="index.html and the side-by-side pair pages" ;;
          *) what="the report files" ;;
        esac
        printf '  %-28s %s\n' "example\\${entry#*=}" "$what"
      done
    fi
  fi
  echo
  echo "txcollusion.exe --help lists every configuration key. Readable results:"
  echo "  summaryFile=<path>        a CSV of every pair, most similar first (opens in a spreadsheet)"
  echo "  htmlReport=<folder>       index.html and one page per pair with the shared passages"
  echo "                            highlighted in both documents; open index.html in a browser"
  echo "  htmlMinSimilarity=0.05    pairs below it get no page"
  echo "  minSimilarity=0.5         pairs below it get no report or vocabulary file"
  echo "  threads=N                 worker threads (default: all the machine has)"
  if [[ " ${programs[*]} " == *" txlauncher.exe "* ]]; then
    echo
    echo "txlauncher.exe exits with 0 once the application has started, 1 when its main window"
    echo "was closed, and 2 after an error message."
  fi
  echo
  echo "The programs need no DLL beyond those of Windows itself."
} | sed 's/$/\r/' >"$package/README.txt"

mkdir -p "$release_dir"
release_dir="$(cd "$release_dir" && pwd)"
zip_path="$release_dir/$name.zip"
rm -f "$zip_path"
(cd "$stage" && zip -q -r -X "$zip_path" "$name")
echo "Release: $zip_path ($(stat -c %s "$zip_path") bytes)"
(cd "$stage" && find "$name" -type f | sort | sed 's/^/  /')
