// Figures of the browser build beside their budgets: what the first home frame transfers (raw and
// gzip, file by file), how long it takes at 50 Mbit/s (Chromium's network emulation, cache off),
// what the head scene transfers, the page's memory (wasm heap + JS heap) at home and at the 3D screen,
// and the frame interval during a drag.
//   node measure.mjs --url http://127.0.0.1:8080/
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const argv = process.argv.slice(2);
const url = argv[argv.indexOf('--url') + 1] || 'http://127.0.0.1:8080/';
const MB = 1e6;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sarnevo-chromium-'));
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--enable-precise-memory-info'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  userDataDir: profile, args: flags });
const rows = [];
const figure = (name, value, unit, budget) => {
  const ok = budget === undefined ? '' : value <= budget ? 'within' : 'OVER';
  rows.push(`${name.padEnd(44)} ${value.toFixed(2).padStart(10)} ${unit.padEnd(4)}` +
    (budget === undefined ? '' : `  budget ${budget} ${unit}  ${ok}`));
};
let code = 0;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1248, height: 780 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  // Every file from the network, as on a first visit (not from the offline copy).
  await cdp.send('Network.setBypassServiceWorker', { bypass: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20,
    downloadThroughput: 50e6 / 8, uploadThroughput: 10e6 / 8 });
  const requests = new Map();
  cdp.on('Network.responseReceived', (e) => requests.set(e.requestId, { url: e.response.url, at: 0 }));
  cdp.on('Network.loadingFinished', (e) => {
    const r = requests.get(e.requestId);
    if (r) { r.bytes = e.encodedDataLength; r.done = Date.now(); }
  });
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.sarnevo && window.sarnevo.frame() >= 1, { timeout: 120000, polling: 'raf' });
  const firstFrame = (Date.now() - t0) / 1000;
  const tFirst = Date.now();
  let first = 0;
  console.log('files of the first frame (transferred, as served):');
  for (const r of requests.values()) {
    if (!r.done || r.done > tFirst) continue;
    first += r.bytes;
    const name = new URL(r.url).pathname;
    const raw = fs.existsSync(path.join('build/web', name)) ? fs.statSync(path.join('build/web', name)).size : NaN;
    console.log(`  ${name.padEnd(28)} ${(r.bytes / MB).toFixed(2).padStart(8)} MB transferred` +
      (Number.isNaN(raw) ? '' : `  ${(raw / MB).toFixed(2).padStart(8)} MB raw`));
  }
  figure('first home frame: transferred', first / MB, 'MB', 8);
  figure('first home frame at 50 Mbit/s', firstFrame, 's', 3);
  await page.waitForFunction(() => window.sarnevo.headLoaded(), { timeout: 300000 });
  let head = 0;
  for (const r of requests.values()) if (r.done && /head\.(data|js)$/.test(r.url)) head += r.bytes;
  figure('head scene: transferred', head / MB, 'MB', 8);
  figure('head scene ready after start at 50 Mbit/s', (Date.now() - t0) / 1000, 's');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1,
    uploadThroughput: -1 });
  const memory = () => page.evaluate(() => ({ wasm: Module.HEAP8.length, js: performance.memory.usedJSHeapSize }));
  const home = await memory();
  figure('memory at home: wasm heap + JS heap', (home.wasm + home.js) / MB, 'MB');
  figure('  of which the wasm heap', home.wasm / MB, 'MB');
  await page.goto(url + '?findings=' + encodeURIComponent('6|0||9|2||1|0||5|11||10|0|0|25|2e-1||'), { waitUntil: 'load' });
  await page.waitForFunction(() => window.sarnevo && JSON.parse(window.sarnevo.guiDump() || '{}').page === '3d',
    { timeout: 120000, polling: 500 });
  const f = await page.evaluate(() => window.sarnevo.frame());
  await page.waitForFunction((g) => window.sarnevo.frame() > g + 60, { timeout: 60000 }, f);
  const three = await memory();
  figure('memory at the 3D screen: wasm heap + JS heap', (three.wasm + three.js) / MB, 'MB', 300);
  figure('  of which the wasm heap', three.wasm / MB, 'MB');
  // A drag across the middle: the intervals between the page's animation frames while it moves.
  await page.evaluate(() => {
    window.__intervals = [];
    let last = performance.now();
    const tick = (t) => { window.__intervals.push(t - last); last = t; if (window.__intervals.length < 400) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  await page.mouse.move(624, 390);
  await page.mouse.down();
  for (let i = 1; i <= 30; ++i) {
    await page.mouse.move(624 + i * 10, 390);
    await new Promise((r) => setTimeout(r, 16));
  }
  await page.mouse.up();
  const iv = await page.evaluate(() => window.__intervals.slice(1));
  iv.sort((a, b) => a - b);
  figure('frame interval during a drag: median', iv[Math.floor(iv.length / 2)], 'ms');
  figure('frame interval during a drag: 95th percentile', iv[Math.floor(iv.length * 0.95)], 'ms');
  console.log(rows.join('\n'));
} catch (e) {
  console.error(`measure: FAILED: ${e.message}`);
  code = 1;
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(code);
