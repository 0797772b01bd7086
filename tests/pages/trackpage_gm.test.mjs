// The generated Google Maps track page in headless Chromium, served and opened from disk: what it
// draws on load and for each entry, the push entry, interval markers and the 2000 question.
// The fixture (see make_pages.cpp): track 0 of 5000 points (push at 50 and 3000, shake-on stop at
// 100), track 1 of 12 points (push at 5, shake-on at 8), track 2 of 40 points (push at 10).
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { base, byIcon, cells, drawn, expectedSpeedIcon, gmState, open, pageEscaperMismatches, pointMotion, requests,
  STAMP, TOO_MANY, useTrackPages } from "./trackpage_fixture.mjs";

useTrackPages();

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
});
