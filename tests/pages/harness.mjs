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
