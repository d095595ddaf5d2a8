// The platform information sent with `device/initialize`, cleaned of what a
// host may hand over: control characters and overlong texts.

const limits = { name: 40, platform: 20, model: 100 };

// Control characters are dropped before cutting, so a tab costs no place;
// the cut counts characters, not UTF-16 units.
export function cleanField(value, limit) {
  const text = typeof value === 'string' ? value.replace(/[\u0000-\u001f\u007f]/g, '') : '';
  return Array.from(text).slice(0, limit).join('');
}

export function cleanDeviceInfo(info) {
  return {
    name: cleanField(info.name, limits.name),
    platform: cleanField(info.platform, limits.platform),
    model: cleanField(info.model, limits.model),
  };
}

// The Android host's JSON text, or null when it does not read as an object.
export function hostDeviceInfo(text) {
  try {
    const given = JSON.parse(text);
    return given && typeof given === 'object' ? given : null;
  } catch {
    return null;
  }
}
