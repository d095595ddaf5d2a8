// The activity watch as `window.DivadiActivity`, once per page: a watch
// already in place (this script loaded twice, or a stand-in) is kept.
import { startWatch } from './shell/activity-watch.js';

if (!window.DivadiActivity) window.DivadiActivity = startWatch();
