// The set editor in the sets workspace: a set list's name, its songs in
// order, the pauses and blocks between them, and its timing (through the
// timing controls). Edits stay in a draft until saved; the core checks the
// saved set and refuses stale heads.
(function () {
  'use strict';

  var limits = { songs: 300, breaks: 128, pauseMinutes: 180, breakSeconds: 10800 };
  var smartFields = ['divadi.smartlist.v1', 'divadi.smartlist.import_error'];
  var draftId = '00000000-0000-4000-8000-000000000001';
  var texts = {
    newSet: 'Nieuwe zezododa',
    missingRow: 'Nummer ontbreekt / conflict',
    missingChoice: 'nummer ontbreekt',
    afterLast: 'Na het laatste nummer',
    tooManySongs: 'Gebruik maximaal 300 nummers per zezododa',
    badPause: 'Vul een pauzenaam, geldige plaats en duur van 0 tot 180 minuten in.',
    pauseAdded: 'Pauze toegevoegd. Sla de zezododa op om dit te bewaren.',
    badBreak: 'Vul tekst en een duur van 0 tot 180 minuten in.',
    breakChanged: 'Pauze aangepast. Sla de zezododa op om de wijziging te bewaren en te delen.',
    saved: 'Zezododa opgeslagen.',
    deleted: 'Zezododa verwijderd. De nummers blijven in de bibliotheek.',
  };

  function $(id) {
    return document.getElementById(id);
  }

  function copy(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
  }

  function pad(number) {
    return (number < 10 ? '0' : '') + number;
  }

  function minutesSeconds(total) {
    return Math.floor(total / 60) + ':' + pad(total % 60);
  }

  // A small element builder: `props` are DOM properties, `children` nodes or
  // texts (always as text, never as markup).
  function el(tag, props, children) {
    var made = document.createElement(tag);
    Object.keys(props || {}).forEach(function (name) {
      if (name === 'aria') {
        made.setAttribute('aria-label', props.aria);
        made.title = props.aria;
      } else if (name === 'data') {
        Object.assign(made.dataset, props.data);
      } else {
        made[name] = props[name];
      }
    });
    (children || []).forEach(function (child) {
      made.append(child);
    });
    return made;
  }

  function button(id, text, extra) {
    return el('button', Object.assign({ type: 'button', id: id, textContent: text }, extra || {}));
  }

  function labelled(id, text, input) {
    return el('div', { className: 'editor-field' }, [el('label', { htmlFor: id, textContent: text }), input]);
  }

  function buildWorkspace(host) {
    var status = el('p', { id: 'setResult', className: 'section-status' });
    status.setAttribute('role', 'status');
    var question = el('div', { id: 'setDeleteQuestion', className: 'delete-question hidden' }, [
      el('p', { id: 'setDeleteText' }),
      el('div', { className: 'confirm-row' }, [
        button('confirmDeleteSet', 'VERWIJDEREN', { className: 'wide-button danger' }),
        button('cancelDeleteSet', 'ANNULEREN', { className: 'wide-button secondary' }),
      ]),
    ]);
    question.setAttribute('role', 'alertdialog');
    var breakEditor = el('fieldset', { id: 'breakEditor', className: 'break-editor hidden' }, [
      el('legend', { id: 'breakEditorTitle' }),
      labelled('breakName', 'Tekst', el('input', { id: 'breakName', type: 'text', maxLength: 80 })),
      labelled('breakMinutes', 'Minuten', el('input', { id: 'breakMinutes', type: 'number', min: '0', max: '180', step: '1' })),
      labelled('breakSeconds', 'Seconden', el('input', { id: 'breakSeconds', type: 'number', min: '0', max: '59', step: '1' })),
      el('div', { className: 'confirm-row' }, [
        button('applyBreak', 'TOEPASSEN', { className: 'wide-button' }),
        button('cancelBreak', 'ANNULEREN', { className: 'wide-button secondary' }),
      ]),
    ]);
    var pause = el('fieldset', { className: 'pause-adder' }, [
      el('legend', { textContent: 'Pauze toevoegen' }),
      labelled('pauseName', 'Naam', el('input', { id: 'pauseName', type: 'text', maxLength: 80, value: 'Pauze' })),
      labelled('pauseMinutes', 'Minuten', el('input', { id: 'pauseMinutes', type: 'number', min: '0', max: '180', step: '0.5', value: '15' })),
      labelled('pausePosition', 'Plaats', el('select', { id: 'pausePosition' })),
      button('addPause', 'PAUZE TOEVOEGEN', { className: 'wide-button' }),
    ]);
    var adder = el('fieldset', { className: 'song-adder' }, [
      el('legend', { textContent: 'Nummer toevoegen' }),
      labelled('setAddSong', 'Nummer', el('select', { id: 'setAddSong' })),
      button('addSetSong', 'NUMMER TOEVOEGEN', { className: 'wide-button' }),
    ]);
    var timing = el('div', { id: 'setTimingHost' });
    host.append(
      el('section', { id: 'setEditor', className: 'set-editor' }, [
        labelled('setEditorSelect', 'Zezododa bewerken', el('select', { id: 'setEditorSelect' })),
        labelled('setName', 'Naam', el('input', { id: 'setName', type: 'text', maxLength: 80, autocomplete: 'off' })),
        el('ol', { id: 'setDraft', className: 'set-draft' }),
        breakEditor,
        adder,
        pause,
        timing,
        el('div', { className: 'confirm-row' }, [
          button('saveSet', 'OPSLAAN', { className: 'wide-button' }),
          button('copySet', 'OPSLAAN ALS KOPIE', { className: 'wide-button secondary' }),
        ]),
        button('deleteSet', 'ZEZODODA VERWIJDEREN', { className: 'small-button danger' }),
        question,
        status,
      ]),
    );
    return timing;
  }

  window.initSetEditor = function initSetEditor(options) {
    var read = options.read;
    var action = options.action;
    var isBusy = options.isBusy;
    var workspaces = options.workspaces;
    var timing = window.initTimingControls({ api: options.api, read: read, container: buildWorkspace($('setsWorkspace')), onChange: drawDraft });
    var editor = { id: null, loaded: null, heads: [], songs: [], breaks: [], editing: null, pendingDelete: null };
    var started = false;
    var pickerKey = '';
    var pickerView = null;
    var rowsKey = '';
    var pauseChoice = 0;

    function data() {
      return read() || {};
    }

    function setResult(text) {
      $('setResult').textContent = text;
    }

    // Songs by id, built once per state view.
    var songIndex = { view: null, byId: null };

    function songOf(id) {
      var view = data();
      if (songIndex.view !== view) {
        var byId = new Map();
        (view.songs || []).forEach(function (song) {
          if (!byId.has(song.id)) byId.set(song.id, song);
        });
        songIndex = { view: view, byId: byId };
      }
      return songIndex.byId.get(id) || null;
    }

    function titleOf(id) {
      var song = songOf(id);
      return song ? song.title : '';
    }

    function setOf(id) {
      return (data().sets || []).filter(function (set) {
        return set.id === id;
      })[0] || null;
    }

    function headsOf(id) {
      var heads = (data().item_heads || {})['set:' + id];
      return Array.isArray(heads) ? heads.slice() : [];
    }

    function dutch(a, b) {
      return a.localeCompare(b, 'nl');
    }

    // ---- loading -----------------------------------------------------------

    function load(id) {
      var set = id ? setOf(id) : null;
      editor.id = set ? set.id : null;
      editor.loaded = set ? copy(set) : null;
      editor.heads = set ? headsOf(set.id) : [];
      editor.songs = set ? (set.songs || []).slice() : [];
      editor.breaks = set ? copy(set.breaks || []) : [];
      editor.editing = null;
      editor.pendingDelete = null;
      $('setName').value = set ? set.name : '';
      $('setEditorSelect').value = editor.id || '';
      timing.load(set ? set.timing : null);
      $('breakEditor').classList.add('hidden');
      $('setDeleteQuestion').classList.add('hidden');
      drawDraft();
    }

    function firstChoice() {
      var d = data();
      if (d.active_set && setOf(d.active_set)) return d.active_set;
      return (d.sets || [])[0] ? d.sets[0].id : null;
    }

    // ---- drawing the draft -----------------------------------------------

    function breakRow(entry, index) {
      var last = editor.songs.length;
      var seconds = entry.duration_seconds || 0;
      var label = (entry.kind === 'pause' ? 'Pauze: ' : 'Blok: ') + (entry.name || '') + (seconds ? ' · ' + minutesSeconds(seconds) : '');
      return el('li', { className: 'draft-break' }, [
        el('button', { type: 'button', className: 'draft-title', textContent: label, data: { breakOpen: String(index) } }),
        el('button', { type: 'button', className: 'row-button', textContent: '▲', aria: 'Markering omhoog', data: { breakUp: String(index), unavailable: String(entry.before_index <= 0) } }),
        el('button', { type: 'button', className: 'row-button', textContent: '▼', aria: 'Markering omlaag', data: { breakDown: String(index), unavailable: String(entry.before_index >= last) } }),
        el('button', { type: 'button', className: 'row-button danger', textContent: '✕', aria: 'Markering verwijderen', data: { breakRemove: String(index) } }),
      ]);
    }

    function songRow(id, index) {
      var title = titleOf(id);
      return el('li', { className: 'draft-song' + (title ? '' : ' draft-missing') }, [
        el('span', { className: 'draft-title', textContent: index + 1 + '. ' + (title || texts.missingRow) }),
        el('button', { type: 'button', className: 'row-button', textContent: '▲', aria: 'Nummer omhoog', data: { songUp: String(index), unavailable: String(index === 0) } }),
        el('button', { type: 'button', className: 'row-button', textContent: '▼', aria: 'Nummer omlaag', data: { songDown: String(index), unavailable: String(index === editor.songs.length - 1) } }),
        el('button', { type: 'button', className: 'row-button danger', textContent: '✕', aria: 'Uit zezododa verwijderen', data: { songRemove: String(index) } }),
      ]);
    }

    // A long set is drawn again only when its rows change: the shell renders
    // on every song change, also while the editor is closed.
    function drawRows() {
      var key = JSON.stringify([editor.songs.map(function (id) {
        return [id, titleOf(id)];
      }), editor.breaks]);
      if (key === rowsKey) return;
      rowsKey = key;
      var rows = [];
      for (var position = 0; position <= editor.songs.length; position += 1) {
        editor.breaks.forEach(function (entry, index) {
          if (entry.before_index === position) rows.push(breakRow(entry, index));
        });
        if (position < editor.songs.length) rows.push(songRow(editor.songs[position], position));
      }
      var list = $('setDraft');
      list.replaceChildren.apply(list, rows);
      drawPositions();
    }

    function drawPositions() {
      var select = $('pausePosition');
      var choices = editor.songs.map(function (id, index) {
        return new Option('Voor ' + (index + 1) + '. ' + (titleOf(id) || texts.missingChoice), String(index));
      });
      choices.push(new Option(texts.afterLast, String(editor.songs.length)));
      select.replaceChildren.apply(select, choices);
      pauseChoice = Math.min(pauseChoice, editor.songs.length);
      select.value = String(pauseChoice);
    }

    function draft() {
      var name = $('setName').value.trim();
      return { id: editor.id || draftId, name: name || 'Concept', songs: editor.songs.slice(), breaks: copy(editor.breaks) };
    }

    function drawDraft() {
      drawRows();
      renderInputs();
      timing.renderDraft(draft(), titleOf, isBusy());
    }

    // ---- pickers -----------------------------------------------------------

    // The same state view holds the same songs and sets.
    function renderPickers() {
      var d = data();
      if (d === pickerView) return;
      pickerView = d;
      var songs = (d.songs || []).slice().sort(function (a, b) {
        return dutch(a.title || '', b.title || '') || dutch(a.id, b.id);
      });
      var sets = (d.sets || []).slice().sort(function (a, b) {
        return dutch(a.name || '', b.name || '');
      });
      var key = JSON.stringify([songs.map(function (song) {
        return [song.id, song.title];
      }), sets.map(function (set) {
        return [set.id, set.name];
      })]);
      if (key === pickerKey) return;
      pickerKey = key;
      var songPicker = $('setAddSong');
      var chosenSong = songPicker.value;
      songPicker.replaceChildren.apply(songPicker, songs.map(function (song) {
        return new Option(song.title, song.id);
      }));
      if (chosenSong) songPicker.value = chosenSong;
      var setPicker = $('setEditorSelect');
      setPicker.replaceChildren.apply(setPicker, [new Option(texts.newSet, '')].concat(sets.map(function (set) {
        return new Option(set.name, set.id);
      })));
      setPicker.value = editor.id || '';
    }

    // The ends of the list are marked unavailable, which the shell keeps
    // disabled too when it enables the buttons after an action.
    function renderInputs() {
      var busy = isBusy();
      $('setEditor').querySelectorAll('input, select').forEach(function (input) {
        input.disabled = busy;
      });
      $('setDraft').querySelectorAll('button').forEach(function (button) {
        button.disabled = busy || button.dataset.unavailable === 'true';
      });
      $('addPause').disabled = busy || editor.breaks.length >= limits.breaks;
    }

    // ---- editing -----------------------------------------------------------

    function adjustRemoved(index) {
      var positions = timing.positions();
      editor.songs.splice(index, 1);
      editor.breaks.forEach(function (entry) {
        if (entry.before_index > index) entry.before_index -= 1;
      });
      positions.completed = positions.completed.filter(function (at) {
        return at !== index;
      }).map(function (at) {
        return at > index ? at - 1 : at;
      });
      // The link into the removed song and the link out of it both go.
      positions.linked = positions.linked.filter(function (at) {
        return at !== index && at !== index + 1;
      }).map(function (at) {
        return at > index ? at - 1 : at;
      });
    }

    function swapSongs(a, b) {
      if (a < 0 || b >= editor.songs.length) return;
      var positions = timing.positions();
      var moved = editor.songs[a];
      editor.songs[a] = editor.songs[b];
      editor.songs[b] = moved;
      positions.completed = positions.completed.map(function (at) {
        return at === a ? b : at === b ? a : at;
      });
    }

    function moveBreak(index, by) {
      var entry = editor.breaks[index];
      var to = entry.before_index + by;
      if (to < 0 || to > editor.songs.length) return;
      entry.before_index = to;
    }

    function openBreak(index) {
      var entry = editor.breaks[index];
      editor.editing = index;
      var seconds = entry.duration_seconds || 0;
      $('breakEditorTitle').textContent = entry.kind === 'pause' ? 'Pauze bewerken' : 'Blok bewerken';
      $('breakName').value = entry.name || '';
      $('breakMinutes').value = String(Math.floor(seconds / 60));
      $('breakSeconds').value = String(seconds % 60);
      $('breakEditor').classList.remove('hidden');
      $('breakName').focus();
    }

    function closeBreak() {
      editor.editing = null;
      $('breakEditor').classList.add('hidden');
    }

    function whole(text, high) {
      var trimmed = String(text).trim();
      var number = trimmed === '' ? NaN : Number(trimmed);
      return Number.isInteger(number) && number >= 0 && number <= high ? number : null;
    }

    function applyBreak() {
      var entry = editor.breaks[editor.editing];
      if (!entry) return closeBreak();
      var name = $('breakName').value.trim();
      var minutes = whole($('breakMinutes').value, limits.pauseMinutes);
      var seconds = whole($('breakSeconds').value, 59);
      var total = minutes === null || seconds === null ? null : minutes * 60 + seconds;
      if (!name || total === null || total > limits.breakSeconds) return setResult(texts.badBreak);
      entry.name = name;
      entry.duration_seconds = total;
      closeBreak();
      drawDraft();
      setResult(texts.breakChanged);
    }

    function addPause() {
      var name = $('pauseName').value.trim();
      var text = $('pauseMinutes').value.trim();
      var minutes = text === '' ? NaN : Number(text);
      var position = Number($('pausePosition').value);
      var fits = Number.isFinite(minutes) && minutes >= 0 && minutes <= limits.pauseMinutes;
      var placed = Number.isInteger(position) && position >= 0 && position <= editor.songs.length;
      if (!name || !fits || !placed || editor.breaks.length >= limits.breaks) return setResult(texts.badPause);
      editor.breaks.push({ before_index: position, kind: 'pause', name: name, duration_seconds: Math.round(minutes * 60) });
      drawDraft();
      setResult(texts.pauseAdded);
    }

    function addSong() {
      var id = $('setAddSong').value;
      if (!id) return;
      if (editor.songs.length >= limits.songs) return setResult(texts.tooManySongs);
      editor.songs.push(id);
      drawDraft();
    }

    function pressDraft(event) {
      var target = event.target.closest('button');
      if (!target || isBusy()) return;
      var d = target.dataset;
      if (d.breakOpen !== undefined) return openBreak(Number(d.breakOpen));
      if (d.breakUp !== undefined) moveBreak(Number(d.breakUp), -1);
      if (d.breakDown !== undefined) moveBreak(Number(d.breakDown), 1);
      if (d.breakRemove !== undefined) {
        editor.breaks.splice(Number(d.breakRemove), 1);
        closeBreak();
      }
      if (d.songUp !== undefined) swapSongs(Number(d.songUp) - 1, Number(d.songUp));
      if (d.songDown !== undefined) swapSongs(Number(d.songDown), Number(d.songDown) + 1);
      if (d.songRemove !== undefined) adjustRemoved(Number(d.songRemove));
      drawDraft();
    }

    // ---- saving and deleting ---------------------------------------------

    function withoutSmartFields(fields) {
      var kept = Object.assign({}, fields || {});
      smartFields.forEach(function (key) {
        delete kept[key];
      });
      return kept;
    }

    function failure() {
      setResult($('notice').textContent);
    }

    async function save(asCopy) {
      if (editor.songs.length > limits.songs) return setResult(texts.tooManySongs);
      var times;
      try {
        times = timing.value();
      } catch (error) {
        return setResult(error.message);
      }
      var id = asCopy || !editor.id ? crypto.randomUUID() : editor.id;
      var base = copy(editor.loaded) || {};
      var set = Object.assign(base, { id: id, name: $('setName').value.trim(), songs: editor.songs.slice(), breaks: copy(editor.breaks), timing: times });
      set.source_fields = asCopy ? {} : withoutSmartFields(base.source_fields);
      if (asCopy) set.source_id = null;
      var reply = await action('set/save', { set: set, heads: asCopy ? [] : editor.heads });
      if (!reply) return failure();
      load(id);
      setResult(texts.saved);
    }

    function askDelete() {
      if (!editor.id) return;
      editor.pendingDelete = { id: editor.id, heads: headsOf(editor.id) };
      var name = (editor.loaded && editor.loaded.name) || '';
      $('setDeleteText').textContent =
        'Zezododa \u201c' + name + '\u201d verwijderen? De nummers, songteksten en presets blijven in de bibliotheek.';
      $('setDeleteQuestion').classList.remove('hidden');
      $('confirmDeleteSet').focus();
    }

    function cancelDelete() {
      editor.pendingDelete = null;
      $('setDeleteQuestion').classList.add('hidden');
    }

    async function confirmDelete() {
      var pending = editor.pendingDelete;
      if (!pending) return;
      var reply = await action('set/delete', { id: pending.id, heads: pending.heads });
      cancelDelete();
      if (!reply) return failure();
      renderPickers();
      load(firstChoice());
      setResult(texts.deleted);
    }

    // ---- the shell's side ------------------------------------------------

    function openSetEditor(id, remove) {
      if (!read()) return;
      renderPickers();
      load(id);
      started = true;
      workspaces.open('sets');
      if (remove) askDelete();
      else $('setName').focus();
    }

    function render() {
      if (!read()) return;
      renderPickers();
      if (!started) {
        started = true;
        load(firstChoice());
      } else {
        drawDraft();
      }
      timing.renderSummary();
    }

    function on(id, type, handler) {
      $(id).addEventListener(type, handler);
    }

    on('setEditorSelect', 'change', function (event) {
      load(event.target.value || null);
      setResult('');
    });
    on('setName', 'input', function () {
      timing.renderDraft(draft(), titleOf, isBusy());
    });
    on('setDraft', 'click', pressDraft);
    on('pausePosition', 'change', function (event) {
      pauseChoice = Number(event.target.value);
    });
    on('addPause', 'click', addPause);
    on('addSetSong', 'click', addSong);
    on('applyBreak', 'click', applyBreak);
    on('cancelBreak', 'click', closeBreak);
    on('saveSet', 'click', function () {
      save(false);
    });
    on('copySet', 'click', function () {
      save(true);
    });
    on('deleteSet', 'click', askDelete);
    on('confirmDeleteSet', 'click', confirmDelete);
    on('cancelDeleteSet', 'click', cancelDelete);

    return { render: render, openSetEditor: openSetEditor };
  };
})();
