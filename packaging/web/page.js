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

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: (t) => console.log(t),
    // The app's errors are the page's errors; its warnings and notes stay warnings.
    printErr: (t) => (/^error\b/i.test(t) ? console.error(t) : console.warn(t)),
    setStatus: (t) => say(t && !ready ? 'Sarnevo 3D … ' + t.replace(/^Downloading data\.\.\. /, '') : ''),
    sarnevoFetch: sarnevoFetch,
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
      const tick = setInterval(() => {
        // The head scene after the first frames of the home page, in the background.
        if (!head && Module._sarnevo_frame() > 10) loadHead();
        if (head === 'pending' && exists('/assets/Scenes/brenvik.glb')) { head = 'ready'; say(''); }
        // Settings written back when a file of them changed, and when the page goes out of sight.
        try {
          let t = 0;
          for (const n of FS.readdir('/prefs')) {
            if (n.endsWith('.json')) t = Math.max(t, FS.stat('/prefs/' + n).mtime.getTime());
          }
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
