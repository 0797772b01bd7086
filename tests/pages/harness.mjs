// Shared by the page tests: headless Chromium with the flags this machine needs (no sandbox as
// root, no background traffic to a closed network) in a fresh profile folder, a server on
// 127.0.0.1 with the map-script stand-ins, and the opening of pages and the clean-up after a file.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const pagesDir = path.dirname(fileURLToPath(import.meta.url));
export const chromiumPath = process.env.KRV_CHROMIUM || "/usr/bin/chromium";
export const iconDir = process.env.KRV_ICON_DIR || "";
export const shotDir = process.env.KRV_SHOT_DIR || os.tmpdir();

export const chromiumFlags = ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];

export const tempDir = (prefix) => fs.mkdtempSync(path.join(os.tmpdir(), prefix));

// Chromium in a fresh profile folder, which closeAll removes.
export async function launchChromium(viewport) {
  const profile = tempDir("krv-chromium-");
  const context = await chromium.launchPersistentContext(profile,
    { executablePath: chromiumPath, headless: true, viewport, args: chromiumFlags });
  return { profile, context };
}

export function contentType(file) {
  if (file.endsWith(".js") || file.endsWith(".ashx")) return "text/javascript";
  if (file.endsWith(".html") || file.endsWith(".htm")) return "text/html; charset=utf-8";
  if (file.endsWith(".xml")) return "text/xml";
  if (file.endsWith(".png") || file.endsWith(".jpg")) return "image/png"; // the fixtures' photos are copies of an icon
  if (file.endsWith(".gif")) return "image/gif";
  if (file.endsWith(".bmp")) return "image/bmp";
  return "application/octet-stream";
}

// The file a page asks for: a map-script stand-in (none while failScripts, as when the map service
// is down), a program icon, or a generated file below `prefix`, served from outDir; else null.
export function servedFile(pathname, { outDir, prefix, failScripts = false }) {
  if (pathname === "/maps/api/js") return failScripts ? null : path.join(pagesDir, "standin/gmaps.js");
  if (pathname === "/mapcontrol/mapcontrol.ashx") return failScripts ? null : path.join(pagesDir, "standin/vemap.js");
  if (pathname.startsWith("/icons/img/") && iconDir) return path.join(iconDir, "img", path.basename(pathname));
  if (pathname.startsWith(prefix)) return path.join(outDir, path.basename(pathname));
  return null;
}

// The file with its type, or 404 when there is none.
export function sendFile(res, file) {
  if (!file || !fs.existsSync(file)) {
    res.writeHead(404, { "Content-Type": "text/plain" });
    res.end("not found");
    return;
  }
  res.writeHead(200, { "Content-Type": contentType(file) });
  fs.createReadStream(file).pipe(res);
}

// A text a test made up, with the type of the path it stands at.
export function sendText(res, pathname, text) {
  res.writeHead(200, { "Content-Type": contentType(pathname) });
  res.end(text);
}

// An HTTP server on a free port of 127.0.0.1 and its base address.
export async function serveLocal(handler) {
  const server = http.createServer(handler);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}

// Opens url in a new page and collects its script errors and its dialogs ({ type, message }).
// Options: answer, accept a confirm box (every other box is dismissed); consoleErrors, console
// errors and failed responses count as errors too; init, a script run in the page before its own;
// clock, the page's timers run on Playwright's fake clock, standing still from one second after its
// start until a test runs it; runDue, then run the timers due at the load (the map stand-in draws
// its controls in a timer of its own).
export async function openPage(context, url, { answer = false, consoleErrors = false, init, clock = false, runDue = false } = {}) {
  const page = await context.newPage();
  const errors = [];
  const dialogs = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (consoleErrors) {
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("response", (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  }
  page.on("dialog", async (d) => {
    dialogs.push({ type: d.type(), message: d.message() });
    if (d.type() === "confirm" && answer) await d.accept();
    else await d.dismiss();
  });
  if (init) await page.addInitScript(init);
  if (clock) {
    await page.clock.install({ time: new Date("2026-01-01T00:00:00Z") });
    await page.clock.pauseAt(new Date("2026-01-01T00:00:01Z"));
  }
  await page.goto(url);
  await page.waitForFunction(() => document.readyState === "complete");
  if (clock && runDue) await page.clock.runFor(0);
  return { page, errors, dialogs };
}

// What a test file's before() opened: the browser, the server and the temporary folders.
export async function closeAll(context, server, dirs) {
  if (context) await context.close();
  if (server) server.close();
  for (const dir of dirs) if (dir) fs.rmSync(dir, { recursive: true, force: true });
}

// The script escapers every map page carries with its page helpers (HtmlText, LinesHtml,
// SafeUrl): each case is a call and what it must give, the same on every page.
export const pageEscaperCases = [
  ["HtmlText", "a<b>&'\"c", "a&lt;b&gt;&amp;&#39;&quot;c"],
  ["HtmlText", "&amp; </script>", "&amp;amp; &lt;/script&gt;"],
  ["HtmlText", null, ""],
  ["HtmlText", 12.5, "12.5"],
  // A data file's line break reaches the script as "<br>" and stays one; other markup is text.
  ["LinesHtml", "2013-03-25<br>Speed: 5 & <b>", "2013-03-25<br>Speed: 5 &amp; &lt;b&gt;"],
  ["LinesHtml", null, ""],
  ["SafeUrl", "http://a.example/p.jpg", "http://a.example/p.jpg"],
  ["SafeUrl", "  HTTPS://a.example/p.jpg?x=1&y=2 ", "HTTPS://a.example/p.jpg?x=1&y=2"],
  ["SafeUrl", "PTGM_1_Photo0.jpg", "PTGM_1_Photo0.jpg"],
  ["SafeUrl", "photos/My Photo.jpg", "photos/My Photo.jpg"],
  ["SafeUrl", "../p.jpg?v=a:b", "../p.jpg?v=a:b"],
  ["SafeUrl", "javascript:alert(1)", ""],
  ["SafeUrl", " JavaScript:alert(1)", ""],
  ["SafeUrl", "java\tscript:alert(1)", ""],
  ["SafeUrl", "data:image/png;base64,AAAA", ""],
  ["SafeUrl", "file:///etc/passwd", ""],
  ["SafeUrl", "C:\\KRV505\\SYS\\ICON\\7.bmp", ""],
  ["SafeUrl", "//evil.example/p.jpg", ""],
  ["SafeUrl", "\\\\evil\\p.jpg", ""],
  ["SafeUrl", "p.jpg\n", ""],
  ["SafeUrl", "p.jpg\t", ""],
  ["SafeUrl", null, ""],
];

// The cases the page answers otherwise, as [call, argument, answer, wanted]; [] when all agree.
export function pageEscaperMismatches(page) {
  return page.evaluate((cases) => cases
    .map(([name, arg, want]) => [name, arg, typeof window[name] == "function" ? window[name](arg) : "(none)", want])
    .filter(([, , got, want]) => got !== want), pageEscaperCases);
}
