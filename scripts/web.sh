#!/bin/sh
# Builds the web page in out/web/: index.html, tm4 and raysweep compiled to
# WebAssembly with emscripten (each one .js file with its WebAssembly inside,
# so that the page also runs from file://), the terminal widget's files, and
# what makes it an installable page that opens offline over HTTP(S): its
# manifest, its icons (drawn from raysweep's icon) and its service worker,
# which names the build by a hash of the files shipped.
#   web.sh            (scripts/setup.sh web installs what it needs)
set -eu
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null 2>&1; then
  echo "web: emscripten is not installed (scripts/setup.sh web)" >&2
  exit 1
fi
# Debian's emscripten runs its optimizer on node with Debian's node modules;
# a node from elsewhere needs to be told where they are.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The widget from npm, as package-lock.json pins it; npm's cache stays in
# the clone too.
export npm_config_cache="$PWD/build-web/npm-cache"
if [ ! -f node_modules/@xterm/xterm/lib/xterm.js ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi

emcmake cmake -S web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web

# The icons' drawer is native: configured from the same list, without emcmake.
cmake -S web -B build-web/native -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web/native --target render_icon

rm -rf out/web
mkdir -p out/web
cp web/index.html web/page.js web/page.css web/manifest.webmanifest out/web/
cp build-web/tm4.js build-web/raysweep.js out/web/
cp node_modules/@xterm/xterm/lib/xterm.js node_modules/@xterm/xterm/css/xterm.css out/web/
for size in 192 512; do
  build-web/native/render_icon "$size" "out/web/icon-$size.png"
done
# The maskable one: the icon at 64 % of 512 (its 4:3 picture's corners on
# the safe zone's circle of 40 %), full bleed on the page's colour.
build-web/native/render_icon 327 build-web/icon-327.png
node web/maskable_icon.mjs build-web/icon-327.png 512 out/web/icon-maskable-512.png

# The service worker: the build's name, a hash of every other file shipped
# (their names and bytes), and the list of them, written into it.
files=$(cd out/web && LC_ALL=C ls)
build=$(cd out/web && printf '%s\n' $files | xargs sha256sum | sha256sum | cut -c1-16)
list=$(printf "'%s', " $files | sed 's/, $//')
sed -e "s/@BUILD@/$build/" -e "s/@FILES@/$list/" web/service_worker.js >out/web/service_worker.js
echo "web: out/web/ built ($(cat out/web/* | gzip -9 | wc -c) bytes gzipped in all)"
