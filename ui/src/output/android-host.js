// The Android app's hooks, present only when the page runs inside it.
export function androidHost() {
  return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
}
