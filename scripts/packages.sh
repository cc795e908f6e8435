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
# documents, libxml2 reads HTML, utf8proc decodes and normalises Unicode text.
NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest zlib1g-dev libpugixml-dev libxml2-dev
  libutf8proc-dev)

# What the 32-bit Linux build (-m32 -static) and running it under user-mode emulation need. A 32-bit
# pugixml would take dpkg's i386 architecture, so that build leaves the DOCX and ODT reader out.
I686_PACKAGES=(g++-multilib qemu-user lib32z1-dev)

# What the Windows cross builds need beside the mingw-w64 compilers: zlib for the zip reader (with
# no pugixml for mingw-w64 in Debian, they leave the DOCX and ODT reader out).
WINDOWS_PACKAGES=(libz-mingw-w64-dev)

# The readable results are checked in a real browser; the CSV is read back with Python.
BROWSER_PACKAGES=(chromium python3)

# libFuzzer comes with clang's runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev zlib1g-dev libpugixml-dev libxml2-dev libutf8proc-dev)
