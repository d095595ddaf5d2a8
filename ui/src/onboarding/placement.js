// Where the band access section stands: in the first-start region while it
// shows, else in the settings; a class change of the region moves it.

export function placeSection(section, region, settings) {
  const place = () => {
    const target = region && !region.classList.contains('hidden') ? region : settings || region;
    if (target && section.parentNode !== target) target.append(section);
  };
  place();
  const observer = new MutationObserver(place);
  if (region) observer.observe(region, { attributes: true, attributeFilter: ['class'] });
  return observer;
}
