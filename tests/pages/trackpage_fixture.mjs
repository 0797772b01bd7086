// What the track viewer page tests share (each trackpage_*.test.mjs runs on its own, so each fits
// the test limit on a loaded machine): the pages written by make_pages into a folder of the run,
// served on 127.0.0.1 with recording stand-ins at the configured map script addresses, headless
// Chromium, and the readers of the stand-ins' state.
// The fixture (see make_pages.cpp): track 0 of 5000 points (push at 50 and 3000, shake-on stop at
// 100), track 1 of 12 points (push at 5, shake-on at 8), track 2 of 40 points (push at 10).
import { before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { closeAll, launchChromium, openPage, sendFile, sendText, servedFile, serveLocal, tempDir } from "./harness.mjs";

export { iconDir, pageEscaperMismatches, shotDir } from "./harness.mjs";

const makePages = process.env.KRV_MAKE_PAGES;
export const STAMP = "20130325100000";
// The settings file as the program names it, moved by XDG_CONFIG_HOME to a folder whose name could
// end the script string or element it is written into.
export const SETTINGS_FILE = `/tmp/moved "cfg" </script> & 'x'/KRV_Tool/KRV_Tool.ini`;
export const TOO_MANY = 'WayPoints too much, may led browser lag; "OK" Only show first 2000 points. "Cancel" Show all points.';

let server, profile, context;
export let base, outDir;
export const requests = [];
export const serverFlags = { failScripts: false };
export const extraFiles = new Map(); // url path -> text, for the damaged-page cases

function serve(req, res) {
  const url = new URL(req.url, base);
  requests.push(url.pathname + url.search);
  if (extraFiles.has(url.pathname)) sendText(res, url.pathname, extraFiles.get(url.pathname));
  else sendFile(res, servedFile(url.pathname, { outDir, prefix: "/pages/", failScripts: serverFlags.failScripts }));
}

// The pages, their server and the browser, for the tests of the file that calls it.
export function useTrackPages() {
  before(async () => {
    assert.ok(makePages, "KRV_MAKE_PAGES names the page generator");
    ({ server, base } = await serveLocal(serve));
    outDir = tempDir("krv-pages-");
    execFileSync(makePages, [outDir, "--script-url", `${base}/maps/api/js`, "--ve-url", `${base}/mapcontrol/mapcontrol.ashx`,
      "--icon-base", `${base}/icons`, "--device", "Tom & <Jerry>", "--settings-file", SETTINGS_FILE]);
    ({ profile, context } = await launchChromium({ width: 1280, height: 800 }));
  });
  after(() => closeAll(context, server, [outDir, profile]));
}

// Records the script twins the page adds, and those it takes away again once they have run.
function watchTwins() {
  window.__twins = [];
  window.__twinsDone = [];
  const twin = (n) => n.tagName === "SCRIPT" && /\.xml\.js$/.test(n.src);
  new MutationObserver((records) => {
    for (const r of records) {
      for (const n of r.addedNodes) if (twin(n)) window.__twins.push(n.src.split("/").pop());
      for (const n of r.removedNodes) if (twin(n)) window.__twinsDone.push(n.src.split("/").pop());
    }
  }).observe(document, { childList: true, subtree: true });
}

// Opens a page and collects its script errors and dialogs. `answer` decides confirm boxes.
export const open = (url, { answer = true } = {}) => openPage(context, url, { answer, init: watchTwins });

// Live overlays of the Google Maps stand-in.
export function gmState(page) {
  return page.evaluate(() => {
    const m = window.__maps;
    const idx = (p) => nowTrack.indexOf(p); // markers hold the page's own position objects
    return {
      polylines: [...m.polylines].map((l) => ({ points: l.options.path.length, color: l.options.strokeColor,
        weight: l.options.strokeWeight, opacity: l.options.strokeOpacity })),
      markers: [...m.markers].map((k) => ({ icon: k.icon.url.split("/").pop(), index: idx(k.position) })),
      calls: m.calls.slice(),
    };
  });
}

export function veState(page) {
  return page.evaluate(() => {
    const v = window.__ve;
    const idx = (p) => nowTrack.indexOf(p);
    return {
      polylines: v.polylines.map((l) => ({ id: l.id, points: l.points.length, color: [l.color.R, l.color.G, l.color.B, l.color.A], width: l.width })),
      shapes: [...v.shapes].map((s) => ({ icon: /src="([^"]*)"/.exec(s.icon)[1].split("/").pop(), index: idx(s.point), title: s.title })),
      calls: v.calls.slice(),
    };
  });
}

export function byIcon(markers) {
  const out = {};
  for (const m of markers) (out[m.icon] ||= []).push(m.index);
  for (const k of Object.keys(out)) out[k].sort((a, b) => a - b);
  return out;
}

export function cells(page) {
  return page.evaluate(() => ["CName", "CPoint", "CTime", "CDis"].map((id) => document.getElementById(id).textContent));
}

// What entry value shows once its points are loaded: the line's points, or the push markers.
export const ENTRIES = [["0", { line: 5000 }], ["1", { line: 12 }], ["3", { push: 4 }], ["2", { line: 40 }]];

// Waits until the entry's points are drawn: a page opened from disk reads them from the data
// file's script twin, which loads after the page's own script has gone on.
export function drawn(page, gm, shown) {
  return page.waitForFunction(([gm, { line, push }]) => {
    const lines = gm ? [...window.__maps.polylines].map((l) => l.options.path.length) : window.__ve.polylines.map((l) => l.points.length);
    if (line) return allPushFlag == 0 && nowtotal == line && lines.length == 1 && lines[0] == line;
    const marks = gm ? window.__maps.markers.size : window.__ve.shapes.size;
    return allPushFlag == 1 && nowtotal == push && lines.length == 0 && marks == push;
  }, [gm, shown], { polling: 20 });
}

// The script twins the page added, by file name, in order.
export function twinsLoaded(page) {
  return page.evaluate(() => window.__twins);
}

// Speed and course of every point of a data file, read from its vv texts.
export function pointMotion(file) {
  const text = fs.readFileSync(path.join(outDir, file), "latin1");
  return [...text.matchAll(/vv="([^"]*)"/g)].map((m) => {
    const f = m[1].split("&lt;br&gt;");
    return { speed: parseInt(f[1].replace("Speed:", ""), 10), course: parseInt(f[3].replace("Course:", ""), 10) };
  });
}

// The icon rule written out independently: speed classes of 20 units, course classes of 10 degrees.
export function expectedSpeedIcon({ speed, course }) {
  const sc = speed >= 120 ? 6 : Math.floor(speed / 20);
  const c = course >= 360 ? course % 360 : course;
  return `SC_${sc}_${Math.round(c / 10)}.png`;
}
