// The command bridge to the native side, `window.DivadiNative`: set by
// native-invoke.js on the desktop and by the browser entry in a LAN browser,
// so it is read at each call.

export const unreachable = 'Geen verbinding met de app';

export function invoke(command, args) {
  const bridge = window.DivadiNative;
  if (!bridge || typeof bridge.invoke !== 'function') return Promise.reject(new Error(unreachable));
  return bridge.invoke(command, args);
}
