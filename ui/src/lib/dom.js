// The page's small DOM builders, shared by every screen: elements with
// properties, labelled fields, choices, ordered lists with move and remove
// buttons. Every text goes in as text: names and messages come from the
// library and other devices, never as markup.

export function $(id) {
  return document.getElementById(id);
}

// `props` are set as properties, except `data`, whose members become data
// attributes; children that are null or false are left out.
export function el(tag, props, children) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(props || {})) {
    if (name === 'data') Object.assign(made.dataset, value);
    else made[name] = value;
  }
  for (const child of children || []) {
    if (child) made.append(child);
  }
  return made;
}

export function button(id, text, props) {
  return el('button', { type: 'button', id: id || '', className: 'small-button', textContent: text, ...props });
}

export function field(label, control) {
  return el('div', { className: 'field' }, [el('label', { htmlFor: control.id, textContent: label }), control]);
}

export function check(id, label) {
  const box = el('input', { type: 'checkbox', id });
  return el('label', { className: 'switch-row' }, [box, document.createTextNode(' ' + label)]);
}

// `choices` are [value, text] pairs; the value kept when it is still there.
export function fill(select, choices) {
  const value = select.value;
  select.replaceChildren(...choices.map(([choice, text]) => new Option(text, choice)));
  if (choices.some(([choice]) => choice === value)) select.value = value;
}

// Moves one entry of `list` in place; false when it would leave the list.
export function move(list, index, by) {
  const to = index + by;
  if (to < 0 || to >= list.length) return false;
  const [item] = list.splice(index, 1);
  list.splice(to, 0, item);
  return true;
}

function rowButton(text, label, disabled, onclick) {
  return el('button', { type: 'button', className: 'row-button', textContent: text, title: label, ariaLabel: label, disabled, onclick });
}

// One line per entry with up, down and remove; `changed` gets the new list.
export function orderedList(host, entries, describe, changed, disabled) {
  const rows = entries.map((entry, index) => {
    const act = (by) => () => {
      const copy = entries.slice();
      if (by === 0) copy.splice(index, 1);
      else if (!move(copy, index, by)) return;
      changed(copy);
    };
    return el('li', { className: 'ordered-row' }, [
      el('span', { className: 'ordered-text', textContent: describe(entry) }),
      rowButton('↑', 'Stap omhoog', disabled || index === 0, act(-1)),
      rowButton('↓', 'Stap omlaag', disabled || index === entries.length - 1, act(1)),
      rowButton('✕', 'Verwijderen', disabled, act(0)),
    ]);
  });
  host.replaceChildren(...rows);
}

// The text to show for a failure; `fallback` when there is no failure value.
export function messageOf(error, fallback) {
  if (error && error.message) return error.message;
  return error || fallback === undefined ? String(error) : fallback;
}

export function hex(bytes) {
  return (bytes || []).map((byte) => (byte + 0x100).toString(16).slice(1).toUpperCase()).join(' ');
}

// True while the focus is inside `host`: renders then leave it alone.
export function focusedIn(host) {
  return Boolean(host) && host.contains(document.activeElement) && document.activeElement !== document.body;
}

export function setText(id, text) {
  const node = $(id);
  if (node) node.textContent = text;
}
