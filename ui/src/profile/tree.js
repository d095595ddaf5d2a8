// Profile data as JSON trees whose objects have no prototype: a key such as
// "__proto__" that another app wrote is then a plain key everywhere, read,
// compared, merged and written back without ever touching a prototype.

export function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function own(object, key) {
  return isObject(object) && Object.prototype.hasOwnProperty.call(object, key);
}

// A copy of JSON data with every object made prototype-free.
export function tree(value) {
  if (Array.isArray(value)) return value.map(tree);
  if (!isObject(value)) return value;
  const made = Object.create(null);
  for (const key of Object.keys(value)) made[key] = tree(value[key]);
  return made;
}

export function readJson(text) {
  return tree(JSON.parse(text));
}

// JSON text with the keys of every object in ascending order, so that two
// equal values give one text whatever order their keys came in.
export function canonical(value) {
  if (Array.isArray(value)) return '[' + value.map(canonical).join(',') + ']';
  if (!isObject(value)) return JSON.stringify(value === undefined ? null : value);
  const keys = Object.keys(value).sort();
  return '{' + keys.map((key) => JSON.stringify(key) + ':' + canonical(value[key])).join(',') + '}';
}

export function sameJson(a, b) {
  return canonical(a) === canonical(b);
}

// True when the value holds nothing but empty objects and lists.
export function hollow(value) {
  if (Array.isArray(value)) return value.every(hollow);
  if (isObject(value)) return Object.keys(value).every((key) => hollow(value[key]));
  return false;
}

// `target` completed by what `source` has and it lacks; where both hold
// objects they merge the same way, and the target's values win.
export function mergeMissing(target, source) {
  const made = tree(isObject(target) ? target : {});
  if (!isObject(source)) return made;
  for (const key of Object.keys(source)) {
    if (!own(made, key)) made[key] = tree(source[key]);
    else if (isObject(made[key]) && isObject(source[key])) made[key] = mergeMissing(made[key], source[key]);
  }
  return made;
}

// The value at `path` below `root`, or undefined.
export function valueAt(root, path) {
  let node = root;
  for (const key of path) {
    if (!own(node, key)) return undefined;
    node = node[key];
  }
  return node;
}

// A copy of `root` with `value` at `path` (removed when undefined); objects
// on the way are made, anything else on the way is replaced by one.
export function withValueAt(root, path, value) {
  const made = tree(isObject(root) ? root : {});
  let node = made;
  for (const key of path.slice(0, -1)) {
    if (!isObject(node[key]) || !own(node, key)) node[key] = Object.create(null);
    node = node[key];
  }
  const last = path[path.length - 1];
  if (value === undefined) delete node[last];
  else node[last] = tree(value);
  return made;
}
