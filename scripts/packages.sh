# Sourced by the scripts: installs the Debian packages that are missing, says what this machine can
# run, and checks that every program the tests start comes with a package the scripts install.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # Packages of another architecture (wine32:i386) need it known to dpkg first.
  local foreign
  for foreign in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    dpkg --print-foreign-architectures | grep -qx "$foreign" || dpkg --add-architecture "$foreign"
  done
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What the native build and its tests need: zlib and pugixml read the zipped XML of word processors'
# documents, libxml2 reads HTML, utf8proc decodes and normalises Unicode text; and SQLite.
# The sqlite3 shell checks an archive after a killed run.
NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest zlib1g-dev libpugixml-dev libxml2-dev
  libutf8proc-dev libsqlite3-dev sqlite3 openmpi-bin libopenmpi-dev iproute2)

# Programs the native tests start beside the program itself: pdftotext reads the PDF documents of
# the readers' tests and studies.
TEST_PACKAGES=(poppler-utils)

# What the 32-bit Linux build (-m32 -static) needs; its pugixml, libxml2, utf8proc and SQLite come
# from scripts/third_party.sh. qemu-user runs it where the machine cannot run 32-bit code itself.
I686_PACKAGES=(g++-multilib lib32z1-dev)
I686_EMULATOR_PACKAGES=(qemu-user)

# What the Windows cross builds need: the mingw-w64 compilers and zlib for the zip reader; their
# pugixml, libxml2, utf8proc and SQLite come from scripts/third_party.sh.
WINDOWS_BUILD_PACKAGES=(cmake ninja-build googletest g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  libz-mingw-w64-dev)
WINDOWS_PACKAGES=(libz-mingw-w64-dev)
# What runs them: Wine (its 32-bit half, wine32:i386, runs the i686 programs; wine64 sets up the
# 64-bit prefix a 64-bit Windows has), a virtual display for the launcher's windows and ImageMagick
# for their screenshots.
WINE_PACKAGES=(wine wine64 wine32:i386 xvfb xauth imagemagick)
# Where the machine cannot run 32-bit code: the x86_64 build of the same code runs under wine64.
WINE64_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb xauth imagemagick)

# What scripts/third_party.sh needs to fetch Debian's sources (apt-get source unpacks them with
# dpkg-source) and build them for the cross targets; SQLite's amalgamation is made by a native
# build of its generators, with tclsh.
THIRD_PARTY_PACKAGES=(dpkg-dev cmake ninja-build gcc tcl)

# The readable results are checked in a real browser; the CSV is read back with Python.
BROWSER_PACKAGES=(chromium python3)

# libFuzzer comes with clang's runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev zlib1g-dev libpugixml-dev libxml2-dev libutf8proc-dev libsqlite3-dev)

# Every test tree compiles the tests' own code unoptimised, in half the time; the code under test
# keeps its tree's optimisation.
TEST_CODE_CMAKE=(-DTX_TEST_CODE_OPTIONS=-O0)

# The sanitizer tree: clang with ASan and UBSan, every library also instrumented for libFuzzer, so
# that the unit tests (scripts/test.sh) and the harnesses (scripts/fuzz.sh) share one build. -O1
# with line tables keeps the tests quick and the reports' lines; assertions stay on.
SANITIZER_CMAKE=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only"
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
  -DCMAKE_UNITY_BUILD=ON -DTX_BUILD_FUZZERS=ON "${TEST_CODE_CMAKE[@]}")

# Every program a test or a test script starts that is not part of every Debian system, with the
# package that brings it. check_test_programs holds the scripts to it.
TEST_PROGRAMS=(
  pdftotext:poppler-utils sqlite3:sqlite3 mpirun:openmpi-bin ip:iproute2 chromium:chromium python3:python3
  clang++:clang cmake:cmake ninja:ninja-build g++:g++ tclsh:tcl dpkg-source:dpkg-dev
  i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix i686-w64-mingw32-objdump:binutils-mingw-w64-i686
  i686-w64-mingw32-strip:binutils-mingw-w64-i686 wine:wine xvfb-run:xvfb xauth:xauth import:imagemagick
  qemu-i386:qemu-user x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
)

# True when this machine runs 32-bit x86 programs itself (the kernel's IA32 emulation): a static
# -m32 program is built and started. Needs I686_PACKAGES.
runs_32bit_code() {
  local probe status
  probe="$(mktemp -d "${TMPDIR:-/tmp}/tx32.XXXXXX")" || return 1
  printf 'int main(void) { return sizeof(void*) == 4 ? 0 : 1; }\n' >"$probe/probe.c"
  gcc -m32 -static -o "$probe/probe" "$probe/probe.c" >/dev/null 2>&1 && "$probe/probe" >/dev/null 2>&1
  status=$?
  rm -rf "$probe"
  return $status
}

# Fails, naming each, when a program the tests start has no package among those given (the
# packages the test command installs), when an end-to-end study needs a program the table does
# not list, or when a listed program of an installed package is not found. Usage:
#   check_test_programs ROOT PACKAGE...
check_test_programs() {
  local root="$1"
  shift
  local installed=" $* " problems=() entry program package name
  for entry in "${TEST_PROGRAMS[@]}"; do
    program="${entry%%:*}"
    package="${entry#*:}"
    # Only the flavour this machine tests needs qemu or the x86_64 compilers.
    if [[ "$installed" != *" $package "* ]]; then
      case "$program" in qemu-i386 | x86_64-w64-mingw32-g++-posix) continue ;; esac
      problems+=("$program: its package $package is not installed by the test command")
      continue
    fi
    command -v "$program" >/dev/null 2>&1 || problems+=("$program: not found, although $package is installed")
  done
  # The studies' own list of what they run, and the programs the scripts look for by name (a line
  # that looks for one of several names needs one of them listed).
  local listed=" ${TEST_PROGRAMS[*]%%:*} " line found
  while IFS= read -r line; do
    found=0
    for name in $line; do [[ "$listed" == *" $name "* ]] && found=1; done
    [ "$found" -eq 1 ] || problems+=("$line: run by a test but not among TEST_PROGRAMS in scripts/packages.sh")
  done < <({
    cat "$root"/tests/e2e/studies/*/needs 2>/dev/null
    grep -rhE '\bcommand -v [A-Za-z0-9_.+-]+' "$root/scripts" "$root/tests/browser" "$root/tests/class" \
      "$root/tests/parity" "$root/launcher/tests" 2>/dev/null |
      while IFS= read -r text; do grep -oE '\bcommand -v [A-Za-z0-9_.+-]+' <<<"$text" | awk '{print $3}' | xargs; done
    grep -rhoE 'shutil\.which\("[A-Za-z0-9_.+-]+"\)' "$root/tests" 2>/dev/null | sed 's/.*("\(.*\)")/\1/'
  } | tr -d '\r' | sed '/^$/d' | sort -u)
  [ ${#problems[@]} -eq 0 ] && return 0
  printf 'A program the tests start is not installed by them:\n' >&2
  printf '  %s\n' "${problems[@]}" >&2
  return 1
}
