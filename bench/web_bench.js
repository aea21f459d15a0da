#!/usr/bin/env node
// The browser build beside the native game, on this machine in one run:
// - the download: index.wasm, index.data and index.js as served, and gzip- and brotli-compressed;
// - page load to the first frame of the main menu (a fresh browser profile each time);
// - frames per second of the game scene (level 0 at its start, at 1280x720 and 640x360) in
//   headless chromium with the frame-rate cap lifted, beside the native release build in a
//   window of SDL's offscreen driver (both draw in software: SwiftShader and Mesa's llvmpipe,
//   so the larger size mostly measures their fill rates, the smaller one more of the game).
//
//   node bench/web_bench.js build/web [--native build/release/app/skylift] [--seconds 10]
//   (scripts/web --bench builds both and runs it)
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const { ROOT, launchBrowser, servePage } = require("../tests/web/web_page");

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const pageDir = path.resolve(args[0] && !args[0].startsWith("--") ? args[0] : "build/web");
const native = path.resolve(option("--native", path.join(ROOT, "build/release/app/skylift")));
const seconds = Number(option("--seconds", "10"));
const loads = 3;

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function downloadSize() {
  const rows = [];
  for (const name of ["index.wasm", "index.data", "index.js", "index.html"]) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    rows.push({
      name,
      raw: bytes.length,
      gzip: zlib.gzipSync(bytes, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    });
  }
  const total = rows.reduce((t, r) => ({ raw: t.raw + r.raw, gzip: t.gzip + r.gzip, brotli: t.brotli + r.brotli }),
                            { raw: 0, gzip: 0, brotli: 0 });
  return { rows, total };
}

async function firstFrameTimes(browser, base) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(base + "?ads=none");
    await page.waitForFunction(() => window.skylift && skylift.firstFrameAt !== null, null, { timeout: 60000 });
    times.push(await page.evaluate(() => skylift.firstFrameAt));
    await context.close();
  }
  return times;
}

const SIZES = [[1280, 720], [640, 360]];
const FRAME_TIME = String(1 / 60);

async function browserFps(browser, base, [width, height]) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  // A fixed frame time on both sides: neither loop then waits for anything (the game's own
  // pacing would hold either at the display's rate).
  await page.goto(base + "?level=0&ads=none&fixed-dt=" + FRAME_TIME);
  await page.waitForFunction(() => window.skylift && skylift.frames >= 30, null, { timeout: 120000 });
  await page.waitForTimeout(2000);
  // Besides the rate: the time each frame spends in the game itself (its wasm and the GL calls
  // it hands to the browser); the rest of a frame is the browser drawing and compositing it.
  const result = await page.evaluate(
    (s) =>
      new Promise((resolve) => {
        let busy = 0;
        const runIter = Browser.mainLoop.runIter;
        Browser.mainLoop.runIter = function (f) {
          const t = performance.now();
          runIter.call(this, f);
          busy += performance.now() - t;
        };
        const frames = skylift.frames, start = performance.now();
        setTimeout(() => {
          const n = skylift.frames - frames;
          resolve({ fps: (n * 1000) / (performance.now() - start), gameMs: busy / n });
        }, s * 1000);
      }),
    seconds,
  );
  await context.close();
  return result;
}

// The native game's frame rate over the same scene: two runs of different lengths, so that the
// start-up (content, scene load) drops out of the difference.
function nativeFps([width, height]) {
  if (!fs.existsSync(native)) return null;
  const run = (frames) => {
    const start = process.hrtime.bigint();
    execFileSync(native, ["--level", "0", "--ads", "none", "--fixed-dt", FRAME_TIME, "--resolution", `${width}x${height}`,
                          "--frames", String(frames),
                          "--data-dir", fs.mkdtempSync(path.join(os.tmpdir(), "skylift-bench-"))],
                 { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" }, stdio: "ignore" });
    return Number(process.hrtime.bigint() - start) / 1e9;
  };
  const short = 60, long = 60 + Math.round(seconds * 30);
  const extra = run(long) - run(short);
  return (long - short) / extra;
}

async function main() {
  const size = downloadSize();
  const server = await servePage(pageDir);
  const base = `http://127.0.0.1:${server.port}/`;
  // Frames as fast as they can be drawn, not at the display's rate.
  const browser = await launchBrowser(["--disable-gpu-vsync", "--disable-frame-rate-limit"]);
  let times;
  const fps = [];
  try {
    times = await firstFrameTimes(browser, base);
    for (const size of SIZES) fps.push(await browserFps(browser, base, size));
  } finally {
    await browser.close();
    server.close();
  }
  const nativeRates = SIZES.map(nativeFps);

  console.log("Download (as served / gzip -9 / brotli -q 11):");
  for (const r of size.rows) console.log(`  ${r.name.padEnd(11)} ${kb(r.raw).padStart(9)} ${kb(r.gzip).padStart(9)} ${kb(r.brotli).padStart(9)}`);
  console.log(`  ${"all".padEnd(11)} ${kb(size.total.raw).padStart(9)} ${kb(size.total.gzip).padStart(9)} ${kb(size.total.brotli).padStart(9)}`);
  console.log(`Page load to the first frame of the menu: ${Math.round(median(times))} ms (median of ${loads}: ` +
              `${times.map((t) => Math.round(t)).join(", ")} ms)`);
  SIZES.forEach(([width, height], i) => {
    const label = `Game scene, level 0 at ${width}x${height}:`;
    console.log(`${label} ${fps[i].fps.toFixed(1)} fps in headless chromium (SwiftShader), ` +
                `${fps[i].gameMs.toFixed(1)} ms of each frame in the game's own code`);
    const pad = " ".repeat(label.length);
    if (nativeRates[i]) {
      console.log(`${pad} ${nativeRates[i].toFixed(1)} fps native (SDL offscreen, llvmpipe)`);
      console.log(`${pad} browser / native: ${(fps[i].fps / nativeRates[i]).toFixed(2)}`);
    } else {
      console.log(`  (no native build at ${native}: cmake --build --preset release --target skylift)`);
    }
  });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
