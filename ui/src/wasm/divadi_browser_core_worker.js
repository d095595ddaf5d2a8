// The worker that runs the library's core jobs off the page's thread (see
// web/core-host.js): the page sends the core's compiled module first, then
// jobs, each answered by its number with its outcome or its error's text.
// A module it cannot take is told as `lost`: the page then runs its jobs.

import { BrowserCore, initSync } from './divadi_browser_core.js';
import { runJob } from '../web/core-jobs.js';

// The module did not arrive whole.
self.onmessageerror = () => self.postMessage({ lost: 'module' });

self.onmessage = ({ data }) => {
  if ('module' in data) {
    try {
      initSync(data.module);
    } catch (error) {
      self.postMessage({ lost: error?.message ?? String(error) });
    }
    return;
  }
  const { id, job } = data;
  try {
    self.postMessage({ id, outcome: runJob(BrowserCore, job) });
  } catch (error) {
    self.postMessage({ id, error: error?.message ?? String(error) });
  }
};
