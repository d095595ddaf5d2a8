// How a song looks everywhere in the page: its tuning, the colour of its
// title, the coloured parts of its lyrics and its meta line, kept in the
// song's own source fields so that they travel with it; and the look of the
// app itself (theme, title colours, list font) with the follow view.
(function () {
  'use strict';

  var FIELD = 'divadi.presentation.v1';
  var GUITAR_FIELD = 'divadi.guitar.v1';
  var maxRanges = 256;
  var maxTuningLabel = 48;
  var maxGuitarLabel = 240;

  var tuningLabels = { original: 'Originele stemming', half: '½ toon lager', dropc: 'Drop C' };
  var autoColors = { original: 'blue', half: 'orange', dropc: 'pink' };
  // The tunings that an imported song's colour stands for.
  var importColors = { blauw: 'original', donkerblauw: 'original', oranje: 'half', paars: 'dropc' };
  var bassColors = ['auto', 'blue', 'orange', 'pink', 'purple', 'none'];
  var guitarColors = ['blue', 'orange', 'pink', 'purple', 'none', 'red', 'green', 'yellow'];

  var texts = {
    noLyrics: 'Nog geen songtekst. Voeg die toe via Bibliotheek.',
    tooManyRanges: 'Gebruik maximaal 256 gekleurde zangdelen per nummer.',
    intro: 'Intro-opname · geen live gitaarpartij',
  };

  var separator = ' · ';
  var hexColor = /^#[0-9a-f]{6}$/i;

  // ---- song fields ---------------------------------------------------

  function jsonObject(text) {
    if (typeof text !== 'string') return {};
    try {
      var value = JSON.parse(text);
      return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
    } catch (ignored) {
      return {};
    }
  }

  function sourceField(song, key) {
    var fields = song && song.source_fields;
    return fields && typeof fields === 'object' ? fields[key] : undefined;
  }

  function metadata(song) {
    return jsonObject(sourceField(song, FIELD));
  }

  function guitarSetup(song) {
    return jsonObject(sourceField(song, GUITAR_FIELD));
  }

  function collapse(text) {
    return typeof text === 'string' ? text.replace(/\s+/g, ' ').trim() : '';
  }

  function characters(text) {
    return Array.from(text).length;
  }

  function importedTuning(song) {
    var colour = jsonObject(sourceField(song, 'ui_fields')).Kleur;
    if (!Array.isArray(colour) || typeof colour[0] !== 'string') return '';
    var tuning = importColors[colour[0].toLowerCase()];
    return tuning || '';
  }

  // "original", "half", "dropc", "custom" (with a usable label) or "".
  // A tuning of the song's own decides, even an unknown one; only without
  // one does an imported colour count.
  function tuningKey(song) {
    var meta = metadata(song);
    if (!Object.prototype.hasOwnProperty.call(meta, 'tuning')) return importedTuning(song);
    var tuning = meta.tuning;
    if (tuning === 'custom') {
      var length = characters(collapse(meta.tuningLabel));
      return length >= 1 && length <= maxTuningLabel ? 'custom' : '';
    }
    return Object.prototype.hasOwnProperty.call(tuningLabels, tuning) ? tuning : '';
  }

  // The tuning with its label; the key doubles as the style sheet's key.
  function tuning(song) {
    var key = tuningKey(song);
    var label = key === 'custom' ? collapse(metadata(song).tuningLabel) : tuningLabels[key] || '';
    return { key: key, label: label };
  }

  function currentInstrument(instrument) {
    if (instrument === 'bass' || instrument === 'guitar') return instrument;
    var colors = window.DivadiSongColors;
    var chosen = colors && typeof colors.instrument === 'function' ? colors.instrument() : '';
    return chosen === 'guitar' ? 'guitar' : 'bass';
  }

  function normalBass(value) {
    return bassColors.indexOf(value) >= 0 ? value : 'auto';
  }

  function normalGuitar(value) {
    return guitarColors.indexOf(value) >= 0 ? value : 'none';
  }

  function colorChoice(song, instrument) {
    var meta = metadata(song);
    return currentInstrument(instrument) === 'guitar' ? normalGuitar(meta.guitarTitleColor) : normalBass(meta.titleColor);
  }

  // The colour the title shows: a palette name, "white" or "".
  function colorKey(song, instrument) {
    var which = currentInstrument(instrument);
    var choice = colorChoice(song, which);
    if (which === 'guitar') return choice === 'none' ? 'white' : choice;
    if (choice === 'auto') return autoColors[tuningKey(song)] || '';
    return choice === 'none' ? '' : choice;
  }

  function setData(element, name, value) {
    if (value) element.dataset[name] = value;
    else delete element.dataset[name];
  }

  function markTitle(element, song, instrument) {
    if (!element) return;
    element.classList.add('tuning-title');
    setData(element, 'tuning', song ? tuningKey(song) : '');
    setData(element, 'songColor', song ? colorKey(song, instrument) : '');
  }

  function flat(text) {
    return typeof text === 'string' ? text.replace(/[\r\n\t]+/g, ' ') : '';
  }

  function guitarLabel(song) {
    var setup = guitarSetup(song);
    if (setup.intro === true) return texts.intro;
    if (typeof setup.instrument !== 'string' || !setup.instrument) return '';
    var colors = window.DivadiSongColors;
    var named = typeof setup.member === 'string' ? setup.member.trim() : '';
    var name = (colors && typeof colors.normalizeMember === 'function' && colors.normalizeMember(named)) || named;
    var pedal = typeof setup.pedal === 'string' && setup.pedal ? 'Drop-pedaal: ' + setup.pedal : '';
    var parts = [name, setup.instrument, setup.tuning, pedal, setup.notes].map(flat).filter(Boolean);
    return Array.from(parts.join(separator)).slice(0, maxGuitarLabel).join('');
  }

  function present(value) {
    return typeof value === 'string' ? value.trim() : '';
  }

  function songMeta(element, song, instrument) {
    if (!element) return;
    var parts = [present(song.artist), present(song.key), typeof song.bpm === 'number' ? song.bpm + ' BPM' : '', present(song.time_signature)];
    var line = parts.filter(Boolean).join(separator);
    var which = currentInstrument(instrument);
    var guitar = which === 'guitar' ? guitarLabel(song) : '';
    var label = guitar || tuning(song).label;
    var nodes = [document.createTextNode(line)];
    if (label) {
      var strong = document.createElement('strong');
      strong.className = 'tuning-label';
      strong.textContent = label;
      markTitle(strong, song, which);
      if (line) nodes.push(document.createTextNode(separator));
      nodes.push(strong);
    }
    element.replaceChildren.apply(element, nodes);
    element.title = element.textContent;
  }

  // ---- lyric colours -------------------------------------------------

  function hex32(value) {
    return (value >>> 0).toString(16);
  }

  // Names a text, so that ranges made for one text are not shown over
  // another: length, FNV-1a and a times-33 hash over the UTF-16 code units.
  function textKey(text) {
    var fnv = 2166136261;
    var times33 = 5381;
    for (var i = 0; i < text.length; i += 1) {
      var unit = text.charCodeAt(i);
      fnv = Math.imul((fnv ^ unit) >>> 0, 16777619) >>> 0;
      times33 = ((Math.imul(times33, 33) >>> 0) ^ unit) >>> 0;
    }
    return text.length + ':' + hex32(fnv) + ':' + hex32(times33);
  }

  function validRange(range, length) {
    return Boolean(range) && Number.isInteger(range.start) && range.start >= 0 && Number.isInteger(range.end) &&
      range.end > range.start && range.end <= length && typeof range.color === 'string' && hexColor.test(range.color);
  }

  // Sorted by start; of two overlapping ranges the earlier one stays.
  function cleanRanges(list, length) {
    var sorted = list
      .filter(function (range) {
        return validRange(range, length);
      })
      .map(function (range) {
        return { start: range.start, end: range.end, color: range.color.toLowerCase() };
      })
      .sort(function (a, b) {
        return a.start - b.start;
      });
    var kept = [];
    sorted.forEach(function (range) {
      if (!kept.length || range.start >= kept[kept.length - 1].end) kept.push(range);
    });
    return kept;
  }

  function ranges(song, text) {
    var lyrics = typeof text === 'string' ? text : typeof song.lyrics === 'string' ? song.lyrics : '';
    var meta = metadata(song);
    var list = meta.lyricColors;
    if (!Array.isArray(list) || list.length > maxRanges) return [];
    if (typeof meta.lyricColorsFor === 'string' && meta.lyricColorsFor && meta.lyricColorsFor !== textKey(lyrics)) return [];
    return cleanRanges(list, lyrics.length);
  }

  // Moves ranges over one edit of the text: what stands before the edit
  // stays, what stands after it shifts, a range around it stretches and a
  // range the edit cuts keeps only its part outside the edit.
  function rebase(list, before, after) {
    var prefix = 0;
    var limit = Math.min(before.length, after.length);
    while (prefix < limit && before.charCodeAt(prefix) === after.charCodeAt(prefix)) prefix += 1;
    var suffix = 0;
    while (suffix < limit - prefix && before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix)) suffix += 1;
    var oldEnd = before.length - suffix;
    var newEnd = after.length - suffix;
    var shift = after.length - before.length;
    var moved = list.map(function (range) {
      if (range.end <= prefix) return Object.assign({}, range);
      if (range.start >= oldEnd) return Object.assign({}, range, { start: range.start + shift, end: range.end + shift });
      var start = range.start <= prefix ? range.start : newEnd;
      var end = range.end >= oldEnd ? range.end + shift : prefix;
      return Object.assign({}, range, { start: start, end: end });
    });
    return moved.filter(function (range) {
      return range.end > range.start;
    });
  }

  // Colours start..end with `color`, or takes the colour off it when
  // `color` is no colour; ranges it cuts are split.
  function paint(list, start, end, color) {
    var result = [];
    list.forEach(function (range) {
      if (range.end <= start || range.start >= end) {
        result.push(Object.assign({}, range));
        return;
      }
      if (range.start < start) result.push(Object.assign({}, range, { end: start }));
      if (range.end > end) result.push(Object.assign({}, range, { start: end }));
    });
    if (end > start && typeof color === 'string' && hexColor.test(color)) {
      result.push({ start: start, end: end, color: color.toLowerCase() });
    }
    return result.sort(function (a, b) {
      return a.start - b.start;
    });
  }

  function colouredText(text, list) {
    var nodes = [];
    var at = 0;
    list.forEach(function (range) {
      if (range.start > at) nodes.push(document.createTextNode(text.slice(at, range.start)));
      var span = document.createElement('span');
      span.className = 'lyric-color';
      span.dataset.lyricColor = range.color;
      span.style.setProperty('--lyric-color', range.color);
      span.textContent = text.slice(range.start, range.end);
      nodes.push(span);
      at = range.end;
    });
    if (at < text.length) nodes.push(document.createTextNode(text.slice(at)));
    return nodes;
  }

  function renderLyrics(element, song, showChords) {
    if (!element) return;
    var lyrics = typeof song.lyrics === 'string' ? song.lyrics : '';
    var chords = showChords && typeof song.chords === 'string' ? song.chords : '';
    var nodes = [];
    if (chords) {
      var block = document.createElement('span');
      block.className = 'lyric-chords';
      block.textContent = chords + (lyrics ? '\n\n' : '');
      nodes.push(block);
    }
    if (lyrics) nodes = nodes.concat(colouredText(lyrics, ranges(song, lyrics)));
    if (!nodes.length) nodes.push(document.createTextNode(texts.noLyrics));
    element.replaceChildren.apply(element, nodes);
  }

  // Writes the look into `song.source_fields`; what else the record held
  // stays. No given tuning leaves the member out, so that an imported colour
  // still stands for the tuning.
  function saveMetadata(song, tuningChoice, list, bassColor, customLabel, guitarColor) {
    var colours = Array.isArray(list) ? list : [];
    if (colours.length > maxRanges) throw new Error(texts.tooManyRanges);
    var meta = Object.assign({}, metadata(song));
    if (tuningChoice === 'original' || tuningChoice === 'half' || tuningChoice === 'dropc' || tuningChoice === 'custom') {
      meta.tuning = tuningChoice;
    } else {
      delete meta.tuning;
    }
    if (tuningChoice === 'custom') meta.tuningLabel = collapse(customLabel);
    else delete meta.tuningLabel;
    meta.titleColor = normalBass(bassColor);
    meta.guitarTitleColor = normalGuitar(guitarColor);
    meta.lyricColors = colours.map(function (range) {
      return { start: range.start, end: range.end, color: range.color };
    });
    meta.lyricColorsFor = textKey(typeof song.lyrics === 'string' ? song.lyrics : '');
    var fields = Object.assign({}, song.source_fields && typeof song.source_fields === 'object' ? song.source_fields : {});
    fields[FIELD] = JSON.stringify(meta);
    song.source_fields = fields;
    return song;
  }

  // ---- appearance ----------------------------------------------------

  var keys = { theme: 'setlist.theme.v1', titleColors: 'setlist.titleColors.v1', listFont: 'setlist.listFont' };
  var themes = {
    dark: { bg: '#101317', panel: '#191f24', text: '#e8ecef', accent: '#ffad21' },
    light: { bg: '#f4f5f7', panel: '#ffffff', text: '#1c2730', accent: '#ae5900' },
  };
  var themeParts = ['bg', 'panel', 'text', 'accent'];
  var fontRange = { least: 12, most: 28, initial: 14 };

  var look = { theme: { choice: 'dark', custom: Object.assign({}, themes.dark) }, titleColors: true, listFont: fontRange.initial };

  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (ignored) {
      return null;
    }
  }

  function keep(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (ignored) {}
  }

  function validTheme(value) {
    if (!value || typeof value !== 'object' || !Object.prototype.hasOwnProperty.call({ dark: 1, light: 1, custom: 1 }, value.choice)) return null;
    var custom = value.custom && typeof value.custom === 'object' ? value.custom : {};
    var colours = {};
    themeParts.forEach(function (part) {
      colours[part] = typeof custom[part] === 'string' && hexColor.test(custom[part]) ? custom[part].toLowerCase() : themes.dark[part];
    });
    return { choice: value.choice, custom: colours };
  }

  function validFont(value) {
    return Number.isInteger(value) && value >= fontRange.least && value <= fontRange.most ? value : null;
  }

  function channels(hex) {
    return [1, 3, 5].map(function (at) {
      return parseInt(hex.slice(at, at + 2), 16);
    });
  }

  function hexOf(values) {
    return '#' + values.map(function (value) {
      return (value < 16 ? '0' : '') + value.toString(16);
    }).join('');
  }

  // `from` moved the share `part` toward `to`, channel by channel.
  function blend(from, to, part) {
    var a = channels(from);
    var b = channels(to);
    return hexOf(a.map(function (value, i) {
      return Math.round(value + (b[i] - value) * part);
    }));
  }

  function luminance(hex) {
    var linear = channels(hex).map(function (value) {
      var c = value / 255;
      return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  }

  function themeColours(theme) {
    return theme.choice === 'custom' ? theme.custom : themes[theme.choice];
  }

  function applyTheme() {
    var theme = look.theme;
    var c = themeColours(theme);
    var dark = theme.choice === 'dark';
    var root = document.documentElement;
    root.dataset.theme = theme.choice;
    root.style.colorScheme = dark || (theme.choice === 'custom' && luminance(c.bg) <= 0.179) ? 'dark' : 'light';
    var properties = {
      '--bg': c.bg,
      '--panel': c.panel,
      '--fg': c.text,
      '--accent': c.accent,
      '--muted': dark ? '#aeb8c1' : blend(c.text, c.bg, 0.23),
      '--line': dark ? '#303a43' : blend(c.bg, c.text, 0.24),
      '--subtle': blend(c.bg, c.panel, 0.45),
      '--active-bg': dark ? '#302719' : blend(c.bg, c.accent, 0.12),
      '--on-accent': luminance(c.accent) > 0.179 ? '#101317' : '#ffffff',
    };
    Object.keys(properties).forEach(function (name) {
      root.style.setProperty(name, properties[name]);
    });
  }

  function applyTitleColors() {
    document.documentElement.dataset.titleColors = look.titleColors ? 'on' : 'off';
  }

  function applyListFont() {
    var list = document.getElementById('songs');
    if (list) list.style.setProperty('--list-font', look.listFont + 'px');
  }

  function loadLook() {
    var theme = null;
    try {
      theme = validTheme(JSON.parse(stored(keys.theme) || 'null'));
    } catch (ignored) {}
    if (theme) look.theme = theme;
    look.titleColors = stored(keys.titleColors) !== 'off';
    var font = validFont(Number(stored(keys.listFont)));
    if (font) look.listFont = font;
  }

  var save = {
    theme: function () {
      keep(keys.theme, JSON.stringify(look.theme));
      applyTheme();
    },
    titleColors: function () {
      keep(keys.titleColors, look.titleColors ? 'on' : 'off');
      applyTitleColors();
    },
    listFont: function () {
      keep(keys.listFont, String(look.listFont));
      applyListFont();
    },
  };

  // A change the user made: saved, shown, and offered to the member profile.
  function userChange(field) {
    save[field]();
    syncPanel();
    var value = field === 'theme' ? JSON.parse(JSON.stringify(look.theme)) : look[field];
    window.dispatchEvent(new CustomEvent('divadi-preference-edit', { detail: { app: 'setlist', field: field, value: value } }));
  }

  function profile() {
    return { titleColors: look.titleColors, listFont: look.listFont, theme: JSON.parse(JSON.stringify(look.theme)) };
  }

  function applyProfile(value) {
    if (!value || typeof value !== 'object') return;
    if (typeof value.titleColors === 'boolean') {
      look.titleColors = value.titleColors;
      save.titleColors();
    }
    var font = validFont(value.listFont);
    if (font) {
      look.listFont = font;
      save.listFont();
    }
    var theme = validTheme(value.theme);
    if (theme) {
      look.theme = theme;
      save.theme();
    }
    syncPanel();
  }

  // ---- the appearance panel ------------------------------------------

  var panel = null;

  function element(tag, properties, children) {
    var node = document.createElement(tag);
    Object.assign(node, properties || {});
    (children || []).forEach(function (child) {
      node.append(child);
    });
    return node;
  }

  function labelled(id, text, control) {
    return [element('label', { htmlFor: id, textContent: text }), control];
  }

  var themeChoices = [['dark', 'Donker · vast'], ['light', 'Licht · vast'], ['custom', 'Eigen thema']];
  var partLabels = { bg: 'Achtergrond', panel: 'Vlakken', text: 'Tekst', accent: 'Accent' };

  function buildPanel(workspace) {
    var choice = element('select', { id: 'themeChoice' }, themeChoices.map(function (entry) {
      return new Option(entry[1], entry[0]);
    }));
    choice.addEventListener('change', function () {
      look.theme = { choice: choice.value, custom: look.theme.custom };
      userChange('theme');
    });
    var inputs = {};
    var custom = element('div', { id: 'customTheme', className: 'custom-theme' });
    themeParts.forEach(function (part) {
      var id = 'themeColor-' + part;
      inputs[part] = element('input', { id: id, type: 'color' });
      inputs[part].addEventListener('change', function () {
        look.theme.custom[part] = inputs[part].value.toLowerCase();
        userChange('theme');
      });
      custom.append(element('label', { className: 'color-row' }, [inputs[part], ' ' + partLabels[part]]));
    });
    var titleSwitch = element('input', { id: 'titleColorSwitch', type: 'checkbox' });
    titleSwitch.addEventListener('change', function () {
      look.titleColors = titleSwitch.checked;
      userChange('titleColors');
    });
    var font = element('input', { id: 'listFontSize', type: 'range', min: String(fontRange.least), max: String(fontRange.most), step: '1' });
    font.addEventListener('change', function () {
      look.listFont = validFont(Number(font.value)) || fontRange.initial;
      userChange('listFont');
    });
    var section = element('details', { id: 'appearancePanel', className: 'settings-section' }, [element('summary', { textContent: 'Uiterlijk' })]);
    var colours = element('div', { id: 'appearanceSongColors' });
    section.append.apply(section, labelled('themeChoice', 'Thema', choice));
    section.append(custom, colours, element('label', { className: 'switch-row' }, [titleSwitch, ' Kleurcodering songtitels']));
    section.append.apply(section, labelled('listFontSize', 'Lettergrootte lijst', font));
    var songColors = window.DivadiSongColors;
    if (songColors && typeof songColors.mount === 'function') songColors.mount(colours, 'appearanceSongColor');
    workspace.prepend(section);
    var device = document.getElementById('identityPanel');
    if (device) section.after(device);
    panel = { choice: choice, inputs: inputs, custom: custom, titleSwitch: titleSwitch, font: font };
    syncPanel();
  }

  function syncPanel() {
    if (!panel) return;
    panel.choice.value = look.theme.choice;
    panel.custom.classList.toggle('hidden', look.theme.choice !== 'custom');
    themeParts.forEach(function (part) {
      panel.inputs[part].value = look.theme.custom[part];
    });
    panel.titleSwitch.checked = look.titleColors;
    panel.font.value = String(look.listFont);
  }

  // Two fingers on the list scale its type, as on the reader.
  function watchPinch(list) {
    var pinch = null;
    function distance(touches) {
      return Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);
    }
    list.addEventListener('touchstart', function (event) {
      if (event.touches.length === 2) pinch = { distance: distance(event.touches) || 1, font: look.listFont, moved: false };
    }, { passive: true });
    list.addEventListener('touchmove', function (event) {
      if (!pinch || event.touches.length !== 2) return;
      event.preventDefault();
      var size = Math.round((pinch.font * distance(event.touches)) / pinch.distance);
      look.listFont = Math.min(fontRange.most, Math.max(fontRange.least, size));
      pinch.moved = true;
      applyListFont();
    }, { passive: false });
    list.addEventListener('touchend', function () {
      if (pinch && pinch.moved && look.listFont !== pinch.font) userChange('listFont');
      pinch = null;
    });
  }

  // ---- the follow view -----------------------------------------------

  var handled = null;
  var edge = 16;

  function covered() {
    return ['panel', 'lyricsPanel'].some(function (id) {
      var cover = document.getElementById(id);
      return cover && !cover.classList.contains('hidden');
    });
  }

  // Keeps the leader's song in view while following: the window scrolls
  // only when that song nears the top or what comes after it nears the
  // bottom, each position once.
  function followList(live, set, index, force) {
    if (!live || force) handled = null;
    if (!live || covered() || document.visibilityState === 'hidden') return;
    var position = JSON.stringify([set, index]);
    if (position === handled) return;
    handled = position;
    requestAnimationFrame(function () {
      var rows = document.querySelectorAll('#songs button.song');
      var current = rows[index];
      if (!current || index < 0) return;
      var ahead = rows[index + 2] || rows[index + 1];
      var top = current.getBoundingClientRect().top;
      var nearTop = top < edge;
      var nearBottom = Boolean(ahead) && ahead.getBoundingClientRect().bottom > window.innerHeight - edge;
      if (!nearTop && !nearBottom) return;
      window.scrollBy(0, top - Math.min(160, window.innerHeight / 4));
    });
  }

  function init() {
    loadLook();
    applyTheme();
    applyTitleColors();
    applyListFont();
    var workspace = document.getElementById('settingsWorkspace');
    var list = document.getElementById('songs');
    if (workspace && list && !panel) {
      buildPanel(workspace);
      watchPinch(list);
    }
    return { followList: followList, profile: profile, applyProfile: applyProfile };
  }

  window.DivadiPresentation = {
    FIELD: FIELD,
    metadata: metadata,
    guitarSetup: guitarSetup,
    guitarLabel: guitarLabel,
    tuning: tuning,
    tuningKey: tuningKey,
    colorChoice: colorChoice,
    colorKey: colorKey,
    markTitle: markTitle,
    songMeta: songMeta,
    ranges: ranges,
    rebase: rebase,
    paint: paint,
    renderLyrics: renderLyrics,
    saveMetadata: saveMetadata,
    init: init,
  };
})();
