// The profile's roads in local mode, where the page comes from the band
// device's own local API: `/local/member-profile` for the online copy and
// `/local/member-profile/lan` for the journal, both on the page's origin
// under the local session's cookie. The bridge session must be ready for the
// profile's namespace before a request, and an answer that arrives after the
// bridge or its user changed is void.

import { cloudAnswer, errorText, failure, journalAnswer } from './answers.js';
import { identityOfReply } from './desktop-identity.js';
import { fetchProfile } from './profile-fetch.js';
import { bridgeMark } from './relayed-transport.js';
import { isObject } from './tree.js';
import { uiTexts } from './ui-texts.js';

export const profilePath = '/local/member-profile';
export const journalPath = '/local/member-profile/lan';
const profileTimeoutMs = 18_000;
const journalTimeoutMs = 4_000;
const identityTimeoutMs = 12_000;

export const localTexts = {
  identityTooLarge: 'Profielantwoord te groot.',
  identityInvalid: 'Lokaal profielantwoord is ongeldig.',
  signInAgain: 'Meld je online opnieuw aan om Zezododa op dit toestel aan je profiel te koppelen.',
};

// The local session's user counts too: a new sign-in on the device changes it.
function localMark(bridge) {
  return JSON.stringify([bridgeMark(bridge), bridge.member ?? null]);
}

function readyFor(bridge, namespace) {
  return Boolean(bridge.ready && bridge.target && (namespace === undefined || bridge.target.namespace === namespace));
}

// A failure carries the cached copy the device still holds.
function localAnswer({ status, value }, namespace, member) {
  const cached = isObject(value) ? value.cached : undefined;
  return cloudAnswer({ status, value, cached }, namespace, member, uiTexts.internetViaBridge);
}

export function localTransport(bridge) {
  async function ask(method, namespace, member, envelope, ifMatch) {
    if (!readyFor(bridge, namespace)) throw failure(uiTexts.bridgeUnreachable);
    const mark = localMark(bridge);
    const put = method === 'PUT';
    const headers = put ? { 'Content-Type': 'application/json', ...(ifMatch ? { 'If-Match': ifMatch } : {}) } : {};
    const body = put ? JSON.stringify({ protocol: envelope.protocol, data: envelope.data }) : undefined;
    const reply = await fetchProfile(profilePath, {
      method, headers, body, timeoutMs: profileTimeoutMs, unreachable: uiTexts.internetViaBridge, tooLarge: uiTexts.tooLarge,
    });
    if (localMark(bridge) !== mark) throw failure(uiTexts.bridgeChanged);
    return localAnswer(reply, namespace, member);
  }
  return {
    get: (namespace, member) => ask('GET', namespace, member),
    put: (namespace, member, envelope, { ifMatch } = {}) => ask('PUT', namespace, member, envelope, ifMatch),
  };
}

export function localJournal(bridge) {
  return {
    async exchange({ namespace, member }, snapshot) {
      if (!readyFor(bridge, namespace)) throw failure(uiTexts.lanBridgeUnreachable);
      const mark = localMark(bridge);
      const { status, value } = await fetchProfile(journalPath, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ snapshot }),
        timeoutMs: journalTimeoutMs,
        unreachable: uiTexts.lanBridgeUnreachable,
        tooLarge: uiTexts.lanTooLarge,
      });
      if (localMark(bridge) !== mark) throw failure(uiTexts.lanBridgeChanged);
      if (status !== 200) throw failure(errorText(value, uiTexts.lanUnavailable));
      return journalAnswer(value, namespace, member);
    },
  };
}

// Who the device's local session stands for: the member of the online
// profile it answers for the bridge's namespace; none while the device is
// offline (503) or its bridge is not ready.
export async function localIdentity(bridge) {
  if (!readyFor(bridge)) return null;
  const mark = localMark(bridge);
  const { status, value } = await fetchProfile(profilePath, {
    timeoutMs: identityTimeoutMs, unreachable: uiTexts.internetViaBridge, tooLarge: localTexts.identityTooLarge,
  });
  if (localMark(bridge) !== mark) return null;
  if (status === 503) return null;
  if (value === undefined) throw failure(localTexts.identityInvalid);
  const found = status === 200 ? identityOfReply({ value }) : null;
  if (!found || found.namespace !== bridge.target.namespace) throw failure(errorText(value, localTexts.signInAgain));
  return found;
}
