// A real patient in the browser, through the page's own server and its relay gateway, against the relay
// stand-in (scripts/run-web.sh --demo-practice): search "Müller" -> login -> result rows -> a patient
// -> the 3D screen with the findings choice, the three plans and the photo. The password typed must
// never show up in the console, the page's storage (localStorage, IndexedDB), its address, the typing
// field or any request: only the encrypted login carries it. Then the relay faults the run gave the
// other installations (dropped, too slow, an untrusted certificate) each show their message, and the
// page stays usable: the demo practice answers again afterwards. Screenshots of every step go to --out.
//   node practice.mjs --url http://127.0.0.1:8081/ --out DIR [--timeout-seconds 4] [--handoff]
// --handoff: the demo installation's first answer is the authentication hand-off (relay-sim's
// auth-required), which must go through the gateway as well.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(process.argv.slice(2).reduce((acc, a, i, all) => {
  if (a.startsWith('--')) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : true]);
  return acc;
}, []));
const url = args.url || 'http://127.0.0.1:8080/';
const out = args.out || fs.mkdtempSync(path.join(os.tmpdir(), 'sarnevo-practice-'));
const gatewaySeconds = Number(args['timeout-seconds'] || 25);
fs.mkdirSync(out, { recursive: true });
const USER = 'demo';
const PASSWORD = 'zahn2026';
const fail = (why) => { throw new Error(why); };
const step = (what) => console.log(`practice: ${what}`);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sarnevo-chromium-'));
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile, args: flags,
});

const consoleLines = [];
const requests = []; // { url, headers, body }
const problems = [];

const dump = async (page) => {
  const line = await page.evaluate(() => (window.sarnevo ? window.sarnevo.guiDump() : ''));
  return line ? JSON.parse(line) : { page: 'none', controls: [] };
};
// Waits, with a bound, until the GUI dump satisfies test (which may return the control it found).
async function until(page, what, test, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const d = await dump(page);
    const hit = test(d);
    if (hit) return hit === true ? d : hit;
    if (Date.now() > end) {
      fs.writeFileSync(path.join(out, 'last-dump.json'), JSON.stringify(d, null, 1));
      await shot(page, 'failed');
      fail(`${what}: not there after ${seconds} s (page "${d.page}": ${texts(d)})`);
    }
    await page.waitForFunction((f) => window.sarnevo && window.sarnevo.frame() > f, { timeout: 10000 }, d.frame || 0)
      .catch(() => fail(`${what}: the page runs no frames (page "${d.page}")`));
  }
}
const texts = (d) => d.controls.map((c) => `[${c.kind} ${c.text}]`).join(' ').slice(0, 1500);
// Controls as drawn: a dump taken while only the layout ran has them without their height yet.
const control = (d, pred) => d.controls.find((c) => c.rect[3] > 0 && pred(c));
const byText = (d, text, kind = 'button') => control(d, (c) => c.kind === kind && c.text === text);
const rows = (d) => d.controls.filter((c) => c.rect[3] > 0 && c.kind === 'button' && c.text.includes('\n#'));
async function tap(page, c) {
  const p = await page.evaluate((r) => {
    const k = window.devicePixelRatio || 1;
    return { x: (r[0] + r[2] / 2) / k, y: (r[1] + r[3] / 2) / k };
  }, c.rect);
  await page.mouse.click(p.x, p.y);
}
async function shot(page, name) {
  await page.screenshot({ path: path.join(out, `${name}.png`) });
}
// The toolbar's button of that label: on the row of "Übersicht".
const toolbar = (d, label) => {
  const home = byText(d, 'Übersicht');
  return home && control(d, (c) => c.kind === 'button' && c.text === label && c.rect[1] === home.rect[1]);
};
// Taps a field, empties it and types text through the page's typing field.
const same = (a, b) => a.kind === b.kind && a.rect.join() === b.rect.join();
async function type(page, field, text) {
  await tap(page, field);
  let f = await until(page, 'the focused field', (x) => control(x, (c) => same(c, field) && c.focused));
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'sarnevo-keyboard',
    { timeout: 10000 }).catch(() => fail('a focused field did not raise the typing field'));
  // A key is one press per frame: each Backspace waits for its character to go.
  for (let n = f.text.length; n > 0; --n) {
    await page.keyboard.press('Backspace');
    await until(page, 'a character deleted', (x) => control(x, (c) => same(c, field) && c.text.length < n), 10);
  }
  await page.keyboard.type(text);
  await until(page, 'the typed text', (x) => control(x, (c) => same(c, field) && c.text.length === text.length));
}

const page = await browser.newPage();
await page.evaluateOnNewDocument(() => {
  Object.defineProperty(navigator, 'language', { get: () => 'de-DE' });
  Object.defineProperty(navigator, 'languages', { get: () => ['de-DE', 'de'] });
});
page.on('console', (m) => {
  consoleLines.push(m.text());
  if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
});
page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
page.on('request', (r) => requests.push({ url: r.url(), headers: JSON.stringify(r.headers()), body: r.postData() || '' }));
const responses = []; // { url, headers }
page.on('response', (r) => responses.push({ url: r.url(), headers: r.headers() }));
await page.setViewport({ width: 1248, height: 780, hasTouch: true });

async function openSearch() {
  const d = await until(page, 'the search button in the toolbar', (x) => toolbar(x, 'Suchen'));
  await tap(page, d);
  return until(page, 'the search page', (x) => x.page === 'search' && control(x, (c) => c.kind === 'field'));
}
// Types a search and presses the page's search button (below the field).
async function search(text) {
  let d = await dump(page);
  const field = control(d, (c) => c.kind === 'field');
  await type(page, field, text);
  d = await until(page, 'the typed search', (x) => control(x, (c) => c.kind === 'field' && c.text === text) && x);
  const f = control(d, (c) => c.kind === 'field');
  await tap(page, control(d, (c) => c.kind === 'button' && c.text === 'Suchen' && c.rect[1] > f.rect[1]));
}
async function logIn() {
  const d = await until(page, 'the login dialog', (x) => control(x, (c) => c.kind === 'password') && x);
  await type(page, control(d, (c) => c.kind === 'field'), USER);
  await type(page, control(await dump(page), (c) => c.kind === 'password'), PASSWORD);
  await until(page, 'the masked password', (x) => control(x, (c) => c.kind === 'password' && c.text.length === PASSWORD.length));
  return d;
}
async function setRelayNumber(number) {
  await tap(page, await until(page, 'the settings button', (x) => toolbar(x, 'Einstellungen')));
  let d = await until(page, 'the settings page', (x) => x.page === 'settings' && x.controls.some((c) => c.kind === 'field'));
  const label = d.controls.findIndex((c) => c.text.startsWith('Kaltero Vesmira'));
  const field = d.controls.slice(label).find((c) => c.kind === 'field');
  if (label < 0 || !field) fail('the settings page has no relay number field');
  await type(page, field, number);
  await until(page, 'the typed number', (x) => control(x, (c) => c.kind === 'field' && c.text === number));
  await tap(page, await until(page, 'the save button', (x) => byText(x, 'Speichern')));
  d = await until(page, 'the saved message', (x) => control(x, (c) => c.text === 'Einstellungen gespeichert.'));
  // Saved, in the run's own store (the message may still be fading from a save before).
  await page.waitForFunction((n) => new Promise((done) => {
    const r = indexedDB.open('/prefs');
    r.onsuccess = () => {
      try {
        const q = r.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/prefs/preset.json');
        q.onsuccess = () => done(!!q.result && new TextDecoder().decode(q.result.contents).includes(`"${n}"`));
        q.onerror = () => done(false);
      } catch (e) { done(false); }
      r.result.close();
    };
    r.onerror = () => done(false);
  }), { timeout: 20000, polling: 250 }, number).catch(() => fail(`relay number ${number} not saved`));
  return d;
}

// Everything the page kept or sent, searched for the password.
async function passwordLeaks() {
  const where = [];
  const stored = await page.evaluate(async () => {
    const parts = [window.location.href, JSON.stringify(Object.entries(localStorage)), JSON.stringify(Object.entries(sessionStorage))];
    const field = document.getElementById('sarnevo-keyboard');
    parts.push('typing field: ' + (field ? field.value : ''));
    const dec = new TextDecoder();
    const text = (v) => {
      if (v === null || v === undefined) return '';
      if (v instanceof ArrayBuffer || ArrayBuffer.isView(v)) return dec.decode(v);
      if (typeof v === 'object') return Object.values(v).map(text).join(' ');
      return String(v);
    };
    for (const info of await indexedDB.databases()) {
      const db = await new Promise((ok, no) => { const r = indexedDB.open(info.name); r.onsuccess = () => ok(r.result); r.onerror = no; });
      for (const store of db.objectStoreNames) {
        const all = await new Promise((ok, no) => {
          const q = db.transaction(store, 'readonly').objectStore(store).getAll();
          q.onsuccess = () => ok(q.result); q.onerror = no;
        });
        parts.push(`indexedDB ${info.name}/${store}: ` + all.map(text).join(' '));
      }
      db.close();
    }
    return parts;
  });
  for (const s of stored) if (s.includes(PASSWORD)) where.push(s.slice(0, 120));
  for (const l of consoleLines) if (l.includes(PASSWORD)) where.push(`console: ${l.slice(0, 120)}`);
  for (const r of requests) {
    if ((r.url + r.headers + r.body).includes(PASSWORD)) where.push(`request ${r.url}`);
  }
  return where;
}

let code = 0;
try {
  await page.goto(url, { waitUntil: 'load' });
  await tap(page, await until(page, 'the German banner', (x) => byText(x, 'weiter zur App')));
  await until(page, 'the page behind the banner', (x) => x.page !== 'banner');
  // The run presets the demo practice: the search is in the toolbar without a visit to the settings.
  await openSearch();
  await shot(page, '1-search');
  step('search page (preset by the server: search on, demo practice)');
  await search('Müller');
  await logIn();
  await shot(page, '2-login');
  const sentBefore = requests.length;
  await tap(page, byText(await dump(page), 'Bestätigen'));
  let d = await until(page, 'the result rows', (x) => rows(x).length >= 10 && x, 90);
  await shot(page, '3-results');
  const listed = rows(d).map((c) => c.text);
  if (listed.length !== 10 || listed[0] !== 'Müller, Anna\n#1004, *03.07.1991') fail(`unexpected rows: ${JSON.stringify(listed)}`);
  step(`login and search: ${listed.length} rows, first "${listed[0].replace('\n', ' ')}"`);
  // The login went out, to the gateway, encrypted.
  const relayPosts = requests.slice(sentBefore).filter((r) => /\/relay\/demo\//.test(r.url));
  if (!relayPosts.some((r) => r.url.endsWith('/Messaging/DirectConnectionService/sendRequest'))) fail('no command went to the gateway');
  if (requests.some((r) => !r.url.startsWith(url))) fail('a request left the page\'s own server');
  // With --handoff: the relay's first answer named its form; the page sent it through the gateway too.
  if (args.handoff && !requests.some((r) => /\/relay\/demo\/auth\/form\?token=/.test(r.url))) {
    fail('the authentication hand-off did not go through the gateway');
  }
  // The relay's cookie: kept for its installation's path only, out of the page's scripts' reach.
  const cookies = await page.cookies(url + 'relay/demo/');
  const route = cookies.find((c) => c.name === 'VESMIRA_ROUTE');
  if (!route || route.path !== '/relay/demo/' || !route.httpOnly || route.sameSite !== 'Strict') {
    fail(`the relay's cookie is not kept as the gateway sets it: ${JSON.stringify(cookies)}`);
  }
  if ((await page.evaluate(() => document.cookie)).includes('VESMIRA_ROUTE')) fail('a script can read the relay\'s cookie');
  // Only the page's own scripts run, browsers keep to https, and no relay answer is cached.
  const doc = responses.find((r) => r.url === url);
  const csp = (doc && doc.headers['content-security-policy']) || '';
  if (!csp.includes("default-src 'self'") || !csp.includes("script-src 'self' 'wasm-unsafe-eval';")) fail(`the page's CSP: "${csp}"`);
  if (!/max-age=\d+/.test((doc && doc.headers['strict-transport-security']) || '')) fail('the page comes without HSTS');
  const relayAnswers = responses.filter((r) => r.url.includes('/relay/'));
  if (!relayAnswers.length || relayAnswers.some((r) => r.headers['cache-control'] !== 'no-store')) fail('a relay answer may be cached');
  step(`the relay's cookie kept for /relay/demo/ only, HttpOnly, SameSite=Strict${args.handoff ? '; the hand-off went through the gateway' : ''}`);

  await tap(page, rows(d)[0]);
  d = await until(page, 'the patient\'s 3D screen', (x) => x.page === '3d' && control(x, (c) => c.text === 'Auswahl') && x, 180);
  const plans = ['Befund anzeigen', 'Regelversorgung', 'Alter. versorgung'];
  for (const p of plans) if (!byText(d, p, 'toggle')) fail(`no "${p}" on the patient's 3D screen: ${texts(d)}`);
  await until(page, 'the patient\'s photo', (x) => control(x, (c) => c.image === 'patImg'), 60);
  if (!control(d, (c) => c.text.includes('Anna Müller'))) fail(`the 3D screen does not name the patient: ${texts(d)}`);
  d = await dump(page);
  await page.waitForFunction((f) => window.sarnevo.frame() > f + 60, { timeout: 60000 }, d.frame);
  await shot(page, '4-patient-3d');
  const findings = JSON.parse(await page.evaluate(() => window.sarnevo.sceneDump()));
  await tap(page, byText(d, 'Regelversorgung', 'toggle'));
  await until(page, 'the standard plan shown', (x) => control(x, (c) => c.kind === 'toggle' && c.text === 'Regelversorgung' && c.on));
  await page.waitForFunction((f) => window.sarnevo.frame() > f + 60, { timeout: 60000 }, d.frame + 5);
  const plan = JSON.parse(await page.evaluate(() => window.sarnevo.sceneDump()));
  if (JSON.stringify(plan.objects) === JSON.stringify(findings.objects)) fail('the standard plan shows the same teeth as the findings');
  await shot(page, '5-patient-plan');
  step('patient: 3D screen with "Auswahl", three plans, the photo; the standard plan changes the teeth');

  let leaks = await passwordLeaks();
  if (leaks.length) fail(`the password shows up in: ${leaks.join('; ')}`);
  step(`password: in no console line (${consoleLines.length}), storage, address or request (${requests.length}) in the clear`);

  // Back to the 2D pages, then each faulty installation by its relay number.
  await tap(page, await until(page, 'the back button', (x) => control(x, (c) => c.name === 'back' || c.text === 'Zurück')));
  await until(page, 'the search page again', (x) => x.page === 'search');
  const faults = [
    { number: '940001', what: 'a dropped connection', shows: ['Die Sitzung ist abgelaufen', 'Die Verbindung zum Relay brach vor seiner Antwort ab'] },
    { number: '910001', what: 'a relay too slow', shows: ['Die Sitzung ist abgelaufen', `Das Relay hat nicht innerhalb von ${gatewaySeconds} s geantwortet`] },
    { number: '123456', what: 'an untrusted certificate', shows: ['Vorsicht: Das Zertifikat der verschlüsselten SSL-Verbindung konnte nicht verifiziert werden'] },
  ];
  if (problems.length) fail(problems.join('\n'));
  // A reset of the link (saving the settings) while an exchange is on its way ends the browser's request.
  const cancelOnReset = async () => {
    await openSearch();
    await search('Müller');
    await logIn();
    const aborted = new Promise((done) => {
      const seen = (r) => {
        if (r.url().includes('/relay/development/') && /ABORTED/.test(r.failure()?.errorText || '')) done(true);
      };
      page.on('requestfailed', seen);
      setTimeout(() => done(false), 30000);
    });
    const sent = page.waitForRequest((r) => r.url().includes('/relay/development/'), { timeout: 30000 });
    await tap(page, byText(await dump(page), 'Bestätigen'));
    await sent;
    await tap(page, await until(page, 'the settings button while waiting', (x) => toolbar(x, 'Einstellungen')));
    await tap(page, await until(page, 'the save button', (x) => byText(x, 'Speichern')));
    if (!(await aborted)) fail('saving the settings did not end the exchange on its way');
    await openSearch();
    const d = await dump(page);
    if (d.controls.some((c) => c.text.startsWith('Die Sitzung ist abgelaufen'))) fail('the cancelled exchange still left its message');
    step('a reset while the relay is slow ends the browser\'s request, and leaves no message');
  };
  for (const f of faults) {
    await setRelayNumber(f.number);
    await openSearch();
    await search('Müller');
    await logIn();
    await tap(page, byText(await dump(page), 'Bestätigen'));
    d = await until(page, `the message for ${f.what}`, (x) => f.shows.every((s) => x.controls.some((c) => c.text.includes(s))) && x,
      gatewaySeconds + 60);
    await shot(page, `6-fault-${f.number}`);
    if (rows(d).length) fail(`rows after ${f.what}`);
    step(`${f.what} (relay number ${f.number}): "${f.shows.join('" / "')}"`);
  }
  // What the faults may leave in the console: the failed exchanges and the link's lines about them.
  const expected = (p) => /status of 50[24]/.test(p) || /relay link: request .* ended without a response/.test(p);
  const unexpected = problems.filter((p) => !expected(p));
  if (unexpected.length) fail(unexpected.join('\n'));
  problems.length = 0;
  await setRelayNumber('910001');
  await cancelOnReset();
  const afterCancel = problems.filter((p) => !expected(p));
  if (afterCancel.length) fail(afterCancel.join('\n'));
  problems.length = 0;
  // Still usable: the demo practice answers again. (The search page may carry on with the login it
  // had under way when the settings were saved; then no dialog comes.)
  await setRelayNumber('920001');
  await openSearch();
  await search('Müller');
  d = await until(page, 'the login dialog or the rows', (x) => (control(x, (c) => c.kind === 'password') || rows(x).length >= 10) && x, 90);
  if (control(d, (c) => c.kind === 'password')) {
    await logIn();
    await tap(page, byText(await dump(page), 'Bestätigen'));
  }
  d = await until(page, 'the result rows after the faults', (x) => rows(x).length >= 10 && x, 90);
  await shot(page, '7-after-faults');
  step('after the faults the demo practice answers again');
  leaks = await passwordLeaks();
  if (leaks.length) fail(`the password shows up in: ${leaks.join('; ')}`);
  if (problems.length) fail(problems.join('\n'));
  step(`done; screenshots in ${out}`);
} catch (e) {
  console.error(`practice: FAILED: ${e.message}`);
  console.error(`the page's last console lines:\n  ${consoleLines.slice(-25).join('\n  ')}`);
  console.error(`its last requests:\n  ${requests.slice(-8).map((r) => r.url).join('\n  ')}`);
  code = 1;
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(code);
