// The generated Google Maps track page in headless Chromium, served and opened from disk: GoToPoint,
// quick choices, a missing map script or data file, and its picture.
// The fixture (see make_pages.cpp): track 0 of 5000 points (push at 50 and 3000, shake-on stop at
// 100), track 1 of 12 points (push at 5, shake-on at 8), track 2 of 40 points (push at 10).
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { base, byIcon, cells, drawn, ENTRIES, extraFiles, gmState, iconDir, open, outDir, serverFlags, SETTINGS_FILE,
  shotDir, STAMP, twinsLoaded, useTrackPages } from "./trackpage_fixture.mjs";

useTrackPages();

describe("Google Maps page", () => {
  const gm = () => `${base}/pages/GM_${STAMP}.html`;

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
