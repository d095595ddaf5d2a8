/*
 * Fixed Dutch texts as string views on literals, valid for the whole run; SessionEngine copies one
 * into a failure when a step cannot go on.
 */
#pragma once
// The user messages of RTP-MIDI sessions, each written once.

#include <string_view>

namespace output::rtpmidi::messages {

inline constexpr std::string_view route_unavailable = "MIDI-route niet beschikbaar";
inline constexpr std::string_view port_unavailable = "MIDI-poort niet beschikbaar";
inline constexpr std::string_view no_port_pair = "Geen aansluitend MIDI-poortpaar beschikbaar";
inline constexpr std::string_view sockets_failed = "MIDI-sockets konden niet starten";
inline constexpr std::string_view port_too_high = "MIDI-poort te hoog";
// The result of invitation_due once the invitation limit has passed without an accepted reply.
inline constexpr std::string_view no_answer = "MIDI-sessie antwoordt niet; er zijn geen MIDI-berichten verstuurd";
inline constexpr std::string_view cancelled = "MIDI-verbinding geannuleerd";
inline constexpr std::string_view unreachable = "MIDI-sessie niet bereikbaar";
inline constexpr std::string_view no_identity = "MIDI-sessie heeft geen geldige identiteit";
// Given when the reply on the second port carries another SSRC than the one accepted on the first.
inline constexpr std::string_view identity_differs = "MIDI-sessie-identiteit verschilt tussen de twee poorten";
inline constexpr std::string_view refused = "MIDI-sessie heeft de uitnodiging geweigerd";
inline constexpr std::string_view sync_unconfirmed = "MIDI-kloksynchronisatie niet bevestigd; niets verstuurd";
inline constexpr std::string_view link_broken = "MIDI-netwerkverbinding onderbroken";
inline constexpr std::string_view interrupted = "MIDI-sessie onderbroken";
// Covers two cases in the engine: the peer said goodbye, or the last confirmed clock exchange is
// too old.
inline constexpr std::string_view expired = "MIDI-sessie is verlopen; deze cue wordt niet herhaald";
inline constexpr std::string_view packet_too_large = "MIDI-pakket te groot";

}  // namespace output::rtpmidi::messages
