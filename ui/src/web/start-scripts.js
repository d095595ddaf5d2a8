// The classic scripts the LAN page's start loads one after the other once
// the browser runtime is set up: the feature scripts in the LAN start's own
// order (with the shared rules each screen is split into ahead of it, as on
// the desktop page), limited to what the LAN copy ships. A unit test holds this
// list to the desktop page and to the LAN copy's files.
export const startScripts = Object.freeze([
  'workspace-ui',
  'form-kit',
  'midi-steps',
  'midi-management-ui',
  'midi-ui',
  'timing-ui',
  'song-colors',
  'presentation-ui',
  'lyric-editor',
  'library-ui',
  'set-editor-ui',
  'reader-ui',
  'agenda-ui',
  'peer-ui',
  'cloud-ui',
  'preset-controls-ui',
  'output-texts',
  'output-ui',
  'scope-ui',
  'metronome-ui',
  'mirl-core',
  'mirl-storingskaart',
  'support-ui',
  'mirl-shared',
  'mirl-ui',
  'samples-catalog',
  'samples-ui',
  'app',
]);

export const missingText = 'Appbestand ontbreekt: ';

// Fetches every start script ahead, while the browser core loads and the
// bridge connects; the scripts still run only as `loadStartScripts` adds
// them, each after the one before.
export function preloadStartScripts(names = startScripts) {
  for (const name of names) {
    const link = document.createElement('link');
    link.rel = 'preload';
    link.as = 'script';
    link.href = `${name}.js`;
    document.head.append(link);
  }
}

// Loads each script from the page's folder after the one before; a script
// that fails to load stops the start with its name.
export async function loadStartScripts(names = startScripts) {
  for (const name of names) {
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `${name}.js`;
      script.onload = resolve;
      script.onerror = () => reject(new Error(missingText + name));
      document.body.append(script);
    });
  }
}
