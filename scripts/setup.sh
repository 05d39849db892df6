#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need, then the flexbox layout
# library (scripts/yoga.sh).
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config lld
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev libssl-dev ca-certificates libcurl4-openssl-dev
    libjson-c-dev
    libsdl2-dev
    libopenal-dev
    libogg-dev libvorbisidec-dev libvorbis-dev
    liblua5.4-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth libpng-dev
    libjpeg62-turbo-dev libgif-dev libbz2-dev libastcenc-dev
    libbox2d-dev
    libzip-dev
    libfreetype-dev fonts-dejavu-core
    libimgui-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -ne 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The flexbox layout library comes from npm (Debian has no package of it).
bash "$(dirname "${BASH_SOURCE[0]}")/yoga.sh"
