// Playing time of set lists: the timing fields and the links between songs
// in the set editor, the planned time of the draft, and the summary under
// the set choice of the main page. The core does the arithmetic (`set/plan`);
// this screen only asks it and describes the answer.
(function () {
  'use strict';

  var maxSeconds = 10800;
  var texts = {
    badField: 'Gebruik hele seconden van 0 tot en met 10800',
    draftTime: 'Geplande speelduur: ',
    draftFailed: 'Planning niet beschikbaar: ',
    computing: 'Speelduur berekenen…',
    total: 'Speelduur: ',
    failed: 'Speelduur niet beschikbaar',
    missing: 'Ontbrekend nummer',
  };
  var fields = [
    { key: 'default_song', id: 'timingDefaultSong', label: 'Standaardduur per nummer (seconden)' },
    { key: 'between_songs', id: 'timingBetweenSongs', label: 'Tijd tussen nummers (seconden)' },
    { key: 'between_linked', id: 'timingBetweenLinked', label: 'Tijd tussen doorlopende nummers (seconden)' },
  ];

  function $(id) {
    return document.getElementById(id);
  }

  function pad(number) {
    return (number < 10 ? '0' : '') + number;
  }

  // h:mm:ss from one hour on, else m:ss.
  function clock(total) {
    var seconds = Math.max(0, Math.floor(total));
    var hours = Math.floor(seconds / 3600);
    var minutes = Math.floor((seconds % 3600) / 60);
    var rest = pad(seconds % 60);
    return hours ? hours + ':' + pad(minutes) + ':' + rest : minutes + ':' + rest;
  }

  // "minstens" when some length is unknown (the real time can only be
  // longer), "circa" when default lengths stood in.
  function describe(part) {
    var unknown = (part && part.unknown) || 0;
    var defaulted = (part && part.defaulted) || 0;
    var prefix = unknown ? 'minstens ' : defaulted ? 'circa ' : '';
    var text = prefix + clock((part && part.seconds) || 0);
    if (unknown) text += ' · ' + unknown + ' duur onbekend';
    if (defaulted) text += ' · ' + defaulted + ' met standaardduur';
    return text;
  }

  function messageOf(error) {
    return (error && error.message) || String(error);
  }

  function wholeSeconds(text) {
    var trimmed = String(text).trim();
    var number = trimmed === '' ? 0 : Number(trimmed);
    if (!Number.isInteger(number) || number < 0 || number > maxSeconds) throw new Error(texts.badField);
    return number;
  }

  function element(tag, props) {
    var made = document.createElement(tag);
    Object.keys(props || {}).forEach(function (name) {
      made[name] = props[name];
    });
    return made;
  }

  function fieldRow(field) {
    var row = element('div', { className: 'timing-field' });
    var label = element('label', { htmlFor: field.id, textContent: field.label });
    var input = element('input', { id: field.id, type: 'number', min: '0', max: String(maxSeconds), step: '1', inputMode: 'numeric' });
    row.append(label, input);
    return row;
  }

  // Builds the editor's part inside `host`; answers the elements it needs.
  function buildEditor(host) {
    var box = element('fieldset', { className: 'set-timing' });
    box.append(element('legend', { textContent: 'Speelduur' }));
    fields.forEach(function (field) {
      box.append(fieldRow(field));
    });
    var links = element('fieldset', { id: 'timingLinks', className: 'timing-links' });
    links.append(element('legend', { textContent: 'Direct doorlopende nummers' }));
    var draft = element('p', { id: 'setPlannedTime', className: 'planned-time' });
    draft.setAttribute('role', 'status');
    box.append(links, draft);
    host.append(box);
    return { links: links, draft: draft };
  }

  window.initTimingControls = function initTimingControls(options) {
    var api = options.api;
    var read = options.read;
    var parts = buildEditor(options.container);
    var positions = { linked: [], completed: [] };
    var draftAsked = { key: null, serial: 0 };
    var summaryAsked = { key: null, serial: 0 };
    var linksKey = '';

    function inputs() {
      return fields.map(function (field) {
        return $(field.id);
      });
    }

    function load(timing) {
      var given = timing || {};
      fields.forEach(function (field) {
        var value = given[field.key];
        $(field.id).value = typeof value === 'number' ? String(value) : '0';
      });
      positions.linked = (given.linked || []).slice();
      positions.completed = (given.completed || []).slice();
    }

    // The timing to save; throws the field message on a wrong value.
    function value() {
      var timing = {};
      fields.forEach(function (field) {
        timing[field.key] = wholeSeconds($(field.id).value);
      });
      timing.linked = positions.linked.slice().sort(function (a, b) {
        return a - b;
      });
      timing.completed = positions.completed.slice();
      return timing;
    }

    function linkLabel(index, titleOf, songs) {
      var before = titleOf(songs[index - 1]) || texts.missing;
      var after = titleOf(songs[index]) || texts.missing;
      return index + ' → ' + (index + 1) + ': ' + before + ' / ' + after;
    }

    function toggleLink(index, on) {
      var at = positions.linked.indexOf(index);
      if (on && at < 0) positions.linked.push(index);
      if (!on && at >= 0) positions.linked.splice(at, 1);
      positions.linked.sort(function (a, b) {
        return a - b;
      });
      if (typeof options.onChange === 'function') options.onChange();
    }

    function renderLinks(songs, titleOf, disabled) {
      var key = JSON.stringify([songs.map(titleOf), positions.linked]);
      if (key !== linksKey) {
        linksKey = key;
        var legend = parts.links.querySelector('legend');
        var rows = [legend];
        for (var index = 1; index < songs.length; index += 1) {
          var box = element('input', { type: 'checkbox', checked: positions.linked.indexOf(index) >= 0 });
          box.dataset.link = String(index);
          var label = element('label', { className: 'timing-link' });
          label.append(box, document.createTextNode(' ' + linkLabel(index, titleOf, songs)));
          rows.push(label);
        }
        parts.links.replaceChildren.apply(parts.links, rows);
      }
      parts.links.querySelectorAll('input').forEach(function (box) {
        box.disabled = disabled;
      });
    }

    // Only the answer to the latest question is shown.
    function askDraft(set, durations) {
      var key = JSON.stringify([set, durations]);
      if (key === draftAsked.key) return;
      draftAsked.key = key;
      var serial = (draftAsked.serial += 1);
      api('set/plan', { set: set }).then(
        function (reply) {
          if (serial === draftAsked.serial) parts.draft.textContent = texts.draftTime + describe(reply.total);
        },
        function (error) {
          if (serial === draftAsked.serial) parts.draft.textContent = texts.draftFailed + messageOf(error);
        },
      );
    }

    // `draft` is the set being edited without its timing; `titleOf` gives a
    // song id's title, or nothing for a missing song.
    function renderDraft(draft, titleOf, disabled) {
      inputs().forEach(function (input) {
        input.disabled = disabled;
      });
      renderLinks(draft.songs, titleOf, disabled);
      var timing;
      try {
        timing = value();
      } catch (error) {
        draftAsked.key = null;
        draftAsked.serial += 1;
        parts.draft.textContent = messageOf(error);
        return;
      }
      askDraft(Object.assign({}, draft, { timing: timing }), lengths(read() || {}, draft.songs));
    }

    function summaryParts() {
      var box = $('setTimeSummary');
      return box ? { box: box, total: $('setTimeTotal'), detail: $('setTimeDetail') } : null;
    }

    function activeSet(data) {
      return (data.sets || []).filter(function (set) {
        return set.id === data.active_set;
      })[0] || null;
    }

    function lengths(data, ids) {
      var byId = {};
      (data.songs || []).forEach(function (song) {
        byId[song.id] = song.duration_seconds === undefined ? null : song.duration_seconds;
      });
      return ids.map(function (id) {
        return byId[id] === undefined ? null : byId[id];
      });
    }

    function showSummary(summary, reply, from) {
      summary.total.textContent = texts.total + describe(reply.total);
      summary.detail.textContent =
        'Vanaf ' + (from + 1) + ': ' + describe(reply.remaining) + ' · ' + 'Tot volgende set: ' + describe(reply.block);
    }

    function renderSummary() {
      var summary = summaryParts();
      var data = read();
      if (!summary || !data) return;
      var set = activeSet(data);
      summary.box.classList.toggle('hidden', !set);
      if (!set) {
        summaryAsked.key = null;
        return;
      }
      var from = typeof data.current_index === 'number' ? data.current_index : 0;
      var key = JSON.stringify([set, from, lengths(data, set.songs || [])]);
      if (key === summaryAsked.key) return;
      summaryAsked.key = key;
      var serial = (summaryAsked.serial += 1);
      summary.total.textContent = texts.computing;
      summary.detail.textContent = '';
      api('set/plan', { id: set.id, from: from }).then(
        function (reply) {
          if (serial === summaryAsked.serial) showSummary(summary, reply, from);
        },
        function (error) {
          if (serial !== summaryAsked.serial) return;
          summary.total.textContent = texts.failed;
          summary.detail.textContent = messageOf(error);
        },
      );
    }

    parts.links.addEventListener('change', function (event) {
      var index = Number(event.target.dataset.link);
      if (index > 0) toggleLink(index, event.target.checked);
    });
    inputs().forEach(function (input) {
      input.addEventListener('input', function () {
        if (typeof options.onChange === 'function') options.onChange();
      });
    });

    return {
      load: load,
      value: value,
      positions: function () {
        return positions;
      },
      renderDraft: renderDraft,
      renderSummary: renderSummary,
      describe: describe,
      clock: clock,
    };
  };
})();
