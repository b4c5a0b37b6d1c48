// The page around the app: its module settings, the files fetched on demand, the browser storage for
// the settings, and the test surface (window.sarnevo). Nothing here runs code from anywhere but this
// site.
'use strict';
(function () {
  const status = document.getElementById('status');
  const say = (t) => { if (status) status.textContent = t; };
  const german = (navigator.language || '').toLowerCase().startsWith('de');
  let ready = false;

  // ---- Settings: the app writes /prefs/prefs.json; it is copied to IndexedDB after each change ----
  let syncing = false, again = false;
  function saveSettings() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('sarnevo: settings not stored: ' + err);
      if (again) { again = false; saveSettings(); }
    });
  }

  // ---- Files on demand: the head scene as one package, gallery pictures one by one ---------------
  let head = null; // null, 'pending', 'ready', 'failed'
  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }
  function loadHead() {
    if (head) return;
    head = 'pending';
    const s = document.createElement('script');
    s.src = 'head.js';
    s.onerror = () => { head = 'failed'; console.warn('sarnevo: the 3D model could not be loaded'); };
    document.body.appendChild(s);
  }
  const files = new Map(); // path -> 'pending' | 'failed'
  function fetchFile(path) {
    files.set(path, 'pending');
    fetch(path.slice(1)).then((r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then((bytes) => {
      const dir = path.slice(0, path.lastIndexOf('/'));
      FS.mkdirTree(dir);
      FS.writeFile(path, new Uint8Array(bytes));
      files.delete(path);
    }).catch((e) => {
      files.set(path, 'failed');
      console.warn('sarnevo: ' + path + ' could not be fetched (' + e.message + ')');
    });
  }
  // 0: here, 1: on its way, 2: missing. Paths come from the app's asset tree only.
  function sarnevoFetch(path) {
    if (!path.startsWith('/assets/') || path.includes('/../')) return 2;
    if (exists(path)) return 0;
    if (path.startsWith('/assets/Scenes/') || path.startsWith('/assets/Textures/')) {
      loadHead();
      if (head === 'pending' && exists('/assets/Scenes/brenvik.glb')) head = 'ready';
      if (head === 'pending') say(german ? '3D-Modell wird geladen …' : 'Loading the 3D model …');
      return head === 'pending' ? 1 : 2;
    }
    const st = files.get(path);
    if (st === 'failed') return 2;
    if (st !== 'pending') fetchFile(path);
    return 1;
  }

  // ---- The handout's print page: laid out here from the app's texts and pictures, then printed ----
  // Texts go in as text, never as markup; pictures are the app's own PNG files as blob addresses.
  let handoutUrls = [];
  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text) e.textContent = text;
    return e;
  }
  function picture(urls, name, cls) {
    const img = el('img', cls);
    img.src = urls[name];
    img.alt = '';
    return img;
  }
  function notes(d) {
    const n = el('div', 'notes');
    n.appendChild(el('div', 'notes-label', d.notesLabel));
    for (let i = 0; i < 3; ++i) n.appendChild(el('div', 'ruled'));
    return n;
  }
  function handoutHeader(d) {
    const h = el('header');
    const p = d.practice;
    if (p.name || p.address || p.phone) {
      const practice = el('div', 'practice');
      if (p.name) practice.appendChild(el('div', 'practice-name', p.name));
      let line = p.address;
      if (p.phone) line += (line ? '  \u00b7  ' : '') + d.phoneLabel + ' ' + p.phone;
      if (line) practice.appendChild(el('div', 'practice-line', line));
      h.appendChild(practice);
    }
    h.appendChild(el('h1', 'title', d.title));
    h.appendChild(el('div', 'date', d.dateLine));
    return h;
  }
  function printHandout(d, urls) {
    const old = document.getElementById('handout');
    if (old) old.remove();
    for (const u of handoutUrls) URL.revokeObjectURL(u);
    handoutUrls = Object.values(urls);
    // A table, so that the browser repeats the header (the table's head) on every printed page.
    const root = el('table', 'handout');
    root.id = 'handout';
    root.dataset.paper = d.paper;
    const head = root.appendChild(el('thead')).appendChild(el('tr')).appendChild(el('td'));
    head.appendChild(handoutHeader(d));
    const body = root.appendChild(el('tbody')).appendChild(el('tr')).appendChild(el('td'));
    if (d.plans.length) {
      for (const s of d.plans) {
        const sec = el('section', 'plan');
        sec.appendChild(el('h2', 'plan-caption', s.caption));
        sec.appendChild(picture(urls, s.chart, 'chart'));
        if (s.marked && d.changedLegend) sec.appendChild(el('div', 'legend', d.changedLegend));
        const row = el('div', 'plan-body');
        row.appendChild(picture(urls, s.picture, 'plan-picture'));
        const words = el('div', 'words');
        if (s.heading) words.appendChild(el('div', 'heading', s.heading));
        for (const l of s.lines) words.appendChild(el('div', 'line', l));
        row.appendChild(words);
        sec.appendChild(row);
        if (s.screen) {
          const sb = el('div', 'plan-body');
          sb.appendChild(picture(urls, s.screen, 'plan-picture'));
          sb.appendChild(el('div', 'screen-caption', s.screenCaption));
          sec.appendChild(sb);
        }
        body.appendChild(sec);
      }
    } else {
      for (const v of d.views) {
        const f = el('figure', 'view');
        if (v.label) f.appendChild(el('figcaption', '', v.label));
        f.appendChild(picture(urls, v.picture, 'view-picture'));
        body.appendChild(f);
      }
      if (d.captionTitle) body.appendChild(el('div', 'caption-title', d.captionTitle));
      if (d.captionText) body.appendChild(el('div', 'caption-text', d.captionText));
    }
    if (d.notesLabel) body.appendChild(notes(d));
    document.body.appendChild(root);
    // The paper's size for the print dialog, through the style sheet (no inline styles here).
    const sheet = Array.from(document.styleSheets).find((x) => /page\.css$/.test(x.href || ''));
    if (sheet) {
      for (let i = sheet.cssRules.length - 1; i >= 0; --i) {
        if (sheet.cssRules[i].type === CSSRule.PAGE_RULE) sheet.deleteRule(i);
      }
      sheet.insertRule('@page { size: ' + d.paper + '; margin: 15mm; }', sheet.cssRules.length);
    }
    // The name a saved PDF gets is the document's title while printing.
    const images = Array.from(root.querySelectorAll('img'));
    Promise.all(images.map((i) => i.decode().catch(() => {}))).then(() => {
      const keep = document.title;
      document.title = d.fileTitle || keep;
      window.addEventListener('afterprint', () => { document.title = keep; }, { once: true });
      window.print();
      root.dataset.printed = 'yes';
    });
    return true;
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: (t) => console.log(t),
    // The app's errors are the page's errors; its warnings and notes stay warnings.
    printErr: (t) => (/^error\b/i.test(t) ? console.error(t) : console.warn(t)),
    setStatus: (t) => say(t && !ready ? 'Sarnevo 3D … ' + t.replace(/^Downloading data\.\.\. /, '') : ''),
    sarnevoFetch: sarnevoFetch,
    sarnevoPrintHandout: printHandout,
    preRun: [function () {
      FS.mkdir('/prefs');
      FS.mount(IDBFS, {}, '/prefs');
      Module.addRunDependency('settings');
      FS.syncfs(true, (err) => {
        if (err) console.warn('sarnevo: stored settings not read: ' + err);
        Module.removeRunDependency('settings');
      });
      // What the server that serves the page wants it to start with (a demonstration's practice, for
      // one): the app reads it at start. Without it, or without the network, the page starts as usual.
      Module.addRunDependency('page-settings');
      fetch('page-settings.json', { cache: 'no-store' }).then((r) => (r.ok ? r.text() : '')).then((t) => {
        if (t) FS.writeFile('/page-settings.json', t);
      }).catch(() => {}).finally(() => Module.removeRunDependency('page-settings'));
    }],
    onRuntimeInitialized: function () {
      ready = true;
      say('');
      let last = 0;
      const charts = '/prefs/documents/Sarnevo';
      const tick = setInterval(() => {
        // The head scene after the first frames of the home page, in the background.
        if (!head && Module._sarnevo_frame() > 10) loadHead();
        if (head === 'pending' && exists('/assets/Scenes/brenvik.glb')) { head = 'ready'; say(''); }
        // Settings and saved charts written back when a file of them changed (a file made or removed
        // changes its folder's time), and when the page goes out of sight.
        try {
          let t = 0;
          for (const n of FS.readdir('/prefs')) {
            if (n.endsWith('.json')) t = Math.max(t, FS.stat('/prefs/' + n).mtime.getTime());
          }
          if (exists(charts)) t = Math.max(t, FS.stat(charts).mtime.getTime());
          if (t !== last) { last = t; saveSettings(); }
        } catch (e) { /* no settings saved yet */ }
      }, 250);
      document.addEventListener('visibilitychange', () => { if (document.hidden) saveSettings(); });
    },
  };
  window.sarnevo = {
    guiDump: () => (ready ? UTF8ToString(Module._sarnevo_gui_dump()) : ''),
    sceneDump: () => (ready ? UTF8ToString(Module._sarnevo_scene_dump()) : ''),
    frame: () => (ready ? Module._sarnevo_frame() : 0),
    headLoaded: () => head === 'ready',
  };
  // Fetched files are kept for a start without the network.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('sarnevo: no offline copy: ' + e));
  }
})();
