// The page's side of the game: the canvas, storage on IndexedDB, sound after the first touch,
// and the clock stopped while the page is hidden. Runs before the program (emcc --pre-js).
var Module = typeof Module !== 'undefined' ? Module : {};
Module.canvas = document.getElementById('canvas');
Module.arguments = [];
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
Module.setStatus = function (text) {
  var status = document.getElementById('status');
  if (status) status.style.display = text ? 'flex' : 'none';
};

// The settings store, reminders and events live in the data directory, kept in IndexedDB: read
// back before the program starts, written out after each frame that committed and when the page
// is hidden.
var skimlarkDataDir = '/home/web_user/.local/share/skimlark';
var skimlarkSync = { running: false, again: false, ready: false };
function skimlarkSyncNow() {
  if (!skimlarkSync.ready) return;
  if (skimlarkSync.running) { skimlarkSync.again = true; return; }
  skimlarkSync.running = true;
  FS.syncfs(false, function (error) {
    if (error) console.warn('skimlark: cannot save to IndexedDB: ' + error);
    skimlarkSync.running = false;
    if (skimlarkSync.again) { skimlarkSync.again = false; skimlarkSyncNow(); }
  });
}
// The names, sizes and modification times of the data directory's files, to tell when it changed.
function skimlarkDataStamp() {
  var stamp = '';
  (function walk(path) {
    var names;
    try { names = FS.readdir(path); } catch (e) { return; }
    names.forEach(function (name) {
      if (name === '.' || name === '..') return;
      var full = path + '/' + name, stat = FS.stat(full);
      stamp += full + ':' + stat.size + ':' + stat.mtime.getTime() + ';';
      if (FS.isDir(stat.mode)) walk(full);
    });
  })(skimlarkDataDir);
  return stamp;
}
var skimlarkSavedStamp = null;
// Frames drawn so far (what a test of the page waits on), and the milliseconds spent in them:
// the browser calls each frame between these two hooks.
Module.frames = 0;
Module.frameBusyMs = 0;
var skimlarkFrameStarted = 0;
Module.preMainLoop = function () { skimlarkFrameStarted = performance.now(); };
Module.postMainLoop = function () {
  if (Module.frames++ === 0) Module.setStatus('');
  Module.frameBusyMs += performance.now() - skimlarkFrameStarted;
  var stamp = skimlarkDataStamp();
  if (stamp === skimlarkSavedStamp) return;
  skimlarkSavedStamp = stamp;
  skimlarkSyncNow();
};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdirTree(skimlarkDataDir);
  FS.mount(IDBFS, {}, skimlarkDataDir);
  addRunDependency('skimlark-storage');
  FS.syncfs(true, function (error) {
    if (error) console.warn('skimlark: cannot read IndexedDB: ' + error);
    skimlarkSync.ready = true;
    removeRunDependency('skimlark-storage');
  });
});

// Browsers allow sound only after a user gesture: resume the audio on the first touch or key.
// A touch is a gesture only when the finger lifts (touchend, pointerup), not when it lands, so
// that is when the resume is asked for; and again on every gesture until the sound runs.
function skimlarkResumeAudio() {
  var sdl = Module.SDL2;
  if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
}
['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
  window.addEventListener(type, skimlarkResumeAudio, { capture: true, passive: true });
});

// Hidden: save now. (The browser runs no frame of a hidden page, and the game leaves that time
// out of its clock.)
document.addEventListener('visibilitychange', function () {
  if (document.hidden) skimlarkSyncNow();
});
window.addEventListener('pagehide', skimlarkSyncNow);
