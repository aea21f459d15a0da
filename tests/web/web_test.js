#!/usr/bin/env node
// The browser build's checks in headless chromium: the page in build/web/ is served on a free
// port of 127.0.0.1 and driven through playwright-core. Prints the page's console lines, one
// line per check and a closing "N passed, N failed"; exits non-zero when a check fails.
//
//   node tests/web/web_test.js build/web [--shots DIR]     (scripts/web --test runs it)
//
// Screenshots go to build/web-test/ (or DIR): the menu at 1280x720 and 844x390, the game scene
// at 844x390 after a tap on PLAY.
"use strict";

const fs = require("fs");
const path = require("path");
const { launchBrowser, servePage, pageState } = require("./web_page");

const pageDir = path.resolve(process.argv[2] || "build/web");
const shotsAt = process.argv.indexOf("--shots");
const shotDir = path.resolve(shotsAt > 0 ? process.argv[shotsAt + 1] : "build/web-test");
fs.mkdirSync(shotDir, { recursive: true });

const results = [];
function report(name, ok, detail) {
  results.push(ok);
  console.log(`web: ${ok ? "PASS" : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// The page's console, line by line, with the tab it came from.
function listen(page, tab) {
  const lines = [];
  page.on("console", (message) => {
    const text = message.text();
    lines.push(text);
    console.log(`  [${tab}] ${text}`);
  });
  page.on("pageerror", (error) => {
    lines.push("pageerror: " + error.message);
    console.log(`  [${tab}] pageerror: ${error.message}`);
  });
  return lines;
}

async function waitFor(page, predicate, arg, seconds, what) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: seconds * 1000, polling: 100 });
    return true;
  } catch (e) {
    console.log(`  (gave up waiting for ${what} after ${seconds} s)`);
    return false;
  }
}

// How many different colours a screenshot holds (the browser decodes its own PNG).
async function colours(page, png) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const pixels = g.getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 16) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return seen.size;
  }, png.toString("base64"));
}

async function shot(page, name) {
  const file = path.join(shotDir, name);
  const png = await page.screenshot({ path: file });
  return { file, colours: await colours(page, png) };
}

// The coins as saved in IndexedDB by the page's data folder (pre.js mounts /data there).
async function savedCoins(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const open = indexedDB.open("/data");
        open.onerror = () => resolve(null);
        open.onsuccess = () => {
          const db = open.result;
          const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/data/settings.json");
          get.onerror = () => resolve(null);
          get.onsuccess = () => {
            if (!get.result) return resolve(null);
            const text = new TextDecoder().decode(get.result.contents);
            resolve(JSON.parse(text).entries.Coins ?? 0);
          };
        };
      }),
  );
}

async function main() {
  const server = await servePage(pageDir);
  const browser = await launchBrowser();
  const base = `http://127.0.0.1:${server.port}/`;
  try {
    // 1. The main menu draws, and house ads come through the browser's fetch from the page's
    //    own site, within the desktop build's checks.
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const page = await context.newPage();
      const lines = listen(page, "menu");
      await page.goto(base + "?ads=none&house-ads=/house-ads/house-ads.json");
      const drawn = await waitFor(page, () => window.skylift && skylift.frames >= 30, null, 60, "the menu");
      const state = await pageState(page);
      const menu = drawn ? await shot(page, "menu-1280x720.png") : { colours: 0 };
      report(
        "main menu draws at 1280x720",
        drawn && state.scene === "MainMenu" && menu.colours >= 200,
        `scene ${state.scene}, first frame ${Math.round(state.firstFrameAt)} ms after the page opened, ` +
          `${menu.colours} colours in ${menu.file}`,
      );
      // The document, then the pictures the panel shows.
      for (let i = 0; i < 50 && server.houseAdRequests.length < 3; ++i) await page.waitForTimeout(100);
      await page.waitForTimeout(1000);
      const failed = lines.filter((l) => l.includes("CustomAds:") && !l.includes("no house-ads panel"));
      report(
        "house ads fetched by the page",
        server.houseAdRequests.length >= 3 && failed.length === 0,
        `${server.houseAdRequests.length} requests (${server.houseAdRequests.join(", ")})` +
          (failed.length ? `; ${failed.join("; ")}` : ""),
      );

      // A click on a house ad opens its address in a new tab, through the same checks.
      const slot = await page.evaluate(() => skyliftWidgetCentre("Slot0"));
      let opened = null;
      if (slot) {
        // Nothing leaves this machine: the new tab gets a stand-in page.
        await context.route(/^https?:\/\/example\.com\//, (route) =>
          route.fulfill({ status: 200, contentType: "text/html", body: "<p>stand-in</p>" }),
        );
        const popup = context.waitForEvent("page", { timeout: 10000 }).catch(() => null);
        await page.mouse.click(slot.x, slot.y);
        const tab = await popup;
        if (tab) {
          await tab.waitForURL(/^https?:/, { timeout: 5000 }).catch(() => {});
          opened = tab.url();
          await tab.close();
        }
      }
      report(
        "a house ad opens its address in a new tab",
        Boolean(opened) && opened.startsWith("https://example.com/games/") &&
          lines.some((l) => l.includes('opened "https://example.com/games/')),
        slot ? `new tab: ${opened}` : "no house-ad slot",
      );
      await context.close();
    }

    // A page parameter the game refuses stops it before its first frame, and the page says so.
    {
      const context = await browser.newContext({ viewport: { width: 800, height: 450 } });
      const page = await context.newPage();
      const lines = listen(page, "refused");
      await page.goto(base + "?level=abc");
      const shown = await waitFor(
        page,
        () => getComputedStyle(document.getElementById("refused")).display === "flex",
        null,
        30,
        "the card",
      );
      const why = lines.find((l) => l.includes("is not a level number")) || "(no reason in the console)";
      report("a refused page parameter says the game cannot start", shown && !why.startsWith("("), why);
      await context.close();
    }

    // 2. A phone: portrait asks to turn it; in landscape at 844x390 a tap on PLAY opens the game.
    {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
      const page = await context.newPage();
      listen(page, "phone");
      await page.goto(base + "?ads=none");
      await waitFor(page, () => window.skylift && skylift.frames >= 5, null, 60, "the menu");
      const portrait = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
      report("portrait phone shows the turn-your-phone card", portrait === "flex", `card display ${portrait}`);

      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForTimeout(500);
      const landscape = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
      const menu = await shot(page, "menu-844x390.png");
      const state = await pageState(page);
      report(
        "menu laid out at 844x390",
        landscape === "none" && state.canvas.width === 844 && state.canvas.height === 390 && menu.colours >= 200,
        `canvas ${state.canvas.width}x${state.canvas.height}, ${menu.colours} colours in ${menu.file}`,
      );

      const play = await page.evaluate(() => skyliftWidgetCentre("PlayButton"));
      if (play) await page.touchscreen.tap(play.x, play.y);
      const opened = await waitFor(page, () => skyliftScene() === "Game", null, 60, "the game scene");
      await page.waitForTimeout(2000);
      const game = opened ? await shot(page, "game-844x390.png") : { colours: 0 };
      report(
        "a touch on PLAY opens the game scene",
        Boolean(play) && opened,
        play ? `tapped (${Math.round(play.x)}, ${Math.round(play.y)}); ${game.colours} colours in ${game.file}` : "no PLAY button",
      );

      // Two fingers at once: the stick pushed forward and CLIMB held.
      const stick = await page.evaluate(() => skyliftWidgetCentre("Joystick"));
      const climb = await page.evaluate(() => skyliftWidgetCentre("UpButton"));
      const before = await page.evaluate(() => skyliftPosition("Helicopter"));
      let moved = null;
      if (stick && climb && before) {
        const cdp = await context.newCDPSession(page);
        const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
        const finger = (id, p, dy = 0) => ({ id, x: p.x, y: p.y + dy, radiusX: 4, radiusY: 4, force: 1 });
        await touch("touchStart", [finger(0, stick)]);
        for (let dy = -10; dy >= -60; dy -= 10) await touch("touchMove", [finger(0, stick, dy)]);
        await touch("touchStart", [finger(0, stick, -60), finger(1, climb)]);
        await page.waitForTimeout(3000);
        await touch("touchEnd", []);
        const after = await page.evaluate(() => skyliftPosition("Helicopter"));
        moved = { up: after.y - before.y, across: Math.hypot(after.x - before.x, after.z - before.z) };
      }
      report(
        "two fingers: stick and CLIMB at once",
        Boolean(moved) && moved.up > 1 && moved.across > 1,
        moved ? `the helicopter rose ${moved.up.toFixed(1)} m and moved ${moved.across.toFixed(1)} m` : "no stick, CLIMB or helicopter",
      );
      await context.close();
    }

    // 3. The autopilot wins level 0 with 3 stars; its coins are saved in IndexedDB, a reload
    //    keeps them, and a second tab waits while the first is open.
    {
      const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
      const page = await context.newPage();
      const lines = listen(page, "autopilot");
      await page.goto(base + "?level=0&autopilot&save&fixed-dt=0.0333");
      await waitFor(page, () => window.skylift && skylift.ended !== null, null, 300, "the autopilot");
      const line = lines.find((l) => /^level 0: /.test(l)) || "(no result line)";
      report("?level=0&autopilot wins level 0 with 3 stars", /^level 0: won, 3 stars, [0-9.]+ s, in view ([0-9]+%|-)$/.test(line), line);

      await waitFor(page, () => skylift.persisted > 0 && !skylift.persisting, null, 20, "the copy into IndexedDB");
      const coins = await savedCoins(page);
      await page.goto(base + "?ads=none");
      await waitFor(page, () => window.skylift && skylift.frames >= 5, null, 60, "the menu after the reload");
      const held = await page.evaluate(() => Module.ccall("sky_web_setting_int", "number", ["string"], ["Coins"]));
      report("a reload keeps the coins", coins > 0 && held === coins, `saved ${coins}, after the reload ${held}`);

      // A page closed before the copy into IndexedDB was done: the save kept in localStorage
      // wins over the older state in IndexedDB.
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const open = indexedDB.open("/data");
            open.onsuccess = () => {
              const done = open.result.transaction("FILE_DATA", "readwrite").objectStore("FILE_DATA").delete("/data/settings.json");
              done.onsuccess = done.onerror = () => resolve();
            };
            open.onerror = () => resolve();
          }),
      );
      await page.reload();
      await waitFor(page, () => window.skylift && skylift.frames >= 5, null, 60, "the menu after the reload");
      const kept = await page.evaluate(() => Module.ccall("sky_web_setting_int", "number", ["string"], ["Coins"]));
      report("a save not yet copied into IndexedDB survives a reload", kept === coins, `${kept} coins after the reload`);

      const second = await context.newPage();
      listen(second, "second tab");
      await second.goto(base + "?ads=none");
      await second.waitForTimeout(3000);
      const waiting = await second.evaluate(() => ({
        card: getComputedStyle(document.getElementById("elsewhere")).display,
        frames: window.skylift ? skylift.frames : -1,
      }));
      await page.close();
      const started = await waitFor(second, () => skylift.frames >= 5, null, 60, "the second tab to start");
      const after = await second.evaluate(() => Module.ccall("sky_web_setting_int", "number", ["string"], ["Coins"]));
      report(
        "a second tab waits for the first",
        waiting.card === "flex" && waiting.frames === 0 && started && after === coins,
        `while the first was open: card ${waiting.card}, ${waiting.frames} frames; after it closed: ` +
          `${started ? "started" : "did not start"}, ${after} coins`,
      );
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  const passed = results.filter(Boolean).length;
  console.log(`web: ${passed} passed, ${results.length - passed} failed`);
  process.exit(passed === results.length && results.length > 0 ? 0 : 1);
}

main().catch((error) => {
  console.log("web: FAIL " + (error && error.stack ? error.stack : error));
  console.log("web: 0 passed, 1 failed");
  process.exit(1);
});
