#!/usr/bin/env bash
# Builds the libraries of the cross targets from Debian's source packages, at exactly the versions
# installed natively (libpugixml-dev, libxml2-dev, libutf8proc-dev, libsqlite3-dev), so that every
# target runs the same code: pugixml, libxml2, utf8proc and SQLite, static, Release -O2, with the
# project's toolchain file of the target. zlib comes from Debian's packages (libz-mingw-w64-dev,
# lib32z1-dev).
#
#   scripts/third_party.sh [TARGET...]    TARGET: mingw-i686, mingw-x86_64, linux-i686 (default: all)
#
# Each target's libraries are installed into TX_THIRD_PARTY_DIR/<target> (default
# build/third_party; a relative value is taken from the source root), where the toolchain files
# cmake/<target>.cmake look for them. The sources are fetched once with apt-get source into
# TX_THIRD_PARTY_DIR/sources (Debian's deb-src lists are added when missing). A stamp per target,
# library and version (and this script's and the toolchain file's contents) makes a later run
# that has nothing to do return at once.
#
# libxml2 is built without iconv, ICU, zlib, lzma, Python, HTTP, FTP, modules, programs and tests,
# and without the parts far from reading HTML (schemas, Relax-NG, Schematron, XInclude, XPointer,
# C14N, catalogs, the debug module, DocBook, the legacy API), but with thread support (POSIX
# threads: winpthreads for mingw-w64): the documents are read by several threads at once, and
# without it libxml2 keeps its parser and error state in process-wide variables. Without iconv it
# decodes UTF-8, UTF-16, ASCII and ISO-8859-1 to -16 itself, not Windows-1252.
#
# Debian's SQLite source is its whole tree: its own build makes the one-file amalgamation once
# (sqlite3.c, with tclsh), which every target compiles alone, thread-safe, without extension
# loading and with double-quoted strings taken for identifiers only. On linux-i686 it needs POSIX
# threads (-lpthread; glibc keeps them in libc), on Windows nothing beyond the system's libraries.
set -euo pipefail
shopt -s inherit_errexit
started="${EPOCHREALTIME/[.,]/}"
# Seconds since the start, to a tenth.
elapsed() {
  local tenths=$(((${EPOCHREALTIME/[.,]/} - started) / 100000))
  echo "$((tenths / 10)).$((tenths % 10)) s"
}
root="$(cd "$(dirname "$0")/.." && pwd)"
all_targets=(mingw-i686 mingw-x86_64 linux-i686)
libraries=(libxml2 sqlite3 pugixml utf8proc)  # the longest build first

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $target "*) ;;
    *) echo "usage: $0 [${all_targets[*]// /|}]..." >&2; exit 2 ;;
  esac
done

dir="${TX_THIRD_PARTY_DIR:-build/third_party}"
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac

# The Debian package whose source version is built, per library.
dev_package() {
  case "$1" in
    pugixml) echo libpugixml-dev ;;
    utf8proc) echo libutf8proc-dev ;;
    libxml2) echo libxml2-dev ;;
    sqlite3) echo libsqlite3-dev ;;
  esac
}

# The native packages give the versions: the sources are those of the installed development
# packages (scripts/packages.sh's NATIVE_PACKAGES installs them).
declare -A version
native_versions() {
  local library package installed
  for library in "${libraries[@]}"; do
    package="$(dev_package "$library")"
    installed="$(dpkg-query -W -f='${Status}|${source:Version}' "$package" 2>/dev/null || true)"
    if [[ "$installed" != "install ok installed|"* ]]; then
      source "$root/scripts/packages.sh"
      ensure_packages "$package" || return 1
      installed="$(dpkg-query -W -f='${Status}|${source:Version}' "$package")"
    fi
    version[$library]="${installed#*|}"
  done
}

# What a build depends on beside the versions: this script and the target's toolchain file.
declare -A recipe
for target in "${targets[@]}"; do
  sum="$(cat "$root/scripts/third_party.sh" "$root/cmake/$target.cmake" | sha256sum)"
  recipe[$target]="${sum:0:12}"
done

stamp() {
  local target="$1" library="$2"
  echo "$dir/$target/.stamps/$library-${version[$library]//[:\/]/_}-${recipe[$target]}"
}

native_versions
todo=()
for library in "${libraries[@]}"; do
  for target in "${targets[@]}"; do
    [ -f "$(stamp "$target" "$library")" ] || todo+=("$target:$library")
  done
done
if [ ${#todo[@]} -eq 0 ]; then
  echo "third-party libraries ready for ${targets[*]} in $dir ($(elapsed))"
  exit 0
fi

mkdir -p "$dir"
# One run at a time builds; a second one waits, then finds the stamps.
exec 9>"$dir/.lock"
flock 9

source "$root/scripts/packages.sh"
packages=("${THIRD_PARTY_PACKAGES[@]}")
for target in "${targets[@]}"; do
  case "$target" in
    mingw-i686) packages+=(g++-mingw-w64-i686-posix) ;;
    mingw-x86_64) packages+=(g++-mingw-w64-x86-64-posix) ;;
    linux-i686) packages+=("${I686_PACKAGES[@]}") ;;
  esac
done
ensure_packages "${packages[@]}"

# --- Sources ------------------------------------------------------------------------------------

# Writes deb-src entries for the deb entries of Debian's own lists (deb822 debian.sources, or the
# one-line sources.list), with the same URIs, suites, components and keys.
enable_source_lists() {
  local lists=/etc/apt/sources.list.d
  if [ -f "$lists/debian.sources" ]; then
    [ -f "$lists/tx-sources.sources" ] && return 0
    awk '
      function flush() {
        if (is_deb && !has_src && body != "") printf "%sTypes: deb-src\n%s", (count++ ? "\n" : ""), body
        body = ""; is_deb = 0; has_src = 0; field = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^[[:space:]]/ { if (field != "" && field != "types") body = body $0 "\n"; next }
      {
        field = tolower($0); sub(/:.*/, "", field)
        value = $0; sub(/^[^:]*:[[:space:]]*/, "", value)
        if (field == "types") {
          if (value ~ /(^|[[:space:]])deb($|[[:space:]])/) is_deb = 1
          if (value ~ /deb-src/) has_src = 1
        } else if (field == "enabled") {
          if (tolower(value) == "no") is_deb = 0
        } else if (field ~ /^(uris|suites|components|signed-by|architectures|trusted)$/) {
          body = body $0 "\n"
        }
      }
      END { flush() }
    ' "$lists/debian.sources" >"$lists/tx-sources.sources.new"
    [ -s "$lists/tx-sources.sources.new" ] || { rm -f "$lists/tx-sources.sources.new"; return 0; }
    mv "$lists/tx-sources.sources.new" "$lists/tx-sources.sources"
    echo "added Debian's source lists: $lists/tx-sources.sources"
  elif [ -f /etc/apt/sources.list ]; then
    [ -f "$lists/tx-sources.list" ] && return 0
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$lists/tx-sources.list.new"
    [ -s "$lists/tx-sources.list.new" ] || { rm -f "$lists/tx-sources.list.new"; return 0; }
    mv "$lists/tx-sources.list.new" "$lists/tx-sources.list"
    echo "added Debian's source lists: $lists/tx-sources.list"
  fi
}

source_known() {
  local records
  records="$(apt-cache showsrc --only-source "$1" 2>/dev/null)" || return 1
  grep -qxF "Version: $2" <<<"$records"
}

# Prints the unpacked source folder of a library at its native version, fetching it once.
source_dir() {
  local library="$1" v="${version[$1]}"
  local fetched="$dir/sources/${library}_${v//[:\/]/_}"
  if [ ! -f "$fetched/.complete" ]; then
    if ! source_known "$library" "$v"; then
      enable_source_lists >&2
      apt-get update -qq >&2
      source_known "$library" "$v" || {
        echo "Debian's source lists have no $library $v (the version installed natively);" \
          "upgrade $(dev_package "$library") and run again" >&2
        return 1
      }
    fi
    rm -rf "$fetched" "$fetched.new"
    mkdir -p "$fetched.new"
    (cd "$fetched.new" &&
      apt-get source -qq -o APT::Sandbox::User=root "$library=$v" >apt-get-source.log 2>&1) || {
      tail -n 20 "$fetched.new/apt-get-source.log" >&2
      return 1
    }
    touch "$fetched.new/.complete"
    mv "$fetched.new" "$fetched"
  fi
  local unpacked
  unpacked="$(find "$fetched" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  if [ -z "$unpacked" ] || [ ! -d "$unpacked/debian" ]; then
    echo "no unpacked source in $fetched" >&2
    return 1
  fi
  echo "$unpacked"
}

# A static build of libxml2 for a static glibc program must not ask whether the program has
# threads by weak references to pthread functions, which a static link leaves unresolved unless
# something else pulls them in: libxml2 would then take itself for single-threaded and share its
# state between the threads. TX_LIBXML_STATIC_THREADS (set for linux-i686 only) turns that off.
patch_libxml2() {
  local threads="$1/threads.c"
  grep -q TX_LIBXML_STATIC_THREADS "$threads" && return 0
  sed -i 's/^\([[:space:]]*defined(__GLIBC__) && defined(__linux__)\)$/\1 \&\& !defined(TX_LIBXML_STATIC_THREADS)/' "$threads"
  grep -q TX_LIBXML_STATIC_THREADS "$threads" || { echo "threads.c: the weak pthread test was not found" >&2; return 1; }
}

# Makes SQLite's amalgamation from its unpacked source once (configure's tree builds the generators
# natively), then prints the folder of a CMake project that compiles it for a target.
sqlite_project() {
  local src="$1" v="${version[sqlite3]}" begin=$SECONDS
  local made="$dir/sources/sqlite3_${v//[:\/]/_}_amalgamation"
  if [ ! -f "$made/.complete" ]; then
    rm -rf "$made" "$made.new"
    mkdir -p "$made.new/build"
    (cd "$made.new/build" && "$src/configure" --disable-tcl --disable-readline && make -j2 sqlite3.c) \
      >"$made.new/make.log" 2>&1 || {
      tail -n 20 "$made.new/make.log" >&2
      echo "SQLite's amalgamation failed (full output: $made.new/make.log)" >&2
      return 1
    }
    cp "$made.new/build/"{sqlite3.c,sqlite3.h,sqlite3ext.h} "$made.new/"
    rm -rf "$made.new/build"
    touch "$made.new/.complete"
    mv "$made.new" "$made"
    echo "made SQLite's amalgamation $v ($((SECONDS - begin)) s)" >&2
  fi
  local project="$dir/work/sqlite3-project"
  mkdir -p "$project"
  # Thread-safe: several threads may open connections. No extension loading: a static program has
  # no dlopen to offer.
  cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(sqlite3 C)
add_library(sqlite3 STATIC "$made/sqlite3.c")
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_FOREIGN_KEYS=0 SQLITE_DQS=0)
install(TARGETS sqlite3)
install(FILES "$made/sqlite3.h" "$made/sqlite3ext.h" TYPE INCLUDE)
EOF
  echo "$project"
}

# --- Builds -------------------------------------------------------------------------------------

build_library() {
  local target="$1" library="$2" src="$3"
  local prefix="$dir/$target" work="$dir/work/$target/$library"
  local log="$dir/work/$target/$library.log" begin=$SECONDS
  local options=() cflags="-O2 -DNDEBUG"
  case "$library" in
    pugixml) options=(-DPUGIXML_BUILD_TESTS=OFF -DPUGIXML_USE_VERSIONED_LIBDIR=OFF -DBUILD_TESTING=OFF) ;;
    utf8proc) options=(-DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF) ;;
    libxml2)
      options=(-DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_ZLIB=OFF
        -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF
        -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_PROGRAMS=OFF
        -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_SCHEMAS=OFF -DLIBXML2_WITH_SCHEMATRON=OFF
        -DLIBXML2_WITH_XINCLUDE=OFF -DLIBXML2_WITH_XPTR=OFF -DLIBXML2_WITH_C14N=OFF
        -DLIBXML2_WITH_CATALOG=OFF -DLIBXML2_WITH_DEBUG=OFF -DLIBXML2_WITH_DOCB=OFF
        -DLIBXML2_WITH_LEGACY=OFF -DLIBXML2_WITH_THREADS=ON)
      # mingw-w64's posix compilers have pthread.h (winpthreads, which the programs link
      # statically anyway): libxml2 takes it over its Windows threads, whose static variant frees
      # a thread's state through a helper thread per thread.
      [ "$target" != linux-i686 ] || cflags+=" -DTX_LIBXML_STATIC_THREADS"
      ;;
    # Without it SQLite's Unix sleep, and so its busy timeout, rounds up to whole seconds.
    sqlite3) [ "$target" != linux-i686 ] || cflags+=" -DHAVE_USLEEP=1" ;;
  esac
  rm -rf "$work"
  mkdir -p "$work"
  rm -f "$prefix/.stamps/$library-"*
  if ! {
    cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$target.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_CXX_FLAGS_RELEASE="$cflags" \
      -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
      -DCMAKE_INSTALL_INCLUDEDIR=include "${options[@]}" &&
      cmake --build "$work" -j2 &&
      if [ "$library" = libxml2 ]; then
        # Headers, library, CMake and pkg-config files; not the manual pages and documentation.
        cmake --install "$work" --component development
      else
        cmake --install "$work"
      fi
  } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$library for $target failed (full output: $log)"
    return 1
  fi
  mkdir -p "$prefix/.stamps"
  touch "$(stamp "$target" "$library")"
  echo "built $library ${version[$library]} for $target ($((SECONDS - begin)) s)"
}

declare -A sources
for entry in "${todo[@]}"; do
  library="${entry#*:}"
  if [ -z "${sources[$library]:-}" ]; then
    sources[$library]="$(source_dir "$library")"
    case "$library" in
      libxml2) patch_libxml2 "${sources[$library]}" ;;
      sqlite3) sources[$library]="$(sqlite_project "${sources[$library]}")" ;;
    esac
  fi
done
# Two builds at a time: a configure step runs its checks one by one.
running=0
failed=0
for entry in "${todo[@]}"; do
  target="${entry%%:*}"
  library="${entry#*:}"
  # Another run may have built it while this one waited for the lock.
  [ -f "$(stamp "$target" "$library")" ] && continue
  build_library "$target" "$library" "${sources[$library]}" &
  running=$((running + 1))
  if [ "$running" -ge 2 ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  echo "third-party libraries: a build failed ($(elapsed))"
  exit 1
fi
echo "third-party libraries ready for ${targets[*]} in $dir ($(elapsed))"
