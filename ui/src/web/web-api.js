// The LAN page's answer to `show_api`: library actions run in the browser
// core, song choices are refused while this browser follows or publishes,
// and the paths that need a native program or another app are answered
// with what the browser can do instead.

import { makerOrigin } from './constants.js';
import { answerDigest } from './library.js';

export const texts = Object.freeze({
  unknownCommand: 'Onbekende webfunctie.',
  agendaNeedsLogin: 'Meld je aan om de bandagenda bij te werken. Je opgeslagen afspraken blijven behouden.',
  samplesNeedBridge: 'Verbind eerst de lokale Zezododa-brug voor USB-samples.',
  samplesNeedUpdate: 'Werk de Zezododa-app op het brugtoestel bij voor USB-samples.',
  samplesLeaderOnly: 'Volgen en Zelf bedienen kunnen geen samples starten; alleen de leider kan dat.',
  mixerApp: 'Gebruik de Mixlane-webapp voor je monitormix.',
  followsBand: 'Dit apparaat volgt de nummerkeuze van de band.',
  choiceRunning: 'De vorige nummerkeuze wordt nog verwerkt.',
});

const navigation = new Set(['song/select', 'song/step', 'set/select']);

// `cloud`: the online library client ({ status(), refreshAgenda(force),
// configure(path, body) }, or null without one); `wake()` asks for a sync;
// `openTab(address)` opens a page without opener or referrer.
export class WebApi {
  lastState = null;
  #library;
  #bridge;
  #showMode;
  #exchange;
  #cloud;
  #wake;
  #openTab;

  constructor({ library, bridge, showMode, exchange, cloud = null, wake = () => {}, openTab = () => {} }) {
    this.#library = library;
    this.#bridge = bridge;
    this.#showMode = showMode;
    this.#exchange = exchange;
    this.#cloud = cloud;
    this.#wake = wake;
    this.#openTab = openTab;
  }

  #cloudStatus() {
    return this.#cloud ? this.#cloud.status() : { configured: false };
  }

  // The replacement of the desktop command bridge: only `show_api`.
  invoke = (command, args = {}) => {
    if (command !== 'show_api') return Promise.reject(new Error(texts.unknownCommand));
    return this.api(args.path, args.body);
  };

  async #augmented(result) {
    const view = result && typeof result === 'object' && Array.isArray(result.state?.songs) ? result.state : result;
    if (!view || typeof view !== 'object' || !Array.isArray(view.songs)) return result;
    const show = this.#showMode;
    view.cloud = this.#cloudStatus();
    view.network = {
      // An answer that is not the library's own holds no digest of its snapshot.
      digest: result[answerDigest] ?? (await this.#library.digest()),
      following_live: this.#exchange.live,
      private_browse: !show.following && !show.leading,
    };
    view.mixlane_link = false;
    this.lastState = view;
    return result;
  }

  async #samples(path, body) {
    const bridge = this.#bridge;
    if (!bridge.ready) throw new Error(texts.samplesNeedBridge);
    if (!bridge.features.includes('usb-samples-1')) throw new Error(texts.samplesNeedUpdate);
    const leading = this.#showMode.leading;
    if (path !== 'output/samples_status' && (!bridge.writable || !leading)) throw new Error(texts.samplesLeaderOnly);
    const expected = leading ? this.#showMode.preference.claim : null;
    return bridge.request(path, { ...(body || {}), expected });
  }

  async #navigate(path, body) {
    const show = this.#showMode;
    if (this.#exchange.live) throw new Error(texts.followsBand);
    if (show.busy || show.publishing) throw new Error(texts.choiceRunning);
    show.publishing = true;
    show.epoch += 1;
    try {
      const result = await this.#library.request(path, body);
      if (show.leading) await show.publish(result);
      return this.#augmented(result);
    } finally {
      show.publishing = false;
      this.#wake();
    }
  }

  async api(path, body) {
    if (path === 'agenda/refresh') {
      if (!this.#cloud?.refreshAgenda || !(await this.#cloud.refreshAgenda(true))) throw new Error(texts.agendaNeedsLogin);
      return this.#augmented(await this.#library.state());
    }
    if (typeof path === 'string' && path.startsWith('output/samples_')) return this.#samples(path, body);
    if (path === 'cloud/status') return this.#cloudStatus();
    if (path === 'cloud/open_management') {
      this.#openTab(`${makerOrigin}/bandagenda/app`);
      return {};
    }
    if (typeof path === 'string' && path.startsWith('cloud/') && this.#cloud) {
      await this.#cloud.configure(path, body);
      return this.#augmented(await this.#library.state());
    }
    if (path === 'sync/now') {
      this.#wake();
      return {};
    }
    if (path === 'peer/access') return { granted: true };
    if (path === 'link/set') throw new Error(texts.mixerApp);
    if (navigation.has(path)) return this.#navigate(path, body);
    const result = await this.#library.request(path, body);
    if (path !== 'state') this.#wake();
    return this.#augmented(result);
  }
}
