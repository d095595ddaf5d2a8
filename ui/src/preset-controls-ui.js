// The "PRESETS" menu beside the cue bar: step through or pick the presets of
// the current song, or send the on or off side of a paired preset. Every
// choice only prepares; the output screen's confirmation follows.
(function () {
  'use strict';

  var F = window.DivadiForm;
  var el = F.el;
  var texts = {
    position: 'Presetpositie: ',
    unknown: 'onbekend',
    noPosition: 'Nog geen presetpositie op dit apparaat. VOLGENDE begint bij de eerste actieve preset.',
    disarmed: 'Uitvoer staat UIT. Zet uitvoer eerst aan bij MIDI-instellingen.',
    lastSent: 'Laatst lokaal verstuurd: ',
    lastUnknown: 'Laatst verstuurd: onbekend.',
  };
  var pairField = 'divadi.paired_preset';

  function $(id) {
    return document.getElementById(id);
  }

  function pinned(preset) {
    var t = preset.trigger || {};
    return Boolean(t.pinned || t.pinned_breaks || t.pinned_pauses);
  }

  function usable(preset) {
    return Boolean(preset) && (preset.trigger || {}).active !== false && !preset.blocked_reason;
  }

  function label(preset) {
    return preset.name + (pinned(preset) ? ' · vastgepind' : '') + ((preset.trigger || {}).active === false ? ' · uit' : '') + (preset.blocked_reason ? ' · geblokkeerd' : '');
  }

  function build() {
    var dialog = el('dialog', { id: 'presetMenu', className: 'preset-menu' }, [
      el('h2', { textContent: 'Presets' }),
      el('p', { id: 'presetMenuHint', className: 'section-status' }),
      el('div', { className: 'confirm-row' }, [F.button('presetMenuPrevious', '‹ VORIGE', { className: 'wide-button' }), F.button('presetMenuNext', 'VOLGENDE ›', { className: 'wide-button' })]),
      F.field('Preset', el('select', { id: 'presetMenuChoice' })),
      el('div', { className: 'confirm-row' }, [
        F.button('presetMenuSend', 'VERSTUREN', { className: 'wide-button' }),
        F.button('presetMenuOn', 'AAN', { className: 'wide-button' }),
        F.button('presetMenuOff', 'UIT', { className: 'wide-button' }),
      ]),
      el('p', { id: 'presetMenuPair', className: 'section-status' }),
      F.button('presetMenuClose', 'SLUIT', { className: 'wide-button secondary' }),
    ]);
    document.body.append(dialog);
    var bar = $('cueBar');
    if (bar) bar.append(F.button('presetMenuOpen', 'PRESETS', { className: 'cue-button', data: { control: '' } }));
    return dialog;
  }

  window.initPresetControls = function initPresetControls(options) {
    var read = options.read;
    var status = options.status;
    var isBusy = options.isBusy;
    var dialog = build();
    var openedFor = null;
    var choiceKey = '';

    function view() {
      return read() || {};
    }

    function songPresets() {
      var song = (view().songs || []).filter(function (entry) {
        return entry.id === view().current;
      })[0];
      var all = view().presets || [];
      return (song ? song.presets || [] : []).map(function (id) {
        return all.filter(function (preset) {
          return preset.id === id;
        })[0];
      }).filter(Boolean);
    }

    function navigable() {
      return songPresets().filter(function (preset) {
        return (preset.trigger || {}).active !== false && !pinned(preset);
      });
    }

    function chosen() {
      var id = $('presetMenuChoice').value;
      return songPresets().filter(function (preset) {
        return preset.id === id;
      })[0] || null;
    }

    function offPreset(preset) {
      var id = preset && (preset.source_fields || {})[pairField];
      if (!id) return null;
      return (view().presets || []).filter(function (entry) {
        return entry.id === id;
      })[0] || { id: id, name: id, trigger: { active: false } };
    }

    function close() {
      openedFor = null;
      if (dialog.open) dialog.close();
    }

    function open() {
      if (!status().armed) {
        options.openSettings();
        return;
      }
      openedFor = view().current;
      render();
      if (!dialog.open) dialog.showModal();
    }

    function choose(presetId, extra) {
      close();
      options.prepare(presetId, extra);
    }

    function hint(s, list) {
      if (!s.armed) return texts.disarmed;
      var index = (s.navigation || {}).index;
      if (typeof index !== 'number') return texts.noPosition;
      var at = list[index];
      return texts.position + (at ? at.name : texts.unknown) + '.';
    }

    function renderChoice(s) {
      var list = songPresets();
      var key = JSON.stringify([list.map(function (preset) {
        return [preset.id, label(preset), (preset.source_fields || {})[pairField] || ''];
      }), (s.navigation || {}).pairs || {}]);
      if (key === choiceKey) return;
      choiceKey = key;
      F.fill($('presetMenuChoice'), list.map(function (preset) {
        return [preset.id, label(preset)];
      }));
    }

    function render() {
      var s = status() || {};
      var list = songPresets();
      var button = $('presetMenuOpen');
      var follows = options.blocked();
      if (button) {
        button.classList.toggle('hidden', !view().current || !list.length || follows);
        button.disabled = isBusy() || Boolean(s.active);
        button.title = 'Presets van dit nummer';
      }
      if (dialog.open && (view().current !== openedFor || follows)) close();
      renderChoice(s);
      var nav = navigable();
      var index = (s.navigation || {}).index;
      var wrap = Boolean((view().trigger_settings || {}).wrap);
      var hasIndex = typeof index === 'number';
      var busy = isBusy() || Boolean(s.active) || !s.armed;
      $('presetMenuHint').textContent = hint(s, nav);
      $('presetMenuPrevious').disabled = busy || !nav.length || (!wrap && (!hasIndex || index === 0));
      $('presetMenuNext').disabled = busy || !nav.length || (!wrap && hasIndex && index >= nav.length - 1);
      var preset = chosen();
      var off = offPreset(preset);
      $('presetMenuSend').classList.toggle('hidden', Boolean(off));
      $('presetMenuOn').classList.toggle('hidden', !off);
      $('presetMenuOff').classList.toggle('hidden', !off);
      $('presetMenuSend').disabled = busy || !usable(preset);
      $('presetMenuOn').disabled = busy || !usable(preset);
      $('presetMenuOff').disabled = busy || !usable(off);
      var pairs = (s.navigation || {}).pairs || {};
      var side = preset ? pairs[preset.id] : undefined;
      $('presetMenuPair').textContent = !off ? '' : typeof side === 'boolean' ? texts.lastSent + (side ? 'AAN' : 'UIT') + '.' : texts.lastUnknown;
    }

    $('presetMenuChoice').addEventListener('change', render);
    $('presetMenuPrevious').addEventListener('click', function () {
      choose(null, { direction: -1 });
    });
    $('presetMenuNext').addEventListener('click', function () {
      choose(null, { direction: 1 });
    });
    $('presetMenuSend').addEventListener('click', function () {
      var preset = chosen();
      if (preset) choose(preset.id);
    });
    $('presetMenuOn').addEventListener('click', function () {
      var preset = chosen();
      if (preset) choose(preset.id, { pair_action: 'on' });
    });
    $('presetMenuOff').addEventListener('click', function () {
      var preset = chosen();
      if (preset) choose(preset.id, { pair_action: 'off' });
    });
    $('presetMenuClose').addEventListener('click', close);
    if ($('presetMenuOpen')) $('presetMenuOpen').addEventListener('click', open);

    return { render: render, open: open };
  };
})();
