// The band access's calls to the native side: reading whether this device
// is signed in, and signing in or changing who this device is. A status
// read that a later call overtook is dropped, and only the latest call
// ends the busy state.

import { messageOf } from '../lib/dom.js';
import { texts } from './texts.js';

function accessChanged() {
  window.dispatchEvent(new Event('divadi-access-changed'));
}

function tellSongColors(member) {
  const colors = window.DivadiSongColors;
  if (member && colors && typeof colors.setMember === 'function') colors.setMember(member);
}

function take(state, reply) {
  const member = typeof reply.member === 'string' ? reply.member : '';
  const before = state.member;
  state.configured = Boolean(reply.configured);
  state.member = member;
  if (state.configured && member !== before && before) accessChanged();
  tellSongColors(member);
}

// `state` is the panel's; `show()` draws it again after every call.
export function accessCalls({ call, state, form, status, show, onComplete }) {
  async function refresh() {
    if (state.busy) return;
    const revision = ++state.revision;
    state.busy = true;
    try {
      const reply = await call('local-status', {});
      if (revision !== state.revision) return;
      take(state, reply || {});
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

  return { refresh, submit };
}
