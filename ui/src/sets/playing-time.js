// The playing time of the active set under the set choice of the main
// page: the whole set, from the current song on, and up to the next set
// marker. Asked again whenever the set, the current song or a length
// changed.
import { $, messageOf } from '../lib/dom.js';
import { latestOnly } from './latest.js';
import { activeSet, describe, lengths, summaryDetail, texts } from './timing-rules.js';

export function playingTime({ api, read }) {
  const latest = latestOnly();
  let askedKey = null;

  function ask(summary, set, from) {
    const current = latest.ask();
    summary.total.textContent = texts.computing;
    summary.detail.textContent = '';
    api('set/plan', { id: set.id, from }).then(
      (reply) => {
        if (!current()) return;
        summary.total.textContent = texts.total + describe(reply.total);
        summary.detail.textContent = summaryDetail(reply, from);
      },
      (error) => {
        if (!current()) return;
        summary.total.textContent = texts.failed;
        summary.detail.textContent = messageOf(error);
      },
    );
  }

  function render() {
    const box = $('setTimeSummary');
    const data = read();
    if (!box || !data) return;
    const set = activeSet(data);
    box.classList.toggle('hidden', !set);
    if (!set) {
      askedKey = null;
      return;
    }
    const from = typeof data.current_index === 'number' ? data.current_index : 0;
    const key = JSON.stringify([set, from, lengths(data, set.songs || [])]);
    if (key === askedKey) return;
    askedKey = key;
    ask({ total: $('setTimeTotal'), detail: $('setTimeDetail') }, set, from);
  }

  return { render };
}
