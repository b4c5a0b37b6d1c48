// Walks the browser build in headless Chromium as a user would, with real pointer and touch events:
// banner -> home -> a category -> a gallery -> the viewer -> its 3D button -> a drag, in landscape and
// portrait, with a screenshot of every page. Fails on any console error, page error or failed request.
// With --compare NATIVE.png, the 3D screen of ?findings=S is compared with the native headless
// picture of the same string.
//   node walk.mjs --url http://127.0.0.1:8080/ --out DIR [--site build/web] [--findings S --compare native.png]
// With --site, a second start without the network is tried on a copy of the site served here.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(process.argv.slice(2).reduce((acc, a, i, all) => {
  if (a.startsWith('--')) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : true]);
  return acc;
}, []));
const url = args.url || 'http://127.0.0.1:8080/';
const out = args.out || fs.mkdtempSync(path.join(os.tmpdir(), 'sarnevo-walk-'));
fs.mkdirSync(out, { recursive: true });
const problems = [];
const fail = (why) => { throw new Error(why); };
const started = Date.now();
const step = (what) => console.log(`walk: [${((Date.now() - started) / 1000).toFixed(1)} s] ${what}`);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sarnevo-chromium-'));
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox'); // Chromium refuses root otherwise
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile, args: flags,
});

async function open(width, height, query = '') {
  const page = await browser.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.setViewport({ width, height, hasTouch: true });
  await page.goto(url + query, { waitUntil: 'load' });
  return page;
}

const dump = async (page) => {
  const line = await page.evaluate(() => (window.sarnevo ? window.sarnevo.guiDump() : ''));
  return line ? JSON.parse(line) : { page: 'none', controls: [] };
};
// Waits, with a bound, until the page's GUI dump satisfies test.
async function until(page, what, test, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const d = await dump(page);
    const hit = test(d);
    if (hit) return hit === true ? d : hit;
    if (Date.now() > end) fail(`${what}: not there after ${seconds} s (page "${d.page}")`);
    await page.waitForFunction((f) => window.sarnevo && window.sarnevo.frame() > f, { timeout: 10000 }, d.frame || 0)
      .catch(() => fail(`${what}: the page runs no frames (page "${d.page}")`));
  }
}
const control = (d, pred) => d.controls.find(pred);
const center = (page, c) => page.evaluate((r) => {
  const k = window.devicePixelRatio || 1;
  return { x: (r[0] + r[2] / 2) / k, y: (r[1] + r[3] / 2) / k };
}, c.rect);
async function tap(page, c, how = 'mouse') {
  const p = await center(page, c);
  if (how === 'touch') await page.touchscreen.tap(p.x, p.y);
  else await page.mouse.click(p.x, p.y);
}
async function shot(page, name) {
  await page.screenshot({ path: path.join(out, `${name}.png`) });
}

// The practice's header for the handouts, typed on the settings page (English) and saved.
const practice = { name: 'Praxis Dr. Lind', phone: '030 1234567' };
async function setPractice(page) {
  await tap(page, await until(page, 'the Settings button', (x) => control(x, (c) => c.kind === 'button' && c.text === 'Settings')));
  let d = await until(page, 'the settings page', (x) => x.page === 'settings' && x.controls.some((c) => c.kind === 'field'));
  for (const [label, value] of [['Practice name', practice.name], ['Practice phone', practice.phone]]) {
    const at = d.controls.findIndex((c) => c.text === label);
    const field = at < 0 ? null : d.controls.slice(at).find((c) => c.kind === 'field');
    if (!field) fail(`the settings page has no "${label}" field`);
    await tap(page, field);
    await until(page, `the focused "${label}" field`, (x) => x.controls.some((c) => c.kind === 'field' && c.focused && c.name === label));
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'sarnevo-keyboard',
      { timeout: 10000 }).catch(() => fail(`the "${label}" field did not raise the keyboard field`));
    await page.keyboard.type(value);
    d = await until(page, `the typed "${label}"`, (x) => control(x, (c) => c.kind === 'field' && c.text === value) && x);
  }
  await tap(page, await until(page, 'the save button', (x) => control(x, (c) => c.text === 'Save')));
  await until(page, 'the saved message', (x) => control(x, (c) => /^Settings saved/.test(c.text)));
  await tap(page, await until(page, 'the Home button', (x) => control(x, (c) => c.kind === 'button' && c.text === 'Home')));
}

// The handout's print page: made by the page, printed through window.print (recorded here: headless
// Chromium has no print dialog), checked for its contents, looked at in print layout and saved as a PDF
// the way a tablet's "save as PDF" does.
async function expectPrintPage(page, name, check) {
  await page.waitForFunction(() => document.getElementById('handout')?.dataset.printed === 'yes', { timeout: 60000 })
    .catch(() => fail(`${name}: no print page`));
  const h = await page.evaluate(() => {
    const root = document.getElementById('handout');
    const text = (sel) => Array.from(root.querySelectorAll(sel)).map((e) => e.textContent);
    return {
      printed: window.sarnevoPrinted,
      paper: root.dataset.paper,
      practice: text('.practice-name'), practiceLine: text('.practice-line'), title: text('.title'), date: text('.date'),
      captionText: text('.caption-text'), notes: text('.notes-label'), plans: text('.plan-caption'),
      lines: text('.plan .line'), headings: text('.plan .heading'), legend: text('.legend'),
      images: Array.from(root.querySelectorAll('img')).map((i) => ({ cls: i.className, w: i.naturalWidth, h: i.naturalHeight })),
    };
  });
  if (h.printed !== 1) fail(`${name}: the page asked to print ${h.printed} times`);
  if (h.practice[0] !== practice.name || !(h.practiceLine[0] || '').includes(practice.phone))
    fail(`${name}: the practice's header is ${JSON.stringify([h.practice, h.practiceLine])}`);
  if (!h.title[0] || !/^Date: \d{4}-\d\d-\d\d$/.test(h.date[0] || '')) fail(`${name}: title or date missing: ${JSON.stringify([h.title, h.date])}`);
  if (!h.notes[0]) fail(`${name}: no notes`);
  for (const i of h.images) if (i.w < 500 || i.h < 100) fail(`${name}: a picture (${i.cls}) is ${i.w}x${i.h}`);
  check(h);
  await page.emulateMediaType('print');
  await page.screenshot({ path: path.join(out, `${name}.png`), fullPage: true });
  const pdf = await page.pdf({ path: path.join(out, `${name}.pdf`), preferCSSPageSize: true, printBackground: true });
  await page.emulateMediaType(null);
  const pages = (Buffer.from(pdf).toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  if (pdf.length < 50000 || pages < 1) fail(`${name}: the printed PDF has ${pages} pages, ${pdf.length} bytes`);
  step(`${name}: print page with ${h.images.length} pictures; as PDF ${pages} page(s), ${Math.round(pdf.length / 1024)} KB`);
}
const recordPrints = (page) => page.evaluate(() => {
  window.sarnevoPrinted = 0;
  window.print = () => { window.sarnevoPrinted += 1; };
  document.getElementById('handout')?.remove(); // the last handout's page: the next one replaces it
});

// The dental chart page from the 3D screen: the chart drawn, a tooth changed in the standard plan,
// and the patient's handout of findings and both plans as a print page.
async function chart(page) {
  await tap(page, await until(page, 'the chart button', (x) => control(x, (c) => c.name === 'chart')));
  let d = await until(page, 'the chart page', (x) => x.page === 'chart' && control(x, (c) => c.name === 'dental chart') && x);
  // A tap within the page's first frames is lost (the press that opened it is still being let go).
  await page.waitForFunction((g) => window.sarnevo.frame() > g + 5, { timeout: 10000 }, d.frame);
  await tap(page, await until(page, 'the Standard plan tab', (x) => control(x, (c) => c.kind === 'button' && c.text === 'Standard plan')));
  await until(page, 'the standard plan', (x) => control(x, (c) => c.text === 'Copy findings into this plan'));
  await tap(page, await until(page, 'tooth 36', (x) => control(x, (c) => c.name === '36')));
  await tap(page, await until(page, 'the gold crown', (x) => control(x, (c) => c.name === 'Crown Gold')));
  d = await until(page, 'the changed chart', (x) => control(x, (c) => c.name === 'dental chart') && x);
  const f = d.frame;
  await page.waitForFunction((g) => window.sarnevo.frame() > g + 3, { timeout: 10000 }, f);
  await shot(page, 'chart');
  // The chart is drawn: ink and the gold of the crown within its control.
  const area = control(d, (c) => c.name === 'dental chart').rect;
  const png = PNG.sync.read(fs.readFileSync(path.join(out, 'chart.png')));
  let ink = 0, gold = 0;
  for (let y = area[1]; y < area[1] + area[3]; ++y) {
    for (let x = area[0]; x < area[0] + area[2]; ++x) {
      const i = (y * png.width + x) * 4;
      const [r, g, b] = [png.data[i], png.data[i + 1], png.data[i + 2]];
      if (r < 90 && g < 90 && b < 90) ++ink;
      if (r > 200 && g > 160 && g < 215 && b < 110) ++gold;
    }
  }
  if (ink < 2000 || gold < 200) fail(`the chart page shows no chart (${ink} ink, ${gold} gold pixels)`);
  step(`chart page: chart drawn (${ink} ink, ${gold} gold pixels), 36 crowned in the standard plan`);
  // Saved, the chart is in the browser's storage, where a reload finds it.
  await tap(page, await until(page, 'the chart save button', (x) => control(x, (c) => c.kind === 'button' && c.text === 'Save')));
  const saved = await until(page, 'the saved message', (x) => control(x, (c) => /^Saved: .*\.json$/.test(c.text)));
  const name = saved.text.replace(/^Saved: /, '');
  await page.waitForFunction((n) => new Promise((done) => {
    const r = indexedDB.open('/prefs');
    r.onsuccess = () => {
      try {
        const q = r.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/prefs/documents/Sarnevo/' + n);
        q.onsuccess = () => done(!!q.result && new TextDecoder().decode(q.result.contents).includes('"Bundle"'));
        q.onerror = () => done(false);
      } catch (e) { done(false); }
    };
    r.onerror = () => done(false);
  }), { timeout: 20000, polling: 250 }, name).catch(() => fail(`the saved chart ${name} is not in the browser's storage`));
  step(`chart page: saved as ${name} in the browser's storage`);
  await recordPrints(page);
  await tap(page, await until(page, 'the chart handout button', (x) => control(x, (c) => c.kind === 'button' && c.text === 'Handout')));
  await until(page, 'the 3D screen of the chart', (x) => x.page === '3d', 120);
  await expectPrintPage(page, 'handout-chart-print', (h) => {
    if (JSON.stringify(h.plans) !== JSON.stringify(['Findings', 'Standard plan', 'Alternative plan'])) fail(`plans: ${JSON.stringify(h.plans)}`);
    if (!h.lines.some((l) => /^36: .*crown.*gold/i.test(l))) fail(`the plan's lines miss the crown: ${JSON.stringify(h.lines)}`);
    if (h.images.filter((i) => i.cls === 'chart').length !== 3) fail('the plans lack their charts');
    if (!h.legend.length) fail('the changed tooth has no legend');
  });
}

async function walk(width, height, tag) {
  const page = await open(width, height);
  await until(page, 'the banner', (d) => d.page === 'banner');
  let d = await until(page, 'the start button', (x) => control(x, (c) => c.text === 'continue to the App' || c.text === 'weiter zur App'));
  const english = d.text === 'continue to the App';
  await shot(page, `${tag}-banner`);
  step(`${tag}: banner`);
  await tap(page, d, 'touch');
  d = await until(page, 'the home page', (x) => x.page === 'home' && control(x, (c) => c.text === (english ? 'Prophylaxis' : 'Prophylaxe')));
  await shot(page, `${tag}-home`);
  step(`${tag}: home`);
  // The other toolbar pages, looked at on the way.
  for (const [button, name] of [['Index', 'index'], ['Info', 'info'], ['Help', 'help']]) {
    const b = await until(page, `the ${button} button`, (x) => control(x, (c) => c.kind === 'button' && c.text === button));
    await tap(page, b);
    await until(page, `the ${name} page`, (x) => x.page === name);
    await shot(page, `${tag}-${name}`);
  }
  await tap(page, await until(page, 'the Home button', (x) => control(x, (c) => c.kind === 'button' && c.text === 'Home')));
  if (tag === 'landscape') await setPractice(page);
  d = await until(page, 'the home page again', (x) => x.page === 'home' && control(x, (c) => c.text === 'Prophylaxis'));
  step(`${tag}: index, info and help`);
  await tap(page, d);
  // A gallery's entry ends in its pictures' marks (filled: with a 3D view).
  d = await until(page, 'the category', (x) => control(x, (c) => c.kind === 'button' && /■[■□]*$/.test(c.text)));
  await shot(page, `${tag}-category`);
  step(`${tag}: category`);
  await tap(page, d, 'touch');
  // The viewer: its picture arrives when the gallery opens; page on to a picture with a 3D view.
  let three = null;
  for (let i = 0; i < 12 && !three; ++i) {
    d = await until(page, 'the viewer', (x) => x.page === 'viewer' || x.page === 'gallery');
    three = control(d, (c) => c.image === 'Logo/3d');
    if (!three) {
      const next = control(d, (c) => c.image === 'Controls/btn_forward');
      if (!next) fail('the viewer has no forward arrow');
      await tap(page, next);
      await page.waitForFunction((f) => window.sarnevo.frame() > f + 5, { timeout: 10000 }, d.frame);
    }
  }
  if (!three) fail('no picture with a 3D view in the gallery');
  // The picture is fetched when its gallery shows it: on the canvas once it is here.
  await until(page, 'the gallery picture', (x) => control(x, (c) => (c.image || '').startsWith('Gallery/')));
  await shot(page, `${tag}-viewer`);
  step(`${tag}: viewer`);
  await tap(page, three);
  d = await until(page, 'the 3D screen', (x) => x.page === '3d', 120);
  await page.waitForFunction((f) => window.sarnevo.frame() > f + 90, { timeout: 60000 }, d.frame);
  const before = JSON.parse(await page.evaluate(() => window.sarnevo.sceneDump()));
  await shot(page, `${tag}-3d`);
  step(`${tag}: 3D screen`);
  // A one-finger drag across the middle turns the head.
  const x0 = width / 2, y0 = height / 2;
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (let i = 1; i <= 10; ++i) {
    await page.mouse.move(x0 + i * 20, y0);
    const f = await page.evaluate(() => window.sarnevo.frame());
    await page.waitForFunction((g) => window.sarnevo.frame() > g, { timeout: 10000 }, f);
  }
  await page.mouse.up();
  const f = await page.evaluate(() => window.sarnevo.frame());
  await page.waitForFunction((g) => window.sarnevo.frame() > g + 30, { timeout: 30000 }, f);
  const after = JSON.parse(await page.evaluate(() => window.sarnevo.sceneDump()));
  if (JSON.stringify(before.camera) === JSON.stringify(after.camera)) fail('the drag did not turn the view');
  await shot(page, `${tag}-3d-dragged`);
  step(`${tag}: drag`);
  if (tag === 'landscape') {
    // The handout button: the picture of the view as a download, and the print page.
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'sarnevo-downloads-'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await recordPrints(page);
    await tap(page, await until(page, 'the handout button', (x) => control(x, (c) => c.name === 'handout')));
    // The message names the picture the page saved; the PDF is the print dialog's to make.
    await until(page, 'the handout message', (x) => control(x, (c) => /^Handout saved: .*\.png$/.test(c.text)));
    const end = Date.now() + 20000;
    let file = null;
    while (!file && Date.now() < end) {
      file = fs.readdirSync(downloads).find((n) => n.endsWith('.png'));
      if (!file) await new Promise((r) => setTimeout(r, 100));
    }
    if (!file) fail('the handout button offered no PNG download');
    const png = PNG.sync.read(fs.readFileSync(path.join(downloads, file)));
    if (png.width !== width || png.height !== height) fail(`the handout picture is ${png.width}x${png.height}`);
    fs.copyFileSync(path.join(downloads, file), path.join(out, 'handout.png'));
    fs.rmSync(downloads, { recursive: true, force: true });
    step(`${tag}: handout picture downloaded as "${file}"`);
    await expectPrintPage(page, 'handout-print', (h) => {
      if (!h.captionText[0] || h.images.length !== 1 || h.images[0].cls !== 'view-picture') fail(`handout-print: ${JSON.stringify(h)}`);
    });
    await chart(page);
  }
  await page.close();
}

// Settings: a number typed into a field (through the hidden text field that raises a tablet's
// keyboard) and saved is there again after a reload, from the browser's storage; the page follows
// the browser's language.
async function settings() {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'language', { get: () => 'de-DE' });
    Object.defineProperty(navigator, 'languages', { get: () => ['de-DE', 'de'] });
  });
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  await page.setViewport({ width: 1248, height: 780, hasTouch: true });
  const toSettings = async () => {
    await page.goto(url, { waitUntil: 'load' });
    await tap(page, await until(page, 'the German banner', (x) => control(x, (c) => c.text === 'weiter zur App')));
    await tap(page, await until(page, 'the settings button', (x) => x.page === 'home' && control(x, (c) => c.text === 'Einstellungen')));
    return until(page, 'the settings page', (x) => x.page === 'settings' && x.controls.some((c) => c.kind === 'field'));
  };
  let d = await toSettings();
  const label = d.controls.findIndex((c) => c.text.startsWith('Kaltero Vesmira'));
  const field = d.controls.slice(label).find((c) => c.kind === 'field');
  if (label < 0 || !field) fail('the settings page has no relay number field');
  await tap(page, field);
  await until(page, 'the focused field', (x) => x.controls.some((c) => c.kind === 'field' && c.focused));
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'sarnevo-keyboard',
    { timeout: 10000 }).catch(() => fail('a focused text field did not raise the keyboard field'));
  await page.keyboard.type('920001');
  await until(page, 'the typed number', (x) => control(x, (c) => c.kind === 'field' && c.text === '920001'));
  await shot(page, 'settings-typed');
  await tap(page, await until(page, 'the save button', (x) => control(x, (c) => c.text === 'Speichern')));
  await until(page, 'the saved message', (x) => control(x, (c) => c.text === 'Einstellungen gespeichert.'));
  // Written back to the browser's storage within a second or so; then a reload reads it.
  await page.waitForFunction(() => new Promise((done) => {
    const r = indexedDB.open('/prefs');
    r.onsuccess = () => {
      try {
        const tx = r.result.transaction('FILE_DATA', 'readonly');
        const q = tx.objectStore('FILE_DATA').get('/prefs/prefs.json');
        q.onsuccess = () => done(!!q.result && new TextDecoder().decode(q.result.contents).includes('920001'));
        q.onerror = () => done(false);
      } catch (e) { done(false); }
    };
    r.onerror = () => done(false);
  }), { timeout: 20000, polling: 250 });
  d = await toSettings();
  if (!control(d, (c) => c.kind === 'field' && c.text === '920001')) fail('the saved relay number is gone after a reload');
  step('settings: typed, saved, kept across a reload (German page)');
  await page.close();
}

// A second start without the network after one visit: the page, its code and the first frame's files
// come from the copy the service worker kept, and the head scene fetched during the visit is there too.
// The site is served here for this (a service worker's own fetches ignore the page's offline mode), and
// the server is gone before the second start.
async function offline(site) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.png': 'image/png', '.jpg': 'image/jpeg' };
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(site, rel);
    if (!file.startsWith(path.resolve(site) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const here = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => problems.push(`page error (offline): ${e.message}`));
  await page.setViewport({ width: 1248, height: 780, hasTouch: true });
  await page.goto(here, { waitUntil: 'load' });
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
    { timeout: 30000 }).catch(() => fail('no service worker keeps the site'));
  await page.waitForFunction(() => window.sarnevo.headLoaded(), { timeout: 120000 });
  await new Promise((r) => { server.close(r); for (const s of sockets) s.destroy(); });
  await page.reload({ waitUntil: 'load' });
  await until(page, 'the banner without the network', (x) => x.page === 'banner');
  await page.waitForFunction(() => window.sarnevo.headLoaded(), { timeout: 60000 })
    .catch(() => fail('the head scene is not kept for a start without the network'));
  step('offline: a second start without the server reaches the banner and the head scene');
  await context.close();
}

function compare(aFile, bFile, diffFile) {
  const a = PNG.sync.read(fs.readFileSync(aFile));
  const b = PNG.sync.read(fs.readFileSync(bFile));
  if (a.width !== b.width || a.height !== b.height) fail(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let differ = 0;
  const diff = new PNG({ width: a.width, height: a.height });
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]), Math.abs(a.data[i + 2] - b.data[i + 2]));
    const off = d > 24;
    if (off) ++differ;
    diff.data[i] = off ? 255 : a.data[i] / 3;
    diff.data[i + 1] = diff.data[i + 2] = off ? 0 : a.data[i + 1] / 3;
    diff.data[i + 3] = 255;
  }
  fs.writeFileSync(diffFile, PNG.sync.write(diff));
  return differ / (a.width * a.height);
}

let code = 0;
try {
  if (!args['compare-only']) {
    await walk(1248, 780, 'landscape');
    await walk(780, 1248, 'portrait');
    await settings();
    if (args.site) await offline(args.site);
  }
  if (args.compare) {
    const page = await open(1248, 780, '?findings=' + encodeURIComponent(args.findings));
    const d = await until(page, 'the 3D screen of the string', (x) => x.page === '3d', 120);
    await page.waitForFunction((g) => window.sarnevo.frame() > g + 240, { timeout: 120000 }, d.frame);
    await shot(page, 'compare-web');
    const share = compare(path.join(out, 'compare-web.png'), args.compare, path.join(out, 'compare-diff.png'));
    step(`3D view against the native picture: ${(share * 100).toFixed(2)} % of pixels differ (at most 1 %)`);
    if (share > 0.01) fail(`the 3D view differs from the native one in ${(share * 100).toFixed(2)} % of its pixels`);
    await page.close();
  }
  if (problems.length) fail(problems.join('\n'));
  step(`done; screenshots in ${out}`);
} catch (e) {
  console.error(`walk: FAILED: ${e.message}`);
  if (problems.length) console.error(problems.join('\n'));
  code = 1;
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(code);
