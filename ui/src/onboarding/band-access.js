// The desktop's band access: signing in with a member name and the band
// password through the native `onboarding_api` (`call(action, body)`), the
// "Bandtoegang" panel with its repair and "who am I" changes, and
// `window.DivadiBandAccess` for the other screens. The password is read
// once per submit and the field emptied whatever the outcome.

import { el, messageOf } from '../lib/dom.js';
import { placeSection } from './placement.js';
import { accessPanel, signInForm } from './sign-in-form.js';
import { texts } from './texts.js';

function signedInText(member) {
  return member ? texts.signedInAs + member + texts.keptOnUpdate : texts.signedInNoMember;
}

function tellSongColors(member) {
  const colors = window.DivadiSongColors;
  if (member && colors && typeof colors.setMember === 'function') colors.setMember(member);
}

function accessChanged() {
  window.dispatchEvent(new Event('divadi-access-changed'));
}

export function initBandAccess({ call, container, hostContainer, onComplete }) {
  const form = signInForm();
  const access = accessPanel();
  const status = el('p', { id: 'onboardingStatus', className: 'onboarding-status', role: 'status' });
  const section = el('section', { id: 'onboardingSection', className: 'onboarding' }, [
    el('h2', { textContent: texts.title }),
    form.form,
    status,
    access.panel,
  ]);
  // mode: null (sign in), 'repair' or 'change'; busy while a call runs.
  const state = { configured: false, member: '', mode: null, busy: false, revision: 0 };

  function show() {
    const formShown = !state.configured || state.mode !== null;
    form.form.classList.toggle('hidden', !formShown);
    access.panel.classList.toggle('hidden', !state.configured || state.mode !== null);
    access.text.textContent = signedInText(state.member);
    form.cancel.classList.toggle('hidden', state.mode === null);
    form.hint.classList.toggle('hidden', state.mode === null);
    form.hint.textContent = state.mode === 'repair' ? texts.repairHint : state.mode === 'change' ? texts.whoAmIHint : '';
    form.submit.textContent =
      state.mode === 'repair' ? texts.repairSubmit : state.mode === 'change' ? texts.whoAmISubmit : texts.signIn;
    form.member.disabled = state.mode === 'repair';
  }

  function take(reply) {
    const member = typeof reply.member === 'string' ? reply.member : '';
    const before = state.member;
    state.configured = Boolean(reply.configured);
    state.member = member;
    if (state.configured && member !== before && before) accessChanged();
    tellSongColors(member);
  }

  async function refresh() {
    if (state.busy) return;
    const revision = ++state.revision;
    state.busy = true;
    try {
      const reply = await call('local-status', {});
      if (revision !== state.revision) return;
      take(reply || {});
    } catch (error) {
      if (revision !== state.revision) return;
      status.textContent = messageOf(error, '');
      state.configured = false;
    } finally {
      if (revision === state.revision) state.busy = false;
      show();
    }
  }

  async function submit(event) {
    event.preventDefault();
    const member = form.member.value;
    const password = form.password.value;
    form.password.value = '';
    if (!member) {
      status.textContent = texts.chooseFirst;
      return;
    }
    const revision = ++state.revision;
    state.busy = true;
    status.textContent = texts.signingIn;
    const change = state.mode === 'change';
    try {
      const body = change ? { member, password, confirm: true, expected_member: state.member } : { member, password };
      const reply = await call(change ? 'identity-change' : 'login', body);
      const signedIn = (reply && reply.member) || member;
      state.configured = true;
      state.member = signedIn;
      state.mode = null;
      accessChanged();
      tellSongColors(signedIn);
      status.textContent = texts.signedInAs + signedIn + '.';
      if (typeof onComplete === 'function') onComplete();
    } catch (error) {
      status.textContent = messageOf(error, '');
    } finally {
      if (revision === state.revision) state.busy = false;
      show();
    }
  }

  function begin(mode) {
    state.revision += 1;
    state.busy = false;
    state.mode = mode;
    if (mode === 'repair' && state.member) form.member.value = state.member;
    status.textContent = '';
    show();
    form.password.focus();
  }

  form.form.addEventListener('submit', submit);
  form.cancel.addEventListener('click', () => {
    state.mode = null;
    show();
  });
  access.repair.addEventListener('click', () => begin('repair'));
  access.whoAmI.addEventListener('click', () => begin('change'));
  const wake = () => refresh();
  const visible = () => {
    if (document.visibilityState === 'visible') refresh();
  };
  window.addEventListener('divadi-wake', wake);
  document.addEventListener('visibilitychange', visible);
  const placement = placeSection(section, container, hostContainer);

  async function open() {
    await refresh();
    const target = state.configured ? access.panel : form.form;
    section.scrollIntoView({ block: 'nearest' });
    (state.configured ? access.repair : form.member).focus();
    return target;
  }
  window.DivadiBandAccess = { open, refresh };
  show();
  refresh();
  return {
    section,
    refresh,
    stop() {
      window.removeEventListener('divadi-wake', wake);
      document.removeEventListener('visibilitychange', visible);
      placement.disconnect();
    },
  };
}
