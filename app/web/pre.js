// The page's side of the browser build, run before the game starts:
// - the page's parameters become the game's command line (a fixed list of them, nothing else);
// - one tab at a time plays: a second tab says the game is open elsewhere and starts only once
//   that tab has closed (a Web Lock held for the page's life), so two tabs never write the same
//   progress;
// - the data folder /data is kept in IndexedDB: read before the game starts, copied back after
//   every flush of the settings store (one copy at a time, the latest state last; the settings
//   file also goes to localStorage at once, for a page closed before the copy is done), and the
//   store is flushed when the page is hidden or closed;
// - the browser's own gestures (scroll, zoom, pull to refresh, the context menu) stay off the
//   canvas.
/* global Module, FS, IDBFS, ENV, addRunDependency, removeRunDependency */

var skylift = {
  dataDir: "/data",
  persisting: false,   // a copy into IndexedDB is under way
  persistAgain: false, // a flush came in meanwhile: copy once more when it ends
  persisted: 0,        // copies finished (the page's checks wait on this)
  ended: null,         // the exit code once the run is over
  frames: 0,           // frames run so far
  firstFrameAt: null,  // performance.now() after the first frame
};

Module.skyliftFrame = function () {
  if (skylift.frames++ === 0) {
    skylift.firstFrameAt = performance.now();
    var loading = document.getElementById("loading");
    if (loading) loading.style.display = "none";
  }
};

// The game's options that a page address may set: ?level=0&autopilot, ?scene=Game, ...
// Values are checked again by the game itself, exactly as on its command line.
function skyliftArguments(search) {
  var params = new URLSearchParams(search);
  // The browser's console is where a page's log is read (the page keeps no log file a player
  // could open), so it gets the information lines as well as the warnings.
  var args = ["--verbose"];
  var valued = { level: "--level", scene: "--scene", seed: "--seed", ads: "--ads", frames: "--frames",
                 "fixed-dt": "--fixed-dt", "pilot-device": "--pilot-device" };
  var flags = { autopilot: "--autopilot", campaign: "--campaign" };
  params.forEach(function (value, key) {
    if (valued.hasOwnProperty(key)) args.push(valued[key], value);
    else if (flags.hasOwnProperty(key)) args.push(flags[key]);
  });
  // An autopilot run saves nothing unless told where: ?save keeps its progress in the page's
  // own data folder, as --data-dir does.
  if (params.has("save")) args.push("--data-dir", skylift.dataDir);
  return args;
}

function skyliftCard(id, show) {
  var card = document.getElementById(id);
  if (card) card.style.display = show ? "flex" : "none";
}

Module.arguments = skyliftArguments(window.location.search);
Module.canvas = document.getElementById("canvas");

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.SKYLIFT_DATA_DIR = skylift.dataDir;
  // House ads from another document than the build's: only one of this page's own site, so
  // that a link to the game cannot make it show someone else's ads.
  var houseAds = new URLSearchParams(window.location.search).get("house-ads");
  if (houseAds) {
    var address = new URL(houseAds, window.location.href);
    if (address.origin === window.location.origin) ENV.SKYLIFT_HOUSE_ADS_URL = address.href;
    else console.warn("skylift: house-ads address " + address.origin + " is not this page's site; ignored");
  }

  // Nothing starts before this tab holds the lock and the saved progress is read.
  addRunDependency("skylift-progress");
  skyliftHoldLock(function () {
    skyliftCard("elsewhere", false);
    FS.mkdir(skylift.dataDir);
    FS.mount(IDBFS, {}, skylift.dataDir);
    FS.syncfs(true, function (error) {
      if (error) console.error("skylift: saved progress cannot be read from IndexedDB: " + error);
      skyliftRestoreLatest();
      removeRunDependency("skylift-progress");
    });
  });
});

// Calls start once this tab may write the progress: at once when no other tab of the game is
// open, otherwise when the last of them closes. Browsers without Web Locks start at once.
function skyliftHoldLock(start) {
  if (!navigator.locks) {
    start();
    return;
  }
  navigator.locks.request("skylift-progress", { ifAvailable: true }, function (lock) {
    if (lock) {
      start();
      return new Promise(function () {}); // held until the page goes
    }
    skyliftCard("elsewhere", true);
    console.log("skylift: the game is open in another tab");
    return navigator.locks.request("skylift-progress", function () {
      start();
      return new Promise(function () {});
    });
  });
}

// The copy into IndexedDB finishes a moment after the flush; a page closed in that moment would
// lose the flush. So each flush also leaves the settings file in localStorage, which is written
// at once, and the newer of the two is used at the next start.
var skyliftLatestKey = "skylift" + skylift.dataDir + "/settings.json";
function skyliftKeepLatest() {
  var path = skylift.dataDir + "/settings.json";
  try {
    var text = FS.readFile(path, { encoding: "utf8" });
    localStorage.setItem(skyliftLatestKey, JSON.stringify({ mtime: FS.stat(path).mtime.getTime(), text: text }));
  } catch (e) {
    // No file yet, or no room in localStorage: IndexedDB still gets its copy.
  }
}
function skyliftRestoreLatest() {
  var path = skylift.dataDir + "/settings.json";
  try {
    var latest = JSON.parse(localStorage.getItem(skyliftLatestKey) || "null");
    if (!latest || typeof latest.text !== "string") return;
    var saved = FS.analyzePath(path).exists ? FS.stat(path).mtime.getTime() : -1;
    if (latest.mtime <= saved) return;
    FS.writeFile(path, latest.text);
    FS.utime(path, latest.mtime, latest.mtime);
    console.log("skylift: the last save had not reached IndexedDB; it was kept in localStorage");
    Module.skyliftPersist();
  } catch (e) {
    console.error("skylift: the save kept in localStorage cannot be read: " + e);
  }
}

// After every successful flush of the settings store (platform/store/Persist.cpp).
Module.skyliftPersist = function () {
  skyliftKeepLatest();
  if (skylift.persisting) {
    skylift.persistAgain = true;
    return;
  }
  skylift.persisting = true;
  FS.syncfs(false, function (error) {
    skylift.persisting = false;
    if (error) console.error("skylift: progress cannot be saved to IndexedDB: " + error);
    else skylift.persisted++;
    if (skylift.persistAgain) {
      skylift.persistAgain = false;
      Module.skyliftPersist();
    }
  });
};

// The run is over (the autopilot finished, or the player left the game).
Module.skyliftEnded = function (code) {
  skylift.ended = code;
  skyliftCard("ended", true);
};

// Hidden or closed: whatever the game holds unsaved is flushed (and so copied into IndexedDB).
function skyliftFlush() {
  if (Module.calledRun && skylift.ended === null && Module._sky_web_flush) Module._sky_web_flush();
}
document.addEventListener("visibilitychange", function () {
  if (document.visibilityState === "hidden") skyliftFlush();
});
window.addEventListener("pagehide", skyliftFlush);

// The canvas takes every touch and click for the game.
(function () {
  var canvas = Module.canvas;
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  ["touchstart", "touchmove", "touchend", "gesturestart"].forEach(function (name) {
    canvas.addEventListener(name, function (e) { e.preventDefault(); }, { passive: false });
  });
  // Keys reach the game even before the canvas was clicked.
  canvas.focus();
})();

// Browsers let sound start only after a touch, click or key; emscripten resumes OpenAL's audio
// context at the first press, and a lifted finger (what a phone counts as the gesture) does too.
function skyliftResumeSound() {
  var ctx = typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx : null;
  if (ctx && ctx.state === "suspended") ctx.resume();
}
["touchend", "pointerup", "click", "keydown"].forEach(function (name) {
  document.addEventListener(name, skyliftResumeSound, true);
});

// main() has returned: without a frame loop handed over, the game stopped before its first
// frame (a page parameter it refused, content it cannot read), and the console says why.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  var looping = typeof Browser !== "undefined" && Browser.mainLoop && Browser.mainLoop.func;
  if (looping || skylift.ended !== null) return;
  skylift.ended = 2;
  skyliftCard("loading", false);
  skyliftCard("refused", true);
});

Module.onAbort = function (what) {
  skyliftCard("crashed", true);
  console.error("skylift: stopped: " + what);
};

// For the page's checks and benchmark: the scene in play, where a control is on the page, and
// where an object is in the world.
window.skyliftScene = function () {
  return Module.calledRun ? Module.ccall("sky_web_scene", "string", [], []) : "";
};
window.skyliftWidgetCentre = function (name) {
  if (!Module.calledRun) return null;
  var xy = Module._malloc(8);
  var found = Module.ccall("sky_web_widget_centre", "number", ["string", "number"], [name, xy]);
  var centre = found ? { x: HEAPF32[xy >> 2], y: HEAPF32[(xy >> 2) + 1] } : null;
  Module._free(xy);
  return centre;
};
window.skyliftPosition = function (name) {
  if (!Module.calledRun) return null;
  var xyz = Module._malloc(12);
  var found = Module.ccall("sky_web_object_position", "number", ["string", "number"], [name, xyz]);
  var p = found ? { x: HEAPF32[xyz >> 2], y: HEAPF32[(xyz >> 2) + 1], z: HEAPF32[(xyz >> 2) + 2] } : null;
  Module._free(xyz);
  return p;
};
