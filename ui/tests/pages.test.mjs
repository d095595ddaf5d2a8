// The two copies of the page: the same body with every element the scripts
// rely on, and the script and style lists each copy must load.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { copyFiles } from '../files.mjs';
import { readPage } from '../page.mjs';

const desktop = await readPage('desktop');
const web = await readPage('web');

const regionIds = [
  'openLibrary', 'settings', 'title', 'songMeta', 'nextTitle', 'scopeReadWarning', 'previous', 'next',
  'nextButtonTitle', 'openLyrics', 'firstLibrary', 'firstIntro', 'firstDevice', 'firstStatus', 'firstRecovery',
  'firstRetry', 'setSelect', 'editActiveSet', 'emptySet', 'emptySetEdit', 'emptySetDelete', 'songs', 'peerBanner',
  'peerLeaderNotice', 'peerGrantAccess', 'notice', 'cueBar', 'sendCues', 'songMidiMode', 'stopCues', 'panel',
  'workspaceTitle', 'close', 'workspaceTabs', 'libraryWorkspace', 'setsWorkspace', 'agendaWorkspace',
  'settingsWorkspace', 'outputConfirmation', 'outputConfirmationText', 'outputConfirm', 'outputCancel',
  'lyricsPanel', 'fullscreenControls', 'lyricsControls', 'lyricsText', 'lyricsNotes', 'readerPrevious',
  'readerNext', 'readerNextTitle', 'link', 'localSongStatus', 'outputPanel', 'midiPanel', 'identityPanel',
  'installationName', 'deviceIdentification', 'saveDeviceName', 'deviceNameResult', 'cloudPanel', 'peerPanel',
];

// The order in which the desktop page runs its feature scripts (with the
// form builders and step rules the settings screens share before them), and
// the order of the style sheets both pages share. A page names those its
// copy ships, in this order.
const desktopScripts = [
  'details-accordion', 'workspace-ui', 'form-kit', 'midi-steps', 'midi-management-ui', 'midi-ui', 'timing-ui', 'song-colors',
  'presentation-ui', 'lyric-editor', 'library-ui', 'set-editor-ui', 'reader-ui', 'agenda-ui', 'peer-ui', 'cloud-ui', 'preset-controls-ui',
  'android-midi-ui', 'output-texts', 'output-ui', 'scope-ui', 'metronome-ui', 'activity', 'mirl-storingskaart', 'gateway-ui',
  'mirl-core', 'mirl-shared', 'mirl-ui', 'samples-catalog', 'samples-ui', 'app', 'browser-bridge-ui',
  'startpunt-help-content', 'startpunt-help', 'onboarding-ui', 'support-ui', 'app-updates',
].map((name) => `${name}.js`);

const sharedStyles = [
  'style.css', 'native-compat.css', 'gateway.css', 'mirl.css', 'startpunt-help.css', 'onboarding.css',
  'app-updates.css', 'support-ui.css',
];

const shipped = { desktop: copyFiles('desktop'), web: copyFiles('web') };
const ofCopy = (copy, names) => names.filter((name) => shipped[copy].includes(name));

function ids(html) {
  return [...html.matchAll(/\sid="([^"]+)"/g)].map((match) => match[1]);
}

// The body between the opening scripts of the desktop copy and the closing
// resources of either copy.
function body(html) {
  const inner = html.slice(html.indexOf('<body>') + 6, html.indexOf('</body>'));
  return inner.replace(/^\s*<(script|link)\b[^>]*>(<\/script>)?\s*$/gm, '').trim();
}

function attributes(html, tag, attribute) {
  const pattern = new RegExp(`<${tag}\\b[^>]*\\s${attribute}="([^"]+)"`, 'g');
  return [...html.matchAll(pattern)].map((match) => match[1]);
}

// Both copies carry the same body, every id exactly once, and all the ids
// the scripts look up.
test('both copies share one body with every region', () => {
  assert.equal(body(desktop), body(web));
  const found = ids(desktop);
  assert.deepEqual(found.filter((id, i) => found.indexOf(id) !== i), []);
  assert.deepEqual(regionIds.filter((id) => !found.includes(id)), []);
  assert.match(desktop, /<button[^>]*data-startpunt-help/);
});

// Every script, style sheet, manifest and icon a page asks for is a file of
// its own copy: a missing one would fail in the browser.
test('each page names only files of its copy', () => {
  for (const [copy, page] of [['desktop', desktop], ['web', web]]) {
    const named = [...attributes(page, 'script', 'src'), ...attributes(page, 'link', 'href')];
    assert.ok(named.length > 0, copy);
    assert.deepEqual(named.filter((name) => !shipped[copy].includes(name)), [], copy);
  }
});

// The desktop copy starts its body with the command bridge and the
// compatibility scripts and defers the feature scripts in their fixed order.
test('desktop copy loads its scripts in order', () => {
  const deferred = ofCopy('desktop', desktopScripts);
  assert.ok(deferred.includes('app.js'));
  assert.deepEqual(attributes(desktop, 'script', 'src'), ['native-invoke.js', 'fallbacks.js', 'native-compat.js', ...deferred]);
  assert.deepEqual([...desktop.matchAll(/<script defer src="([^"]+)"/g)].map((match) => match[1]), deferred);
  assert.deepEqual(attributes(desktop, 'link', 'href'), ofCopy('desktop', sharedStyles));
  assert.doesNotMatch(desktop, /<base\b|manifest|theme-color|web\.css|<style\b|\sstyle="|\son[a-z]+="/);
});

// The LAN copy marks itself first, then loads the styles (and the manifest
// and icon once shipped), and ends with the compatibility layer, the
// built-in help, the activity watch and, once shipped, the browser entry
// module.
test('LAN copy head and closing resources', () => {
  const closing = ofCopy('web', ['fallbacks.js', 'compat.js', 'startpunt-help-content.js', 'startpunt-help.js', 'activity.js', 'setlist.js']);
  assert.deepEqual(attributes(web, 'script', 'src'), ['local-page.js', ...closing]);
  assert.match(web, /<head>\s*<script src="local-page.js"><\/script>\s*<base href="\/" \/>/);
  assert.match(web, /<link rel="stylesheet" href="compat.css" \/>\s*<script src="fallbacks.js"><\/script>\s*<script src="compat.js">/);
  assert.deepEqual(attributes(web, 'link', 'href'), [
    ...ofCopy('web', [...sharedStyles, 'manifest.webmanifest', 'icon-192.png', 'web.css']), 'compat.css',
  ]);
  assert.match(web, /<meta name="theme-color" content="#11171b" \/>/);
  for (const page of [desktop, web]) assert.match(page, /<meta name="divadi-version" content="0\.9\.56" \/>/);
  assert.doesNotMatch(web, /<script>|<style\b|\sstyle="|\son[a-z]+="/);
});
