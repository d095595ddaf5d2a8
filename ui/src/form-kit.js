// Small builders the settings screens share: elements with properties,
// labelled fields, choices, ordered lists with move and remove buttons.
// Every text goes in as text: names and messages come from the library and
// other devices.
(function () {
  'use strict';

  function el(tag, props, children) {
    var made = document.createElement(tag);
    Object.keys(props || {}).forEach(function (name) {
      if (name === 'data') {
        Object.keys(props.data).forEach(function (key) {
          made.dataset[key] = props.data[key];
        });
      } else made[name] = props[name];
    });
    (children || []).forEach(function (child) {
      if (child) made.append(child);
    });
    return made;
  }

  function button(id, text, props) {
    return el('button', Object.assign({ type: 'button', id: id || '', className: 'small-button', textContent: text }, props || {}));
  }

  function field(label, control) {
    return el('div', { className: 'field' }, [el('label', { htmlFor: control.id, textContent: label }), control]);
  }

  function check(id, label) {
    var box = el('input', { type: 'checkbox', id: id });
    return el('label', { className: 'switch-row' }, [box, document.createTextNode(' ' + label)]);
  }

  // `choices` are [value, text] pairs; the value kept when it is still there.
  function fill(select, choices) {
    var value = select.value;
    select.replaceChildren.apply(select, choices.map(function (choice) {
      return new Option(choice[1], choice[0]);
    }));
    if (choices.some(function (choice) {
      return choice[0] === value;
    })) select.value = value;
  }

  function move(list, index, by) {
    var to = index + by;
    if (to < 0 || to >= list.length) return false;
    var item = list.splice(index, 1)[0];
    list.splice(to, 0, item);
    return true;
  }

  // One line per entry with up, down and remove; `changed` gets the new list.
  function orderedList(host, entries, describe, changed, disabled) {
    var rows = entries.map(function (entry, index) {
      var act = function (by) {
        return function () {
          var copy = entries.slice();
          if (by === 0) copy.splice(index, 1);
          else if (!move(copy, index, by)) return;
          changed(copy);
        };
      };
      return el('li', { className: 'ordered-row' }, [
        el('span', { className: 'ordered-text', textContent: describe(entry) }),
        el('button', { type: 'button', className: 'row-button', textContent: '↑', title: 'Stap omhoog', ariaLabel: 'Stap omhoog', disabled: disabled || index === 0, onclick: act(-1) }),
        el('button', { type: 'button', className: 'row-button', textContent: '↓', title: 'Stap omlaag', ariaLabel: 'Stap omlaag', disabled: disabled || index === entries.length - 1, onclick: act(1) }),
        el('button', { type: 'button', className: 'row-button', textContent: '✕', title: 'Verwijderen', ariaLabel: 'Verwijderen', disabled: disabled, onclick: act(0) }),
      ]);
    });
    host.replaceChildren.apply(host, rows);
  }

  function messageOf(error) {
    return (error && error.message) || String(error);
  }

  function hex(bytes) {
    return (bytes || []).map(function (byte) {
      return (byte + 0x100).toString(16).slice(1).toUpperCase();
    }).join(' ');
  }

  // True while the focus is inside `host`: renders then leave it alone.
  function focusedIn(host) {
    return Boolean(host) && host.contains(document.activeElement) && document.activeElement !== document.body;
  }

  window.DivadiForm = Object.freeze({
    el: el,
    button: button,
    field: field,
    check: check,
    fill: fill,
    orderedList: orderedList,
    messageOf: messageOf,
    hex: hex,
    focusedIn: focusedIn,
  });
})();
