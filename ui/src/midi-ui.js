// The preset part of the MIDI settings: the preset draft with its timed
// steps, saving and deleting presets, the presets linked to each song, the
// read-only previews and rehearsals, and the trigger settings. Devices and
// the preset's options come from the management screen this one starts.
// Nothing here sends to gear.
(function () {
  'use strict';

  var F = window.DivadiForm;
  var el = F.el;
  var texts = {
    otherPort: 'Andere bronpoort…',
    needNameStep: 'Vul een naam in en voeg minstens één stap toe',
    tooManySteps: 'Gebruik maximaal 128 stappen',
    saved: 'Preset opgeslagen.',
    blocked: 'Deze preset is geblokkeerd: ',
    blockedTail: '. Voeg bewust geldige stappen toe om het te herstellen.',
    inactive: 'Deze preset staat uit. Zet de preset aan bij Gedrag, koppelingen en OSC.',
    repair: 'Ik heb het ontbrekende aan/uit-paar bewust hersteld',
    noSteps: 'Dit nummer heeft geen presetstappen.',
    noSong: 'Kies een nummer',
    simulated: 'Proef opgeslagen.',
    noEvents: 'Geen triggerberichten.',
    allPorts: 'Alle poorten',
    ownRoute: ' (uitvoerroute apart instellen)',
    legend: '1 Program · 4 CC · 6 OSC · 2 Raw · 3 Gekoppeld · 5 MIDI-bestand (nog niet ondersteund)',
    triggerSaved: 'Triggerinstellingen opgeslagen. Er is niets verstuurd.',
    badWait: 'Controleer de wachttijden: hele milliseconden van 0 tot en met 10000',
    badOrder: 'Controleer de volgorde: componentnummers 1 tot en met 6, gescheiden door komma’s',
    off: ' · uit',
  };
  var otherPort = '__other';

  function $(id) {
    return document.getElementById(id);
  }

  function uuid() {
    return crypto.randomUUID();
  }

  function copy(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
  }

  function emptyDraft() {
    return {
      base: null,
      heads: [],
      name: '',
      steps: [],
      trigger: { active: true, pinned: false, pinned_breaks: false, pinned_pauses: false, attached: [], osc: [] },
      paired: '',
      repair: false,
    };
  }

  function numberInput(id, label) {
    return F.field(label, el('input', { type: 'text', id: id, inputMode: 'numeric', autocomplete: 'off' }));
  }

  function buildPresetEditor(host) {
    var kinds = el('select', { id: 'stepKind' });
    F.fill(kinds, [['program', 'Programma en bank'], ['control', 'Controller'], ['raw', 'Ruwe MIDI']]);
    host.append(
      el('h3', { textContent: 'MIDI-presets' }),
      F.field('Preset', el('select', { id: 'presetChoice' })),
      el('div', { className: 'button-row' }, [F.button('newPreset', 'NIEUW PRESET')]),
      el('p', { id: 'presetNotice', className: 'section-status hidden', role: 'alert' }),
      el('div', { id: 'presetRepairRow', className: 'hidden' }, [F.check('presetRepair', texts.repair)]),
      F.field('Naam', el('input', { type: 'text', id: 'presetName', maxLength: 80, autocomplete: 'off' })),
      el('h4', { textContent: 'Stappen' }),
      el('ol', { id: 'presetSteps', className: 'ordered-list' }),
      F.field('Apparaat', el('select', { id: 'stepDevice' })),
      el('div', { id: 'stepPortRow', className: 'hidden' }, [F.field('Bronpoort', el('input', { type: 'text', id: 'stepPort', autocomplete: 'off' }))]),
      el('p', { id: 'stepNumbering', className: 'section-status' }),
      numberInput('stepDelay', 'Wachttijd (ms)'),
      F.field('Soort', kinds),
      numberInput('stepChannel', 'Kanaal'),
      el('div', { id: 'stepProgramFields' }, [numberInput('stepProgram', 'Programma'), numberInput('stepBankMsb', 'Bank MSB'), numberInput('stepBankLsb', 'Bank LSB')]),
      el('div', { id: 'stepControlFields', className: 'hidden' }, [numberInput('stepController', 'Controller'), numberInput('stepValue', 'Waarde')]),
      el('div', { id: 'stepRawFields', className: 'hidden' }, [F.field('Bytes (hex)', el('textarea', { id: 'stepBytes', rows: 2 }))]),
      el('div', { className: 'button-row' }, [F.button('addStep', 'STAP TOEVOEGEN')]),
      el('div', { id: 'presetOptions' }),
      el('div', { className: 'button-row' }, [F.button('savePreset', 'PRESET OPSLAAN', { className: 'wide-button' }), F.button('deletePreset', 'PRESET VERWIJDEREN', { className: 'small-button danger' })]),
      el('p', { id: 'midiResult', className: 'section-status', role: 'status' }),
    );
  }

  function buildSongLinks(host) {
    host.append(
      el('h4', { textContent: 'Presets per nummer' }),
      F.field('Nummer', el('select', { id: 'midiSong' })),
      el('ol', { id: 'songPresetList', className: 'ordered-list' }),
      F.field('Preset koppelen', el('select', { id: 'songPresetChoice' })),
      el('div', { className: 'button-row' }, [F.button('songPresetAdd', 'KOPPELEN')]),
      el('div', { className: 'button-row' }, [
        F.button('previewAll', 'ALLE PRESETS BEKIJKEN'),
        F.button('simulate', 'PROEF OPSLAAN'),
        F.button('triggerPreview', 'TRIGGER BEKIJKEN'),
        F.button('navigatePrevious', 'VORIGE PRESET'),
        F.button('navigateNext', 'VOLGENDE PRESET'),
      ]),
      F.field('Vastgepinde preset', el('select', { id: 'pinnedChoice' })),
      el('div', { className: 'button-row' }, [F.button('pinnedPreview', 'VASTGEPINDE PRESET BEKIJKEN')]),
      el('pre', { id: 'midiPreview', className: 'midi-preview' }),
    );
  }

  function buildTrigger(host) {
    host.append(
      el('h4', { textContent: 'Triggerinstellingen' }),
      el('div', { id: 'triggerSettings' }, [
        F.check('triggerAllPresets', 'Alle presets van een nummer versturen'),
        F.check('triggerSerialQueue', 'Cues na elkaar in de wachtrij'),
        F.check('triggerWrap', 'Presetnavigatie rondom (na de laatste de eerste)'),
        numberInput('triggerBetween', 'Wachttijd tussen presets (ms)'),
        numberInput('triggerAfter', 'Wachttijd na elk onderdeel (ms)'),
        F.field('Volgorde van de onderdelen', el('input', { type: 'text', id: 'triggerOrder', autocomplete: 'off' })),
        el('p', { className: 'section-status', textContent: texts.legend }),
        el('div', { className: 'button-row' }, [F.button('saveTrigger', 'TRIGGERINSTELLINGEN OPSLAAN')]),
      ]),
      el('h4', { textContent: 'Opgeslagen proeven' }),
      el('div', { id: 'rehearsals' }),
    );
  }

  window.initMidiControls = function initMidiControls(options) {
    var read = options.read;
    var api = options.api;
    var action = options.action;
    var isBusy = options.isBusy;
    var panel = $('midiPanel');
    if (!panel) return { render: function () {} };
    var draft = emptyDraft();
    var keys = { presets: '', songs: '', devices: '', rehearsals: '', links: '' };

    var devicesHost = el('div', { id: 'midiDevices' });
    var presetsHost = el('div', { id: 'midiPresets' });
    panel.append(devicesHost, presetsHost);
    buildPresetEditor(presetsHost);
    buildSongLinks(presetsHost);
    buildTrigger(presetsHost);

    function view() {
      return read() || {};
    }

    function devices() {
      return view().devices || [];
    }

    function presets() {
      return view().presets || [];
    }

    var management = typeof window.initMidiManagement === 'function'
      ? window.initMidiManagement({
        library: { view: view, devices: devices, presets: presets },
        action: action,
        isBusy: isBusy,
        container: devicesHost,
        optionsContainer: $('presetOptions'),
        draft: function () {
          return draft;
        },
        changed: function () {
          renderDraft();
        },
        presetDeleted: function () {
          draft = emptyDraft();
          renderDraft();
        },
      })
      : null;

    function presetById(id) {
      return presets().filter(function (preset) {
        return preset.id === id;
      })[0] || null;
    }

    function deviceById(id) {
      return devices().filter(function (device) {
        return device.id === id;
      })[0] || null;
    }

    function result(text) {
      $('midiResult').textContent = text;
    }

    function preview(text) {
      $('midiPreview').textContent = text;
    }

    // ---- draft -------------------------------------------------------------

    function loadPreset(id) {
      var preset = presetById(id);
      draft = emptyDraft();
      if (preset) {
        var trigger = preset.trigger || {};
        draft.base = copy(preset);
        draft.heads = (view().item_heads || {})['preset:' + id] || [];
        draft.name = preset.name || '';
        draft.steps = copy(preset.steps || []);
        draft.trigger = {
          active: trigger.active !== false,
          pinned: Boolean(trigger.pinned),
          pinned_breaks: Boolean(trigger.pinned_breaks),
          pinned_pauses: Boolean(trigger.pinned_pauses),
          attached: copy(trigger.attached || []),
          osc: copy(trigger.osc || []),
        };
        draft.paired = (preset.source_fields || {})['divadi.paired_preset'] || '';
      }
      renderDraft();
    }

    function renderNotice() {
      var base = draft.base;
      var line = $('presetNotice');
      var reason = base && base.blocked_reason;
      var text = reason ? texts.blocked + reason + texts.blockedTail : base && !draft.trigger.active ? texts.inactive : '';
      line.textContent = text;
      line.classList.toggle('hidden', !text);
      var repairable = Boolean(reason) && String(reason).indexOf('Gepaard preset ontbreekt') === 0;
      $('presetRepairRow').classList.toggle('hidden', !repairable);
      if (!repairable) $('presetRepair').checked = false;
    }

    function renderDraft() {
      $('presetName').value = draft.name;
      F.orderedList($('presetSteps'), draft.steps, function (step) {
        return window.DivadiMidiSteps.describe(step, devices());
      }, function (steps) {
        draft.steps = steps;
        renderDraft();
      }, isBusy());
      renderNotice();
      if (management) management.renderOptions();
    }

    // ---- steps ---------------------------------------------------------------

    function chosenDevice() {
      var value = $('stepDevice').value;
      return value === otherPort ? null : deviceById(value);
    }

    function showKind() {
      var kind = $('stepKind').value;
      $('stepProgramFields').classList.toggle('hidden', kind !== 'program');
      $('stepControlFields').classList.toggle('hidden', kind !== 'control');
      $('stepRawFields').classList.toggle('hidden', kind !== 'raw');
    }

    function deviceChanged() {
      var device = chosenDevice();
      $('stepPortRow').classList.toggle('hidden', $('stepDevice').value !== otherPort);
      $('stepNumbering').textContent = window.DivadiMidiSteps.hint(device);
      if (device && device.channel) $('stepChannel').value = String(device.channel);
    }

    function addStep() {
      try {
        if (draft.steps.length >= 128) throw new Error(texts.tooManySteps);
        var device = chosenDevice();
        var name = device ? device.id : $('stepPort').value.trim();
        if (!name) throw new Error(window.DivadiMidiSteps.texts.noDevice);
        var steps = window.DivadiMidiSteps;
        var step = {
          device: name,
          delay_ms: steps.delay($('stepDelay').value),
          message: steps.message({
            kind: $('stepKind').value,
            channel: $('stepChannel').value,
            program: $('stepProgram').value,
            bank_msb: $('stepBankMsb').value,
            bank_lsb: $('stepBankLsb').value,
            controller: $('stepController').value,
            value: $('stepValue').value,
            bytes: $('stepBytes').value,
          }, device),
        };
        draft.name = $('presetName').value;
        draft.steps = draft.steps.concat([step]);
        result('');
        renderDraft();
      } catch (error) {
        result(F.messageOf(error));
      }
    }

    // ---- save and delete -------------------------------------------------------

    function sameSteps(a, b) {
      return JSON.stringify(a || []) === JSON.stringify(b || []);
    }

    function presetBody() {
      var base = draft.base || {};
      var fields = copy(base.source_fields || {});
      if (draft.paired) fields['divadi.paired_preset'] = draft.paired;
      else delete fields['divadi.paired_preset'];
      var repaired = Boolean(base.blocked_reason) && ((draft.steps.length && !sameSteps(draft.steps, base.steps)) || $('presetRepair').checked);
      return Object.assign(copy(base), {
        id: base.id || uuid(),
        name: draft.name,
        steps: draft.steps,
        trigger: copy(draft.trigger),
        source_fields: fields,
        blocked_reason: repaired ? null : base.blocked_reason || null,
      });
    }

    async function savePreset() {
      draft.name = $('presetName').value.trim();
      var t = draft.trigger;
      if (!draft.name || (!draft.base && !draft.steps.length && !t.attached.length && !t.osc.length)) {
        result(texts.needNameStep);
        return;
      }
      var preset = presetBody();
      var reply = await action('preset/save', { preset: preset, heads: draft.heads });
      if (!reply) {
        result($('notice').textContent);
        return;
      }
      loadPreset(preset.id);
      $('presetChoice').value = preset.id;
      result(texts.saved);
    }

    // ---- song links and previews ---------------------------------------------

    function songs() {
      return view().songs || [];
    }

    function chosenSong() {
      var id = $('midiSong').value;
      return songs().filter(function (song) {
        return song.id === id;
      })[0] || null;
    }

    function presetLabel(preset) {
      return preset.name + (preset.trigger && preset.trigger.active === false ? texts.off : '');
    }

    async function setSongPresets(list) {
      var song = chosenSong();
      if (!song) return;
      var heads = (view().item_heads || {})['song:' + song.id] || [];
      await action('song/presets', { id: song.id, presets: list, heads: heads });
      result($('notice').textContent);
    }

    function stepLines(steps) {
      if (!steps || !steps.length) return texts.noSteps;
      return steps.map(function (step, index) {
        var device = deviceById(step.device);
        return (index + 1) + '. ' + step.at_ms + ' ms · ' + step.preset_name + ' · ' + (device ? device.name : step.device) + '\n   ' + F.hex(step.bytes);
      }).join('\n');
    }

    function routeText(route) {
      if (!route || route.kind === 'all_ports') return texts.allPorts;
      if (route.kind === 'destination') return ((route.destination && route.destination.name) || '') + texts.ownRoute;
      return route.port || '';
    }

    function eventLines(events) {
      if (!events || !events.length) return texts.noEvents;
      return events.map(function (event) {
        return event.at_ms + ' ms · ' + routeText(event.route) + ' · ' + (event.osc ? event.osc.address : F.hex(event.bytes));
      }).join('\n');
    }

    // Previews only read; their errors go where their answer would.
    async function ask(path, body, describe) {
      var song = chosenSong();
      if (!song) {
        preview(texts.noSong);
        return;
      }
      try {
        preview(describe(await api(path, Object.assign({ id: song.id }, body || {}))));
      } catch (error) {
        preview(F.messageOf(error));
      }
    }

    async function simulate() {
      var song = chosenSong();
      if (!song) {
        preview(texts.noSong);
        return;
      }
      var reply = await action('midi/simulate', { id: song.id, request_id: uuid() });
      if (!reply) {
        preview($('notice').textContent);
        return;
      }
      preview(texts.simulated + '\n' + stepLines((reply.rehearsal || {}).steps));
    }

    // ---- trigger settings --------------------------------------------------------

    function wait(id) {
      var text = $(id).value.trim();
      if (!/^\d+$/.test(text) || Number(text) > 10000) throw new Error(texts.badWait);
      return Number(text);
    }

    function order() {
      var parts = $('triggerOrder').value.split(',').map(function (part) {
        return part.trim();
      });
      if (!parts.every(function (part) {
        return /^[1-6]$/.test(part);
      })) throw new Error(texts.badOrder);
      return parts.map(Number);
    }

    async function saveTrigger() {
      var settings;
      try {
        settings = Object.assign(copy(view().trigger_settings || {}), {
          all_presets: $('triggerAllPresets').checked,
          serial_queue: $('triggerSerialQueue').checked,
          wrap: $('triggerWrap').checked,
          between_presets_ms: wait('triggerBetween'),
          after_component_ms: wait('triggerAfter'),
          component_order: order(),
        });
      } catch (error) {
        result(F.messageOf(error));
        return;
      }
      var reply = await action('midi/settings', settings);
      result(reply ? texts.triggerSaved : $('notice').textContent);
    }

    function renderTrigger() {
      if (F.focusedIn($('triggerSettings'))) return;
      var s = view().trigger_settings || {};
      $('triggerAllPresets').checked = Boolean(s.all_presets);
      $('triggerSerialQueue').checked = Boolean(s.serial_queue);
      $('triggerWrap').checked = Boolean(s.wrap);
      $('triggerBetween').value = String(s.between_presets_ms || 0);
      $('triggerAfter').value = String(s.after_component_ms || 0);
      $('triggerOrder').value = (s.component_order || [1, 4, 6, 2, 3, 5]).join(', ');
    }

    // ---- render ---------------------------------------------------------------------

    function renderChoices() {
      var key = JSON.stringify([presets().map(function (preset) {
        return [preset.id, presetLabel(preset)];
      }), devices().map(function (device) {
        return [device.id, device.name];
      }), songs().map(function (song) {
        return [song.id, song.title];
      })]);
      if (key === keys.presets) return;
      keys.presets = key;
      var presetChoices = presets().map(function (preset) {
        return [preset.id, presetLabel(preset)];
      });
      F.fill($('presetChoice'), [['', 'Nieuw preset']].concat(presetChoices));
      F.fill($('songPresetChoice'), presetChoices);
      F.fill($('stepDevice'), devices().map(function (device) {
        return [device.id, device.name];
      }).concat([[otherPort, texts.otherPort]]));
      F.fill($('midiSong'), songs().map(function (song) {
        return [song.id, song.title];
      }));
      if (!$('midiSong').dataset.touched && view().current) $('midiSong').value = view().current;
      deviceChanged();
    }

    function renderSongLinks() {
      var song = chosenSong();
      var ids = song ? song.presets || [] : [];
      var key = JSON.stringify([ids, keys.presets, isBusy()]);
      if (key === keys.links) return;
      keys.links = key;
      F.orderedList($('songPresetList'), ids, function (id) {
        var preset = presetById(id);
        return preset ? presetLabel(preset) : 'Ontbrekende preset: ' + id;
      }, setSongPresets, isBusy());
      var pinned = ids.map(presetById).filter(function (preset) {
        var t = (preset && preset.trigger) || {};
        return t.pinned || t.pinned_breaks || t.pinned_pauses;
      });
      F.fill($('pinnedChoice'), pinned.map(function (preset) {
        return [preset.id, preset.name];
      }));
    }

    function renderRehearsals() {
      var history = (view().simulation_history || []).slice().reverse();
      var key = JSON.stringify(history);
      if (key === keys.rehearsals) return;
      keys.rehearsals = key;
      var host = $('rehearsals');
      host.replaceChildren.apply(host, history.map(function (entry) {
        return el('details', { className: 'rehearsal' }, [
          el('summary', { textContent: (entry.title || '') + ' · ' + (entry.steps || []).length + ' stappen' }),
          el('pre', { textContent: stepLines(entry.steps) }),
        ]);
      }));
    }

    function render() {
      if (!read()) return;
      renderChoices();
      renderSongLinks();
      renderTrigger();
      renderRehearsals();
      if (management) management.render();
      $('deletePreset').disabled = isBusy() || !draft.base;
    }

    // ---- wiring ------------------------------------------------------------------------

    $('presetChoice').addEventListener('change', function (event) {
      result('');
      loadPreset(event.target.value);
    });
    $('newPreset').addEventListener('click', function () {
      $('presetChoice').value = '';
      result('');
      loadPreset('');
    });
    $('presetName').addEventListener('input', function (event) {
      draft.name = event.target.value;
    });
    $('stepDevice').addEventListener('change', deviceChanged);
    $('stepKind').addEventListener('change', showKind);
    $('addStep').addEventListener('click', addStep);
    $('savePreset').addEventListener('click', savePreset);
    $('deletePreset').addEventListener('click', function () {
      if (management && draft.base) management.deletePreset(draft.base, draft.heads);
    });
    $('midiSong').addEventListener('change', function (event) {
      event.target.dataset.touched = 'true';
      render();
    });
    $('songPresetAdd').addEventListener('click', function () {
      var song = chosenSong();
      var id = $('songPresetChoice').value;
      if (song && id) setSongPresets((song.presets || []).concat([id]));
    });
    $('previewAll').addEventListener('click', function () {
      ask('midi/preview', {}, function (reply) {
        return stepLines(reply.steps);
      });
    });
    $('simulate').addEventListener('click', simulate);
    $('triggerPreview').addEventListener('click', function () {
      ask('midi/trigger_preview', {}, function (reply) {
        return eventLines((reply.plan || {}).events);
      });
    });
    [['navigatePrevious', -1], ['navigateNext', 1]].forEach(function (pair) {
      $(pair[0]).addEventListener('click', function () {
        ask('midi/navigate_preview', { direction: pair[1] }, function (reply) {
          return eventLines((reply.plan || {}).events);
        });
      });
    });
    $('pinnedPreview').addEventListener('click', function () {
      if (!$('pinnedChoice').value) {
        preview(texts.noEvents);
        return;
      }
      ask('midi/trigger_preview', { preset_id: $('pinnedChoice').value }, function (reply) {
        return eventLines((reply.plan || {}).events);
      });
    });
    $('saveTrigger').addEventListener('click', saveTrigger);
    showKind();
    renderDraft();

    return { render: render };
  };
})();
