// Reads an iCalendar file with libical and prints, per event in text order,
// the line icalendar_peer.py prints: UID, summary, start, end (or "-" when
// the event has no DTEND) and "day" or "time", tab-separated. Dates are
// written YYYY-MM-DD, times as UTC YYYY-MM-DDTHH:MM:SSZ. A TZID is looked up
// in libical's own zone database by its name, as the import does (the
// calendar's VTIMEZONE blocks are not asked); a floating time is read in the
// calendar's X-WR-TIMEZONE, Europe/Amsterdam without one.
//
// usage: ics_libical_peer FILE

#include <libical/ical.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string calendar_zone(icalcomponent* calendar) {
  for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
    if (std::string(icalproperty_get_x_name(p)) == "X-WR-TIMEZONE") return icalproperty_get_x(p);
  }
  return "Europe/Amsterdam";
}

icaltimezone* zone_named(const std::string& name) {
  icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str());
  if (zone == nullptr) {
    std::fprintf(stderr, "libical has no zone %s\n", name.c_str());
    std::exit(3);
  }
  return zone;
}

// The property's time as UTC text, or its date.
std::string stored(icalproperty* property, const std::string& floating_zone) {
  icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
  char text[32];
  if (time.is_date) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    return text;
  }
  if (!icaltime_is_utc(time)) {
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    time = icaltime_set_timezone(&time, zone_named(tzid != nullptr ? icalparameter_get_tzid(tzid) : floating_zone));
    time = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
  }
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ics_libical_peer FILE\n");
    return 2;
  }
  const std::string text = file_text(argv[1]);
  icalcomponent* calendar = icalparser_parse_string(text.c_str());
  if (calendar == nullptr) return 1;
  const std::string floating_zone = calendar_zone(calendar);
  for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event != nullptr;
       event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    const char* summary = icalcomponent_get_summary(event);
    const bool all_day = icalvalue_get_datetime(icalproperty_get_value(start)).is_date;
    std::printf("%s\t%s\t%s\t%s\t%s\n", icalcomponent_get_uid(event), summary != nullptr ? summary : "Afspraak",
                stored(start, floating_zone).c_str(), end != nullptr ? stored(end, floating_zone).c_str() : "-",
                all_day ? "day" : "time");
  }
  icalcomponent_free(calendar);
  return 0;
}
