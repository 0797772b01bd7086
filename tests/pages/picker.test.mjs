// The position picker and mark pages in headless Chromium with the recording Google Maps stand-in:
// the picker's marker and the position text it reports after drags (the geotagging window parses
// it), the mark page's marks read from MyMark.xml (served) or its inline copy (opened from disk),
// and its drag report. The fixture: see make_picker_pages.cpp.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { closeAll, launchChromium, openPage, pageEscaperMismatches, sendFile, servedFile, serveLocal, tempDir } from "./harness.mjs";

const makePages = process.env.KRV_MAKE_PICKER_PAGES;

let server, base, outDir, profile, context;
const serverFlags = { failScripts: false };

function serve(req, res) {
  const url = new URL(req.url, base);
  sendFile(res, servedFile(url.pathname, { outDir, prefix: "/pages/", failScripts: serverFlags.failScripts }));
}

before(async () => {
  assert.ok(makePages, "KRV_MAKE_PICKER_PAGES names the page generator");
  ({ server, base } = await serveLocal(serve));
  outDir = tempDir("krv-picker-");
  execFileSync(makePages, [outDir, "--script-url", `${base}/maps/api/js`]);
  ({ profile, context } = await launchChromium({ width: 800, height: 600 }));
});

after(() => closeAll(context, server, [outDir, profile]));

const open = (url) => openPage(context, url);

const text = (page, id) => page.evaluate((id) => document.getElementById(id).textContent, id);

// Moves a marker as a drag would, and fires the drag's events.
function drag(page, marker, lat, lng) {
  return page.evaluate(([m, lat, lng]) => {
    const k = m === "picker" ? Shape_ModifyPoint : MarkVec[m];
    google.maps.event.trigger(k, "dragstart");
    k.setPosition(new google.maps.LatLng(lat, lng));
    google.maps.event.trigger(k, "dragend");
  }, [marker, lat, lng]);
}

test("picker: marker at the centre, each drag reports the new position", async () => {
  const { page, errors } = await open(`${base}/pages/CPOSGM2.html`);
  const start = await page.evaluate(() => ({
    markers: window.__maps.markers.size,
    at: [Shape_ModifyPoint.getPosition().lat(), Shape_ModifyPoint.getPosition().lng()],
    zoom: window.__maps.map.options.zoom,
    size: [document.getElementById("map").offsetWidth, document.getElementById("map").offsetHeight],
  }));
  assert.deepEqual(start, { markers: 1, at: [24.5, 121.25], zoom: 9, size: [300, 275] });
  assert.equal(await text(page, "pLatiLong"), "Latitude:24.5 N deg. Longitude:121.25 E deg.");

  await drag(page, "picker", -33.9, 18.4);
  assert.equal(await text(page, "pLatiLong"), "Latitude:33.9 S deg. Longitude:18.4 E deg.");
  await drag(page, "picker", 0, -0.5);
  assert.equal(await text(page, "pLatiLong"), "Latitude:0 N deg. Longitude:0.5 W deg.");
  // Below 1e-6 the script prints an exponent; the report keeps the same digits in decimals.
  const near = await page.evaluate(() => [[5e-7, -1.2345678901234566e-7], [-1e-300, 0.000001]].map(([lat, lng]) => {
    ReportPosition(lat, lng);
    return document.getElementById("pLatiLong").textContent;
  }));
  assert.deepEqual(near, [
    "Latitude:0.0000005 N deg. Longitude:0.00000012345678901234566 W deg.",
    `Latitude:0.${"0".repeat(299)}1 S deg. Longitude:0.000001 E deg.`,
  ]);
  const after = await page.evaluate(() => {
    google.maps.event.trigger(Shape_ModifyPoint, "click");
    return { calls: window.__maps.calls, info: window.__maps.info.content, open: window.__maps.info.open };
  });
  assert.deepEqual(after.calls, [["setCenter", -33.9, 18.4], ["setCenter", 0, -0.5]]);
  assert.equal(after.open, true);
  assert.equal(after.info, "This position is:<br><b>[Lat/Long] 0  ,-0.5</b>");
  await page.evaluate(() => google.maps.event.trigger(Shape_ModifyPoint, "dragstart"));
  assert.equal(await page.evaluate(() => window.__maps.info.open), false);
  assert.deepEqual(errors, []);
  await page.close();
});

test("picker without its map script still reports the centre and says why there is no map", async () => {
  serverFlags.failScripts = true;
  try {
    const { page, errors } = await open(`${base}/pages/CPOSGM2.html`);
    assert.equal(await text(page, "pLatiLong"), "Latitude:24.5 N deg. Longitude:121.25 E deg.");
    assert.match(await text(page, "PageMessage"),
      /map service is unavailable.*GoogleMapsScriptUrl in the settings file ~\/\.config\/KRV_Tool\/KRV_Tool\.ini\.$/);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("PageMessage")).display), "block");
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    serverFlags.failScripts = false;
  }
});

const marksView = (page) => page.evaluate(() => ({
  pntnum: Pntnum,
  shown: window.__maps.markers.size,
  at: MarkVec.map((m) => [m.getPosition().lat(), m.getPosition().lng()]),
  icons: MarkVec.map((m) => (m.icon ? m.icon.url.split("/").pop() : null)),
  zoom: window.__maps.map.options.zoom,
  centre: [window.__maps.map.options.center.lat(), window.__maps.map.options.center.lng()],
}));

for (const [how, url] of [["served", () => `${base}/pages/MyMark.html`],
  ["opened from disk (inline copy)", () => pathToFileURL(path.join(outDir, "MyMark.html")).href]]) {
  test(`mark page ${how}: every mark shown, a drag reported in the editor's form`, async () => {
    // From disk the page must do without the data file: take it away so only the copy is left.
    const data = path.join(outDir, "MyMark.xml");
    const fromDisk = how.startsWith("opened");
    if (fromDisk) fs.renameSync(data, data + ".away");
    let opened;
    try {
      opened = await open(url());
    } finally {
      if (fromDisk) fs.renameSync(data + ".away", data);
    }
    const { page, errors, dialogs } = opened;
    assert.deepEqual(await marksView(page), {
      pntnum: 3,
      shown: 3,
      at: [[24.5, 121.25], [-33.9, 18.4], [0, -0.5]],
      icons: [null, "7.bmp", "1.bmp"], // a path with a drive letter is no address the page loads
      zoom: 1,
      centre: [0, 0],
    });
    assert.equal(await text(page, "Active"), "");
    await drag(page, 1, -34, 18.5);
    assert.equal(await text(page, "Active"), "[[[[[Index=1,7.bmp,-34,18.5,Shop, north, gate,Drag]]]]]");
    await drag(page, 0, 5e-7, -1.5e-7);
    assert.equal(await text(page, "Active"), "[[[[[Index=0,3.bmp,0.0000005,-0.00000015,Home,Drag]]]]]");
    await drag(page, 0, 25, 121);
    assert.equal(await text(page, "Active"), "[[[[[Index=0,3.bmp,25,121,Home,Drag]]]]]");
    const card = await page.evaluate(() => window.__maps.info.content);
    assert.equal(card, "<p align=\"left\"><br>Index:0<br>Icon:3.bmp<br>Latitude: 25<br>Longitude: 121<br>Name:Home<br>State: Drag</p>");
    // A name holding markup stays text: in the card and in the report.
    await drag(page, 2, 1, 2);
    assert.equal(await text(page, "Active"), "[[[[[Index=2,1.bmp,1,2,<img src=x onerror=alert(1)>,Drag]]]]]");
    assert.match(await page.evaluate(() => window.__maps.info.content), /Name:&lt;img src=x onerror=alert\(1\)&gt;<br>/);
    assert.equal(await page.evaluate(() => document.querySelectorAll("#Active *").length), 0);
    assert.deepEqual(errors, []);
    assert.deepEqual(dialogs, []);
    await page.close();
  });
}

test("the picker's and the mark page's script escapers are the shared ones", async () => {
  for (const name of ["CPOSGM2.html", "MyMark.html"]) {
    const { page, errors } = await open(`${base}/pages/${name}`);
    assert.deepEqual(await pageEscaperMismatches(page), [], name);
    assert.deepEqual(errors, [], name);
    await page.close();
  }
});

test("mark page of a start folder whose path holds a comma: the report names the icon file only", async () => {
  const { page, errors } = await open(pathToFileURL(path.join(outDir, "with, comma", "MyMark.html")).href);
  assert.equal(await page.evaluate(() => Pntnum), 2);
  assert.match(await page.evaluate(() => IconVec[0]), /\/with, comma\/KRV505\/SYS\/ICON\/4\.bmp$/);
  await drag(page, 0, 25, 121.5);
  // The editor reads index, icon file, latitude and longitude up to the fourth comma.
  assert.equal(await text(page, "Active"), "[[[[[Index=0,4.bmp,25,121.5,Gate, east,Drag]]]]]");
  assert.match(await page.evaluate(() => window.__maps.info.content), /<br>Icon:4\.bmp<br>/);
  await drag(page, 1, -1.5, -2.5);
  assert.equal(await text(page, "Active"), "[[[[[Index=1,12.bmp,-1.5,-2.5,B,Drag]]]]]");
  assert.deepEqual(errors, []);
  await page.close();
});

test("mark page without its map script says the map service is unavailable", async () => {
  serverFlags.failScripts = true;
  try {
    const { page, errors } = await open(pathToFileURL(path.join(outDir, "MyMark.html")).href);
    assert.match(await text(page, "PageMessage"), /map service is unavailable/);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    serverFlags.failScripts = false;
  }
});
