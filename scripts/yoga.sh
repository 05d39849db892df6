#!/usr/bin/env bash
# Fetches the flexbox layout library (yoga-layout 1.9.3, the last npm package that ships its C++
# core) with the npm client, unpacks it outside the repository beside the compiler cache and
# compiles its core into a static library there. CMake finds it by the same path (QF_YOGA_DIR).
# Idempotent: when the library is in place it only checks and returns. Called by setup.sh.
set -euo pipefail

YOGA_VERSION=1.9.3
# The SHA-512 of that tarball (the registry's integrity string in hex), kept here so that a changed
# package is refused before any of its code is compiled.
YOGA_SHA512="0c5374abd20693f30e92fe7f610bab6e359a136380cd6ccce672a75854e2268404a3fece674ef0b4e5ee51b6659d2c5bc2a061b46738c763c3e0aa815e856f0e"
YOGA_DIR="${QF_YOGA_DIR:-$HOME/.cache/yoga-layout-$YOGA_VERSION}"

if [ -f "$YOGA_DIR/lib/libyoga.a" ] && [ -f "$YOGA_DIR/include/yoga/Yoga.h" ] &&
    [ "$(cat "$YOGA_DIR/VERSION" 2>/dev/null)" = "$YOGA_VERSION" ]; then
    exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "yoga: installing npm"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends npm
fi

mkdir -p "$(dirname "$YOGA_DIR")"
work="$(mktemp -d "$(dirname "$YOGA_DIR")/yoga-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "yoga: fetching yoga-layout@$YOGA_VERSION"
# npm pack only downloads the package tarball; it runs none of the package's scripts.
(cd "$work" && npm pack --silent "yoga-layout@$YOGA_VERSION" >/dev/null)
got="$(sha512sum "$work/yoga-layout-$YOGA_VERSION.tgz" | cut -d' ' -f1)"
if [ "$got" != "$YOGA_SHA512" ]; then
    echo "yoga: yoga-layout-$YOGA_VERSION.tgz does not match its recorded integrity ($got)" >&2
    exit 1
fi
tar -xzf "$work/yoga-layout-$YOGA_VERSION.tgz" -C "$work"

mkdir -p "$work/out/include/yoga" "$work/out/lib" "$work/obj"
cp "$work/package/sources/yoga/"*.h "$work/out/include/yoga/"
# The package's licence terms travel with the library.
cp "$work/package/package.json" "$work/out/lib/package.json"
CXX="${CXX:-c++}"
for src in "$work/package/sources/yoga/"*.cpp; do
    "$CXX" -std=c++14 -O2 -fPIC -w -I"$work/package/sources" -c "$src" -o "$work/obj/$(basename "$src" .cpp).o"
done
ar rcs "$work/out/lib/libyoga.a" "$work/obj/"*.o
echo "$YOGA_VERSION" >"$work/out/VERSION"

# Replace the folder in one step so that a build never sees half a library.
rm -rf "$YOGA_DIR.old"
if [ -d "$YOGA_DIR" ]; then mv "$YOGA_DIR" "$YOGA_DIR.old"; fi
mv "$work/out" "$YOGA_DIR"
rm -rf "$YOGA_DIR.old"
echo "yoga: built in $YOGA_DIR"
