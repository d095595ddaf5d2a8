// The library exchange with the bridge device: the browser's digest (and
// its store, when the session may write and the device lacks it) against
// the device's store, agenda, leader claim and shared position. One exchange
// at a time, one more queued; every await is followed by a check that the
// session, the follow choice and show mode are still those it started under.

export const texts = Object.freeze({
  storeInvalid: 'Brugbibliotheek ongeldig.',
});

// Following counts as live this long after the last applied position.
export const liveForMs = 8_000;

export class Exchange {
  following = false;
  sourceName = '';
  lastPositionAt = 0;
  exchanging = false;
  exchangeQueued = false;
  followVersion = 0;
  lastUploadedDigest = null;
  lastUploadBridge = null;

  #bridge;
  #library;
  #showMode;
  #storage;
  #sleeping;
  #setFollowChoice;
  #now;
  #changed;

  // `sleeping()`: whether the app sleeps; `setFollowChoice(mode)` sets the
  // follow choice control; `changed()` tells the page to render again.
  constructor({ bridge, library, showMode, storage, sleeping, setFollowChoice = () => {}, now = Date.now, changed = () => {} }) {
    this.#bridge = bridge;
    this.#library = library;
    this.#showMode = showMode;
    this.#storage = storage;
    this.#sleeping = sleeping;
    this.#setFollowChoice = setFollowChoice;
    this.#now = now;
    this.#changed = changed;
  }

  get live() {
    return this.following && this.#bridge.ready && this.#now() - this.lastPositionAt < liveForMs;
  }

  // A new follow choice, idle or logout: late replies apply no positions.
  stopFollowing() {
    this.followVersion += 1;
    this.following = false;
  }

  async exchange() {
    const bridge = this.#bridge;
    if (this.#sleeping() || !bridge.ready) return false;
    if (this.exchanging) {
      this.exchangeQueued = true;
      return false;
    }
    this.exchanging = true;
    let success = false;
    let switchWanted = false;
    try {
      const outcome = await this.#run();
      success = outcome.success;
      switchWanted = outcome.switchWanted;
    } catch (error) {
      bridge.error = error.message;
    } finally {
      this.exchanging = false;
      this.#changed();
    }
    if (this.exchangeQueued) {
      this.exchangeQueued = false;
      await this.exchange();
    }
    if (switchWanted && (await bridge.tryAlternative())) await this.exchange();
    return success;
  }

  async #request(session) {
    const bridge = this.#bridge;
    const digest = await this.#library.digest();
    if (session !== this.lastUploadBridge) {
      this.lastUploadBridge = session;
      this.lastUploadedDigest = null;
    }
    const request = { digest };
    if (bridge.features.includes('agenda-1')) request.agenda_at = (await this.#library.state()).agenda_refreshed_at ?? null;
    if (bridge.writable && digest !== this.lastUploadedDigest) request.store = await this.#library.raw();
    return request;
  }

  async #expectedLeader() {
    const [setlist, cloud] = await Promise.all([this.#storage.get('setlist'), this.#storage.get('cloud')]);
    return setlist?.leadership?.leader ?? cloud?.leader ?? setlist?.follower?.source ?? null;
  }

  async #run() {
    const bridge = this.#bridge;
    const show = this.#showMode;
    const version = this.followVersion;
    const showEpoch = show.epoch;
    const session = bridge.epoch;
    const stale = () => this.#sleeping() || bridge.epoch !== session;
    const request = await this.#request(session);
    if (stale()) return { success: false };
    const reply = await bridge.request('library/exchange', request);
    if (stale()) return { success: false };
    if ('store' in request) this.lastUploadedDigest = request.digest;
    if (reply.store != null) {
      if (typeof reply.store !== 'string') throw new Error(texts.storeInvalid);
      await this.#library.import(reply.store);
    }
    if (reply.agenda != null && !stale()) await this.#library.request('agenda/cache', { cache: reply.agenda });
    if ((await this.#library.digest()) === reply.digest) this.lastUploadedDigest = reply.digest;
    if (reply.leadership) await show.accept(reply.leadership, reply);
    this.#setFollowChoice(show.following ? 'follow' : 'self');
    const expected = await this.#expectedLeader();
    if (this.followVersion !== version) return { success: false };
    const allowed = () =>
      this.followVersion === version &&
      show.epoch === showEpoch &&
      !show.busy &&
      !show.publishing &&
      (show.following || (show.leading && show.preference?.bridge === bridge.target?.id));
    let switchWanted = false;
    const shares = reply.sharing && reply.source && reply.position;
    if (allowed() && shares && (!expected || expected === reply.source)) {
      await this.#library.follow(reply.source, reply.position, allowed);
      this.following = show.following;
      this.sourceName = reply.source_name || 'Bandapparaat';
      this.lastPositionAt = this.#now();
    } else {
      this.following = false;
      switchWanted = show.following && (!reply.sharing || (!!expected && reply.source !== expected));
    }
    // A session that ended while the reply was applied stays ended: its
    // failure text and the page's "not ready" are not overwritten.
    if (stale()) return { success: false };
    bridge.error = '';
    if (typeof document !== 'undefined' && document.body) document.body.dataset.bandReady = 'yes';
    return { success: true, switchWanted };
  }
}
