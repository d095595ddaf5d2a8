// Which files make up each copy of the front end. Paths are served exactly
// as written here; `build.mjs` writes one folder per copy.
//
// `web`: what a LAN browser gets through the browser bridge.
// `desktop`: what the desktop window (and the headless stand-in) shows.

// Our own scripts and styles, from src/: each script is an ES-module entry
// that own-files.mjs builds into the classic script the pages load.
export const ownFiles = [
  'activity.js',
  'agenda-ui.js',
  'app-updates.css',
  'app-updates.js',
  'app.js',
  'cloud-ui.js',
  'compat.css',
  'compat.js',
  'details-accordion.js',
  'fallbacks.js',
  'favicon.ico',
  'form-kit.js',
  'icon-192.png',
  'library-ui.js',
  'local-page.js',
  'manifest.webmanifest',
  'member-profile-ui.js',
  'member-profile.js',
  'metronome-ui.js',
  'midi-management-ui.js',
  'midi-steps.js',
  'midi-ui.js',
  'mirl-core.js',
  'mirl-cross-web.js',
  'mirl-shared.js',
  'mirl-storingskaart.js',
  'mirl-ui.js',
  'mirl.css',
  'native-compat.css',
  'native-compat.js',
  'onboarding-scan.js',
  'onboarding.css',
  'onboarding.js',
  'output-texts.js',
  'output-ui.js',
  'peer-ui.js',
  'preset-controls-ui.js',
  'presentation-ui.js',
  'reader-ui.js',
  'samples-catalog.js',
  'samples-ui.js',
  'scope-ui.js',
  'set-editor-ui.js',
  'setlist-member-profile.js',
  'setlist.js',
  'song-colors.js',
  'startpunt-help-content.js',
  'startpunt-help.css',
  'startpunt-help.js',
  'style.css',
  'support-ui.css',
  'support-ui.js',
  'timing-ui.js',
  'web.css',
  'workspace-ui.js',
];

// npm packages bundled by esbuild into one classic script each, with the
// global the pages use, and the licence text served beside it: of one
// package (its LICENSE file, or else the notice at the top of `notice`), or
// of every package a list names, which must then hold each package the
// bundle takes code from. `source` serves a package file unchanged behind an
// offer text, for a licence that asks for the source beside the program.
export const vendorBundles = [
  { file: 'vendor-jsqr.js', entry: 'vendor/jsqr.mjs', global: 'jsQR', licence: ['vendor-jsqr.LICENSE.txt', 'jsqr'] },
  {
    file: 'vendor-qrcode.js',
    entry: 'vendor/qrcode.mjs',
    global: 'qrcode',
    licence: ['vendor-qrcode.LICENSE.txt', 'qrcode-generator'],
    notice: 'dist/qrcode.mjs',
  },
  {
    file: 'lyric-editor.js',
    entry: 'vendor/lyric-editor.mjs',
    global: 'DivadiLyricEditor',
    licence: [
      'lyric-editor.LICENSE.txt',
      [
        'prosemirror-commands', 'prosemirror-history', 'prosemirror-keymap', 'prosemirror-model', 'prosemirror-state',
        'prosemirror-transform', 'prosemirror-view', 'orderedmap', 'rope-sequence', 'w3c-keyname', '@jaames/iro',
        // iro.js carries these inside its own file.
        '@irojs/iro-core', 'preact',
      ],
    ],
    source: {
      file: 'iro-color-picker.SOURCE.txt',
      package: '@jaames/iro',
      path: 'dist/iro.es.js',
      offer: 'vendor/iro-source-offer.txt',
    },
  },
];

// Files of the desktop copy only: the command bridge to the native side and
// the screens that only the native side answers.
export const desktopOnly = [
  'native-invoke.js',
  'android-midi-ui.js',
  'gateway-ui.js',
  'browser-bridge-ui.js',
  'onboarding-ui.js',
];

// The browser core of the LAN copy: the page's glue, built from src/ as an
// ES module, the worker that runs the library's core jobs (a classic
// script) and the WebAssembly module from the wasm build tree.
export const browserCore = {
  glue: 'wasm/divadi_browser_core.js',
  worker: 'wasm/divadi_browser_core_worker.js',
  module: 'wasm/divadi_browser_core_bg.wasm',
};

// Our own files the LAN copy serves as ES modules (not classic scripts).
export const ownModules = [browserCore.glue, 'mirl-cross-web.js', 'onboarding.js'];

// Files the LAN copy has and the desktop copy does not.
export const webOnly = ['local-page.js', 'setlist.js', 'mirl-cross-web.js', 'onboarding.js', 'onboarding-scan.js', 'manifest.webmanifest', 'icon-192.png', browserCore.glue, browserCore.worker, browserCore.module, 'web.css', 'compat.css', 'compat.js', 'vendor-jsqr.js', 'vendor-qrcode.js', 'vendor-jsqr.LICENSE.txt', 'vendor-qrcode.LICENSE.txt'];

// Each copy's page, served as /index.html (and /).
export const pages = { web: 'pages/web.html', desktop: 'pages/desktop.html' };

// The names one copy ships besides its page: every file except those of the
// other copy only.
export function copyFiles(copy) {
  const vendored = vendorBundles.flatMap((vendor) => [vendor.file, vendor.licence[0], ...(vendor.source ? [vendor.source.file] : [])]);
  const otherOnly = copy === 'web' ? desktopOnly : webOnly;
  const core = [browserCore.glue, browserCore.worker, browserCore.module];
  return [...new Set([...ownFiles, ...desktopOnly, ...vendored, ...core])].filter((name) => !otherOnly.includes(name));
}
