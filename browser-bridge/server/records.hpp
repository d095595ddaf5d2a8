#pragma once
// The two signed access records and their contents: a browser grant
// (`Grant` over `Claims`) that a bridge of the band issues to one browser
// key, and a local access ticket (`LocalAccess` over `LocalClaims`) that
// reaches this program already signed.
//
// Readers check form only (members once, known names, types and ranges, the
// array form, nothing after the value); whether the values are acceptable is
// for the grant and ticket checks. Their errors are never shown: callers
// answer their own Dutch message. Writers give the compact form byte for
// byte, the members in declared order, because signatures cover those bytes.
// All functions are pure and may run on any thread.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/record.hpp"

namespace browser_bridge::server {

struct Claims {
  std::uint8_t version = 1;
  std::string id;
  std::string browser;
  std::string public_key;  // Base64 of the browser's 65-byte uncompressed P-256 point
  std::string service;
  std::optional<std::string> member;
  bool writable = false;
  std::string namespace_;
  std::string issuer;
  std::uint64_t issued = 0;
  std::uint64_t expires = 0;
  bool operator==(const Claims&) const = default;
};

struct LocalClaims {
  std::uint8_t version = 1;
  std::string id;
  std::string browser;
  std::string service;
  std::string member;
  bool writable = false;
  std::string namespace_;
  std::string issuer;
  std::uint64_t issued = 0;
  std::uint64_t expires = 0;
  bool operator==(const LocalClaims&) const = default;
};

// A grant and a ticket have the same four texts; only what the payload holds
// and which tag the signature covers differ.
struct Signed {
  std::string payload;
  std::string signature;     // Base64 of the 64-byte r‖s signature
  std::string certificate;   // PEM of the signer's leaf
  std::string intermediate;  // PEM of the signer's intermediate
  bool operator==(const Signed&) const = default;
};
struct Grant : Signed {};
struct LocalAccess : Signed {};

[[nodiscard]] core::json::Read<Claims> parse_claims(std::string_view payload);
[[nodiscard]] core::json::Read<LocalClaims> parse_local_claims(std::string_view payload);

// The compact payload text of `claims`, `member` written as null when none.
[[nodiscard]] std::string claims_text(const Claims& claims);
[[nodiscard]] std::string local_claims_text(const LocalClaims& claims);

// The index of a signed record's member (payload 0, signature 1,
// certificate 2, intermediate 3), or the error that lists the four names.
[[nodiscard]] core::json::Read<std::size_t> signed_field_index(std::string_view name);

// From a JSON value (an object of exactly the four members, or an array of
// four texts); `notes`, when the value came from text, refuses repeated members.
[[nodiscard]] core::json::Read<LocalAccess> local_access_from_json(const core::json::Value& value,
                                                                   const core::json::Annotations* notes = nullptr);
[[nodiscard]] core::json::Read<Grant> grant_from_json(const core::json::Value& value,
                                                      const core::json::Annotations* notes = nullptr);

// Appends the compact object {payload, signature, certificate, intermediate}.
void write_local_access(const Signed& ticket, std::string& out);
// The ticket text: that object in URL-safe Base64 without padding. Our
// writer cannot fail, so neither can this.
[[nodiscard]] std::string local_access_to_json(const LocalAccess& ticket);
// The grant as a JSON object of its four texts.
[[nodiscard]] core::json::Value grant_to_json(const Grant& grant);

// The exact bytes a signature covers: `tag`, one NUL byte, then each part
// with a NUL byte between parts.
[[nodiscard]] std::string signed_message(std::string_view tag, std::initializer_list<std::string_view> parts);

}  // namespace browser_bridge::server
