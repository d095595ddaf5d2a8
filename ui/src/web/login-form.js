// The band-password login of the web apps: a full-screen form that asks
// the maker's web service for this browser's grant, first once without a
// password (the service may know this browser from its own session), then
// with the band password, and, when the service asks, with the user's name
// from the band's member list.

import { el } from '../lib/dom.js';
import { accessClaims, loginNeeded, memberChoice } from './access-rules.js';
import { pendingKey } from './pairing-rules.js';
import { commitWebAccess } from './password-access.js';

export const texts = Object.freeze({
  intro: 'Log in met het bandwachtwoord. Je toegang, bibliotheek en instellingen blijven op dit toestel bewaard.',
  password: 'Wachtwoord',
  who: 'Wie gebruikt deze app?',
  login: 'INLOGGEN',
  useSaved: 'GEBRUIK OPGESLAGEN GEGEVENS',
  hint: 'Open de app steeds via hetzelfde beginschermicoon of dezelfde browser. Zo blijven je opgeslagen toegang en bandgegevens beschikbaar.',
  checking: 'Bewaarde toegang controleren…',
  loggingIn: 'Inloggen…',
  fillPassword: 'Vul het bandwachtwoord in.',
  offline: 'Voor inloggen is internet nodig. Je opgeslagen gegevens blijven beschikbaar.',
  tooLarge: 'Het inlogantwoord is te groot.',
  unavailable: 'Inloggen is tijdelijk niet beschikbaar. Probeer opnieuw.',
  failed: 'Inloggen is niet gelukt.',
  ownMissing: 'Je eigen naam is niet beschikbaar. Vraag Beheer om hulp.',
  chooseChanging: 'Kies jouw naam en bevestig met het bandwachtwoord. Bewaarde gegevens en mixen blijven behouden.',
  owner: (name) => `Je vaste naam blijft ${name}.`,
  chooseFirst: 'Ingelogd. Kies jouw naam voor je persoonlijke instellingen.',
  otherUser: 'De toegang hoort bij een andere gebruiker.',
});

const heading = { setlist: 'Zezododa', mix: 'Mixlane' };
const openButton = { setlist: 'OPEN ZEZODODA', mix: 'OPEN MIJN MIX' };
const loginTimeoutMs = 12_000;
const legacyTimeoutMs = 3_500;
const maxReplyChars = 50_000;

let formOpen = false;

function failure(message, status) {
  return Object.assign(new Error(message), { status });
}

// POST /api/bandapp/v1/web/login; answers the reply, or throws its text
// with the HTTP status kept.
async function postLogin(body) {
  let answer;
  try {
    answer = await fetch('/api/bandapp/v1/web/login', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
      credentials: 'same-origin',
      cache: 'no-store',
      redirect: 'error',
      signal: AbortSignal.timeout(loginTimeoutMs),
    });
  } catch {
    throw failure(texts.offline, 0);
  }
  const text = await answer.text();
  if (text.length > maxReplyChars) throw failure(texts.tooLarge, answer.status);
  let reply;
  try {
    reply = JSON.parse(text);
  } catch {
    throw failure(texts.unavailable, answer.status);
  }
  if (!answer.ok) throw failure(typeof reply?.error === 'string' && reply.error ? reply.error : texts.failed, answer.status);
  return reply;
}

// An older online device code still counts while the service does not
// refuse its token (or cannot be reached), and while the link is off.
async function legacyStillUsable(storage) {
  const cloud = await storage.get('cloud');
  if (!cloud?.token) return false;
  if (cloud.enabled === false) return true;
  try {
    const answer = await fetch('/api/bandapp/v1/manifest', {
      headers: { Authorization: `Bearer ${cloud.token}` },
      credentials: 'omit',
      cache: 'no-store',
      redirect: 'error',
      signal: AbortSignal.timeout(legacyTimeoutMs),
    });
    answer.body?.cancel().catch(() => {});
    return answer.status !== 401 && answer.status !== 403;
  } catch {
    return true;
  }
}

async function needed(storage, service, identity, bridgeRecord, passwordRecord) {
  const now = Date.now();
  const facts = {
    fragment: location.hash,
    claims: accessClaims(bridgeRecord?.grant, bridgeRecord?.namespace, identity, service, now),
    passwordRecord,
    legacyUsable: false,
    pendingPair: service === 'setlist' ? await storage.get(pendingKey) : null,
    service,
    now,
  };
  if (!loginNeeded(facts)) return false;
  return service !== 'setlist' || !(await legacyStillUsable(storage));
}

function buildForm(service, cancellable) {
  const status = el('p', { id: 'webLoginStatus', className: 'section-status' });
  status.setAttribute('role', 'status');
  status.setAttribute('aria-live', 'polite');
  const password = el('input', { id: 'webLoginPassword', type: 'password', autocomplete: 'current-password' });
  const member = el('select', { id: 'webLoginMember' });
  const memberField = el('div', { className: 'field hidden' }, [el('label', { htmlFor: 'webLoginMember', textContent: texts.who }), member]);
  const passwordField = el('div', { className: 'field' }, [el('label', { htmlFor: 'webLoginPassword', textContent: texts.password }), password]);
  const submit = el('button', { id: 'webLoginSubmit', type: 'submit', className: 'small-button', textContent: texts.login });
  const saved = el('button', { id: 'webLoginSaved', type: 'button', className: `small-button${cancellable ? '' : ' hidden'}`, textContent: texts.useSaved });
  const form = el('form', { className: 'web-login-form' }, [passwordField, memberField, el('div', { className: 'button-row' }, [submit, saved]), status]);
  const screen = el('section', { id: 'webLoginScreen', className: 'web-login' }, [
    el('h1', { textContent: heading[service] }),
    el('p', { textContent: texts.intro }),
    form,
    el('p', { className: 'section-hint', textContent: texts.hint }),
  ]);
  screen.setAttribute('role', 'dialog');
  screen.setAttribute('aria-modal', 'true');
  document.body.append(screen);
  return { screen, form, status, password, passwordField, member, memberField, submit, saved };
}

// The names the form offers: only the owner's while the stored grant has
// one and no change was asked.
function offered(members, owner, changeMember) {
  if (!owner || changeMember) return members;
  if (!members.includes(owner)) throw new Error(texts.ownMissing);
  return [owner];
}

function runForm(storage, service, identity, previous, { owner, changeMember, cancellable }) {
  const parts = buildForm(service, cancellable);
  const say = (text) => {
    parts.status.textContent = text;
  };
  let choosing = false;
  return new Promise((resolve) => {
    const close = (changed) => {
      parts.screen.remove();
      resolve(changed);
    };
    const showChoice = (members) => {
      const names = offered(members, owner, changeMember);
      choosing = true;
      parts.member.replaceChildren(...names.map((name) => new Option(name, name)));
      parts.memberField.classList.remove('hidden');
      parts.passwordField.classList.toggle('hidden', !changeMember);
      parts.submit.textContent = openButton[service];
      say(changeMember ? texts.chooseChanging : owner ? texts.owner(owner) : texts.chooseFirst);
    };
    const attempt = async (automatic) => {
      say(automatic ? texts.checking : texts.loggingIn);
      parts.submit.disabled = true;
      const body = { password: automatic ? '' : parts.password.value, browser_id: identity.id, public_key: identity.public_key, service };
      if (changeMember) body.change_member = true;
      if (choosing) body.member = parts.member.value;
      try {
        const reply = await postLogin(body);
        if (reply?.choose_member === true) return showChoice(memberChoice(reply));
        if (service === 'mix' && choosing && JSON.parse(reply?.grant?.payload ?? 'null')?.member !== body.member) {
          throw new Error(texts.otherUser);
        }
        await commitWebAccess(storage, service, identity, previous, reply, { changeMember });
        close(true);
      } catch (error) {
        if (error.status === 401 && choosing) parts.passwordField.classList.remove('hidden');
        say(automatic && error.status === 401 ? texts.fillPassword : error.message);
      } finally {
        parts.submit.disabled = false;
      }
    };
    parts.form.addEventListener('submit', (event) => {
      event.preventDefault();
      attempt(false);
    });
    parts.saved.addEventListener('click', () => close(false));
    if (changeMember) parts.password.focus();
    else attempt(true);
  });
}

// Shows the login form when this browser needs band access (always with
// `force`); answers whether the access changed.
export async function ensureWebAccess(storage, service, { force = false, changeMember = false } = {}) {
  if (formOpen) return false;
  formOpen = true;
  try {
    const [identity, previous, passwordRecord] = await Promise.all([
      storage.identity(),
      storage.get(`bridge-${service}`),
      storage.get(`web-password-${service}`),
    ]);
    if (!force && !(await needed(storage, service, identity, previous, passwordRecord))) return false;
    const cancellable = (await storage.has(service === 'mix' ? 'mix-view' : 'setlist')) || !!previous?.grant;
    return await runForm(storage, service, identity, previous, { owner: passwordRecord?.member ?? null, changeMember, cancellable });
  } finally {
    formOpen = false;
  }
}
