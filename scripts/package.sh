#!/usr/bin/env bash
# Builds the release zips build/dist/t846-<version>-win64.zip and -win32.zip: t846.exe (static,
# stripped), t846.bat (the host's menu entry) and the read-me texts in Japanese and English.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(t846 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
jobs=$(nproc)
dist=build/dist
mkdir -p "$dist"

for arch in win64 win32; do
    case $arch in
        win64) toolchain=cmake/mingw-w64-x86_64.cmake strip=x86_64-w64-mingw32-strip tests=ON ;;
        win32) toolchain=cmake/mingw-w64-i686.cmake strip=i686-w64-mingw32-strip tests=ON ;;
    esac
    cmake -S . -B "build/$arch" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DT846_TESTS=$tests >/dev/null
    cmake --build "build/$arch" -j"$jobs" --target t846

    stage=$dist/t846-$version-$arch
    rm -rf "$stage" && mkdir -p "$stage"
    "$strip" -o "$stage/t846.exe" "build/$arch/t846.exe"
    cp packaging/t846.bat packaging/readme-ja.txt packaging/readme-en.txt "$stage/"
    rm -f "$stage.zip"
    (cd "$stage" && zip -q -X "../t846-$version-$arch.zip" t846.exe t846.bat readme-ja.txt readme-en.txt)
    echo "packaged $dist/t846-$version-$arch.zip"
done
