// What the page shell keeps in memory, shared by its modules: the last
// state view, whether an action runs, the title-link choice while its action
// runs, the last song press, whether this device follows the band live, the
// started screens, the panel object and the presentation.

export const page = {
  data: null,
  busy: false,
  // Counts started actions: a refresh that began before one is dropped.
  refreshEpoch: 0,
  pendingLink: null,
  lastPress: null,
  followingLive: false,
  screens: {},
  workspaces: { open() {}, close() {}, syncScrollLock() {} },
  presentation: null,
};

export function read() {
  return page.data;
}

export function isBusy() {
  return page.busy;
}
