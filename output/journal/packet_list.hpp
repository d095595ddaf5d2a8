#pragma once
// A job's datagrams, and the list that holds them. The list is shared by
// the copies of a job until one of them is changed: every change of the
// journal is made on a copy of it, and a save compares each job with the
// one its kept text was made from, so both would otherwise walk every
// packet, although a job's packets never change once it is made.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text/ipv4.hpp"
#include "output/routes/route.hpp"

namespace output::journal {

// One datagram of a job.
struct Packet {
  std::uint32_t at_ms = 0;  // due this long after the job starts
  std::string route;
  std::string transport;
  core::text::Ipv4 host{};
  std::uint16_t port = 0;
  std::vector<std::uint8_t> bytes;
  std::optional<Target> android;

  bool operator==(const Packet&) const = default;
};

// Reading never copies. Every access that may write (the non-const ones)
// first gives this list its own copy when it shares one. Copies may be used
// on any thread; one list is, like a vector, not read on one thread while
// another changes it.
class PacketList {
 public:
  using Items = std::vector<Packet>;

  PacketList() = default;
  // Not explicit: a list built elsewhere goes into a job as it is.
  PacketList(Items items) : items_(std::make_shared<Items>(std::move(items))) {}
  PacketList(std::initializer_list<Packet> items) : PacketList(Items(items)) {}

  [[nodiscard]] const Items& items() const { return items_ ? *items_ : none(); }
  operator const Items&() const { return items(); }
  [[nodiscard]] std::size_t size() const { return items().size(); }
  [[nodiscard]] bool empty() const { return items().empty(); }
  [[nodiscard]] Items::const_iterator begin() const { return items().begin(); }
  [[nodiscard]] Items::const_iterator end() const { return items().end(); }
  [[nodiscard]] const Packet& operator[](std::size_t i) const { return items()[i]; }
  [[nodiscard]] const Packet& front() const { return items().front(); }
  [[nodiscard]] const Packet& back() const { return items().back(); }

  [[nodiscard]] Items& edit() {
    if (!items_) items_ = std::make_shared<Items>();
    else if (items_.use_count() > 1) items_ = std::make_shared<Items>(*items_);
    return *items_;
  }
  [[nodiscard]] Items::iterator begin() { return edit().begin(); }
  [[nodiscard]] Items::iterator end() { return edit().end(); }
  [[nodiscard]] Packet& operator[](std::size_t i) { return edit()[i]; }
  [[nodiscard]] Packet& front() { return edit().front(); }
  [[nodiscard]] Packet& back() { return edit().back(); }
  void push_back(Packet p) { edit().push_back(std::move(p)); }
  void assign(std::size_t count, const Packet& p) { edit().assign(count, p); }
  void clear() { edit().clear(); }

  bool operator==(const PacketList& other) const { return items_ == other.items_ || items() == other.items(); }

 private:
  static const Items& none() {
    static const Items empty;
    return empty;
  }

  std::shared_ptr<Items> items_;  // none while empty and never written
};

}  // namespace output::journal
