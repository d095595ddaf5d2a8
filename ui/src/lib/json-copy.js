// A deep copy of data that is JSON anyway (drafts, state views); nothing
// stays nothing.
export function jsonCopy(value) {
  if (value === undefined || value === null) return value;
  return JSON.parse(JSON.stringify(value));
}
