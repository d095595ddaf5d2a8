// The desktop's member profile, loaded once the first state is shown (its
// identity is keyed by the device id of that state). Its status text goes
// to the notice line whenever it changes; a profile that cannot start
// leaves the page as it is.

import { $ } from '../lib/dom.js';
import { api } from './native-road.js';
import { read } from './page-state.js';

const notStarted = 'Persoonlijk Vivovazudiriroz is niet gestart';

function start() {
  let shown = '';
  const status = (text) => {
    if (text === shown) return;
    shown = text;
    $('notice').textContent = text;
  };
  try {
    window.initNativeSetlistMemberProfile({ api, read, status });
  } catch {
    console.info(notStarted);
  }
}

export function startMemberProfile() {
  const script = document.createElement('script');
  script.src = 'setlist-member-profile.js';
  script.addEventListener('load', start);
  script.addEventListener('error', () => console.info(notStarted));
  document.body.append(script);
}
