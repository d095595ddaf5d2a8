// What the MIDI screens read of the state view: its lists, one entry by id,
// and the heads a save of an item must name.
export function libraryOf(read) {
  const view = () => read() || {};
  const list = (name) => () => view()[name] || [];
  const devices = list('devices');
  const presets = list('presets');
  const songs = list('songs');
  const byId = (entries, id) => entries.find((entry) => entry.id === id) || null;
  return {
    view,
    devices,
    presets,
    songs,
    device: (id) => byId(devices(), id),
    preset: (id) => byId(presets(), id),
    song: (id) => byId(songs(), id),
    heads: (kind, id) => (view().item_heads || {})[kind + ':' + id] || [],
  };
}
