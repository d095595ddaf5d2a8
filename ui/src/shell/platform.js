// The platform information for `device/initialize`: the browser entry's in
// a LAN browser, else empty; the Android host's takes precedence when it
// gives a readable one.

import { androidHost } from '../lib/android-host.js';
import { cleanDeviceInfo, hostDeviceInfo } from './device-info.js';
import { web } from './page-copy.js';

function fromHost() {
  const host = androidHost();
  if (!host || typeof host.deviceInfo !== 'function') return null;
  try {
    return hostDeviceInfo(host.deviceInfo());
  } catch {
    return null;
  }
}

export async function platformInfo() {
  let info = {};
  if (web && typeof web.deviceInfo === 'function') {
    try {
      info = (await web.deviceInfo()) || {};
    } catch {}
  }
  return cleanDeviceInfo(fromHost() || info);
}
