// What the output screen decides from the state view and the output status
// alone: whether this device may send, what the current song offers, and
// which cue controls are open.

export function isFollowing(view) {
  const network = view.network || {};
  return Boolean(network.enabled && (network.follow || network.auto_follow));
}

// A follower, a private browse or a device the output refuses never sends.
export function isBlocked(view, status) {
  return Boolean(isFollowing(view) || (view.network || {}).private_browse || status.eligible === false);
}

export function songOf(view) {
  return (view.songs || []).find((song) => song.id === view.current) || null;
}

export function isPinned(preset) {
  const trigger = (preset && preset.trigger) || {};
  return Boolean(trigger.pinned || trigger.pinned_breaks || trigger.pinned_pauses);
}

// The current song's presets, in its order; missing ones left out.
export function songPresets(view) {
  const song = songOf(view);
  const all = view.presets || [];
  return (song ? song.presets || [] : []).map((id) => all.find((preset) => preset.id === id)).filter(Boolean);
}

// The names of the devices chosen for devices-only cues.
export function chosenDeviceNames(view, settings) {
  const chosen = settings.accompany_devices || [];
  return (view.devices || []).filter((device) => chosen.includes(device.id)).map((device) => device.name);
}

// `context`: `busy`, `blocked`, `hasSong` and `pinnedChosen` (a pinned
// preset is chosen). Without output on, the cue buttons stay open so that
// a press can lead to the settings.
export function cueControls(status, settings, context) {
  const { busy, blocked } = context;
  const canSend = !busy && !blocked && !status.active && context.hasSong;
  const label = status.armed && settings.selection_action ? 'MIDI OPNIEUW' : status.armed ? 'MIDI VERSTUREN' : 'MIDI INSTELLEN';
  const stoppable = Boolean(status.armed || status.active || status.discovering);
  return {
    label,
    mode: settings.selection_action ? 'AUTOMATISCH' : 'HANDMATIG',
    cueDisabled: !canSend && !(!status.armed && !busy && !blocked),
    stopDisabled: !stoppable,
    armDisabled: busy || Boolean(status.armed) || !(status.routes || []).length || Boolean(status.error) || blocked,
    prepareDisabled: !canSend || !status.armed,
    pinnedDisabled: !canSend || !status.armed || !context.pinnedChosen,
  };
}

// The Android host keeps its connections up while anything here may talk
// to the network.
export function connectionMode(view, status) {
  const sync = status.armed || (status.native_connection || {}).enabled || (view.network || {}).enabled || (view.cloud || {}).enabled;
  return sync ? 'sync' : 'off';
}
