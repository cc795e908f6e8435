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

# What the native build and its tests need.
NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest)

# What the 32-bit Linux build (-m32 -static) and running it under user-mode emulation need.
I686_PACKAGES=(g++-multilib qemu-user)

# The readable results are checked in a real browser; the CSV is read back with Python.
BROWSER_PACKAGES=(chromium python3)

# libFuzzer comes with clang's runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
