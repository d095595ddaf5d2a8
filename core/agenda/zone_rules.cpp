#include "core/agenda/zone_rules.hpp"

#include <algorithm>
#include <iterator>

#include "core/text/date_time.hpp"

namespace core::agenda {
namespace {

constexpr std::int64_t seconds_per_day = 86'400;
// No zone's clocks stand more than a day and two hours from UTC.
constexpr std::int64_t widest_offset = 26 * 3'600;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return (a >= 0 ? a : a - b + 1) / b; }

std::span<const ZoneChange> changes_of(const ZoneRow& zone) {
  return zone_changes().subspan(zone.first_change, zone.change_count);
}

// Local seconds since 1970 at which `date` falls in `year`.
std::int64_t local_moment(const ZoneDate& date, int year) {
  std::int64_t day = text::days_since_epoch({year, 1, 1});
  switch (date.kind) {
    case ZoneDate::julian_no_leap: day += date.day - 1 + (text::is_leap_year(year) && date.day >= 60 ? 1 : 0); break;
    case ZoneDate::day_of_year: day += date.day; break;
    case ZoneDate::month_week_day: {
      const std::int64_t first = text::days_since_epoch({year, date.month, 1});
      const std::int64_t weekday_of_first = first + 4 - floor_div(first + 4, 7) * 7;  // 1970-01-01 was a Thursday
      std::int64_t at = first + (date.day - weekday_of_first + 7) % 7 + (date.week - 1) * 7;
      const std::int64_t last = first + text::days_in_month(year, date.month) - 1;
      while (at > last) at -= 7;
      day = at;
      break;
    }
  }
  return day * seconds_per_day + date.time;
}

std::int32_t footer_offset(const ZoneFooter& footer, std::int64_t utc) {
  if (!footer.has_dst) return footer.std_offset;
  const int year = text::date_of_days(floor_div(utc + footer.std_offset, seconds_per_day)).year;
  const std::int64_t start = local_moment(footer.start, year) - footer.std_offset;
  const std::int64_t end = local_moment(footer.end, year) - footer.dst_offset;
  const bool summer = start < end ? start <= utc && utc < end : !(end <= utc && utc < start);
  return summer ? footer.dst_offset : footer.std_offset;
}

}  // namespace

const ZoneRow* find_zone(std::string_view name) {
  const auto rows = zone_rows();
  const auto it = std::lower_bound(rows.begin(), rows.end(), name,
                                   [](const ZoneRow& row, std::string_view n) { return row.name < n; });
  return it != rows.end() && it->name == name ? &*it : nullptr;
}

std::int32_t offset_at(const ZoneRow& zone, std::int64_t utc) {
  const auto changes = changes_of(zone);
  const auto after = std::upper_bound(changes.begin(), changes.end(), utc,
                                      [](std::int64_t t, const ZoneChange& c) { return t < c.at; });
  if (after == changes.begin()) return zone.first_offset;
  if (after == changes.end() && zone.footer.present) return footer_offset(zone.footer, utc);
  return std::prev(after)->offset;
}

// Every instant that shows `local` lies within a day and two hours of it,
// and its offset is one of those in force somewhere in that window: the one
// at its start, those that changes inside it bring, and the footer's two.
// Each is tried as it comes, without a list of them made: two instants of
// every appointment come here. An offset met twice names the same instant.
std::optional<std::int64_t> unique_instant(const ZoneRow& zone, std::int64_t local) {
  std::optional<std::int64_t> found;
  bool several = false;
  const auto consider = [&](std::int32_t offset) {
    if (offset_at(zone, local - offset) != offset) return;
    several = several || (found && *found != local - offset);
    found = local - offset;
  };
  consider(offset_at(zone, local - widest_offset));
  const auto changes = changes_of(zone);
  auto it = std::upper_bound(changes.begin(), changes.end(), local - widest_offset,
                             [](std::int64_t t, const ZoneChange& c) { return t < c.at; });
  for (; it != changes.end() && it->at <= local + widest_offset; ++it) consider(it->offset);
  if (zone.footer.has_dst) {
    consider(zone.footer.std_offset);
    consider(zone.footer.dst_offset);
  }
  if (several) return std::nullopt;
  return found;
}

}  // namespace core::agenda
