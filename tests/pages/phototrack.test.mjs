// The generated photo-track pages in headless Chromium: served on 127.0.0.1 with the recording
// Google Maps stand-in, and opened from disk. Timers run on Playwright's fake clock, so every
// playback step is taken exactly when the test says.
// The fixture (see make_phototrack_pages.cpp): 10 points P0..P9 100 m apart going north, push at
// P4; items A on P3 (time fits P5), B 20 m east of P6, C a video half-way between P8 and P9, D a
// photo 1 km away with hostile text, E a photo 30 m beyond P9 whose time fits no point.
import { test, before, after, describe } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { closeAll, iconDir, launchChromium, openPage, pageEscaperMismatches, sendFile, sendText, servedFile, serveLocal, shotDir, tempDir }
  from "./harness.mjs";

const makePages = process.env.KRV_MAKE_PHOTOTRACK_PAGES;

let server, base, outDir, profile, context;
const serverFlags = { failScripts: false };
const extraFiles = new Map(); // url path -> text

function serve(req, res) {
  const url = new URL(req.url, base);
  if (extraFiles.has(url.pathname)) sendText(res, url.pathname, extraFiles.get(url.pathname));
  else sendFile(res, servedFile(url.pathname, { outDir, prefix: "/pages/", failScripts: serverFlags.failScripts }));
}

before(async () => {
  assert.ok(makePages, "KRV_MAKE_PHOTOTRACK_PAGES names the page generator");
  ({ server, base } = await serveLocal(serve));
  outDir = tempDir("krv-phototrack-");
  execFileSync(makePages, [outDir, "--script-url", `${base}/maps/api/js`, "--icon-base", `${base}/icons`, "--language", "1"]);
  const camera = path.join(iconDir, "img", "camera.png");
  if (iconDir && fs.existsSync(camera)) for (const name of ["PT_Photo0.jpg", "PT_Photo1.jpg"]) fs.copyFileSync(camera, path.join(outDir, name));
  ({ profile, context } = await launchChromium({ width: 1024, height: 700 }));
});

after(() => closeAll(context, server, [outDir, profile]));

// The clock stands still until a test runs it.
const open = (url) => openPage(context, url, { clock: true, runDue: true });

const pageUrl = (name) => `${base}/pages/${name}.html`;

// What the map shows: lines, markers by icon, the tracer's place and the information window.
function view(page) {
  return page.evaluate(() => {
    const m = window.__maps;
    const where = (pos) => {
      const p = track_polyline.indexOf(pos);
      if (p >= 0) return "P" + p;
      const i = photo_location.indexOf(pos);
      return i >= 0 ? "I" + i : "?";
    };
    const icons = {};
    for (const k of m.markers) {
      if (k === Tracer_marker) continue;
      const name = k.icon.url.split("/").pop();
      (icons[name] ||= []).push(where(k.position));
    }
    for (const v of Object.values(icons)) v.sort();
    return {
      lines: [...m.polylines].map((l) => ({ points: l.options.path.length, color: l.options.strokeColor, weight: l.options.strokeWeight })),
      icons,
      tracer: Tracer_marker && Tracer_marker.map ? where(Tracer_marker.getPosition()) : null,
      info: m.info.open ? { at: m.info.marker === Tracer_marker ? "tracer" : where(m.info.marker.getPosition()), content: m.info.content } : null,
      pending: Showphoto.length,
      run: Run,
    };
  });
}

function panel(page) {
  return page.evaluate(() => [DateNode, TimeNode, SpeedNode, AltiNode, ESTimeNode, ESJourneyNode, PointNode].map((n) => n && n.nodeValue));
}

async function step(page, ms) {
  await page.clock.runFor(ms);
  return view(page);
}

describe("photo-track page", () => {
  test("the page's script escapers are the shared ones", async () => {
    const { page, errors } = await open(pageUrl("PT_track"));
    assert.deepEqual(await pageEscaperMismatches(page), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("on load the track, its markers and the items are drawn and the tracer stands on the first point", async () => {
    const { page, errors } = await open(pageUrl("PT_track"));
    const v = await view(page);
    assert.deepEqual(v.lines, [{ points: 10, color: "#ff8800", weight: 4 }]);
    assert.deepEqual(v.icons, {
      "track_start.png": ["P0"], "track_end.png": ["P9"], "push_to_log.png": ["P4"],
      "PT_Photo0.jpg": ["I0", "I4"], "PT_Photo1.jpg": ["I1"], "movies.png": ["I2", "I3"],
    });
    assert.equal(v.tracer, "P0");
    assert.equal(await page.evaluate(() => Tracer_marker.icon.url.split("/").pop()), "user.png");
    assert.deepEqual(await panel(page), ["Date: 03/25/2013", "Time: 10:00:00", "Speed: 0 Km/h", "Altitude: 12 M",
      "Track_time: 0 h 0 m 0 s / 0 h 1 m 30 s", "Track_Distance: 0 Km 0 M / 0 Km 900 M", "Track points: 1/10"]);
    const buttons = await page.$$eval("#TraceControl > div", (cells) => cells.map((c) => [c.id, c.title, c.firstChild.src.split("/").pop()]));
    assert.deepEqual(buttons, [["TraceStop", "Stop", "stop.png"], ["TraceRun", "Pause", "pause.png"],
      ["TraceFast", "Fast", "fast.png"], ["TraceSlow", "Slow", "slow.png"]]);
    assert.equal(await page.$eval("#PageMessage", (e) => e.style.display), "none");
    const calls = await page.evaluate(() => window.__maps.calls.map((c) => c[0]));
    assert.deepEqual(calls.slice(-2), ["setCenter", "fitBounds"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("playback steps point by point, reveals each item once as the tracer passes it, and starts again", async () => {
    const { page, errors } = await open(pageUrl("PT_track"));
    assert.equal((await step(page, 500)).tracer, "P1");
    assert.equal((await step(page, 500)).tracer, "P2");
    // A lies exactly on P3: revealed there, the tracer stays on the point, the next step waits 5 s.
    let v = await step(page, 500);
    assert.deepEqual([v.tracer, v.info && v.info.at, v.pending], ["P3", "I0", 4]);
    assert.match(v.info.content, /<img src="PT_Photo0\.jpg" width="320" height="240"/);
    assert.match(v.info.content, /Description:\u00a0&lt;b&gt;bold&lt;\/b&gt;\u00a0&amp;\u00a0&lt;script&gt;x\(\)&lt;\/script&gt;/);
    assert.match(v.info.content, /^<a href="PT_Photo0\.jpg" target="_blank">Photo<\/a><hr\/>/, "an empty link target is the picture");
    assert.equal((await step(page, 4999)).tracer, "P3");
    v = await step(page, 1);
    assert.deepEqual([v.tracer, v.info], ["P4", null]);
    assert.equal((await step(page, 500)).tracer, "P5");
    // B is 20 m from P6 and nearer to it than to P7: the tracer moves onto B.
    v = await step(page, 500);
    assert.deepEqual([v.tracer, v.info.at, v.pending], ["I1", "I1", 3]);
    assert.match(v.info.content, /<img src="PT_Photo1\.jpg" alt=""/, "no size when the width is 0");
    assert.equal((await step(page, 5000)).tracer, "P7");
    // C lies on the segment P8-P9, 50 m from both ends.
    v = await step(page, 500);
    assert.deepEqual([v.tracer, v.info.at, v.pending], ["I2", "I2", 2]);
    assert.match(v.info.content, /<a href="https:\/\/video\.example\/watch\?v=1&amp;t=2" target="_blank">https:\/\/video\.example\/watch\?v=1&amp;t=2<\/a>/);
    // E is within 50 m of the last point: revealed there and shown 5 s before the next pass;
    // after the pass every item is pending again.
    v = await step(page, 5000);
    assert.deepEqual([v.tracer, v.info.at, v.pending], ["I4", "I4", 5]);
    assert.deepEqual((await panel(page)).slice(4), ["Track_time: 0 h 1 m 30 s / 0 h 1 m 30 s",
      "Track_Distance: 0 Km 900 M / 0 Km 900 M", "Track points: 10/10"]);
    assert.equal((await step(page, 4999)).tracer, "I4");
    assert.equal((await step(page, 1)).tracer, "P0");
    assert.deepEqual((await panel(page)).slice(2), ["Speed: 0 Km/h", "Altitude: 12 M", "Track_time: 0 h 0 m 0 s / 0 h 1 m 30 s",
      "Track_Distance: 0 Km 0 M / 0 Km 900 M", "Track points: 1/10"]);
    assert.equal(await page.evaluate(() => document.getElementById("SPDDiv").style.color), "rgb(186, 85, 211)");
    await step(page, 500);
    assert.deepEqual(await page.evaluate(() => [SpeedNode.nodeValue, document.getElementById("SPDDiv").style.color]),
      ["Speed: 30 Km/h", "rgb(0, 0, 255)"]);
    assert.equal(await page.evaluate(() => window.__hacked), undefined);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("with the photo-time filter a photo is revealed only at the point its time falls after", async () => {
    const { page, errors } = await open(pageUrl("PT_filter"));
    let v = await step(page, 1500);
    assert.deepEqual([v.tracer, v.info, v.pending], ["P3", null, 5], "A's time fits P5, not P3");
    v = await step(page, 1500);
    assert.deepEqual([v.tracer, v.info.at], ["I1", "I1"]);
    v = await step(page, 5500);
    assert.deepEqual([v.tracer, v.info.at], ["I2", "I2"], "a link ignores the filter");
    v = await step(page, 5000);
    assert.deepEqual([v.tracer, v.info.at], ["I4", "I4"], "at the last point the time does not count");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("pause, run, fast, slow and stop", async () => {
    const { page, errors } = await open(pageUrl("PT_track"));
    await page.hover("#TraceRun");
    assert.equal(await page.$eval("#TraceRun img", (i) => i.src.split("/").pop()), "pause2.png");
    await page.click("#TraceRun");
    assert.deepEqual(await page.$eval("#TraceRun", (c) => [c.title, c.firstChild.src.split("/").pop()]), ["Run", "run.png"]);
    assert.deepEqual([(await step(page, 3000)).tracer, (await view(page)).run], ["P0", false]);
    for (let k = 0; k < 10; k++) await page.click("#TraceFast");
    assert.equal(await page.evaluate(() => TimeOut), 150);
    await page.click("#TraceRun");
    let v = await view(page);
    assert.deepEqual([v.tracer, v.run], ["P1", true], "running again shows the next point at once");
    assert.equal(await page.$eval("#TraceRun", (c) => c.title), "Pause");
    assert.equal((await step(page, 149)).tracer, "P1");
    assert.equal((await step(page, 1)).tracer, "P2");
    await page.evaluate(() => { for (let k = 0; k < 120; k++) document.getElementById("TraceSlow").click(); });
    assert.equal(await page.evaluate(() => TimeOut), 5000);
    await page.click("#TraceSlow");
    assert.equal(await page.evaluate(() => TimeOut), 5000);

    await step(page, 150); // the step scheduled before the change: P3, where A is revealed
    await page.click("#TraceStop");
    v = await view(page);
    assert.deepEqual([v.tracer, v.info, v.pending, v.run], [null, null, 5, false]);
    assert.deepEqual((await panel(page)).slice(4), ["Track_time: 0 h 0 m 0 s / 0 h 1 m 30 s",
      "Track_Distance: 0 Km 0 M / 0 Km 900 M", "Track points: 1/10"]);
    assert.deepEqual(await page.evaluate(() => window.__maps.calls.at(-1)), ["panTo", 25, 121.5]);
    assert.deepEqual(await page.$eval("#TraceRun", (c) => c.title), "Run");
    assert.equal((await step(page, 6000)).tracer, null, "stopped stays stopped");
    await page.click("#TraceRun");
    assert.equal((await view(page)).tracer, "P0", "run after stop starts from the first point");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a click on an item or on the tracer pauses the playback; hostile item text stays text", async () => {
    const { page, errors } = await open(pageUrl("PT_track"));
    await step(page, 500);
    let v = await page.evaluate(() => {
      google.maps.event.trigger(PhotoMark[3], "click");
      return [Run, window.__maps.info.content];
    });
    assert.equal(v[0], false);
    assert.ok(!v[1].includes("<img src=x") && !v[1].includes("<script"), v[1]);
    assert.match(v[1], /^<a>Photo<\/a><hr\/>.*<div><a href="&lt;img src=x onerror=&quot;window\.__hacked=3&quot;&gt;" target="_blank">/);
    assert.match(v[1], /<div>&quot;&gt;&lt;\/div&gt;&lt;\/script&gt;&lt;script&gt;window\.__hacked=1&lt;\/script&gt;<\/div>/);
    assert.equal((await step(page, 2000)).tracer, "P1");
    await page.click("#TraceRun");
    v = await page.evaluate(() => {
      google.maps.event.trigger(Tracer_marker, "click");
      return [Run, window.__maps.info.content];
    });
    assert.equal(v[0], false);
    assert.match(v[1], /^<p align="left">Latitude: 25\.0018<br>Longitude: 121\.5<br>Time: 2013-03-25T10:00:20Z\+08:00<br>Speed: 40\.00 km\/hr<br>/);
    // A start marker's window, with the map panned to it.
    v = await page.evaluate(() => {
      google.maps.event.trigger(Marks[0], "click");
      return [window.__maps.info.content, window.__maps.calls.at(-1)];
    });
    assert.match(v[0], /^<p align="left">\(Start Point\)<br>Latitude: 25<br>Longitude: 121\.5<br>Time: 2013-03-25T10:00:00Z/);
    assert.deepEqual(v[1], ["panTo", 25, 121.5]);
    assert.equal(await page.evaluate(() => window.__hacked), undefined);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a page without a track shows only the items: no line, controls or playback", async () => {
    const { page, errors } = await open(pageUrl("PT_items"));
    const v = await step(page, 3000);
    assert.deepEqual([v.lines, v.tracer], [[], null]);
    assert.deepEqual(v.icons, { "PT_Photo0.jpg": ["I0", "I4"], "PT_Photo1.jpg": ["I1"], "movies.png": ["I2", "I3"] });
    assert.deepEqual(await page.evaluate(() => [window.__maps.map.controls[1].length, window.__maps.map.controls[7].length,
      typeof nowPushTrack, PhotoMark.length]), [0, 0, "undefined", 0]);
    const info = await page.evaluate(() => {
      google.maps.event.trigger([...window.__maps.markers][1], "click");
      return window.__maps.info;
    });
    assert.equal(info.open, true);
    assert.match(info.content, /<a href="PT_Photo1\.jpg" target="_blank">Photo<\/a>/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a track of one point is not played; stop shows that point", async () => {
    const { page, errors } = await open(pageUrl("PT_one"));
    const v = await step(page, 2000);
    assert.equal(v.tracer, null);
    assert.deepEqual(v.icons, { "track_start.png": ["P0"], "track_end.png": ["P0"] });
    assert.deepEqual(await panel(page), ["Date", "Time", "Speed", "Altitude", "Track_time", "Track_Distance", "Track points"]);
    await page.click("#TraceStop");
    assert.deepEqual((await panel(page)).slice(2), ["Speed: 0 Km/h", "Altitude: 12 M", "Track_time: 0 h 0 m 0 s / 0 h 0 m 0 s",
      "Track_Distance: 0 Km 0 M / 0 Km 0 M", "Track points: 1/1"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("an imperial page in another language shows its units and labels", async () => {
    const { page, errors } = await open(pageUrl("PT_imperial"));
    await step(page, 500);
    assert.deepEqual((await panel(page)).slice(2), ["速度: 18.64 Mile/h", "高度: 42 Ft",
      "軌跡時間: 0 h 0 m 10 s / 0 h 1 m 30 s", "軌跡距離: 0 Mile 328 Ft / 0 Mile 2952 Ft", "記錄點數: 2/10"]);
    assert.deepEqual(await page.$$eval("#TraceControl > div", (c) => c.map((x) => x.title)), ["停止", "暫停", "加速", "減速"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("opened from disk, the page reads its data file's script twin", async () => {
    const { page, errors } = await open(`file://${outDir}/PT_track.html`);
    // The twin loads after the page's own script has run; then the track and the items are drawn.
    await page.waitForFunction(() => track_polyline.length == 10 && PhotoMark.length == 5, null, { polling: 20 });
    let v = await view(page);
    assert.deepEqual([v.lines.map((l) => l.points), v.tracer, v.pending], [[10], "P0", 5]);
    v = await step(page, 1500);
    assert.deepEqual([v.tracer, v.info.at], ["P3", "I0"]);
    assert.equal(await page.$eval("#PageMessage", (e) => e.style.display), "none");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("without its map script the page runs and says so; a data file that loads neither way is named", async () => {
    serverFlags.failScripts = true;
    try {
      const { page, errors } = await open(pageUrl("PT_track"));
      assert.match(await page.$eval("#PageMessage", (e) => e.textContent), /map service is unavailable/);
      await page.clock.runFor(2000);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      serverFlags.failScripts = false;
    }
    // Served from a folder with neither the data file nor its twin.
    extraFiles.set("/broken/PT.html", fs.readFileSync(path.join(outDir, "PT_track.html"), "utf8"));
    const { page, errors } = await open(`${base}/broken/PT.html`);
    await page.waitForFunction(() => document.getElementById("PageMessage").textContent, null, { polling: 20 });
    assert.equal(await page.$eval("#PageMessage", (e) => e.textContent), "The data file PT_track.xml could not be loaded.");
    const v = await step(page, 2000);
    assert.deepEqual([v.lines, v.tracer, v.icons], [[], null, {}]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("screenshot of a reveal", async () => {
    const { page, errors } = await open(pageUrl("PT_track"));
    await step(page, 3500);
    await page.clock.runFor(50);
    await page.screenshot({ path: path.join(shotDir, "phototrack.png") });
    if (iconDir) {
      const broken = await page.$$eval("#myMap img", (imgs) => imgs.filter((i) => !i.complete || i.naturalWidth === 0).map((i) => i.src));
      assert.deepEqual(broken, [], "every icon the page names exists");
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
});
