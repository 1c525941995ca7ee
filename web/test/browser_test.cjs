// Plays the page as a person would on a phone: Chromium (Debian's) driven by puppeteer-core on a
// 360 x 640 touch screen. A first launch by taps (the instructions, the daily reward doubled by a
// video, a round to its end screen and back to the menu, videos for coins), a colour bought in
// the store, then a reload: the purchase must still be there, in the page's IndexedDB and on its
// screen. As on a phone, no sound may play before the first tap, and a hidden page's time is no
// game time.
//
//   node web/test/browser_test.cjs SITE_DIR SKIMLARK_PROGRAM SHOTS_DIR
//
// SKIMLARK_PROGRAM is the desktop build's skimlark: it reads the settings store the page kept
// (copied out of IndexedDB) and dumps it. Screenshots of each step go to SHOTS_DIR. Exits non-zero
// at the first failed check; prints the first-frame time and the frame time in the browser.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.cjs');

const [siteDir, skimlark, shots] = process.argv.slice(2);
if (!siteDir || !skimlark || !shots) {
  console.error('usage: browser_test.cjs SITE_DIR SKIMLARK_PROGRAM SHOTS_DIR');
  process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });
const dataDir = '/home/web_user/.local/share/skimlark';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let passed = 0;
let failed = 0;
function check(ok, what) {
  if (ok) {
    passed++;
  } else {
    failed++;
    console.error('FAILED: ' + what);
  }
}

// The value of a JS expression in the page (awaited when a promise). Not puppeteer's evaluate,
// which runs the code as a user gesture: the page would be allowed to play sound untouched.
const sessions = new WeakMap();
async function peek(page, expression) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  const reply = await sessions.get(page).send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
  if (reply.exceptionDetails) throw new Error(expression + ': ' + reply.exceptionDetails.text);
  return reply.result.value;
}

// The data directory's files as the page keeps them in IndexedDB.
function storedFiles(page) {
  return peek(page, `new Promise((resolve, reject) => {
    const open = indexedDB.open(${JSON.stringify(dataDir)});
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = {};
      const cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = (event) => {
        const c = event.target.result;
        if (!c) return resolve(files);
        if (c.value.contents) files[c.key] = Array.from(c.value.contents);
        c.continue();
      };
    };
  })`);
}

// The settings the page saved, as the desktop program reads them back.
async function savedSettings(page) {
  const files = await storedFiles(page);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skimlark-browser-'));
  try {
    for (const [name, bytes] of Object.entries(files)) {
      const relative = path.relative(dataDir, name);
      fs.mkdirSync(path.dirname(path.join(dir, relative)), { recursive: true });
      fs.writeFileSync(path.join(dir, relative), Buffer.from(bytes));
    }
    const out = execFileSync(skimlark, ['--headless', '--data-dir', dir, '-'], { input: 'dump\n' });
    return JSON.parse(out.toString()).settings;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Polls the saved settings until `done(settings)` holds; the last settings read either way.
async function savedWhen(page, done, seconds) {
  const until = Date.now() + seconds * 1000;
  let settings = await savedSettings(page);
  while (!done(settings) && Date.now() < until) {
    await sleep(500);
    settings = await savedSettings(page);
  }
  return settings;
}

async function frames(page) {
  return peek(page, 'Module.frames');
}

// Loads the page; the milliseconds until its first frame.
async function load(page, url) {
  const started = Date.now();
  await page.goto(url);
  while (!(await peek(page, 'typeof Module === "object" && Module.frames > 0'))) {
    if (Date.now() - started > 120000) throw new Error('no frame two minutes after loading the page');
    await sleep(50);
  }
  return Date.now() - started;
}

// The state of the page's sound output: "suspended" until the browser lets it play.
function sound(page) {
  return peek(page, 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');
}

(async () => {
  const site = await serve(siteDir);
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    // Sound waits for the first gesture on the page, as on a phone. (Under this browser's
    // user-gesture-required policy, which is about media elements, the page's audio would run
    // at once.)
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio',
      '--autoplay-policy=document-user-activation-required'],
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => check(false, 'no error on the page: ' + error.message));
    await page.emulate({
      viewport: { width: 360, height: 640, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) Mobile',
    });
    const firstFrame = await load(page, site.url);
    await sleep(1000);
    const shot = (name) => page.screenshot({ path: path.join(shots, name + '.png') });
    const tap = async (x, y, wait) => {
      await page.touchscreen.tap(x, y);
      await sleep(wait);
    };

    // The frame time: frames drawn over three seconds of the instructions screen.
    const before = await frames(page);
    const busyBefore = await peek(page, 'Module.frameBusyMs');
    await sleep(3000);
    const drawn = (await frames(page)) - before;
    const frameMs = 3000 / drawn;
    const busyMs = ((await peek(page, 'Module.frameBusyMs')) - busyBefore) / drawn;
    await shot('1-instructions');
    check((await sound(page)) === 'suspended', 'no sound before the first tap (' + (await sound(page)) + ')');

    await tap(180, 493, 1000);  // Got it
    await shot('2-daily-reward');
    check((await sound(page)) === 'running', 'the sound plays after the first tap (' + (await sound(page)) + ')');
    await tap(180, 383, 1000);  // Double it: watch a video (four seconds)
    await shot('3-video');
    // The page hidden for six seconds a second into the video, behind another tab: on its
    // return the video has three of its four seconds still to play.
    const other = await browser.newPage();
    await other.bringToFront();
    check((await peek(page, 'document.visibilityState')) === 'hidden', 'the page is hidden behind another tab');
    await sleep(6000);
    await page.bringToFront();
    await other.close();
    await sleep(1000);
    let settings = await savedSettings(page);
    check(settings.totalcoins !== 40, 'the video waits while the page is hidden (' + settings.totalcoins + ' coins)');
    await shot('3-video-after-hiding');
    settings = await savedWhen(page, (s) => s.totalcoins === 40, 30);
    check(settings.totalcoins === 40, 'the daily reward, doubled by the video, is saved (' + settings.totalcoins + ')');
    await sleep(2000);  // the next video is ready a second and a half after the last
    await shot('4-menu');

    await tap(180, 360, 800);  // Play
    for (let i = 0; i < 6; ++i) await tap(180, 300, 350);  // kick the ball a few times
    // The first round ends by itself three seconds in (its start check, which saves the score)
    // and the next begins; left alone, the ball falls and that round ends on the end screen.
    settings = await savedWhen(page, (s) => s.highscore > 0, 30);
    check(settings.highscore > 0, 'a round is played and its score saved (' + settings.highscore + ')');
    await sleep(4000);
    await shot('5-round-over');

    // The end screen's Menu leads back to the menu, where videos pay coins until a colour is
    // affordable: were the end screen not there, these taps would only kick the ball.
    await tap(256, 360, 2500);  // Menu; the next video is ready a second and a half after the last
    for (let i = 0; i < 6 && settings.totalcoins < 100; ++i) {
      const coins = settings.totalcoins;
      await tap(180, 500, 500);  // +25 coins (watch a video)
      settings = await savedWhen(page, (s) => s.totalcoins > coins, 20);
      await sleep(2000);
    }
    check(settings.totalcoins >= 100, 'enough coins for a colour (' + settings.totalcoins + ')');
    await tap(103, 440, 1000);  // Store
    await shot('6-store');
    await tap(180, 153, 500);  // Player Color Yellow
    settings = await savedWhen(page, (s) => s.ownyellow === 1, 20);
    check(settings.ownyellow === 1, 'the yellow colour is bought');
    const coinsAfter = settings.totalcoins;

    // A reload keeps the purchase; so does a reload with no network, from the service worker.
    for (const offline of [false, true]) {
      if (offline) {
        await peek(page, 'navigator.serviceWorker.ready.then(() => true)');
        await page.setOfflineMode(true);
      }
      const what = offline ? ' offline' : '';
      await load(page, site.url);
      await sleep(1500);
      await tap(103, 440, 1000);  // Store
      await shot(offline ? '8-store-offline' : '7-store-after-reload');
      settings = await savedSettings(page);
      check(settings.ownyellow === 1, 'the purchase survives a reload' + what);
      check(settings.totalcoins === coinsAfter, 'the coins survive a reload' + what);
      await tap(180, 540, 800);  // Back
    }

    console.log(`first frame ${firstFrame} ms after loading; a frame every ${frameMs.toFixed(2)} ms, ` +
                `${busyMs.toFixed(2)} ms of work in each`);
  } finally {
    await browser.close();
    site.close();
  }
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
