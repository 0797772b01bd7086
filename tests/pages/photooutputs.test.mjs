// The geotagging window's map pages as their writers make them, in headless Chromium with the
// recording Google Maps stand-in: the photo map page shows one marker per placed item (served and
// opened from disk, where it reads its data file's script twin), and the photo-track package draws
// its track and reveals its photo during playback, served and from disk. Timers run on
// Playwright's fake clock.
import { test, before, after, describe } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { closeAll, iconDir, launchChromium, openPage, sendFile, servedFile, serveLocal, shotDir, tempDir } from "./harness.mjs";

const makeOutputs = process.env.KRV_MAKE_PHOTO_OUTPUTS;

let server, base, outDir, profile, context;

function serve(req, res) {
  const url = new URL(req.url, base);
  sendFile(res, servedFile(url.pathname, { outDir, prefix: "/out/" }));
}

before(async () => {
  assert.ok(makeOutputs, "KRV_MAKE_PHOTO_OUTPUTS names the output generator");
  ({ server, base } = await serveLocal(serve));
  outDir = tempDir("krv-photo-outputs-");
  const picture = path.join(outDir, "picture.png");
  const camera = path.join(iconDir, "img", "camera.png");
  if (iconDir && fs.existsSync(camera)) fs.copyFileSync(camera, picture);
  else fs.writeFileSync(picture, "not a picture");
  execFileSync(makeOutputs, [outDir, picture, "--script-url", `${base}/maps/api/js`, "--icon-base", `${base}/icons`]);
  ({ profile, context } = await launchChromium({ width: 1024, height: 700 }));
});

after(() => closeAll(context, server, [outDir, profile]));

const open = (url) => openPage(context, url, { clock: true, runDue: true });

// Markers by icon file, lines, the tracer's place and the open information window.
function view(page) {
  return page.evaluate(() => {
    const m = window.__maps;
    const where = (pos) => {
      const p = typeof track_polyline == "undefined" ? -1 : track_polyline.indexOf(pos);
      if (p >= 0) return "P" + p;
      const i = photo_location.indexOf(pos);
      return i >= 0 ? "I" + i : "?";
    };
    const icons = {};
    for (const k of m.markers) {
      if (typeof Tracer_marker != "undefined" && k === Tracer_marker) continue;
      const name = k.icon.url.split("/").pop();
      (icons[name] ||= []).push(where(k.position));
    }
    return {
      lines: [...m.polylines].map((l) => l.options.path.length),
      icons,
      items: photo_location.length,
      tracer: typeof Tracer_marker != "undefined" && Tracer_marker && Tracer_marker.map ? where(Tracer_marker.getPosition()) : null,
      info: m.info.open ? { at: where(m.info.marker.getPosition()), content: m.info.content } : null,
    };
  });
}

describe("photo map page", () => {
  for (const [how, url] of [["served", () => `${base}/out/PGM_Photo3.html`], ["opened from disk", () => `file://${outDir}/PGM_Photo3.html`]]) {
    test(`${how}: one marker per placed item and no track`, async () => {
      const { page, errors } = await open(url());
      // From disk the items come from the data file's script twin, which loads after the page's script.
      await page.waitForFunction(() => photo_location.length == 4, null, { polling: 20 });
      const v = await view(page);
      assert.equal(v.items, 4);
      assert.deepEqual(v.icons, {
        "PGM_Photo0.jpg": ["I0"], "PGM_Photo1.jpg": ["I1"], "p.jpg?a=1&b=2": ["I2"], "movies.png": ["I3"],
      });
      assert.deepEqual(v.lines, []);
      assert.equal(v.tracer, null);
      assert.equal(await page.$eval("#PageMessage", (e) => e.style.display), "none");
      // The description is text with its line breaks, apostrophes and quotes intact.
      await page.evaluate(() => {
        const first = [...window.__maps.markers].find((k) => k.position === photo_location[0]);
        google.maps.event.trigger(first, "click");
      });
      const info = (await view(page)).info;
      assert.ok(info, "a click opens the item's window");
      assert.match(info.content, /Photo\sA\.JPG\sit&#39;s\s&lt;b&gt;here&lt;\/b&gt;\s&amp;\s&quot;there&quot;<\/div>/);
      assert.match(info.content, /<br>Latitude:\u00a0/);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe("photo-track package", () => {
  for (const [how, url] of [["served", () => `${base}/out/PTGM_20130325100000.html`],
    ["opened from disk", () => `file://${outDir}/PTGM_20130325100000.html`]]) {
    test(`${how}: draws the track and reveals the photo and the link as the tracer passes them`, async () => {
      const { page, errors } = await open(url());
      await page.waitForFunction(() => track_polyline.length == 10, null, { polling: 20 });
      let v = await view(page);
      assert.deepEqual(v.lines, [10]);
      assert.equal(v.items, 2);
      assert.deepEqual(v.icons["track_start.png"], ["P0"]);
      assert.deepEqual(v.icons["push_to_log.png"], ["P4"]);
      assert.deepEqual(v.icons["PTGM_20130325100000_Photo0.jpg"], ["I0"]);
      assert.equal(v.tracer, "P0");
      await page.clock.runFor(1500);
      v = await view(page);
      assert.deepEqual([v.tracer, v.info && v.info.at], ["P3", "I0"], "the photo on point 3 is revealed there");
      assert.match(v.info.content, /<img src="PTGM_20130325100000_Photo0\.jpg" width="320" height="240"/);
      await page.clock.runFor(5000 + 500 + 500);
      v = await view(page);
      assert.deepEqual([v.tracer, v.info && v.info.at], ["I1", "I1"], "the link 20 m from point 6");
      if (how === "served") await page.screenshot({ path: path.join(shotDir, "photo_track_package.png") });
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
