// The profile's roads through a band device's bridge session in a LAN
// browser: the device relays `member-profile/cloud` to the online service
// and answers `member-profile/lan` from its journal. The session's stored
// local ticket names the member; an answer that arrives after the bridge
// or the user changed is void.

import { cloudAnswer, cloudBody, failure, journalAnswer } from './answers.js';
import { uiTexts } from './ui-texts.js';

// What an answer must still find when it arrives.
export function bridgeMark(bridge) {
  const target = bridge.target || {};
  return JSON.stringify([Boolean(bridge.ready), target.root ?? null, target.namespace ?? null, target.id ?? null, bridge.epoch ?? null]);
}

export function relayUsable(bridge, ticket, namespace) {
  return Boolean(bridge.ready && ticket && bridge.target && bridge.target.namespace === namespace);
}

// `access()` answers the stored local ticket and its member, or null.
export function relayedTransport(bridge, access) {
  async function ask(method, namespace, member, envelope, ifMatch) {
    const held = await access();
    if (!held || held.member !== member || !relayUsable(bridge, held.ticket, namespace)) throw failure(uiTexts.unreachable);
    const mark = bridgeMark(bridge);
    // The bridge takes a request only with all its members: a read's body is null.
    const reply = await bridge.request('member-profile/cloud', { body: null, ...cloudBody(method, envelope, ifMatch), ticket: held.ticket });
    const after = await access();
    if (bridgeMark(bridge) !== mark || !after || after.member !== member) throw failure(uiTexts.relayChanged);
    return cloudAnswer(reply, namespace, member);
  }
  return {
    get: (namespace, member) => ask('GET', namespace, member),
    put: (namespace, member, envelope, { ifMatch } = {}) => ask('PUT', namespace, member, envelope, ifMatch),
  };
}

export function relayedJournal(bridge, access) {
  return {
    async exchange({ namespace, member }, snapshot) {
      const held = await access();
      if (!held || !relayUsable(bridge, held.ticket, namespace)) throw failure(uiTexts.lanBridgeUnreachable);
      const mark = bridgeMark(bridge);
      const frame = await bridge.request('member-profile/lan', { snapshot, ticket: held.ticket });
      if (bridgeMark(bridge) !== mark) throw failure(uiTexts.lanBridgeChanged);
      return journalAnswer(frame, namespace, member);
    },
  };
}

// Outside local mode: the relay while the band device can carry the
// request for this member, else `direct` (the signed request to the
// maker's service).
export function relayedOrDirect(bridge, access, direct) {
  const relayed = relayedTransport(bridge, access);
  const road = async (namespace, member) => {
    const held = await access();
    return held && held.member === member && relayUsable(bridge, held.ticket, namespace) ? relayed : direct;
  };
  return {
    get: async (namespace, member) => (await road(namespace, member)).get(namespace, member),
    put: async (namespace, member, envelope, options) => (await road(namespace, member)).put(namespace, member, envelope, options),
  };
}
