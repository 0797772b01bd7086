// The generated Virtual Earth track page in headless Chromium, served and opened from disk.
// The fixture (see make_pages.cpp): track 0 of 5000 points (push at 50 and 3000, shake-on stop at
// 100), track 1 of 12 points (push at 5, shake-on at 8), track 2 of 40 points (push at 10).
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { base, byIcon, cells, drawn, ENTRIES, open, outDir, pageEscaperMismatches, requests, serverFlags, STAMP,
  TOO_MANY, twinsLoaded, useTrackPages, veState } from "./trackpage_fixture.mjs";

useTrackPages();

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

