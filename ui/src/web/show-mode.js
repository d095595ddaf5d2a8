// This browser's part in the show: following the band leader, browsing on
// its own, or leading. The choice lives in the record "web-follow"; taking
// and giving back the lead goes through the bridge device.

import { following, leadLost, leading, modes, positionBody, sameChoice, texts } from './show-rules.js';

export class ShowMode {
  busy = false;
  publishing = false;
  epoch = 0;
  #record = null;
  #seen = null;
  #storage;
  #bridge;
  #library;
  #notify;

  constructor(storage, bridge, library, notify = () => {}) {
    this.#storage = storage;
    this.#bridge = bridge;
    this.#library = library;
    this.#notify = notify;
  }

  get leading() {
    return leading(this.#record);
  }

  get following() {
    return following(this.#record);
  }

  get preference() {
    return this.#record;
  }

  async init() {
    this.#record = await this.#storage.get('web-follow');
    return this;
  }

  async #save(value) {
    this.#record = await this.#storage.update('web-follow', (old) => ({ ...value, generation: old?.generation ?? 0 }));
    window.dispatchEvent(new Event('divadi-follow-choice'));
  }

  async choose(mode) {
    if (!modes.includes(mode)) throw new Error(texts.unknownMode);
    if (this.busy || this.publishing) throw new Error(texts.choiceRunning);
    this.busy = true;
    this.epoch += 1;
    try {
      if (mode === 'lead') await this.#lead();
      else await this.#leave(mode);
    } finally {
      this.busy = false;
    }
  }

  async #lead() {
    const bridge = this.#bridge;
    if (!bridge.ready) throw new Error(texts.leadNeedsBridge);
    if (!bridge.features.includes('show-mode-2')) throw new Error(texts.leadNeedsUpdate);
    const state = await this.#library.state();
    const epoch = bridge.epoch;
    const target = bridge.target?.id;
    const reply = await bridge.request('show/mode', { mode: 'lead' });
    if (!bridge.ready || bridge.epoch !== epoch || bridge.target?.id !== target) throw new Error(texts.bridgeChanged);
    const claim = await this.#library.acceptLeadership(reply?.leadership);
    await this.#save({ enabled: false, claim, bridge: target });
    this.publishing = false;
    await this.publish(state);
    this.#notify(texts.nowLeading);
  }

  async #leave(mode) {
    const bridge = this.#bridge;
    if (this.leading && bridge.ready && bridge.target?.id === this.#record.bridge) {
      try {
        await bridge.request('show/mode', { mode: 'follow', expected: this.#record.claim });
      } catch (error) {
        this.#notify(error.message);
      }
    }
    await this.#save({ enabled: mode !== 'self' });
    this.#notify(mode === 'self' ? texts.nowSelf : texts.nowFollowing);
  }

  // Takes in a claim the library exchange brought (`relay`: its reply).
  async accept(claim, relay) {
    if (!claim) return;
    await this.#library.acceptLeadership(claim);
    if (this.busy || this.publishing) return;
    const current = (await this.#storage.get('setlist'))?.leadership ?? claim;
    const changed = !!this.#seen && !sameChoice(this.#seen, current);
    const ledBefore = this.leading;
    if (ledBefore && leadLost(this.#record.claim, current, sameChoice(relay?.leadership, current) ? relay : null)) {
      this.epoch += 1;
      await this.#save({ enabled: true });
      this.#notify(texts.takenOver);
    } else if (changed && !ledBefore && this.following) {
      this.#notify(texts.leaderChanged);
    }
    this.#seen = current;
  }

  // Sends the leader's position; only while leading.
  async publish(value) {
    if (!this.leading) return;
    const bridge = this.#bridge;
    if (!bridge.ready || bridge.target?.id !== this.#record.bridge) throw new Error(texts.leaderOffline);
    try {
      await bridge.request('show/position', positionBody(this.#record.claim, value?.state ?? value));
    } catch (error) {
      throw new Error(error.message + texts.notResent);
    }
  }
}
