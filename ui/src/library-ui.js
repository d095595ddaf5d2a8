// The library workspace: find a song, edit the band's version of it with
// coloured lyrics, delete it after seeing where it is used, and import songs
// from text or JSON files. `initLibraryControls` builds it into the
// workspace and returns its render.
(function () {
  'use strict';

  var texts = {
    saved: 'Nummer en songtekst opgeslagen.',
    deleted: 'Nummer verwijderd. Andere nummers, pauzes en MIDI-presets blijven bewaard.',
    customEmpty: 'Vul je eigen stemming in.',
    customLong: 'Gebruik maximaal 48 tekens voor de stemming.',
    check: 'Controleer ',
    noFile: 'Kies een tekstbestand of een JSON-bestand met nummers.',
    tooLarge: 'Import is te groot',
    fileTooLarge: 'Bestand is te groot: ',
    notList: 'JSON moet een lijst met nummers zijn',
    wrongType: 'Gebruik .txt of .json',
    imported: ' nummers overgenomen.',
    keep: 'Andere nummers, pauzes en MIDI-presets blijven bewaard.',
    practice: 'Oefenen: ',
    newSong: 'Nieuw nummer',
  };

  var limits = { files: 2000, total: 6 * 1024 * 1024, file: 1024 * 1024, customLabel: 48 };

  var tunings = [['', 'Niet opgegeven'], ['original', 'Originele stemming'], ['half', '½ toon lager'], ['dropc', 'Drop C'], ['custom', 'Eigen stemming']];
  var colorNames = {
    auto: 'Automatisch (stemming)', blue: 'Blauw', orange: 'Oranje', pink: 'Roze', purple: 'Paars', none: 'Geen kleur',
    red: 'Rood', green: 'Groen', yellow: 'Geel',
  };
  var colorLists = {
    bass: ['auto', 'blue', 'orange', 'pink', 'purple', 'none'],
    guitar: ['blue', 'orange', 'pink', 'purple', 'none', 'red', 'green', 'yellow'],
  };

  // The number fields: song key, label shown (and named in the check text),
  // least and most value, and what an empty field means.
  var numbers = [
    { id: 'songBpm', key: 'bpm', label: 'Tempo (BPM)', least: 1, most: 400, empty: null },
    { id: 'songDuration', key: 'duration_seconds', label: 'Duur (seconden)', least: 0, most: 10800, empty: null },
    { id: 'songScrollPreRoll', key: 'auto_scroll_pre_roll_seconds', label: 'Wachttijd voor meescrollen (seconden)', least: 0, most: 600, empty: 0 },
    { id: 'songScrollDuration', key: 'auto_scroll_duration_seconds', label: 'Scrollduur (seconden)', least: 1, most: 10800, empty: null },
  ];

  var collator = new Intl.Collator('nl');

  function $(id) {
    return document.getElementById(id);
  }

  function element(tag, properties, children) {
    var node = document.createElement(tag);
    Object.assign(node, properties || {});
    (children || []).forEach(function (child) {
      node.append(child);
    });
    return node;
  }

  function copy(value) {
    return JSON.parse(JSON.stringify(value));
  }

  function messageOf(error) {
    return (error && error.message) || String(error);
  }

  function lower(text) {
    return String(text || '').toLocaleLowerCase('nl');
  }

  // ---- the form --------------------------------------------------------

  function field(id, label, control) {
    control.id = id;
    return element('div', { className: 'field' }, [element('label', { htmlFor: id, textContent: label }), control]);
  }

  function textInput(limit, extra) {
    return element('input', Object.assign({ type: 'text', maxLength: limit, autocomplete: 'off' }, extra || {}));
  }

  function select(entries) {
    return element('select', {}, entries.map(function (entry) {
      return new Option(entry[1], entry[0]);
    }));
  }

  function button(id, label, className) {
    return element('button', { type: 'button', id: id, className: className || 'small-button', textContent: label });
  }

  function swatch(color, label, className) {
    var node = element('button', { type: 'button', className: 'small-button lyric-swatch ' + className, textContent: label });
    node.setAttribute('data-lyric-color', color);
    return node;
  }

  function buildFinder() {
    var search = field('songSearch', 'Zoeken', textInput(80, { type: 'search' }));
    var picker = field('songPicker', 'Nummer', element('select'));
    var row = element('div', { className: 'button-row' }, [button('songEdit', 'BEWERKEN'), button('songNew', 'NIEUW NUMMER')]);
    return element('section', { className: 'library-finder' }, [search, picker, row]);
  }

  function buildLyricTools() {
    var tools = element('div', { className: 'lyric-tools' }, [
      button('lyricUndo', '↶ ONGEDAAN'),
      button('lyricRedo', '↷ OPNIEUW'),
      swatch('#ff4545', 'ROOD', 'swatch-red'),
      swatch('#38a2ff', 'BLAUW', 'swatch-blue'),
      swatch('', 'BASIS', 'swatch-base'),
      button('lyricPickerOpen', 'KLEUR…'),
    ]);
    var picker = element('div', { id: 'lyricPicker', className: 'lyric-picker hidden' }, [
      element('div', { id: 'lyricWheel', className: 'lyric-wheel' }),
      field('lyricHex', 'Exacte kleur', textInput(7, { placeholder: '#ff4545', spellcheck: false })),
      button('lyricPickerClose', 'SLUIT'),
    ]);
    return [
      element('label', { htmlFor: 'lyricEditor', textContent: 'Songtekst' }),
      tools,
      picker,
      element('div', { id: 'lyricEditor', className: 'lyric-editor-host' }),
      element('p', { id: 'lyricStatus', className: 'section-status', role: 'status' }),
    ];
  }

  function buildEditor() {
    var active = element('input', { type: 'checkbox', id: 'songActive' });
    var parts = [
      element('h3', { id: 'songEditorTitle', textContent: texts.newSong }),
      field('songTitle', 'Titel', textInput(80)),
      field('songArtist', 'Artiest', textInput(120)),
      element('label', { className: 'switch-row' }, [active, ' Actief']),
      field('songKey', 'Toonsoort', textInput(24)),
      field('songTuning', 'Stemming', select(tunings)),
      field('songCustomTuning', 'Eigen stemming', textInput(limits.customLabel, { placeholder: 'bijv. Open G' })),
      element('datalist', { id: 'songCustomTuningChoices' }),
      field('songColorInstrument', 'Titelkleur voor', select([['bass', 'Bas'], ['guitar', 'Gitaar']])),
      field('songTitleColor', 'Titelkleur', element('select')),
      element('p', { id: 'songTitlePreview', className: 'title-preview' }),
      element('p', { id: 'guitarSetupInfo', className: 'guitar-setup hidden' }),
    ];
    numbers.forEach(function (number) {
      parts.push(field(number.id, number.label, textInput(6, { inputMode: 'numeric' })));
    });
    parts.push(field('songTimeSignature', 'Maatsoort', textInput(24)));
    parts = parts.concat(buildLyricTools());
    parts.push(field('songChords', 'Akkoorden', element('textarea', { rows: 4, spellcheck: false })));
    parts.push(field('songNotes', 'Notities', element('textarea', { rows: 3 })));
    parts.push(element('div', { className: 'button-row' }, [button('songSave', 'OPSLAAN', 'wide-button'), button('songDelete', 'VERWIJDEREN', 'small-button danger')]));
    parts.push(element('div', { id: 'songDeleteQuestion', className: 'delete-question hidden', role: 'alertdialog' }, [
      element('p', { id: 'songDeleteText' }),
      element('div', { className: 'button-row' }, [button('songDeleteConfirm', 'VERWIJDEREN', 'small-button danger'), button('songDeleteCancel', 'ANNULEREN')]),
    ]));
    parts.push(element('p', { id: 'libraryResult', className: 'section-status', role: 'status' }));
    return element('section', { id: 'songEditor', className: 'song-editor' }, parts);
  }

  function buildImport() {
    var input = element('input', { type: 'file', accept: '.txt,.json', multiple: true });
    return element('details', { id: 'songImport', className: 'settings-section' }, [
      element('summary', { textContent: 'Nummers importeren' }),
      element('p', {
        className: 'section-hint',
        textContent: 'Een .txt-bestand wordt één nummer met de bestandsnaam als titel. Een .json-bestand bevat een lijst met nummers met de velden title, artist en lyrics. Een nummer met precies dezelfde titel wordt bijgewerkt.',
      }),
      field('songImportFiles', 'Bestanden', input),
      button('songImportStart', 'IMPORTEREN', 'wide-button'),
    ]);
  }

  // ---- the screen --------------------------------------------------------

  window.initLibraryControls = function initLibraryControls(options) {
    var read = options.read;
    var api = options.api;
    var action = options.action;
    var isBusy = options.isBusy;
    var workspace = $('libraryWorkspace');
    if (!workspace) return { render: function () {} };
    workspace.append(buildFinder(), buildEditor(), buildImport());
    $('songCustomTuning').setAttribute('list', 'songCustomTuningChoices');

    var presentation = window.DivadiPresentation || null;
    var state = { song: null, heads: [], lyrics: '', ranges: [], instrument: 'bass', colors: { bass: 'auto', guitar: 'none' }, pending: null };
    var cache = { view: null, songs: '', search: null, tunings: '' };
    var choice = '';

    var lyricEditor = createLyricEditor();

    function createLyricEditor() {
      var editor = window.DivadiLyricEditor;
      if (!editor || typeof editor.create !== 'function') return null;
      return editor.create($('lyricEditor'), {
        onChange: function (text, ranges) {
          state.lyrics = text;
          state.ranges = ranges;
        },
        status: $('lyricStatus'),
        pickerButton: $('lyricPickerOpen'),
        pickerPanel: $('lyricPicker'),
        pickerHost: $('lyricWheel'),
        hexInput: $('lyricHex'),
        pickerClose: $('lyricPickerClose'),
        undoButton: $('lyricUndo'),
        redoButton: $('lyricRedo'),
        colorButtons: Array.prototype.slice.call(workspace.querySelectorAll('.lyric-tools [data-lyric-color]')),
      });
    }

    function result(text) {
      $('libraryResult').textContent = text;
    }

    function noticeText() {
      var notice = $('notice');
      return notice ? notice.textContent : '';
    }

    function librarySongs() {
      var view = read();
      return (view && view.songs) || [];
    }

    function songById(id) {
      return librarySongs().filter(function (song) {
        return song.id === id;
      })[0] || null;
    }

    function headsOf(id) {
      var view = read();
      var heads = view && view.item_heads ? view.item_heads['song:' + id] : null;
      return Array.isArray(heads) ? heads.slice() : [];
    }

    // ---- the picker ----------------------------------------------------

    function sortedSongs() {
      return librarySongs().slice().sort(function (a, b) {
        return collator.compare(a.title || '', b.title || '');
      });
    }

    // The same state view lists the same songs: the sort and its key are
    // skipped, which a render while an action runs would pay for nothing.
    function renderPicker() {
      var search = lower($('songSearch').value);
      if (read() === cache.view && search === cache.search) return;
      cache.view = read();
      var songs = sortedSongs();
      var key = JSON.stringify(songs.map(function (song) {
        return [song.id, song.title, song.artist];
      }));
      if (key === cache.songs && search === cache.search) return;
      cache.songs = key;
      cache.search = search;
      var listed = songs.filter(function (song) {
        return lower((song.title || '') + ' ' + (song.artist || '')).indexOf(search) >= 0;
      });
      var picker = $('songPicker');
      picker.replaceChildren.apply(picker, listed.map(function (song) {
        return new Option(song.artist ? song.title + ' · ' + song.artist : song.title, song.id);
      }));
      var ids = listed.map(function (song) {
        return song.id;
      });
      var view = read();
      var preferred = ids.indexOf(choice) >= 0 ? choice : view && ids.indexOf(view.current) >= 0 ? view.current : ids[0] || '';
      picker.value = preferred;
      choice = preferred;
      $('songEdit').disabled = isBusy() || !preferred;
    }

    function renderTuningChoices() {
      var labels = [];
      if (presentation) {
        librarySongs().forEach(function (song) {
          var tuning = presentation.tuning(song);
          if (tuning.key === 'custom' && labels.indexOf(tuning.label) < 0) labels.push(tuning.label);
        });
      }
      labels.sort(collator.compare);
      var key = JSON.stringify(labels);
      if (key === cache.tunings) return;
      cache.tunings = key;
      var list = $('songCustomTuningChoices');
      list.replaceChildren.apply(list, labels.map(function (label) {
        return element('option', { value: label });
      }));
    }

    // ---- the draft -----------------------------------------------------

    function renderColorChoice() {
      var which = state.instrument;
      var picker = $('songTitleColor');
      picker.replaceChildren.apply(picker, colorLists[which].map(function (name) {
        return new Option(which === 'guitar' && name === 'none' ? 'Wit' : colorNames[name], name);
      }));
      picker.value = state.colors[which];
      renderPreview();
    }

    // The title as it will look, with the draft's tuning and colours.
    function renderPreview() {
      var preview = $('songTitlePreview');
      preview.textContent = $('songTitle').value.trim() || texts.newSong;
      if (!presentation) return;
      var draft = { source_fields: {} };
      presentation.saveMetadata(draft, $('songTuning').value, [], state.colors.bass, $('songCustomTuning').value, state.colors.guitar);
      presentation.markTitle(preview, draft, state.instrument);
    }

    function renderGuitarBox(song) {
      var box = $('guitarSetupInfo');
      var setup = presentation && song ? presentation.guitarSetup(song) : {};
      var shown = typeof setup.instrument === 'string' && setup.instrument !== '' || setup.intro === true;
      box.classList.toggle('hidden', !shown);
      if (!shown) {
        box.replaceChildren();
        return;
      }
      var lines = [element('span', { textContent: presentation.guitarLabel(song) })];
      if (typeof setup.practiceNotes === 'string' && setup.practiceNotes) {
        lines.push(element('span', { className: 'practice-notes', textContent: texts.practice + setup.practiceNotes }));
      }
      box.replaceChildren.apply(box, lines);
    }

    function text(value) {
      return typeof value === 'string' ? value : '';
    }

    function numberText(value) {
      return typeof value === 'number' ? String(value) : '';
    }

    function fill(song) {
      var s = song || {};
      $('songEditorTitle').textContent = song ? s.title : texts.newSong;
      $('songTitle').value = text(s.title);
      $('songArtist').value = text(s.artist);
      $('songActive').checked = song ? s.active !== false : true;
      $('songKey').value = text(s.key);
      $('songTimeSignature').value = text(s.time_signature);
      $('songChords').value = text(s.chords);
      $('songNotes').value = text(s.notes);
      numbers.forEach(function (number) {
        $(number.id).value = numberText(s[number.key]);
      });
      var meta = presentation && song ? presentation.metadata(song) : {};
      $('songTuning').value = ['original', 'half', 'dropc', 'custom'].indexOf(meta.tuning) >= 0 ? meta.tuning : '';
      $('songCustomTuning').value = meta.tuning === 'custom' ? text(meta.tuningLabel) : '';
      state.colors = {
        bass: presentation && song ? presentation.colorChoice(song, 'bass') : 'auto',
        guitar: presentation && song ? presentation.colorChoice(song, 'guitar') : 'none',
      };
      var colors = window.DivadiSongColors;
      state.instrument = colors && typeof colors.instrument === 'function' && colors.instrument() === 'guitar' ? 'guitar' : 'bass';
      $('songColorInstrument').value = state.instrument;
      state.lyrics = text(s.lyrics);
      state.ranges = presentation && song ? presentation.ranges(song, state.lyrics) : [];
      if (lyricEditor) lyricEditor.set(state.lyrics, state.ranges);
      renderColorChoice();
      renderGuitarBox(song);
    }

    function load(song) {
      state.song = song ? copy(song) : null;
      state.heads = song ? headsOf(song.id) : [];
      state.pending = null;
      fill(state.song);
      result('');
      renderDeleteQuestion();
      var samples = window.DivadiSamples;
      if (samples && typeof samples.load === 'function') samples.load(state.song);
      renderBusy();
    }

    function editSong(id) {
      var song = songById(id);
      if (song) load(song);
    }

    function newSong() {
      load(null);
    }

    function newSongInEditor() {
      newSong();
      $('songTitle').focus();
    }

    // ---- save ----------------------------------------------------------

    // The number fields as the song takes them, or the label of the first
    // one that is wrong.
    function readNumbers() {
      var values = {};
      for (var i = 0; i < numbers.length; i += 1) {
        var number = numbers[i];
        var typed = $(number.id).value.trim();
        if (typed === '') {
          values[number.key] = number.empty;
          continue;
        }
        var value = /^\d+$/.test(typed) ? Number(typed) : NaN;
        if (!(value >= number.least && value <= number.most)) return { wrong: number.label };
        values[number.key] = value;
      }
      return { values: values };
    }

    function customLabel() {
      return $('songCustomTuning').value.replace(/\s+/g, ' ').trim();
    }

    function checkDraft() {
      if ($('songTuning').value === 'custom') {
        var label = customLabel();
        if (!label) return texts.customEmpty;
        if (Array.from(label).length > limits.customLabel) return texts.customLong;
      }
      var typed = readNumbers();
      return typed.wrong ? texts.check + typed.wrong : '';
    }

    function draftSong() {
      var base = state.song ? copy(state.song) : {};
      var song = Object.assign(base, readNumbers().values, {
        id: state.song ? state.song.id : crypto.randomUUID(),
        title: $('songTitle').value.trim(),
        artist: $('songArtist').value.trim(),
        active: $('songActive').checked,
        key: $('songKey').value.trim(),
        time_signature: $('songTimeSignature').value.trim(),
        lyrics: lyricEditor ? lyricEditor.read().text : state.lyrics,
        chords: $('songChords').value,
        notes: $('songNotes').value,
        presets: Array.isArray(base.presets) ? base.presets : [],
        source_fields: base.source_fields && typeof base.source_fields === 'object' ? base.source_fields : {},
      });
      var ranges = lyricEditor ? lyricEditor.read().ranges : state.ranges;
      if (presentation) {
        presentation.saveMetadata(song, $('songTuning').value, ranges, state.colors.bass, customLabel(), state.colors.guitar);
      }
      return song;
    }

    async function saveSong() {
      var wrong = checkDraft();
      if (wrong) return result(wrong);
      var song;
      try {
        song = draftSong();
        var samples = window.DivadiSamples;
        if (samples && typeof samples.save === 'function') song = (await samples.save(song)) || song;
      } catch (error) {
        return result(messageOf(error));
      }
      var reply = await action('song/edit', { song: song, heads: state.heads });
      if (!reply) return result(noticeText());
      state.song = copy(songById(song.id) || song);
      state.heads = headsOf(song.id);
      $('songEditorTitle').textContent = state.song.title;
      choice = song.id;
      cache.songs = '';
      renderPicker();
      result(texts.saved);
    }

    // ---- delete --------------------------------------------------------

    function quoted(name) {
      return '“' + name + '”';
    }

    function questionText(preview) {
      var sets = preview.sets && typeof preview.sets === 'object' ? Object.keys(preview.sets).map(function (id) {
        return preview.sets[id];
      }) : [];
      var where = sets.length
        ? 'Het verdwijnt ook uit ' + sets.map(function (set) {
          return quoted(set.name) + ' (' + set.occurrences + '×)';
        }).join(', ') + '. '
        : '';
      return 'Nummer ' + quoted(preview.title) + ' uit de bibliotheek verwijderen? ' + where + texts.keep;
    }

    function renderDeleteQuestion() {
      var pending = state.pending;
      $('songDeleteQuestion').classList.toggle('hidden', !pending);
      $('songDeleteText').textContent = pending ? questionText(pending) : '';
    }

    function editing(id) {
      return Boolean(state.song) && state.song.id === id;
    }

    async function deleteSong() {
      if (!state.song) return;
      var id = state.song.id;
      var preview;
      try {
        preview = await api('song/delete_preview', { id: id });
      } catch (error) {
        return result(messageOf(error));
      }
      // The editor may have moved on to another song meanwhile.
      if (!editing(id) || !preview || preview.id !== id) return;
      state.pending = preview;
      renderDeleteQuestion();
      $('songDeleteConfirm').focus();
    }

    async function confirmDeleteSong() {
      var preview = state.pending;
      if (!preview || !editing(preview.id)) return;
      var reply = await action('song/delete', preview);
      state.pending = null;
      if (!reply) {
        renderDeleteQuestion();
        return result(noticeText());
      }
      load(null);
      result(texts.deleted);
    }

    function cancelDeleteSong() {
      state.pending = null;
      renderDeleteQuestion();
    }

    // ---- import --------------------------------------------------------

    function withoutBom(text) {
      return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
    }

    // The songs of one file, or an error text.
    async function songsOfFile(file) {
      var name = file.name;
      var kind = lower(name.slice(name.lastIndexOf('.')));
      if (kind !== '.txt' && kind !== '.json') return { error: texts.wrongType };
      var content = withoutBom(await file.text());
      if (kind === '.txt') return { songs: [{ title: name.slice(0, -4), lyrics: content }] };
      var list;
      try {
        list = JSON.parse(content);
      } catch (ignored) {
        list = null;
      }
      return Array.isArray(list) ? { songs: list } : { error: texts.notList };
    }

    function sizeProblem(files) {
      var total = files.reduce(function (sum, file) {
        return sum + file.size;
      }, 0);
      if (files.length > limits.files || total > limits.total) return texts.tooLarge;
      var large = files.filter(function (file) {
        return file.size > limits.file;
      })[0];
      return large ? texts.fileTooLarge + large.name : '';
    }

    async function importSongFiles(fileList) {
      var files = Array.prototype.slice.call(fileList || []);
      if (!files.length) return result(texts.noFile);
      var problem = sizeProblem(files);
      if (problem) return result(problem);
      var songs = [];
      for (var i = 0; i < files.length; i += 1) {
        var found = await songsOfFile(files[i]);
        if (found.error) return result(found.error);
        songs = songs.concat(found.songs);
      }
      var reply = await action('library/import_songs', { songs: songs });
      if (!reply) return result(noticeText());
      result(songs.length + texts.imported);
      $('songImportFiles').value = '';
    }

    // ---- render and wiring ---------------------------------------------

    function renderBusy() {
      var busy = isBusy();
      $('songEditor').querySelectorAll('input, select, textarea, button').forEach(function (control) {
        if (control.closest('.lyric-tools, .lyric-picker')) return;
        control.disabled = busy;
      });
      workspace.querySelectorAll('.library-finder input, .library-finder select, .library-finder button, #songImport input, #songImport button').forEach(function (control) {
        control.disabled = busy;
      });
      $('songCustomTuning').disabled = busy || $('songTuning').value !== 'custom';
      $('songDelete').disabled = busy || !state.song;
      $('songEdit').disabled = busy || !$('songPicker').value;
      if (lyricEditor) lyricEditor.setReadOnly(busy);
    }

    function render() {
      if (!read()) return;
      renderPicker();
      renderTuningChoices();
      renderBusy();
    }

    function on(id, type, handler) {
      $(id).addEventListener(type, handler);
    }

    on('songSearch', 'input', renderPicker);
    on('songPicker', 'change', function () {
      choice = $('songPicker').value;
      renderBusy();
    });
    on('songEdit', 'click', function () {
      editSong($('songPicker').value);
    });
    on('songNew', 'click', newSongInEditor);
    on('songTitle', 'input', renderPreview);
    on('songTuning', 'change', function () {
      renderPreview();
      renderBusy();
    });
    on('songCustomTuning', 'input', renderPreview);
    on('songColorInstrument', 'change', function () {
      state.instrument = $('songColorInstrument').value === 'guitar' ? 'guitar' : 'bass';
      renderColorChoice();
    });
    on('songTitleColor', 'change', function () {
      state.colors[state.instrument] = $('songTitleColor').value;
      renderPreview();
    });
    on('songSave', 'click', saveSong);
    on('songDelete', 'click', deleteSong);
    on('songDeleteConfirm', 'click', confirmDeleteSong);
    on('songDeleteCancel', 'click', cancelDeleteSong);
    on('songImportStart', 'click', function () {
      importSongFiles($('songImportFiles').files);
    });

    newSong();

    return {
      render: render,
      editSong: editSong,
      newSong: newSong,
      newSongInEditor: newSongInEditor,
      saveSong: saveSong,
      deleteSong: deleteSong,
      confirmDeleteSong: confirmDeleteSong,
      cancelDeleteSong: cancelDeleteSong,
      importSongFiles: importSongFiles,
    };
  };
})();
