#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing
# (srecord: its tools are the reference the HEX and S-record tests compare with;
# CLI11 and nlohmann-json: zevctl's arguments and help, and its JSON records;
# bc: the benchmark script's arithmetic; groff-base: the manual pages' test;
# dpkg-dev and file: CPack's dependencies of the Debian package from the libraries linked).
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev
          libasound2-dev clang libclang-rt-14-dev clang-format clang-tidy srecord
          libcli11-dev nlohmann-json3-dev bc libtelnet-dev ser2net
          groff-base dpkg-dev file)
missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
