// The page's side of the game: the canvas, the loading bar, storage on IndexedDB, sound after the
// first touch, the clock stopped while the page is hidden or the phone held sideways, and the
// offline copy. Runs before the program (emcc --pre-js).
var Module = typeof Module !== 'undefined' ? Module : {};
Module.canvas = document.getElementById('canvas');
Module.arguments = [];
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
// The runtime's status: "Downloading data... (loaded/total)" while the packed files arrive, then
// "Running...", then nothing once the game shows.
Module.setStatus = function (text) {
  var status = document.getElementById('status');
  if (!status) return;
  status.style.display = text ? 'flex' : 'none';
  var bar = document.getElementById('progress-bar');
  var parts = /\((\d+)\/(\d+)\)/.exec(text || '');
  if (bar && parts && +parts[2] > 0) bar.style.width = Math.min(100, 100 * parts[1] / parts[2]) + '%';
  else if (bar && /^Running/.test(text || '')) bar.style.width = '100%';
};

// The settings store, reminders and events live in the data directory, kept in IndexedDB: read
// back before the program starts, written out after each frame that committed and when the page
// is hidden. A write the browser refuses (its storage is full, or there is no IndexedDB at all)
// is shown in the game as progress that cannot be saved (Module.skimlarkSaveProblem: 0 none,
// 1 storage full, 2 another failure) and tried again at the next frame that changes something,
// and every few seconds, until it goes through.
var skimlarkDataDir = '/home/web_user/.local/share/skimlark';
var skimlarkSync = { running: false, again: false, ready: false, stored: false, failedAt: 0 };
var skimlarkRetryMs = 3000;
Module.skimlarkSaveProblem = 0;
function skimlarkSyncNow() {
  if (!skimlarkSync.ready || !skimlarkSync.stored) return;
  if (skimlarkSync.running) { skimlarkSync.again = true; return; }
  skimlarkSync.running = true;
  FS.syncfs(false, function (error) {
    skimlarkSync.running = false;
    if (error) {
      var full = error.name === 'QuotaExceededError' || /quota/i.test(String(error.message || error));
      if (!Module.skimlarkSaveProblem) console.warn('skimlark: cannot save to IndexedDB: ' + (error.name || error));
      Module.skimlarkSaveProblem = full ? 1 : 2;
      skimlarkSync.failedAt = performance.now();
    } else {
      if (Module.skimlarkSaveProblem) console.log('skimlark: saved to IndexedDB again');
      Module.skimlarkSaveProblem = 0;
    }
    if (skimlarkSync.again) { skimlarkSync.again = false; skimlarkSyncNow(); }
  });
}
// IndexedDB ends a write it refuses (a full quota) by aborting its transaction, which the file
// system's own code does not listen for: its callback would never come, and saving would stop
// unseen. Every transaction of a sync reports its abort or error to the sync's callback, once.
function skimlarkWatchTransactions() {
  var reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    var called = false;
    function once(error) { if (!called) { called = true; callback(error); } }
    var db = src.type === 'remote' ? src.db : dst.db;
    if (db) {
      db.transaction = function () {
        var transaction = IDBDatabase.prototype.transaction.apply(db, arguments);
        var fail = function (event) {
          var target = event && event.target;
          once(transaction.error || (target && target.error) || new Error('the write was abandoned'));
        };
        transaction.addEventListener('abort', fail);
        transaction.addEventListener('error', fail);
        return transaction;
      };
    }
    try {
      reconcile(src, dst, once);
    } catch (e) {
      once(e);
    } finally {
      if (db) delete db.transaction;
    }
  };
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
  if (Module.frames++ === 0) {
    Module.setStatus('');
    skimlarkKeepOffline();
  }
  Module.frameBusyMs += performance.now() - skimlarkFrameStarted;
  var stamp = skimlarkDataStamp();
  if (stamp !== skimlarkSavedStamp) {
    skimlarkSavedStamp = stamp;
    skimlarkSyncNow();
  } else if (Module.skimlarkSaveProblem && skimlarkSync.stored &&
             performance.now() - skimlarkSync.failedAt > skimlarkRetryMs) {
    skimlarkSync.failedAt = performance.now();
    skimlarkSyncNow();
  }
};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdirTree(skimlarkDataDir);
  var opened;
  try { opened = typeof indexedDB === 'object' && indexedDB !== null; } catch (e) { opened = false; }
  if (!opened) {
    // No IndexedDB (a private window of some browsers, storage switched off): the game plays
    // from memory and says that its progress is not kept.
    console.warn('skimlark: no IndexedDB; progress is kept in memory only');
    Module.skimlarkSaveProblem = 2;
    skimlarkSync.ready = true;
    return;
  }
  skimlarkWatchTransactions();
  FS.mount(IDBFS, {}, skimlarkDataDir);
  addRunDependency('skimlark-storage');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn('skimlark: cannot read IndexedDB: ' + (error.name || error) + '; progress is kept in memory only');
      Module.skimlarkSaveProblem = 2;
    } else {
      skimlarkSync.stored = true;
    }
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

// A phone held sideways shows a screen asking to turn it back (the game is upright only, and its
// texts would be too small in a landscape strip); the game waits under it
// (Module.skimlarkTurned, read by the program each frame). A desktop browser's wide window just
// letterboxes the game.
var skimlarkTurnTexts = {
  en: 'Turn your phone upright to play', es: 'Gira el teléfono en vertical para jugar',
  fr: 'Tournez votre téléphone à la verticale pour jouer', pt: 'Gire o telefone na vertical para jogar',
  de: 'Drehe dein Handy hochkant, um zu spielen', it: 'Ruota il telefono in verticale per giocare',
};
Module.skimlarkTurned = false;
function skimlarkCheckTurn() {
  var touch = (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
  var turned = touch && window.innerWidth > window.innerHeight;
  if (turned === Module.skimlarkTurned) return;
  Module.skimlarkTurned = turned;
  var text = document.querySelector('#turn div');
  var language = (navigator.language || 'en').slice(0, 2).toLowerCase();
  if (text) text.textContent = skimlarkTurnTexts[language] || skimlarkTurnTexts.en;
  document.body.classList.toggle('turned', turned);
}
window.addEventListener('resize', skimlarkCheckTurn);
window.addEventListener('orientationchange', skimlarkCheckTurn);
skimlarkCheckTurn();

// The offline copy: the service worker is registered once the game shows, when the page has
// fetched all it needs, so that the worker fills its cache from the browser's HTTP cache and a
// first visit downloads nothing twice.
function skimlarkKeepOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').catch(function (error) {
    console.warn('skimlark: no offline copy: ' + error);
  });
}
