// What the browser build's checks and its benchmark share: headless chromium (the one on PATH,
// or SKYLIFT_CHROMIUM) with WebGL 2 from SwiftShader, and the page served on a free port of
// 127.0.0.1 from its build folder, with the sample house ads beside it.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { chromium } = require("playwright-core");

const ROOT = path.resolve(__dirname, "..", "..");
const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".json": "application/json", ".png": "image/png", ".jpg": "image/jpeg",
};

function findChromium() {
  const configured = process.env.SKYLIFT_CHROMIUM;
  if (configured) return configured;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {}
    }
  }
  throw new Error("no chromium on PATH (scripts/install-deps --web installs it; SKYLIFT_CHROMIUM names another)");
}

// extraArgs: more switches (the benchmark lifts the frame-rate cap).
async function launchBrowser(extraArgs = []) {
  const asRoot = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium refuses to start as root with its sandbox on; everyone else keeps it.
    chromiumSandbox: !asRoot,
    args: [
      "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync",
      // WebGL 2 without a GPU: ANGLE over SwiftShader.
      "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
      ...extraArgs,
    ],
  });
}

// Serves the page folder, and under /house-ads/ the sample house-ads document (each picture an
// address on this server) with its pictures. Resolves to { port, houseAdRequests, close }.
function servePage(pageDir) {
  const houseAdRequests = [];
  const adsDir = path.join(ROOT, "assets", "ads");
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let file = null;
    let body = null;
    if (url.pathname === "/house-ads/house-ads.json") {
      houseAdRequests.push(url.pathname);
      const doc = JSON.parse(fs.readFileSync(path.join(adsDir, "house-ads.json"), "utf8"));
      for (const unit of doc.adsUnits || [])
        if (!/^https?:/.test(unit.imgurl)) unit.imgurl = `http://127.0.0.1:${server.address().port}/house-ads/${unit.imgurl}`;
      body = Buffer.from(JSON.stringify(doc));
    } else if (/^\/house-ads\/[A-Za-z0-9_-]+\.(png|jpg)$/.test(url.pathname)) {
      houseAdRequests.push(url.pathname);
      file = path.join(adsDir, path.basename(url.pathname));
    } else if (/^\/[A-Za-z0-9_.-]*$/.test(url.pathname)) {
      file = path.join(pageDir, url.pathname === "/" ? "index.html" : url.pathname.slice(1));
    }
    if (file && !body) {
      try {
        body = fs.readFileSync(file);
      } catch (e) {
        body = null;
      }
    }
    if (!body) {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found");
      return;
    }
    const type = TYPES[path.extname(file || ".json")] || "application/octet-stream";
    response.writeHead(200, { "Content-Type": type, "Content-Length": body.length, "Cache-Control": "no-store" });
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () =>
      resolve({ port: server.address().port, houseAdRequests, close: () => server.close() }),
    );
  });
}

// What the page knows of the game: the scene in play, the frames run, the canvas's size.
function pageState(page) {
  return page.evaluate(() => ({
    scene: window.skyliftScene ? skyliftScene() : "",
    frames: window.skylift ? skylift.frames : 0,
    firstFrameAt: window.skylift ? skylift.firstFrameAt : null,
    canvas: { width: document.getElementById("canvas").width, height: document.getElementById("canvas").height },
  }));
}

module.exports = { ROOT, launchBrowser, servePage, pageState };
