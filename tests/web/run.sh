#!/bin/sh
# Runs the browser test against out/web/, or says why it cannot and exits 77
# (CTest's skip).
#   run.sh WEB_REFERENCE RENDER_ICON
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
reference=$1
render_icon=$2
chromium=${CHROMIUM:-/usr/bin/chromium}

skip() {
  echo "web_page: skipped: $1" >&2
  exit 77
}
[ -x "$chromium" ] || skip "no Chromium at $chromium (scripts/setup.sh web installs it)"
command -v node >/dev/null 2>&1 || skip "no node (scripts/setup.sh web installs it)"
[ -f "$root/node_modules/puppeteer-core/package.json" ] || skip "no puppeteer-core in node_modules (scripts/web.sh installs it)"
[ -f "$root/out/web/tm4.js" ] && [ -f "$root/out/web/raysweep.js" ] || skip "the page is not built (scripts/web.sh)"

CHROMIUM=$chromium WEB_REFERENCE=$reference RENDER_ICON=$render_icon exec node --test --test-reporter=tap "$root/tests/web/browser_test.mjs"
