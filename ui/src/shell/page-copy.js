// Which copy of the page runs: a LAN browser, whose browser entry sets
// `DivadiWeb` before the page shell runs, or the desktop window.

export const web = window.DivadiWeb || null;
export const desktop = !web;
