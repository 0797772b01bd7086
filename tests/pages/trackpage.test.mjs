// The generated track viewer pages in headless Chromium: served on 127.0.0.1 with recording
// stand-ins at the configured map script addresses, and opened from disk.
// The fixture (see make_pages.cpp): track 0 of 5000 points (push at 50 and 3000, shake-on stop at
// 100), track 1 of 12 points (push at 5, shake-on at 8), track 2 of 40 points (push at 10).
import { test, before, after, describe } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { closeAll, iconDir, launchChromium, openPage, pageEscaperMismatches, sendFile, sendText, servedFile, serveLocal, shotDir, tempDir }
  from "./harness.mjs";

const makePages = process.env.KRV_MAKE_PAGES;
const STAMP = "20130325100000";
// The settings file as the program names it, moved by XDG_CONFIG_HOME to a folder whose name could
// end the script string or element it is written into.
const SETTINGS_FILE = `/tmp/moved "cfg" </script> & 'x'/KRV_Tool/KRV_Tool.ini`;
const TOO_MANY = 'WayPoints too much, may led browser lag; "OK" Only show first 2000 points. "Cancel" Show all points.';

let server, base, outDir, profile, context;
const requests = [];
const serverFlags = { failScripts: false };
const extraFiles = new Map(); // url path -> text, for the damaged-page cases

function serve(req, res) {
  const url = new URL(req.url, base);
  requests.push(url.pathname + url.search);
  if (extraFiles.has(url.pathname)) sendText(res, url.pathname, extraFiles.get(url.pathname));
  else sendFile(res, servedFile(url.pathname, { outDir, prefix: "/pages/", failScripts: serverFlags.failScripts }));
}

before(async () => {
  assert.ok(makePages, "KRV_MAKE_PAGES names the page generator");
  ({ server, base } = await serveLocal(serve));
  outDir = tempDir("krv-pages-");
  execFileSync(makePages, [outDir, "--script-url", `${base}/maps/api/js`, "--ve-url", `${base}/mapcontrol/mapcontrol.ashx`,
    "--icon-base", `${base}/icons`, "--device", "Tom & <Jerry>", "--settings-file", SETTINGS_FILE]);
  ({ profile, context } = await launchChromium({ width: 1280, height: 800 }));
});

after(() => closeAll(context, server, [outDir, profile]));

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
const open = (url, { answer = true } = {}) => openPage(context, url, { answer, init: watchTwins });

// Live overlays of the Google Maps stand-in.
function gmState(page) {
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

function veState(page) {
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

function byIcon(markers) {
  const out = {};
  for (const m of markers) (out[m.icon] ||= []).push(m.index);
  for (const k of Object.keys(out)) out[k].sort((a, b) => a - b);
  return out;
}

function cells(page) {
  return page.evaluate(() => ["CName", "CPoint", "CTime", "CDis"].map((id) => document.getElementById(id).textContent));
}

// What entry value shows once its points are loaded: the line's points, or the push markers.
const ENTRIES = [["0", { line: 5000 }], ["1", { line: 12 }], ["3", { push: 4 }], ["2", { line: 40 }]];

// Waits until the entry's points are drawn: a page opened from disk reads them from the data
// file's script twin, which loads after the page's own script has gone on.
function drawn(page, gm, shown) {
  return page.waitForFunction(([gm, { line, push }]) => {
    const lines = gm ? [...window.__maps.polylines].map((l) => l.options.path.length) : window.__ve.polylines.map((l) => l.points.length);
    if (line) return allPushFlag == 0 && nowtotal == line && lines.length == 1 && lines[0] == line;
    const marks = gm ? window.__maps.markers.size : window.__ve.shapes.size;
    return allPushFlag == 1 && nowtotal == push && lines.length == 0 && marks == push;
  }, [gm, shown], { polling: 20 });
}

// The script twins the page added, by file name, in order.
function twinsLoaded(page) {
  return page.evaluate(() => window.__twins);
}

// Speed and course of every point of a data file, read from its vv texts.
function pointMotion(file) {
  const text = fs.readFileSync(path.join(outDir, file), "latin1");
  return [...text.matchAll(/vv="([^"]*)"/g)].map((m) => {
    const f = m[1].split("&lt;br&gt;");
    return { speed: parseInt(f[1].replace("Speed:", ""), 10), course: parseInt(f[3].replace("Course:", ""), 10) };
  });
}

// The icon rule written out independently: speed classes of 20 units, course classes of 10 degrees.
function expectedSpeedIcon({ speed, course }) {
  const sc = speed >= 120 ? 6 : Math.floor(speed / 20);
  const c = course >= 360 ? course % 360 : course;
  return `SC_${sc}_${Math.round(c / 10)}.png`;
}

describe("Google Maps page", () => {
  const gm = () => `${base}/pages/GM_${STAMP}.html`;

  test("the page's script escapers are the shared ones", async () => {
    const { page, errors } = await open(gm());
    assert.deepEqual(await pageEscaperMismatches(page), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("on load the last track is drawn with start and end markers in blue, width 5", async () => {
    const { page, errors } = await open(gm());
    assert.deepEqual(errors, []);
    assert.ok(requests.some((r) => r === "/maps/api/js?sensor=false"), "map script loaded from the configured address");
    const s = await gmState(page);
    assert.deepEqual(s.polylines, [{ points: 40, color: "#0000ff", weight: 5, opacity: 1 }]);
    assert.deepEqual(byIcon(s.markers), { "track_start.png": [0], "track_end.png": [39] });
    assert.deepEqual(s.calls.map((c) => c[0]), ["setCenter", "fitBounds"]);
    assert.equal(await page.$eval("#alltrack", (e) => e.value), "2", "the last track, not the push entry");
    assert.deepEqual(await cells(page), ["2013_03_25 21:08:40", "40", "0h:3m:15s", "2.34km"]);
    const table = await page.$eval("#Myform", (f) => f.textContent.replace(/\s+/g, " "));
    assert.match(table, /Device Name\s*Tom & <Jerry>/, "device name shown as text");
    assert.match(table, /Total Track\s*3/);
    assert.match(table, /Total points\s*5052/);
    assert.equal(await page.$eval("#PageMessage", (e) => e.style.display), "none");
    await page.close();
  });

  test("choosing another track redraws it with its shake marker; Show Push LOG adds its push point", async () => {
    const { page, errors, dialogs } = await open(gm());
    await page.selectOption("#alltrack", "1");
    let s = await gmState(page);
    assert.deepEqual(s.polylines.map((p) => p.points), [12]);
    assert.deepEqual(byIcon(s.markers), { "track_start.png": [0], "track_end.png": [11], "marker.png": [7] });
    assert.deepEqual(await cells(page), ["2013_03_25 19:56:40", "12", "0h:11m:50s", "0.22km"]);
    await page.selectOption("#show_point_select", "2");
    s = await gmState(page);
    assert.deepEqual(byIcon(s.markers)["push_to_log.png"], [4]);
    await page.selectOption("#show_point_select", "30");
    assert.deepEqual(dialogs, [{ type: "alert", message: "Show Points interval too large. No points show up." }]);
    await page.selectOption("#colorselect", "#ff0000");
    await page.selectOption("#Widthselect", "9");
    s = await gmState(page);
    assert.deepEqual(s.polylines, [{ points: 12, color: "#ff0000", weight: 9, opacity: 1 }]);
    assert.equal(await page.$eval("#colorselect", (e) => e.style.backgroundColor), "rgb(255, 0, 0)");
    // A marker's description: kind, number, position and the point's text with its line breaks.
    const info = await page.evaluate(() => {
      google.maps.event.trigger(Marks.find((m) => m.icon === iconpower), "click");
      return [window.__maps.info.content, document.getElementById("ToPoint").value];
    });
    assert.match(info[0], /^<p align="left">\(Shake Power on\)Point number #8<br>Latitude: [0-9.]+<br>Longitude: [0-9.]+<br>Time: 2013-03-25T20:07:50Z\+08:00<br>Speed: 0 km\/hr<br>Altitude: 5 m<br>Course: 0 deg\.<br>Arrived on:<br>2013-03-25T19:57:40Z\+08:00<br>Stopped for:<br>0 days 0 hr 10 min 10 sec\.<br><\/p>$/);
    assert.equal(info[1], "8");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the push entry marks every push point, draws no line and ignores colour changes", async () => {
    const { page, errors } = await open(gm());
    await page.selectOption("#alltrack", "3");
    let s = await gmState(page);
    assert.deepEqual(s.polylines, []);
    assert.deepEqual(byIcon(s.markers), { "push_to_log.png": [0, 1, 2, 3] });
    assert.equal(await page.$eval("#show_point_select", (e) => e.value), "2");
    assert.deepEqual(await cells(page), ["All Push LOG Points", "4", "", ""]);
    await page.selectOption("#colorselect", "#00ff00");
    await page.selectOption("#show_point_select", "10");
    s = await gmState(page);
    assert.deepEqual(s.polylines, []);
    assert.equal(await page.$eval("#show_point_select", (e) => e.value), "2");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("interval markers carry the speed-class icon of their point's speed and course", async () => {
    const { page, errors } = await open(gm());
    await page.selectOption("#alltrack", "0");
    await page.selectOption("#show_point_select", "7");
    const s = await gmState(page);
    const groups = byIcon(s.markers);
    assert.deepEqual(groups["track_start.png"], [0]);
    assert.deepEqual(groups["track_end.png"], [4999]);
    assert.deepEqual(groups["marker.png"], [99]);
    const motion = pointMotion(`GTK_${STAMP}_0.xml`);
    const interval = s.markers.filter((m) => m.icon.startsWith("SC_")).sort((a, b) => a.index - b.index);
    assert.deepEqual(interval.map((m) => m.index), Array.from({ length: 714 }, (_, k) => (k + 1) * 7));
    for (const m of interval) assert.equal(m.icon, expectedSpeedIcon(motion[m.index]), `point ${m.index}`);
    assert.equal(new Set(interval.map((m) => m.icon.split("_")[1])).size, 7, "the fixture spans the speed classes");
    assert.equal(new Set(interval.map((m) => m.icon.split("_")[2])).size, 37, "and the course classes");
    // Class edges, straight through the page's own function.
    const table = [[0, 0], [19, 4], [20, 5], [39, 355], [40, 360], [119, 365], [120, 180], [150, 359]];
    const icons = await page.evaluate((t) => t.map(([speed, course]) => SpeedIcon({ speed, course }).url.split("/").pop()), table);
    assert.deepEqual(icons, ["SC_0_0.png", "SC_0_0.png", "SC_1_1.png", "SC_1_36.png", "SC_2_0.png", "SC_5_1.png",
      "SC_6_18.png", "SC_6_36.png"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const [answer, count, last] of [[true, 2000, 2000], [false, 4998, 4998]]) {
    test(`interval 1 on 5000 points asks first; ${answer ? "OK" : "Cancel"} places ${count} markers`, async () => {
      const { page, errors, dialogs } = await open(gm(), { answer });
      await page.selectOption("#alltrack", "0");
      await page.selectOption("#show_point_select", "1");
      assert.deepEqual(dialogs, [{ type: "confirm", message: TOO_MANY }]);
      const s = await gmState(page);
      const interval = s.markers.filter((m) => m.icon.startsWith("SC_")).map((m) => m.index).sort((a, b) => a - b);
      assert.equal(interval.length, count);
      assert.equal(interval[0], 1);
      assert.equal(interval[interval.length - 1], last);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test("GoToPoint corrects bad entries and marks inner points only", async () => {
    const { page, errors } = await open(gm());
    const cases = [
      // entry, box afterwards, centred on, go-to marker on
      ["0", "1", 0, null],
      ["abc", "1", 0, null],
      ["", "1", 0, null],
      ["-3", "1", 0, null],
      ["99", "40", 39, null],
      ["40", "40", 39, null],
      ["20", "20", null, 19],
      ["2", "2", null, 1],
    ];
    for (const [entry, box, centred, marked] of cases) {
      const before = (await gmState(page)).calls.length;
      await page.fill("#ToPoint", entry);
      await page.click("#gotopoint");
      const s = await gmState(page);
      assert.equal(await page.$eval("#ToPoint", (e) => e.value), box, `entry ${JSON.stringify(entry)}`);
      const current = await page.evaluate(() => nowCurrentPoint && nowTrack.indexOf(nowCurrentPoint.getPosition()));
      assert.equal(current, marked, `go-to marker for ${JSON.stringify(entry)}`);
      const calls = s.calls.slice(before);
      if (centred !== null) {
        const [lat, lng] = await page.evaluate((i) => [nowTrack[i].lat(), nowTrack[i].lng()], centred);
        assert.deepEqual(calls, [["setCenter", lat, lng]], `centre for ${JSON.stringify(entry)}`);
      }
      assert.equal(s.markers.filter((m) => m.icon === "center.png").length, marked === null ? 0 : 1);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Served, every data file is read by request; from disk the browser refuses that and the page
  // loads each entry's script twin instead, only when the entry is chosen.
  for (const [how, url] of [["served", () => gm()], ["opened from disk", () => `file://${outDir}/GM_${STAMP}.html`]]) {
    test(`${how}, every entry draws its track when chosen`, async () => {
      const { page, errors } = await open(url());
      await drawn(page, true, { line: 40 });
      for (const [value, shown] of ENTRIES) {
        await page.selectOption("#alltrack", value);
        await drawn(page, true, shown);
        const s = await gmState(page);
        if (shown.line) assert.deepEqual(byIcon(s.markers)["track_start.png"], [0], `entry ${value}`);
        else assert.deepEqual(byIcon(s.markers), { "push_to_log.png": [0, 1, 2, 3] });
        assert.equal(await page.$eval("#PageMessage", (e) => e.style.display), "none");
      }
      const twins = await twinsLoaded(page);
      if (how === "served") assert.deepEqual(twins, []);
      else assert.deepEqual(twins, [`GTK_${STAMP}_2.xml.js`, `GTK_${STAMP}_0.xml.js`, `GTK_${STAMP}_1.xml.js`,
        `GPH_${STAMP}.xml.js`, `GTK_${STAMP}_2.xml.js`]);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test("from disk, only the newest of two quick choices is drawn", async () => {
    const { page, errors } = await open(`file://${outDir}/GM_${STAMP}.html`);
    await drawn(page, true, { line: 40 });
    await page.evaluate(() => {
      ChangeName("0");
      ChangeName("1");
    });
    await drawn(page, true, { line: 12 });
    await page.waitForFunction(() => window.__twinsDone.length == 3); // the first choice's twin has run too
    assert.deepEqual(await page.evaluate(() => window.__twinsDone.slice(1).sort()), [`GTK_${STAMP}_0.xml.js`,
      `GTK_${STAMP}_1.xml.js`]);
    assert.deepEqual((await gmState(page)).polylines.map((p) => p.points), [12]);
    assert.deepEqual(await cells(page), ["2013_03_25 19:56:40", "12", "0h:11m:50s", "0.22km"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("without its map script the page still runs and says the map service is unavailable", async () => {
    serverFlags.failScripts = true;
    try {
      const { page, errors } = await open(gm());
      assert.equal(await page.$eval("#PageMessage", (e) => e.textContent), "The map service is unavailable: the map " +
        `script could not be loaded. Its address is the setting GoogleMapsScriptUrl in the settings file ${SETTINGS_FILE}.`);
      // The message line stands at the foot of the window, in front of the page.
      const box = await page.$eval("#PageMessage", (e) => {
        const r = e.getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, width: r.width, height: innerHeight, window: innerWidth,
          front: document.elementFromPoint(r.left + 2, r.top + 2) === e };
      });
      assert.ok(box.top > 0 && Math.abs(box.bottom - box.height) < 1 && box.width == box.window && box.front,
        JSON.stringify(box));
      await page.screenshot({ path: path.join(shotDir, "trackpage_no_map_script.png") });
      await page.selectOption("#alltrack", "1");
      await page.selectOption("#show_point_select", "10");
      await page.selectOption("#colorselect", "#ff0000");
      await page.click("#gotopoint");
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      serverFlags.failScripts = false;
    }
  });

  test("a data file that loads neither way is named; one with no points draws nothing and says so", async () => {
    const html = fs.readFileSync(path.join(outDir, `GM_${STAMP}.html`), "utf8");
    const twin = (n) => fs.readFileSync(path.join(outDir, `GTK_${STAMP}_${n}.xml.js`), "utf8");
    // Served from folders without the data files: one has only track 1's twin, the other an
    // empty data file as track 2's twin.
    extraFiles.set("/broken/GM.html", html);
    extraFiles.set(`/broken/GTK_${STAMP}_1.xml.js`, twin(1));
    extraFiles.set("/empty/GM.html", html);
    extraFiles.set(`/empty/GTK_${STAMP}_2.xml.js`, `DataFileText("GTK_${STAMP}_2.xml", function(){/*<params>\r\n</params>\r\n*/});\n`);
    const message = (page) => page.waitForFunction(() => document.getElementById("PageMessage").textContent).then(() =>
      page.$eval("#PageMessage", (e) => e.textContent));
    let { page, errors } = await open(`${base}/broken/GM.html`);
    assert.equal(await message(page), `The data file GTK_${STAMP}_2.xml could not be loaded.`);
    assert.deepEqual((await gmState(page)).polylines, []);
    await page.selectOption("#alltrack", "1"); // the request fails, its twin is there
    await drawn(page, true, { line: 12 });
    assert.equal(await page.$eval("#PageMessage", (e) => e.style.display), "none");
    assert.deepEqual(errors, []);
    await page.close();
    ({ page, errors } = await open(`${base}/empty/GM.html`));
    assert.equal(await message(page), `No points were loaded from GTK_${STAMP}_2.xml: nothing is drawn.`);
    const s = await gmState(page);
    assert.deepEqual([s.polylines, s.markers], [[], []]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("screenshot of the page with its icons", async () => {
    const { page, errors } = await open(gm());
    await page.selectOption("#alltrack", "1");
    await page.selectOption("#show_point_select", "1");
    await page.waitForTimeout(300);
    const shot = path.join(shotDir, "trackpage_gm.png");
    await page.screenshot({ path: shot });
    if (iconDir) {
      const broken = await page.$$eval("#myMap img", (imgs) => imgs.filter((i) => !i.complete || i.naturalWidth === 0).map((i) => i.src));
      assert.deepEqual(broken, [], "every icon the page names exists");
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("Virtual Earth page", () => {
  const ve = () => `${base}/pages/VE_${STAMP}.htm`;

  test("the page's script escapers are the shared ones", async () => {
    const { page, errors } = await open(ve());
    assert.deepEqual(await pageEscaperMismatches(page), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("on load the last track is drawn as a blue line of width 5 with start and end pushpins", async () => {
    const { page, errors } = await open(ve());
    assert.deepEqual(errors, []);
    assert.ok(requests.some((r) => r === "/mapcontrol/mapcontrol.ashx?v=6.1"));
    const s = await veState(page);
    assert.deepEqual(s.polylines, [{ id: "2", points: 40, color: [0, 0, 255, 1], width: 5 }]);
    assert.deepEqual(byIcon(s.shapes), { "track_start.gif": [0], "track_end.gif": [39] });
    assert.ok(s.shapes.every((x) => x.title === "Point"));
    assert.deepEqual(s.calls, [["SetMapView", 40]]);
    assert.deepEqual(await cells(page), ["2013_03_25 21:08:40", "40", "0h:3m:15s", "2.34km"]);
    await page.close();
  });

  test("tracks, push entry, interval markers, the 2000 question and GoToPoint", async () => {
    const { page, errors, dialogs } = await open(ve());
    await page.selectOption("#alltrack", "1");
    let s = await veState(page);
    assert.deepEqual(byIcon(s.shapes), { "track_start.gif": [0], "track_end.gif": [11], "marker.gif": [7] });
    await page.selectOption("#show_point_select", "3");
    s = await veState(page);
    assert.deepEqual(byIcon(s.shapes)["track_point.gif"], [3, 6, 9]);
    assert.equal(s.polylines.length, 1, "the line stays");
    await page.selectOption("#colorselect", "#ffa500");
    assert.deepEqual((await veState(page)).polylines.map((p) => p.color), [[255, 165, 0, 1]]);
    await page.fill("#ToPoint", "6");
    await page.click("#gotopoint");
    s = await veState(page);
    assert.deepEqual(byIcon(s.shapes)["center.gif"], [5]);
    assert.deepEqual(s.calls.at(-1)[0], "PanToLatLong");
    await page.fill("#ToPoint", "500");
    await page.click("#gotopoint");
    assert.equal(await page.$eval("#ToPoint", (e) => e.value), "12");
    assert.equal(byIcon((await veState(page)).shapes)["center.gif"], undefined);

    await page.selectOption("#alltrack", "3");
    s = await veState(page);
    assert.deepEqual([s.polylines, byIcon(s.shapes)], [[], { "push_to_log.gif": [0, 1, 2, 3] }]);

    await page.selectOption("#alltrack", "0");
    await page.selectOption("#show_point_select", "1");
    assert.deepEqual(dialogs.map((d) => d.message), [TOO_MANY]);
    s = await veState(page);
    assert.equal(s.shapes.filter((x) => x.icon === "track_point.gif").length, 2000);
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const [how, url] of [["served", () => ve()], ["opened from disk", () => `file://${outDir}/VE_${STAMP}.htm`]]) {
    test(`${how}, every entry draws its track when chosen`, async () => {
      const { page, errors } = await open(url());
      await drawn(page, false, { line: 40 });
      for (const [value, shown] of ENTRIES) {
        await page.selectOption("#alltrack", value);
        await drawn(page, false, shown);
        const s = await veState(page);
        if (shown.line) assert.deepEqual(byIcon(s.shapes)["track_start.gif"], [0], `entry ${value}`);
        else assert.deepEqual(byIcon(s.shapes), { "push_to_log.gif": [0, 1, 2, 3] });
      }
      assert.equal((await twinsLoaded(page)).length, how === "served" ? 0 : 5);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test("without its script it says so", async () => {
    serverFlags.failScripts = true;
    try {
      const { page, errors } = await open(ve());
      assert.match(await page.$eval("#PageMessage", (e) => e.textContent), /map service is unavailable.*the setting VirtualEarthScriptUrl in the settings file/);
      await page.selectOption("#alltrack", "0");
      await page.selectOption("#show_point_select", "1");
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      serverFlags.failScripts = false;
    }
  });
});
