#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing.
# Idempotent; runs as root without a terminal (CI) or through sudo for a normal user.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config ccache clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  zlib1g-dev libdeflate-dev
  picojson-dev
  librapidxml-dev
  libzmq3-dev cppzmq-dev
  libwxgtk3.2-dev libpng-dev libjpeg-dev
  # the graphical tests: a virtual X server and the fonts they pin
  xvfb xauth fonts-dejavu-core xdotool
  # tools the tests compare against
  python3 xxd libxml2-utils jq libjpeg-turbo-progs imagemagick unrtf tmux pngcheck iproute2
  # the Unicode data files the terminal-columns table is made from (scripts/gen-terminal-columns.py)
  unicode-data
  # the archiver the scene packing tests run, and the lister that checks its archives
  p7zip-full unzip
  # the XML parser the scene file benchmark compares against
  libpugixml-dev
  # the independent protocol client of the UI bridge's tests
  python3-zmq
  # the extension modules: Ruby's headers and library, its interpreter and the test framework
  ruby ruby-dev ruby-minitest
  # fuzz builds (libFuzzer)
  clang libclang-rt-14-dev
  # the payload benchmark's reference
  pigz
  # the references of the installer and self-check benchmarks (tar, rm, md5sum)
  tar coreutils
  # instruction counts of the benchmarks' parts (callgrind), which the machine's load does not move
  valgrind
  # readers of the shell links and INI files the install actions write
  liblnk-utils crudini
  # the full-disk test: a tmpfs mounted in a private mount namespace
  util-linux mount
  # the block-level power-cut test: its recording FUSE server's library, ext4's tools
  libfuse3-dev e2fsprogs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo -n)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q </dev/null
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
