// Regions are hidden by the class `hidden`.

export function shown(element) {
  return Boolean(element) && !element.classList.contains('hidden');
}

export function show(element, on) {
  if (element) element.classList.toggle('hidden', !on);
}
