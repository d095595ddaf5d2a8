// The page's `initTimingControls`, started by the set editor: the timing
// fields and links of the set being edited with its planned playing time,
// and the playing-time summary of the active set on the main page.
import { playingTime } from './sets/playing-time.js';
import { timingControls } from './sets/timing-controls.js';
import { clock, describe } from './sets/timing-rules.js';

function initTimingControls(options) {
  const controls = timingControls(options);
  return { ...controls, renderSummary: playingTime(options).render, describe, clock };
}

window.initTimingControls = initTimingControls;
