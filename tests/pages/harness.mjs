// Shared by the page tests: headless Chromium with the flags this machine needs (no sandbox as
// root, no background traffic to a closed network) in a fresh profile folder the caller removes.
import fs from "node:fs";
import http from "node:http";
import { chromium } from "playwright-core";

export const chromiumFlags = ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];

export function launchChromium(executablePath, profile, viewport) {
  return chromium.launchPersistentContext(profile, { executablePath, headless: true, viewport, args: chromiumFlags });
}

// The file with the type typeOf(file) gives, or 404 when there is none.
export function sendFile(res, file, typeOf) {
  if (!file || !fs.existsSync(file)) {
    res.writeHead(404, { "Content-Type": "text/plain" });
    res.end("not found");
    return;
  }
  res.writeHead(200, { "Content-Type": typeOf(file) });
  fs.createReadStream(file).pipe(res);
}

// An HTTP server on a free port of 127.0.0.1 and its base address.
export async function serveLocal(handler) {
  const server = http.createServer(handler);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}
