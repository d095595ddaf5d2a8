/*
 * Holds the Dutch texts that the wire code puts in its failures, as compile-time views over string
 * literals, so a view stays valid for the whole run. The code that fails picks the text by the
 * step it was in and hands it to `core::fail`. One text can cover several causes, so it does not
 * always tell which check refused.
 */
#pragma once
// The channel's Dutch messages; they reach the user unchanged.

#include <string_view>

namespace network::wire::messages {

inline constexpr std::string_view blocking_mode = "Netwerkmodus kon niet worden ingesteld";
inline constexpr std::string_view timeout_failed = "Netwerktimeout mislukt";
inline constexpr std::string_view security_start = "Beveiliging kon niet starten";
inline constexpr std::string_view pairing_failed = "Koppelen mislukt";
// Given both for a handshake message that cannot be read and for a handshake frame above its size
// limit.
inline constexpr std::string_view key_mismatch = "Bandcode klopt niet of verbinding beschadigd";
inline constexpr std::string_view security_not_ready = "Beveiliging niet gereed";
inline constexpr std::string_view tunnel_start = "Tunnel kon niet starten";
inline constexpr std::string_view data_invalid = "Netwerkgegevens ongeldig";
inline constexpr std::string_view message_too_large = "Netwerkbericht te groot";
inline constexpr std::string_view encrypt_failed = "Versleutelen mislukt";
inline constexpr std::string_view too_late = "Synchronisatie duurde te lang";
// Also given when a frame announces a length above the limit, before its body is read.
inline constexpr std::string_view not_authentic = "Netwerkbericht niet authentiek";
inline constexpr std::string_view piece_invalid = "Netwerkbericht te groot of ongeldig";
inline constexpr std::string_view data_unrecognised = "Netwerkgegevens niet herkend";
inline constexpr std::string_view frame_too_large = "Netwerkframe te groot";
inline constexpr std::string_view connection_broken = "Netwerkverbinding onderbroken";
inline constexpr std::string_view empty_frame = "Leeg netwerkframe";
inline constexpr std::string_view frame_broken = "Netwerkframe onderbroken";
inline constexpr std::string_view tunnel_unavailable = "Tunnel niet beschikbaar";

}  // namespace network::wire::messages
