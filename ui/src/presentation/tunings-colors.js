// The tunings a song can be in and every colour table the song screens
// share: title colours per instrument, the tuning colours, the lyric
// swatches and the app's themes. No page elements here.

export const tuningLabels = { original: 'Originele stemming', half: '½ toon lager', dropc: 'Drop C' };

// The editor's tuning choices; the empty one leaves the tuning not given.
export const tuningChoices = [['', 'Niet opgegeven'], ['original', tuningLabels.original], ['half', tuningLabels.half], ['dropc', tuningLabels.dropc], ['custom', 'Eigen stemming']];

export const maxTuningLabel = 48;

// The bass colour "auto" follows the tuning.
export const autoColors = { original: 'blue', half: 'orange', dropc: 'pink' };

// The tunings that an imported song's colour stands for.
export const importColors = { blauw: 'original', donkerblauw: 'original', oranje: 'half', paars: 'dropc' };

// The title colours each instrument offers, and what any other value counts as.
export const titleColors = {
  bass: ['auto', 'blue', 'orange', 'pink', 'purple', 'none'],
  guitar: ['blue', 'orange', 'pink', 'purple', 'none', 'red', 'green', 'yellow'],
};
export const unknownColor = { bass: 'auto', guitar: 'none' };

export const colorNames = {
  auto: 'Automatisch (stemming)', blue: 'Blauw', orange: 'Oranje', pink: 'Roze', purple: 'Paars', none: 'Geen kleur',
  red: 'Rood', green: 'Groen', yellow: 'Geel',
};

// The lyric editor's swatches; the base one takes the colour off.
export const lyricSwatches = [
  { color: '#ff4545', label: 'ROOD', className: 'swatch-red' },
  { color: '#38a2ff', label: 'BLAUW', className: 'swatch-blue' },
  { color: '', label: 'BASIS', className: 'swatch-base' },
];

export const hexColor = /^#[0-9a-f]{6}$/i;

export const themes = {
  dark: { bg: '#101317', panel: '#191f24', text: '#e8ecef', accent: '#ffad21' },
  light: { bg: '#f4f5f7', panel: '#ffffff', text: '#1c2730', accent: '#ae5900' },
};
export const themeParts = ['bg', 'panel', 'text', 'accent'];
