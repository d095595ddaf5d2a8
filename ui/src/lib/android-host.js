// The Android app's host object, when the front end runs inside it. Read at
// each use: the host may put it in place after our scripts ran.

export function androidHost() {
  return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
}
