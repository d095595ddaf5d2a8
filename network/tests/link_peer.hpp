#pragma once
// Runs network/tests/link_peer.py (the asking side of a same-computer link
// on python3-dissononce) against a server of ours: one output line per
// envelope of the JSON array in `envelopes_file`, the reply's JSON or
// "closed".

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "network/tests/hex.hpp"
#include "network/wire/session.hpp"
#include "test_paths/source_dir.hpp"

namespace network::test {

inline std::vector<std::string> ask_link_peer(std::uint16_t port, const wire::Key& key,
                                              const std::string& envelopes_file, std::string_view label) {
  const std::string command = "/usr/bin/python3 " DIVADI_SOURCE_DIR "/network/tests/link_peer.py " +
                              std::to_string(port) + " " + to_hex(key) + " " + envelopes_file + " '" +
                              std::string(label) + "'";
  std::vector<std::string> lines;
  FILE* peer = ::popen(command.c_str(), "r");
  std::string line;
  for (int c; (c = std::fgetc(peer)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  EXPECT_EQ(::pclose(peer), 0);
  return lines;
}

}  // namespace network::test
