# Sourced by the scripts: installs the Debian packages that are missing, nothing else.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What the native build and its tests need: zlib and pugixml read the zipped XML of word processors'
# documents, libxml2 reads HTML, utf8proc decodes and normalises Unicode text; and SQLite.
# The sqlite3 shell checks an archive after a killed run.
NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest zlib1g-dev libpugixml-dev libxml2-dev
  libutf8proc-dev libsqlite3-dev sqlite3 openmpi-bin libopenmpi-dev iproute2)

# What the 32-bit Linux build (-m32 -static) and running it under user-mode emulation need; its
# pugixml, libxml2, utf8proc and SQLite come from scripts/third_party.sh.
I686_PACKAGES=(g++-multilib qemu-user lib32z1-dev)

# What the Windows cross builds need beside the mingw-w64 compilers: zlib for the zip reader; their
# pugixml, libxml2, utf8proc and SQLite come from scripts/third_party.sh.
WINDOWS_PACKAGES=(libz-mingw-w64-dev)

# What scripts/third_party.sh needs to fetch Debian's sources (apt-get source unpacks them with
# dpkg-source) and build them for the cross targets; SQLite's amalgamation is made by a native
# build of its generators, with tclsh.
THIRD_PARTY_PACKAGES=(dpkg-dev cmake ninja-build gcc tcl)

# The readable results are checked in a real browser; the CSV is read back with Python.
BROWSER_PACKAGES=(chromium python3)

# libFuzzer comes with clang's runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev zlib1g-dev libpugixml-dev libxml2-dev libutf8proc-dev libsqlite3-dev)
