// Shared by the page tests: headless Chromium with the flags this machine needs (no sandbox as
// root, no background traffic to a closed network) in a fresh profile folder the caller removes.
import { chromium } from "playwright-core";

export const chromiumFlags = ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];

export function launchChromium(executablePath, profile, viewport) {
  return chromium.launchPersistentContext(profile, { executablePath, headless: true, viewport, args: chromiumFlags });
}
