// The desktop's band access: signing in with a member name and the band
// password through the native `onboarding_api` (`call(action, body)`), the
// "Bandtoegang" panel with its repair and "who am I" changes, and
// `window.DivadiBandAccess` for the other screens. The password is read
// once per submit and the field emptied whatever the outcome.

import { el } from '../lib/dom.js';
import { accessCalls } from './access-calls.js';
import { placeSection } from './placement.js';
import { accessPanel, signInForm } from './sign-in-form.js';
import { texts } from './texts.js';

function signedInText(member) {
  return member ? texts.signedInAs + member + texts.keptOnUpdate : texts.signedInNoMember;
}

function render(state, form, access) {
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
  const show = () => render(state, form, access);
  const { refresh, submit } = accessCalls({ call, state, form, status, show, onComplete });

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
