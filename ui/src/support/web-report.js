// The diagnosis a browser page builds of itself, and the check of a
// diagnosis request from outside. Pure.

const versionForm = /^\d+\.\d+\.\d+$/;

// `raw`: the page's own status (`app`, `version`, `online`,
// `connected_according_to_app`, `band_connected`); `pageVersion` the page's
// version meta; `errors` the filtered error list; `now` Unix seconds.
export function webReport(raw, pageVersion, errors, now) {
  const source = raw && typeof raw === 'object' ? raw : {};
  const version = [source.version, pageVersion].find((text) => typeof text === 'string' && versionForm.test(text));
  return {
    protocol: 'divadi-diagnose-1',
    member: '',
    generated_at: now,
    apps: [
      {
        app: String(source.app || '').includes('mixlane') ? 'mixlane' : 'zezododa',
        version: version || null,
        platform: 'web',
        available: true,
        network: { direct_internet: typeof source.online === 'boolean' ? source.online : null },
        mixer: { connected: typeof source.connected_according_to_app === 'boolean' ? source.connected_according_to_app : null },
        recorder: {},
        mirl: { status: source.band_connected ? 'Verbonden met de band' : 'Niet verbonden met de band' },
        logs: errors.slice(),
      },
    ],
  };
}

// A request with exactly `detail` ("status" or "diagnose") and `device`
// (a text of at most 100 characters without control characters).
export function validate(request) {
  if (!request || typeof request !== 'object' || Array.isArray(request)) return false;
  const keys = Object.keys(request).sort();
  if (keys.length !== 2 || keys[0] !== 'detail' || keys[1] !== 'device') return false;
  if (request.detail !== 'status' && request.detail !== 'diagnose') return false;
  const device = request.device;
  return typeof device === 'string' && device.length <= 100 && !/[\u0000-\u001f\u007f]/.test(device);
}
