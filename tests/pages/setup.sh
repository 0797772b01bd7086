#!/usr/bin/env bash
# Installs the page tests' node modules (playwright-core only; it drives /usr/bin/chromium and never
# downloads a browser) when they are missing or older than the lock file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
stamp=node_modules/.package-lock.json
if [ -f "$stamp" ] && [ -d node_modules/playwright-core ] && [ ! package-lock.json -nt "$stamp" ]; then
  exit 0
fi
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
