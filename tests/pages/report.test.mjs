// The HTML report pages in headless Chromium, served on 127.0.0.1 with the recording map-script
// stand-in for the embedded track map. Timers run on Playwright's fake clock, so every slideshow
// step happens exactly when the test says. The fixture is made by make_report_pages.cpp.
import { test, before, after, describe } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { closeAll, launchChromium, openPage, sendFile, servedFile, serveLocal, shotDir, tempDir } from "./harness.mjs";

const makePages = process.env.KRV_MAKE_REPORT_PAGES;

let server, base, outDir, profile, context;

function serve(req, res) {
  const url = new URL(req.url, base);
  if (url.pathname === "/favicon.ico") {
    res.writeHead(204);
    res.end();
    return;
  }
  sendFile(res, servedFile(url.pathname, { outDir, prefix: "/pages/" }));
}

before(async () => {
  assert.ok(makePages, "KRV_MAKE_REPORT_PAGES names the page generator");
  ({ server, base } = await serveLocal(serve));
  outDir = tempDir("krv-report-");
  execFileSync(makePages, [outDir, "--script-url", `${base}/maps/api/js`, "--icon-base", `${base}/icons`]);
  ({ profile, context } = await launchChromium({ width: 1024, height: 1100 }));
});

after(() => closeAll(context, server, [outDir, profile]));

const open = (name, fromDisk = false) =>
  openPage(context, fromDisk ? `file://${outDir}/${name}` : `${base}/pages/${name}`, { consoleErrors: true, clock: true });

function show(page) {
  return page.evaluate(() => ({
    title: document.getElementById("ChartTitle").textContent,
    desc: document.getElementById("ChartDesc").textContent,
    img: (document.getElementById("ChartImg").getAttribute("src") || "").split("-").shift(),
    run: document.getElementById("RUN_PAUSE").title,
  }));
}

const hostile = "back\\slash \"dq\" 'sq' </script><script>window.__hacked=1</script> a & b\nline2";

describe("HTML report", () => {
  test("shows the map frame, the summary table and the chosen charts; descriptions stay text", async () => {
    const { page, errors } = await open("REPORT_full.html");
    const rows = await page.$$eval("#intro5 tr", (trs) => trs.map((tr) => tr.innerText.replace(/\u00a0/g, " ").split("\t").map((s) => s.trim())));
    assert.deepEqual(rows[0], ["Track Information"]);
    assert.deepEqual(rows.slice(1), [
      ["Device Name", "KRV-505 <dev>"], ["Track Points", "3"], ["Distance", "0.22 Km(0.14 Mile)"],
      ["Total Time", "0 Hour 0 Minute 20 Second ( 2013-03-25T10:20:30 ~ 2013-03-25T10:20:50 )"],
      ["Move Time", "0 Hour 0 Minute 20 Second"], ["Stop Time", "0 Hour 0 Minute 0 Second"],
      ["Avg. Speed(Total)", "40.03 Km/h (24.87 Mile/h)"], ["Avg. Speed(Move)", "40.03 Km/h (24.87 Mile/h)"],
      ["Max. Speed", "40.03 Km/h (24.87 Mile/h)"], ["Max. Altitude", "12 Meters (39.37 Feets)"],
      ["Min. Altitude", "10 Meters (32.81 Feets)"], ["Zone", "+08:00"]]);
    assert.equal(await page.$eval("#intro0", (e) => e.innerText.replace(/\u00a0/g, " ").trim()), "Map a & b\nsecond line");
    const frame = await page.$eval("iframe", (f) => ({ src: f.getAttribute("src"), h: f.getAttribute("height") }));
    assert.deepEqual(frame, { src: "REPGM_20130325102030.html", h: "500" });
    // The frame's page ran its own script against the map stand-in.
    const mapFrame = page.frames().find((f) => f.url().endsWith("REPGM_20130325102030.html"));
    assert.ok(mapFrame);
    await mapFrame.waitForFunction(() => window.__maps && window.__maps.polylines.size === 1);

    assert.deepEqual(await show(page), { title: "Speed", desc: hostile, img: "SPD2013", run: "Pause" });
    assert.equal(await page.$eval("#ChartImg", (i) => i.complete && i.naturalWidth), 64);
    const buttons = await page.$$eval("#ImgCtrlTable img", (imgs) => imgs.map((i) => [i.id, i.title, i.src.split("/").pop()]));
    assert.deepEqual(buttons, [["REW", "Previous", "BTN_REW.jpg"], ["RUN_PAUSE", "Pause", "BTN_PAUSE.jpg"],
      ["STOP", "Stop", "BTN_STOP.jpg"], ["FORD", "Next", "BTN_FORD.jpg"]]);
    // The button pictures are the program's own JPEG icons.
    assert.deepEqual(await page.$$eval("#ImgCtrlTable img", (imgs) => imgs.map((i) => i.complete && i.naturalWidth)), [24, 24, 24, 24]);
    await page.screenshot({ path: path.join(shotDir, "report_full.png"), fullPage: true });
    assert.equal(await page.evaluate(() => window.__hacked), undefined);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // From disk the map frame cannot request its data file and reads the file's script twin.
  test("opened from disk, the map frame draws the track", async () => {
    const { page, errors } = await open("REPORT_full.html", true);
    const mapFrame = page.frames().find((f) => f.url().endsWith("REPGM_20130325102030.html"));
    assert.ok(mapFrame);
    assert.ok(mapFrame.url().startsWith("file://"));
    await mapFrame.waitForFunction(() => window.__maps && window.__maps.polylines.size === 1 && track_polyline.length === 3,
      null, { polling: 20 });
    assert.equal(await mapFrame.$eval("#PageMessage", (e) => e.style.display), "none");
    // The refused request for the data file is the only complaint: the track came from the twin.
    assert.equal(errors.length, 2, errors.join("\n"));
    assert.match(errors[0], /^Access to XMLHttpRequest at 'file:\/\/[^']*\/REPGM_20130325102030\.xml' from origin 'null' has been blocked/);
    assert.equal(errors[1], "Failed to load resource: net::ERR_FAILED");
    await page.close();
  });

  test("the slideshow steps every 2 seconds and its buttons step, stop, pause and play", async () => {
    const { page, errors } = await open("REPORT_full.html");
    const titles = [];
    for (let i = 0; i < 4; ++i) {
      titles.push((await show(page)).title);
      await page.clock.runFor(2000);
    }
    assert.deepEqual(titles, ["Speed", "Heading", "Altitude_J", "Speed"]);
    assert.deepEqual(await show(page), { title: "Heading", desc: "Heading <b>desc</b>", img: "HEAD2013", run: "Pause" });

    await page.click("#FORD");
    assert.deepEqual(await show(page), { title: "Altitude_J", desc: "", img: "JALT2013", run: "Play" });
    await page.clock.runFor(6000);
    assert.equal((await show(page)).title, "Altitude_J", "stopped after a step");
    await page.click("#FORD");
    assert.equal((await show(page)).title, "Speed");
    await page.click("#REW");
    await page.click("#REW");
    assert.equal((await show(page)).title, "Heading");

    await page.click("#RUN_PAUSE"); // play: one step at once, then every 2 s
    assert.deepEqual([(await show(page)).title, (await show(page)).run], ["Altitude_J", "Pause"]);
    await page.clock.runFor(2000);
    assert.equal((await show(page)).title, "Speed");
    await page.click("#RUN_PAUSE"); // pause
    assert.equal((await show(page)).run, "Play");
    await page.clock.runFor(4000);
    assert.equal((await show(page)).title, "Speed");
    await page.click("#RUN_PAUSE"); // resume
    await page.clock.runFor(2000);
    assert.equal((await show(page)).title, "Heading");

    await page.click("#STOP");
    assert.deepEqual(await show(page), { title: "Speed", desc: hostile, img: "SPD2013", run: "Play" });
    await page.clock.runFor(4000);
    assert.equal((await show(page)).title, "Speed");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a report with nothing chosen has the summary and an empty slideshow, and no map", async () => {
    const { page, errors } = await open("REPORT_empty.html");
    assert.equal(await page.$("iframe"), null);
    assert.equal(await page.$("#intro0"), null);
    assert.equal(await page.$$eval("#intro5 tr", (t) => t.length), 13);
    assert.deepEqual(await page.evaluate(() => [desc.length, imgs.length, cTitle.length]), [0, 0, 0]);
    await page.clock.runFor(4000);
    for (const b of ["#FORD", "#REW", "#RUN_PAUSE", "#STOP"]) await page.click(b);
    assert.deepEqual(await show(page), { title: "", desc: "", img: "", run: "Play" });
    assert.deepEqual(errors, []);
    await page.close();
  });
});
