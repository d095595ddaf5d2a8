// Whose colours the song titles show: per band member the bass scheme or
// the guitar scheme. The choice is kept per member in this browser; a
// member who only plays guitar always sees the guitar scheme.
(function () {
  'use strict';

  var storageKey = 'divadi.songColorInstrument.v1';
  var unassigned = '_unassigned';
  var instruments = ['bass', 'guitar'];

  // The band's fixed members (the same names everywhere the app names a
  // member) with what each is shown by default: `info` the information
  // mode ("none", "guitar" or "bass"), `guitar` the guitar mode ("switch"
  // or "drop").
  var roster = [
    { name: 'Anna', info: 'bass', guitar: 'switch' },
    { name: 'Bram', info: 'guitar', guitar: 'switch' },
    { name: 'Femke', info: 'none', guitar: 'switch' },
    { name: 'Joris', info: 'guitar', guitar: 'drop' },
    { name: 'Sanne', info: 'none', guitar: 'switch' },
  ];

  var texts = {
    label: 'Songkleuren',
    bass: 'Bas',
    guitar: 'Gitaar',
  };

  var member = '';
  // Choices that could not be stored live here until the page is reloaded.
  var inMemory = null;

  function entryOf(name) {
    var wanted = typeof name === 'string' ? name.trim().toLowerCase() : '';
    if (!wanted) return null;
    return roster.filter(function (entry) {
      return entry.name.toLowerCase() === wanted;
    })[0] || null;
  }

  function normalizeMember(name) {
    var entry = entryOf(name);
    return entry ? entry.name : '';
  }

  function defaultInfoMode(name) {
    var entry = entryOf(name);
    return entry ? entry.info : 'none';
  }

  function defaultGuitarMode(name) {
    var entry = entryOf(name);
    return entry ? entry.guitar : 'switch';
  }

  function defaultInstrument(name) {
    return defaultInfoMode(name) === 'guitar' ? 'guitar' : 'bass';
  }

  function readChoices() {
    if (inMemory) return inMemory;
    try {
      var stored = JSON.parse(window.localStorage.getItem(storageKey) || '{}');
      return stored && typeof stored === 'object' && !Array.isArray(stored) ? stored : {};
    } catch (ignored) {
      return {};
    }
  }

  function writeChoices(choices) {
    try {
      window.localStorage.setItem(storageKey, JSON.stringify(choices));
      inMemory = null;
    } catch (ignored) {
      inMemory = choices;
    }
  }

  function owner() {
    return member || unassigned;
  }

  function fixed() {
    return defaultInfoMode(member) === 'guitar';
  }

  function instrument() {
    if (fixed()) return 'guitar';
    var stored = readChoices()[owner()];
    return instruments.indexOf(stored) >= 0 ? stored : defaultInstrument(member);
  }

  function changed() {
    syncMounted();
    window.dispatchEvent(new CustomEvent('divadi-song-colors-changed', { detail: { member: member, instrument: instrument() } }));
  }

  function store(value) {
    var choices = Object.assign({}, readChoices());
    if (instruments.indexOf(value) >= 0) choices[owner()] = value;
    else delete choices[owner()];
    writeChoices(choices);
  }

  // A change the user made: it also goes to the member's profile.
  function setInstrument(value) {
    if (instruments.indexOf(value) < 0 || fixed()) return;
    store(value);
    changed();
    window.dispatchEvent(
      new CustomEvent('divadi-preference-edit', { detail: { app: 'setlist', field: 'colorMode', value: value, owner: member } }),
    );
  }

  function setMember(name) {
    var next = normalizeMember(name);
    if (next === member) return;
    member = next;
    changed();
  }

  // Older devices named themselves after their player; the name stands in
  // for a member until one is set.
  function legacyDeviceName(name) {
    if (member || typeof name !== 'string') return;
    var words = name.toLowerCase().split(/[^a-zö-]+/);
    var found = roster.filter(function (entry) {
      return words.indexOf(entry.name.toLowerCase()) >= 0;
    });
    if (found.length === 1) setMember(found[0].name);
  }

  function profile() {
    return { colorMode: instrument() };
  }

  function applyProfile(value) {
    var mode = value && value.colorMode;
    store(instruments.indexOf(mode) >= 0 ? mode : null);
    changed();
  }

  // ---- the mounted choice --------------------------------------------

  var mounted = [];

  function hintText() {
    return fixed() ? 'Gitaarweergave voor ' + member + '. De baskleuren blijven apart bewaard.' : '';
  }

  function syncMounted() {
    mounted.forEach(function (parts) {
      parts.select.value = instrument();
      parts.select.disabled = fixed();
      parts.hint.textContent = hintText();
      parts.hint.classList.toggle('hidden', !fixed());
    });
  }

  function mount(container, id) {
    if (!container || document.getElementById(id)) return;
    var label = document.createElement('label');
    label.htmlFor = id;
    label.textContent = texts.label;
    var select = document.createElement('select');
    select.id = id;
    instruments.forEach(function (value) {
      select.append(new Option(texts[value], value));
    });
    select.addEventListener('change', function () {
      setInstrument(select.value);
    });
    var hint = document.createElement('p');
    hint.className = 'section-hint';
    container.append(label, select, hint);
    mounted.push({ select: select, hint: hint });
    syncMounted();
  }

  window.addEventListener('storage', function (event) {
    if (event.key === storageKey) changed();
  });

  window.DivadiSongColors = {
    instrument: instrument,
    setInstrument: setInstrument,
    setMember: setMember,
    legacyDeviceName: legacyDeviceName,
    defaultInstrument: defaultInstrument,
    defaultInfoMode: defaultInfoMode,
    defaultGuitarMode: defaultGuitarMode,
    normalizeMember: normalizeMember,
    mount: mount,
    profile: profile,
    applyProfile: applyProfile,
  };
})();
