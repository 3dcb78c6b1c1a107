#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian machine (as root); quiet when all is there.
# (librsvg2-bin: ImageMagick's convert reads SVG through it, for the preview's raster test.)
set -euo pipefail
pkgs=(cmake g++ clang libgtest-dev googletest g++-mingw-w64-x86-64-posix wine wine64 locales
      libclang-rt-14-dev mawk xvfb xdotool xclip fonts-ipafont-gothic
      g++-mingw-w64-i686-posix imagemagick librsvg2-bin zip)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The 32-bit Windows build's tests run under Wine's 32-bit part, a package of the i386 architecture.
if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing package: wine32:i386 (run as root to install it)" >&2
    exit 1
  fi
  dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq wine32:i386 >/dev/null
fi
# Wine takes its ANSI code page from LANG, but only for a locale that exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if [ "$(id -u)" = 0 ]; then
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi
