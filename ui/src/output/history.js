// The last sends, one line each, rebuilt only when a job changed.

import { $, el } from '../lib/dom.js';
import { jobLine } from './texts.js';

export function createHistory() {
  let jobsKey = '';
  return {
    render(s) {
      const jobs = s.jobs || [];
      const key = JSON.stringify(jobs);
      if (key === jobsKey) return;
      jobsKey = key;
      $('outputHistory').replaceChildren(...jobs.map((job) => el('li', {}, [el('span', { textContent: jobLine(job) })])));
    },
  };
}
