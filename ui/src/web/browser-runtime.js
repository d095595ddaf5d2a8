// The LAN page's runtime: the library in the browser core over this
// browser's storage, the session with a band device (or, in local mode,
// with the device that served the page), the online library and show mode,
// put together before the feature scripts load. It answers the page's
// `show_api` itself and installs `window.DivadiWeb`.

import { installAccessSettings } from './access-settings.js';
import { offerLocalMix } from './band-connection.js';
import { claimsOf } from './bridge-rules.js';
import { Bridge } from './bridge.js';
import { Cloud } from './cloud.js';
import { WorkerCore } from './core-host.js';
import { deviceInfo } from './entry-rules.js';
import { Exchange } from './exchange.js';
import { Library } from './library.js';
import { isLocalSetlist, localLoginUrl, prepareLocalAccess } from './local-access.js';
import { LocalBridge } from './local-bridge.js';
import { ensureWebAccess } from './login-form.js';
import { startMemberProfile } from './member-profile-start.js';
import { initNetwork } from './network-banner.js';
import { resumePendingWebLogout } from './password-access.js';
import { ShowMode } from './show-mode.js';
import { loadStartScripts, preloadStartScripts } from './start-scripts.js';
import { Storage } from './storage.js';
import { WebApi } from './web-api.js';
import { installWebLogout } from './web-logout.js';
import { webMirl } from './web-mirl.js';
import { startWeb } from './web-setup.js';

export const wakeDelayMs = 350;

const glueAddress = () => new URL('wasm/divadi_browser_core.js', document.baseURI).href;
const coreAddress = () => new URL('wasm/divadi_browser_core_bg.wasm', document.baseURI).href;
const workerAddress = () => new URL('wasm/divadi_browser_core_worker.js', document.baseURI).href;
const crossAddress = () => new URL('mirl-cross-web.js', document.baseURI).href;

function thisDevice() {
  return deviceInfo({ userAgent: navigator.userAgent, platform: navigator.platform, maxTouchPoints: navigator.maxTouchPoints });
}

function deviceName() {
  return document.getElementById('installationName')?.value || thisDevice().name;
}

function noticeTo(id) {
  return (text) => {
    const line = document.getElementById(id);
    if (!line) return;
    line.textContent = text;
    line.classList.remove('hidden');
  };
}

// The member whose song colours this browser shows; both records are read
// at once, as the start waits for them.
async function applyMember(storage) {
  const [password, bridge] = await storage.getMany(['web-password-setlist', 'bridge-setlist']);
  const member = password?.member ?? claimsOf(bridge?.grant)?.member ?? null;
  window.DivadiSongColors?.setMember?.(member);
}

function openTab(address) {
  window.open(address, '_blank', 'noopener,noreferrer');
}

class Runtime {
  network = null;
  #wakeTimer = null;

  constructor(parts) {
    Object.assign(this, parts);
  }

  render() {
    this.network?.render();
  }

  cancelWake() {
    clearTimeout(this.#wakeTimer);
  }

  // A cloud sync and a library exchange shortly after the last call.
  wake() {
    if (window.DivadiActivity?.sleeping) return;
    this.cancelWake();
    this.#wakeTimer = setTimeout(() => {
      this.cloud.sync();
      this.exchange.exchange();
    }, wakeDelayMs);
  }

  // A logout stops the page's network work and its library changes for good.
  freeze() {
    window.DivadiSetlistProfile?.close?.();
    this.bridge.disconnect();
    this.cloud.suspend(true);
    this.library.enrollmentPause();
    this.cancelWake();
    this.exchange.stopFollowing();
  }

  syncCloud() {
    return this.cloud.sync();
  }

  async reconnectBridge() {
    await this.bridge.reconnect();
    await this.exchange.exchange();
  }

  async login() {
    if (this.localMode) return location.assign(localLoginUrl);
    if (await ensureWebAccess(this.storage, 'setlist', { force: true })) location.reload();
  }
}

// The core's module is the largest file the start waits for: its download
// starts beside its glue's, before the start reads storage.
function loadCore() {
  const fetching = fetch(coreAddress(), { cache: 'no-cache' });
  fetching.catch(() => {});
  const loading = import(glueAddress()).then(async (glue) => {
    await glue.default(fetching);
    return glue;
  });
  loading.catch(() => {});
  return loading;
}

// The library's core jobs run in a worker where the browser has workers.
function coreHost(loading) {
  return typeof Worker === 'function' ? new WorkerCore(workerAddress(), loading) : undefined;
}

async function openParts(localMode) {
  const loading = loadCore();
  const host = coreHost(loading);
  await resumePendingWebLogout(() => new Storage(), { localMode });
  const localAccess = localMode ? prepareLocalAccess() : null;
  const storage = new Storage();
  const glue = await loading;
  // Only now: fetched earlier, they would hold up the core's own files.
  preloadStartScripts();
  const library = new Library(storage, glue.BrowserCore, host);
  if (host) library.warm().catch(() => {});
  const bridge = localMode ? new LocalBridge(storage, 'setlist') : new Bridge(storage, 'setlist', { name: deviceName });
  const cloud = new Cloud(storage, library, glue.BrowserCore);
  if (localAccess) {
    const { error } = await localAccess;
    if (error) bridge.error = error;
  }
  return { storage, library, bridge, cloud };
}

export async function startApp() {
  const localMode = isLocalSetlist();
  const { storage, library, bridge, cloud } = await openParts(localMode);
  if (!localMode) {
    ensureWebAccess(storage, 'setlist').catch((error) => window.DivadiCompat?.showError?.(error));
    offerLocalMix(storage, 'setlist', { bridge });
  }
  await applyMember(storage);
  window.addEventListener('divadi-access-changed', () => applyMember(storage).catch(() => {}));
  if (!localMode) installAccessSettings(storage, 'setlist', bridge);
  let scriptsLoaded;
  startMemberProfile({ storage, bridge, localMode, pageReady: new Promise((resolve) => (scriptsLoaded = resolve)) });
  const showMode = await new ShowMode(storage, bridge, library, noticeTo('peerLeaderNotice')).init();
  const openBridge = (service) => new Bridge(storage, service, { name: deviceName });
  const runtime = new Runtime({ localMode, storage, library, bridge, cloud, showMode, openBridge });
  runtime.exchange = new Exchange({
    bridge,
    library,
    showMode,
    storage,
    sleeping: () => !!window.DivadiActivity?.sleeping,
    setFollowChoice: (mode) => {
      const choice = document.getElementById('webFollowChoice');
      if (choice) choice.value = mode;
    },
    changed: () => window.dispatchEvent(new Event('divadi-library')),
  });
  installWebLogout({ storage, localMode, freeze: () => runtime.freeze() });
  runtime.api = new WebApi({ library, bridge, showMode, exchange: runtime.exchange, cloud, wake: () => runtime.wake(), openTab });
  const cross = localMode ? null : await import(crossAddress());
  installGlobals(runtime, cross?.createCross);
  await loadStartScripts();
  scriptsLoaded();
  await applyMember(storage);
}

function installGlobals(runtime, createCross) {
  const { bridge, cloud } = runtime;
  window.DivadiNative = Object.freeze({ invoke: runtime.api.invoke });
  window.DivadiWeb = Object.freeze({
    supportStatus: () => ({ band_connected: bridge.ready, error: bridge.error || cloud.error }),
    login: () => runtime.login(),
    deviceInfo: thisDevice,
    initNetwork: (options) => {
      runtime.network = initNetwork(runtime, options);
      return runtime.network;
    },
    start: (shell) => startWeb(runtime, shell),
    mirl: webMirl(runtime, createCross),
  });
}
