/*
 * Named texts that the checks pass to `fail`. Each view refers to a string literal, which lasts as
 * long as the program, so a view may be kept without a copy.
 */
#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::sync::messages {

inline constexpr std::string_view change_clock_full = "Wijzigingsklok is vol";
inline constexpr std::string_view item_changed = "Dit item is gewijzigd. Lees de versies opnieuw.";
inline constexpr std::string_view device_identity_invalid = "Ongeldige apparaatidentiteit";
inline constexpr std::string_view history_has_cycle = "Revisiehistorie bevat een kring";
// Used when a revision names a parent that the item's revisions do not include.
inline constexpr std::string_view history_incomplete = "Onvolledige revisiehistorie";
inline constexpr std::string_view auto_version_lacks_parents = "Automatische versie mist voorgangers";
// Also the answer when such a merge has fewer than two parents, or a value other than that of the
// change it names.
inline constexpr std::string_view auto_version_not_latest =
    "Automatische versie verwijst niet naar de laatste wijziging";
inline constexpr std::string_view identical_merge_invalid = "Ongeldige samenvoeging van gelijke versies";
inline constexpr std::string_view libraries_unrelated = "Bibliotheken horen niet bij elkaar";
// Two stores hold one revision id with a different actor, parents or value.
inline constexpr std::string_view revision_conflict_same_hash = "Revisieconflict bij dezelfde hash";
inline constexpr std::string_view item_or_device_identity_invalid = "Ongeldige item- of apparaatidentiteit";
inline constexpr std::string_view revision_too_large = "Revisie is te groot";
inline constexpr std::string_view empty_history_item = "Leeg historie-item";
inline constexpr std::string_view history_without_current = "Revisiehistorie zonder actuele versie";
inline constexpr std::string_view history_altered = "Onvolledige of gewijzigde revisiehistorie";
inline constexpr std::string_view package_unknown_or_too_large = "Onbekend of te groot synchronisatiepakket";

}  // namespace core::sync::messages
