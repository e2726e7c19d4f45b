// A small client of the browser's DevTools protocol over node's built-in
// WebSocket: enough to start headless Chromium, open a page, evaluate script,
// send touches and take screenshots. No package is needed.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Node's own WebSocket (node 22, or 20 with --experimental-websocket), else
// Debian's node-ws package.
function webSocketClass() {
  if (typeof WebSocket === 'function') return WebSocket;
  const require = createRequire(import.meta.url);
  for (const path of ['ws', '/usr/share/nodejs/ws', '/usr/lib/nodejs/ws']) {
    try {
      return require(path);
    } catch {}
  }
  throw new Error('no WebSocket client: use node 22, node 20 with --experimental-websocket, or install node-ws');
}

// Finds Chromium on PATH or in MINER_CHROMIUM.
export function findChromium() {
  const candidates = [process.env.MINER_CHROMIUM, 'chromium', 'chromium-browser', 'google-chrome'].filter(Boolean);
  for (const c of candidates) {
    if (c.includes('/')) {
      if (existsSync(c)) return c;
      continue;
    }
    for (const dir of (process.env.PATH || '').split(':')) {
      if (existsSync(join(dir, c))) return join(dir, c);
    }
  }
  return null;
}

export async function launch({ width = 405, height = 720 } = {}) {
  const exe = findChromium();
  if (!exe) throw new Error('no Chromium found (install the chromium package, or set MINER_CHROMIUM)');
  const profile = mkdtempSync(join(tmpdir(), 'miner-chromium-'));
  const args = [
    '--headless=new', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', `--window-size=${width},${height}`, 'about:blank',
  ];
  // Chromium refuses to start as root with its sandbox on; users are not root.
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  const proc = spawn(exe, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  const portFile = join(profile, 'DevToolsActivePort');
  for (let i = 0; i < 200 && !existsSync(portFile); i++) await sleep(50);
  if (!existsSync(portFile)) {
    proc.kill('SIGKILL');
    throw new Error('Chromium did not start:\n' + stderr.slice(-2000));
  }
  const port = readFileSync(portFile, 'utf8').split('\n')[0].trim();
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const page = targets.find((t) => t.type === 'page');
  const session = await Session.connect(page.webSocketDebuggerUrl);
  session.close = async () => {
    session.ws.close();
    const exited = new Promise((done) => proc.once('exit', done));
    proc.kill('SIGKILL');
    await Promise.race([exited, sleep(5000)]);
    // Chromium's helper processes may still be writing their last files.
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.warn(`could not remove ${profile}: ${e.message}`);
    }
  };
  return session;
}

export class Session {
  static connect(url) {
    return new Promise((resolve, reject) => {
      const Client = webSocketClass();
      const ws = new Client(url);
      const s = new Session(ws);
      ws.onopen = () => resolve(s);
      ws.onerror = (e) => reject(new Error('DevTools connection failed: ' + (e.message || e.type)));
    });
  }

  constructor(ws) {
    this.ws = ws;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    ws.onmessage = (msg) => {
      const m = JSON.parse(typeof msg.data === 'string' ? msg.data : msg.data.toString());
      if (m.id && this.pending.has(m.id)) {
        const { resolve, reject } = this.pending.get(m.id);
        this.pending.delete(m.id);
        if (m.error) reject(new Error(`${m.error.message} (${m.error.code})`));
        else resolve(m.result);
      } else if (m.method) {
        for (const fn of this.listeners.get(m.method) || []) fn(m.params);
      }
    };
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  on(method, fn) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(fn);
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('page script failed: ' + JSON.stringify(r.exceptionDetails).slice(0, 500));
    return r.result.value;
  }

  // Polls `expression` until it is truthy; returns its value.
  async waitFor(expression, timeoutMs, what) {
    const start = Date.now();
    for (;;) {
      const v = await this.evaluate(expression).catch(() => undefined);
      if (v) return v;
      if (Date.now() - start > timeoutMs) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
      await sleep(100);
    }
  }

  async touch(type, x, y) {
    const touchPoints = type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async screenshot() {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(r.data, 'base64');
  }
}

export { sleep };
