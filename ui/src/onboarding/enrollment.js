// The browser web app's enrolment with the maker's onboarding service: a
// join request (or the claim of a scanned invitation) shown as a QR code to
// the administrator's device, then polls until the approved grant is taken
// over in one storage step and the bridge connects with it. One call at a
// time; the state lives in the record "onboarding-" + service.
//
// `ready()` answers whether the bridge came up after the new grant (by
// default: reconnect it). `app` pauses and resumes the page's own changes
// around the take-over and answers the revision reported on completion.

import { makerOrigin } from '../web/constants.js';
import { profilePath } from '../web/bridge-rules.js';
import { parse } from './address.js';
import { deliveryClaims, linked, startPayload, texts } from './enrollment-rules.js';
import { askService } from './enrollment-service.js';
import { requestQrSvg } from './request-qr.js';

const noApp = { pause: async () => {}, resume: () => {}, revision: async () => '' };

export class Enrollment {
  #storage;
  #bridge;
  #service;
  #ready;
  #app;
  #busy = false;

  constructor(storage, bridge, service, ready = null, app = {}) {
    this.#storage = storage;
    this.#bridge = bridge;
    this.#service = service;
    this.#ready = ready ?? (async () => (await bridge.reconnect()) || bridge.ready);
    this.#app = { ...noApp, ...app };
  }

  get #recordKey() {
    return `onboarding-${this.#service}`;
  }

  async call(action, body = {}) {
    if (this.#busy) throw new Error(texts.busy);
    this.#busy = true;
    try {
      if (action === 'local-status') return await this.#status();
      if (action === 'start') return await this.#start(body?.url);
      if (action === 'poll') return await this.#poll();
      throw new Error(texts.unknownAction);
    } finally {
      this.#busy = false;
    }
  }

  async #status() {
    const [bridgeRecord, record] = await Promise.all([this.#storage.get(`bridge-${this.#service}`), this.#storage.get(this.#recordKey)]);
    const complete = record?.complete === true;
    return {
      configured: linked(bridgeRecord, this.#bridge.error),
      pending: !complete && typeof record?.id === 'string',
      complete,
      host: false,
    };
  }

  async #start(url) {
    const bridgeRecord = await this.#storage.get(`bridge-${this.#service}`);
    if (linked(bridgeRecord, this.#bridge.error)) throw new Error(texts.linked);
    let invitation = null;
    if (typeof url === 'string') {
      const address = parse(url);
      if (address.kind !== 'uitnodiging') throw new Error(texts.notInvitation);
      invitation = address.secret;
    }
    const identity = await this.#storage.identity();
    const payload = startPayload(this.#service, document.title, invitation);
    const answer = await askService(identity, invitation === null ? 'request' : 'claim', payload);
    const pending = { ...answer, old_grant: bridgeRecord?.grant?.payload ?? null, applied: false, member: null, complete: false };
    await this.#storage.update(this.#recordKey, () => pending);
    const reply = { id: answer.id ?? null, state: answer.state ?? null, expires_at: answer.expires_at ?? null };
    if (/^[0-9a-f]{64}$/.test(answer.request ?? '')) reply.svg = await requestQrSvg(answer.request);
    return reply;
  }

  async #poll() {
    const record = await this.#storage.get(this.#recordKey);
    if (typeof record?.id !== 'string') throw new Error(texts.scanFirst);
    if (record.complete === true) return { state: 'complete', member: record.member ?? null };
    const identity = await this.#storage.identity();
    const answer = await askService(identity, 'poll', { id: record.id });
    if (answer.state !== 'approved') return answer;
    const delivery = answer.delivery;
    const claims = deliveryClaims(delivery, { browser: identity.id, publicKey: identity.public_key, service: this.#service, now: Date.now() });
    if (!claims) throw new Error(texts.otherDevice);
    const member = typeof delivery.member === 'string' ? delivery.member : (claims.member ?? null);
    if (record.applied !== true) await this.#takeOver(record, delivery, member);
    this.#bridge.activate();
    if (!(await this.#ready())) {
      return { state: 'certificate', message: texts.certificate, certificate: `${makerOrigin}${profilePath(delivery.root)}` };
    }
    this.#app.resume();
    const revision = await this.#app.revision();
    await askService(identity, 'complete', { id: record.id, cleaned: true, revision });
    await this.#storage.update(this.#recordKey, (old) => ({ ...old, applied: true, member, complete: true }));
    return { state: 'complete', member, welcome: true };
  }

  // Swaps the old link for the delivered one, unless the stored grant
  // changed since the request was made.
  async #takeOver(record, delivery, member) {
    const stored = (await this.#storage.get(`bridge-${this.#service}`))?.grant?.payload ?? null;
    if (stored !== (record.old_grant ?? null)) throw new Error(texts.renewed);
    await this.#app.pause();
    this.#bridge.disconnect();
    try {
      await this.#storage.acceptEnrollment(this.#service, delivery, { ...record, applied: true, member });
    } catch (error) {
      this.#bridge.activate();
      this.#app.resume();
      throw error;
    }
  }
}
