// The tools the assistant may call from the panel: the setlist app's own
// (the browser's or the desktop's set), joined with the shared tools that
// reach the other apps when the page has them.

import { display, panels } from './page-access.js';

const webApp = 'Zezododa (webapp)';

// What `app_status` reports of a browser page.
function webStatus({ road, read, version, asleep }) {
  return {
    app: webApp,
    version,
    online: navigator.onLine,
    gepauzeerd: asleep(),
    brug: road.web.status(),
    volgt_live: read()?.network?.following_live === true,
    zelf_bladeren: read()?.network?.following_live !== true,
    online_bibliotheek: read()?.cloud ?? null,
    midi: 'niet op dit apparaat',
  };
}

// Cross-app requests: through the browser's bridge (none on a page without
// them), or the desktop's `mirl_tool`, whose connection is named by the
// device and whether it sleeps.
function crossRoad({ road, read, adapter, asleep }) {
  if (road.browser) return road.web.cross;
  return {
    request: (target, body) => road.invoke('mirl_tool', { target, body }),
    identity: () => adapter?.identity?.() ?? JSON.stringify([read()?.identity?.id ?? null, asleep()]),
  };
}

// The diagnosis `app_status` asks for: the page's own report in a browser,
// the support module's on the desktop; none without the support script.
function diagnosis(browser, version) {
  return async (device) => {
    const support = window.DivadiSupport;
    if (!support) return null;
    return browser ? support.webReport({ app: webApp, version, online: navigator.onLine }) : support.request({ detail: 'diagnose', device });
  };
}

// `views`: the panel's own views {help, memory}; `close()` closes the panel
// when a tool opens a management screen. Answers {env, tools, cross, checks}.
export function panelTools({ road, core, read, api, action, workspaces, adapter, version, views, close }) {
  const asleep = () => window.DivadiActivity?.sleeping === true;
  const env = {
    read,
    api,
    action,
    display: display(),
    openPanel: panels({ workspaces, desktop: !road.browser, close, views }),
    version,
    online: () => navigator.onLine,
    asleep,
    web: road.web,
    webStatus: () => webStatus({ road, read, version, asleep }),
  };
  const base = road.browser ? core.createWebSetlistTools(env) : core.createSetlistTools(env);
  const cross = crossRoad({ road, read, adapter, asleep });
  const shared = window.DivadiMirlShared;
  const tools = shared && cross ? shared.tools({ base, request: cross.request, identity: cross.identity, web: road.browser, diagnose: diagnosis(road.browser, version) }) : base;
  const checks = {
    validate: (name, input) => (shared || core).validate(name, input),
    unavailable: (name) => Object.hasOwn(core.UNAVAILABLE, name),
    local: (name, input) => tools.local(name, input),
  };
  return { env, tools, cross, checks };
}
