#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# Safe to run again: it does nothing (and prints nothing) when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev nlohmann-json3-dev libtomlplusplus-dev libstb-dev
  libzstd-dev libxxhash-dev libfmt-dev libenet-dev libminiupnpc-dev libconcurrentqueue-dev
  libimgui-dev zlib1g-dev libzip-dev libpolyclipping-dev librsvg2-dev python3-fontforge
  liblzma-dev libflac-dev libvorbis-dev libasmjit-dev libcapstone-dev libgtk-3-dev libxtst-dev
  libvulkan-dev libvulkan-volk-dev spirv-headers spirv-tools glslang-tools vulkan-validationlayers
  libx11-dev libxi-dev libasound2-dev xvfb xauth fonts-dejavu-core fonts-dejavu-extra fonts-inter fonts-noto-color-emoji
  gcc-mips-linux-gnu iproute2 pngcheck unzip
  g++-mingw-w64-x86-64-posix wine wine64
)
# lavapipe from backports: the stock driver lacks descriptor indexing. The DirectX headers from
# backports declare the newer device and command-list interfaces the Direct3D 12 back end names.
backports_packages=(mesa-vulkan-drivers directx-headers-dev)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_backports=0
for p in "${backports_packages[@]}"; do
  if ! dpkg-query -W -f='${Version}' "$p" 2>/dev/null | grep -q 'bpo12'; then
    need_backports=1
  fi
done

[ ${#missing[@]} -eq 0 ] && [ $need_backports -eq 0 ] && exit 0

# Backports come from the same archive the machine already uses for bookworm (a configured mirror
# stays in use); the address is read from its apt sources, never written here.
debian_archive_uri() {
  local f
  # deb822 files: the URIs of a stanza whose Suites include plain "bookworm".
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { uri = ""; suite = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", $i); split($i, u, /[ \t]+/); uri = u[1] }
          if ($i ~ /^Suites:/) { n = split($i, s, /[ \t]+/); for (j = 2; j <= n; j++) if (s[j] == "bookworm") suite = 1 }
        }
        if (suite && uri != "") { print uri; exit }
      }' "$f"
  done | head -n 1 | grep . && return 0
  # One-line format: "deb [options] URI bookworm components".
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } if ($(i + 1) == "bookworm") { print $i; exit } }' |
    grep .
}

src=/etc/apt/sources.list.d/bookworm-backports.sources
if [ $need_backports -eq 1 ] && [ ! -f "$src" ]; then
  if ! uri="$(debian_archive_uri)"; then
    echo "setup: no apt source for bookworm is configured; cannot add bookworm-backports" >&2
    exit 1
  fi
  "${sudo_cmd[@]}" tee "$src" >/dev/null <<SRC
Types: deb
URIs: $uri
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi

echo "setup: installing ${missing[*]} $([ $need_backports -eq 1 ] && echo "${backports_packages[*]} (backports)")"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ $need_backports -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends -t bookworm-backports "${backports_packages[@]}" >/dev/null
fi
