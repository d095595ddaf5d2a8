// Whether a panel of the page is shown: the page hides with the class.

export function shown(element) {
  return Boolean(element) && !element.classList.contains('hidden');
}
