// The browser build, tried as a player would: the page loads and draws, the
// console stays free of errors, a touch on the movement button makes the
// miner run, a screenshot shows the game, and what the bot earns and buys
// survives a reload.
//   node --experimental-websocket tests/web/browser-test.mjs SITE_DIR OUT_DIR
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, sleep } from './cdp.mjs';
import { serve } from './serve.mjs';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: browser-test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

const results = [];
const figures = [];
function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

// Output size, as a server with gzip would send it.
let raw = 0;
let packed = 0;
for (const f of readdirSync(site)) {
  const bytes = readFileSync(join(site, f));
  raw += statSync(join(site, f)).size;
  packed += gzipSync(bytes, { level: 9 }).length;
}
figures.push(`output ${(raw / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB compressed`);
check('output under 8 MB compressed', packed < 8e6, `${(packed / 1e6).toFixed(2)} MB`);

const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const session = await launch({ width: 450, height: 800 });
const errors = [];
session.on('Runtime.exceptionThrown', (p) => errors.push('exception: ' + (p.exceptionDetails.exception?.description || p.exceptionDetails.text)));
session.on('Runtime.consoleAPICalled', (p) => {
  const text = p.args.map((a) => a.value ?? a.description).join(' ');
  // The game's own log reaches the console; errors in it count as errors.
  if (p.type === 'error' || p.type === 'assert' || /\[error\]/.test(text)) errors.push('console: ' + text);
});
session.on('Log.entryAdded', (p) => {
  if (p.entry.level === 'error') errors.push('browser: ' + p.entry.text);
});
await session.send('Runtime.enable');
await session.send('Log.enable');
await session.send('Page.enable');
// Vibrations the game asks of the page are recorded, as a phone would feel them.
await session.send('Page.addScriptToEvaluateOnNewDocument', { source:
  'window.minerVibrations = []; navigator.vibrate = (p) => { window.minerVibrations.push(p); return true; };' });
// Touches reach the page as a phone's would.
await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

const probe = () => session.evaluate('Module.minerProbe ? Module.minerProbe() : null');

async function open(url) {
  const start = Date.now();
  await session.send('Page.navigate', { url });
  await session.waitFor('window.minerFirstFrame', 120000, 'the first frame');
  return Date.now() - start;
}

async function touchAt(u, v) {
  const box = await session.evaluate(
    '(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()');
  return [box[0] + u * box[2], box[1] + v * box[3]];
}

try {
  const firstFrameMs = await open(base);
  figures.push(`page load to first frame ${firstFrameMs} ms`);
  check('first frame drawn', true, `${firstFrameMs} ms after loading`);

  // Frame time while the game runs, from the page's animation frames.
  const frameMs = await session.evaluate(`new Promise((done) => {
    const times = []; const step = (t) => { times.push(t); if (times.length < 121) requestAnimationFrame(step);
      else { const d = times.slice(1).map((x, i) => x - times[i]).sort((a, b) => a - b); done(d[d.length >> 1]); } };
    requestAnimationFrame(step); })`);
  figures.push(`gameplay frame ${frameMs.toFixed(1)} ms (median of 120)`);

  await sleep(1500);
  const before = await probe();
  check('the game answers the page', !!(before && before.state), before ? '' : 'no probe');
  const button = before && before.movementButton;
  check('the movement button is on screen', !!button, button ? `at ${button.map((x) => x.toFixed(2))}` : 'not found');
  // Browsers keep sound off until the first touch; the game's sound starts with it.
  const audioState = 'typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "no audio"';
  const soundBefore = await session.evaluate(audioState);
  if (button && before.player) {
    // The game opens on its start panel: its button starts the game.
    const play = before.playButton;
    check("the start panel's button is on screen", !!play, play ? `at ${play.map((x) => x.toFixed(2))}` : 'not found');
    if (play) {
      const [px, py] = await touchAt(play[0], play[1]);
      await session.touch('touchStart', px, py);
      await sleep(150);
      await session.touch('touchEnd', px, py);
      await sleep(800);
    }
    const [x, y] = await touchAt(button[0], button[1]);
    await session.touch('touchStart', x, y);
    await sleep(1500);
    const held = await probe();
    await session.touch('touchEnd', x, y);
    await sleep(500);
    const [a, b] = [before.player, held.player];
    const moved = Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    check('a touch on the movement button makes the miner run', moved > 0.5, `moved ${moved.toFixed(2)} m`);
    const soundAfter = await session.evaluate(audioState);
    check('sound starts on the first touch', soundAfter === 'running', `${soundBefore} before the touch, ${soundAfter} after`);
    const after = await probe();
    await sleep(500);
    const later = await probe();
    const drift = Math.hypot(...later.player.map((c, i) => c - after.player[i]));
    check('releasing the touch stops him', drift < 0.05, `moved ${drift.toFixed(3)} m after the release`);
  }
  writeFileSync(join(out, 'web-game.png'), await session.screenshot());
  check('screenshot taken', true, join(out, 'web-game.png'));

  // Money earned by the bot is stored; a reload starts with it.
  await open(base + '?autoplay');
  // A bounded wait: at a load of 70 or more the page draws two or three frames
  // a second and the first sale takes minutes.
  const earned = await session.waitFor(
    '(() => { const p = Module.minerProbe(); const m = p && p.state.stored && p.state.stored.CurrentMoney; return m > 0 ? m : 0; })()',
    480000, 'the bot to earn money');
  const vibrations = await session.evaluate('window.minerVibrations.length');
  check('the game vibrates the phone as it plays', vibrations > 0, `${vibrations} vibrations`);
  // The bot goes on playing, and buying at the shop, up to the reload, so
  // the money it holds then can be less than a moment before. The page is
  // hidden as a phone's browser hides it: no more frames, and the game pauses
  // and saves. What it holds then (money, pickaxe and upgrades) is what it
  // says is stored, and once the write-back asked for at that moment is done
  // a reload must start with exactly that.
  const hidden = await session.evaluate(`(() => {
    Module.pauseMainLoop();
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return { stored: Module.minerProbe().state.stored, request: Module.minerStorageRequested() };
  })()`);
  await session.waitFor(`Module.minerStorageDone() >= ${hidden.request}`, 60000, 'the browser storage to be written');
  await open(base);
  await sleep(500);
  const reloaded = await probe();
  const stored = JSON.stringify(hidden.stored);
  const kept = JSON.stringify(reloaded && reloaded.state.stored);
  check('what is stored survives a reload', kept === stored,
    `earned ${earned}; stored ${stored} when hidden, ${kept} after the reload`);
  writeFileSync(join(out, 'web-reloaded.png'), await session.screenshot());
} catch (e) {
  check('the run went through', false, e.message);
}

check('the console shows no error', errors.length === 0, errors.slice(0, 5).join(' | '));
await session.close();
server.close();

console.log('figures: ' + figures.join('; '));
const failed = results.filter((r) => !r.ok).length;
console.log(`web: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
