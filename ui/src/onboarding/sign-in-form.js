// The sign-in form of the desktop's band access: the member choice (the
// band's fixed names), the band password, the submit and cancel buttons and
// the status line. Builds elements only; the flow lives in band-access.js.

import { button, el, field, fill } from '../lib/dom.js';
import { memberNames } from '../presentation/members.js';
import { texts } from './texts.js';

export function signInForm() {
  const member = el('select', { id: 'onboardingMember' });
  fill(member, [['', texts.choose], ...memberNames.map((name) => [name, name])]);
  const password = el('input', { id: 'onboardingPassword', type: 'password', autocomplete: 'current-password' });
  const submit = el('button', { type: 'submit', id: 'onboardingSubmit', className: 'small-button', textContent: texts.signIn });
  const cancel = button('onboardingCancel', texts.cancel, { className: 'small-button hidden' });
  const hint = el('p', { id: 'onboardingHint', className: 'onboarding-hint hidden' });
  const form = el('form', { id: 'onboardingForm', className: 'onboarding-form' }, [
    hint,
    field(texts.member, member),
    field(texts.password, password),
    el('div', { className: 'onboarding-actions' }, [submit, cancel]),
  ]);
  return { form, member, password, submit, cancel, hint };
}

export function accessPanel() {
  const text = el('p', { id: 'bandAccessText' });
  const repair = button('bandAccessRepair', texts.repair);
  const whoAmI = button('bandAccessWhoAmI', texts.whoAmI);
  const panel = el('div', { id: 'bandAccess', className: 'band-access hidden' }, [
    el('h3', { textContent: texts.access }),
    text,
    el('div', { className: 'onboarding-actions' }, [repair, whoAmI]),
  ]);
  return { panel, text, repair, whoAmI };
}
