/*
 * Holds the fixed texts as compile-time views, and two helpers that build a text around a name.
 * The views point at string literals, which last as long as the program, so they can be handed on
 * without care for their lifetime. The helpers return a string of their own, since their text
 * exists only once the name is known. Everything is inline, so that several source files can
 * include the header without clashing definitions.
 */
#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string>
#include <string_view>

namespace core::actions::messages {

inline constexpr std::string_view setlist_invalid = "Zezododa ongeldig";
inline constexpr std::string_view feed_address_missing = "Agenda-adres ontbreekt";
inline constexpr std::string_view online_agenda_invalid = "Online agenda ongeldig";
inline constexpr std::string_view event_missing = "Afspraak ontbreekt";
inline constexpr std::string_view event_missing_or_conflict = "Afspraak ontbreekt of heeft een conflict";
// The literal stands on a line of its own only for its length; the view covers the whole text.
inline constexpr std::string_view import_refers_to_missing =
    "Import verwijst naar ontbrekende of conflicterende gegevens";
inline constexpr std::string_view preset_id_invalid = "Preset-id ongeldig";
inline constexpr std::string_view duplicate_song_id = "Dubbel nummer-id";
inline constexpr std::string_view duplicate_setlist_id = "Dubbel zezododa-id";
inline constexpr std::string_view duplicate_preset_id = "Dubbel preset-id";
inline constexpr std::string_view duplicate_device_id = "Dubbel apparaat-id";
inline constexpr std::string_view duplicate_source_layout_id = "Dubbel bronlayout-id";
inline constexpr std::string_view library_import_invalid = "Bibliotheekimport ongeldig";
inline constexpr std::string_view import_too_large = "Import is te groot";
inline constexpr std::string_view import_empty = "Import is leeg";
inline constexpr std::string_view agenda_has_conflicts = "Agenda heeft conflicten; werk die eerst af";
inline constexpr std::string_view agenda_changed_meanwhile = "Agenda is intussen gewijzigd; probeer opnieuw";
inline constexpr std::string_view ics_missing = "ICS-agenda ontbreekt";
inline constexpr std::string_view fetched_at_missing = "Bijwerktijd ontbreekt";
inline constexpr std::string_view fetched_at_invalid = "Bijwerktijd ongeldig";
inline constexpr std::string_view song_identity_invalid = "Nummeridentiteit ongeldig";
// Answered by remove_item when the body of a deletion does not read, for example because of an
// unknown member or heads that are not a list. An id that reads but is not a UUID gets
// identity_invalid instead.
inline constexpr std::string_view deletion_choice_invalid = "Verwijderkeuze ongeldig";
inline constexpr std::string_view check_deletion_first = "Controleer eerst de verwijdering";
inline constexpr std::string_view deletion_changed_meanwhile =
    "Nummer of zezododaen zijn intussen gewijzigd. Controleer de verwijdering opnieuw.";
inline constexpr std::string_view a_song_missing_or_conflict = "Een nummer ontbreekt of heeft een conflict";
inline constexpr std::string_view plugin_state_invalid = "Pluginstatus ongeldig";
inline constexpr std::string_view preset_choice_invalid = "Presetkeuze ongeldig";
inline constexpr std::string_view name_this_device = "Geef dit apparaat een naam";
inline constexpr std::string_view device_data_invalid = "Apparaatgegevens ongeldig";
inline constexpr std::string_view unknown_device_action = "Onbekende apparaatactie";
// Shared by the checks for devices and presets. It does not say which item holds the reference,
// because the walk passes on only the message of the first use it meets.
inline constexpr std::string_view still_in_use =
    "Nog in gebruik. Verwijder eerst de koppelingen in nummers of presets.";
// Deleting a device can answer this too: a stored preset that does not read stops the search for
// uses, and the device stays until that preset is dealt with.
inline constexpr std::string_view preset_invalid = "Preset ongeldig";
// Answered when a device has more than one current version at the moment an edit is saved.
// Deleting such an item answers item_missing_or_conflict instead.
inline constexpr std::string_view resolve_device_conflict_first = "Los eerst het apparaatconflict op";
// This is about the stored device, which does not read, whereas device_fields_invalid is about the
// body that was sent. Keeping the two apart tells the user whether the request or the library is
// at fault.
inline constexpr std::string_view device_invalid = "Apparaat ongeldig";
inline constexpr std::string_view device_fields_invalid = "Apparaatvelden ongeldig";
// Answered after trimming, so a name of spaces only gets it as well. The text differs by one word
// from name_this_device; saving a MIDI device uses this one.
inline constexpr std::string_view name_the_device = "Geef het apparaat een naam";
inline constexpr std::string_view identity_invalid = "Identiteit ongeldig";
// One text covers both cases because the lookup for a single current value gives a null pointer
// either way, and remove_item does not ask further.
inline constexpr std::string_view item_missing_or_conflict = "Item ontbreekt of heeft een conflict";
// The answer to a path that is none of the three run_device_action compares with, so a new path
// stays refused until it is added there.
inline constexpr std::string_view unknown_midi_management_action = "Onbekende MIDI-beheeractie";
inline constexpr std::string_view proof_id_missing = "Proef-id ontbreekt";
inline constexpr std::string_view proof_id_invalid = "Proef-id ongeldig";
inline constexpr std::string_view proof_id_other_song = "Proef-id hoort bij een ander nummer";
inline constexpr std::string_view trigger_settings_invalid = "Triggerinstellingen ongeldig";
inline constexpr std::string_view preset_order_too_long = "Presetvolgorde is te lang";
// The limits are written out in the text and not taken from constants, so a change of either limit
// has to be made here as well.
inline constexpr std::string_view proof_too_large =
    "Gebruik maximaal 256 stappen en 16 KiB aan MIDI-gegevens per proef.";
inline constexpr std::string_view revisions_missing = "Revisies ontbreken";
inline constexpr std::string_view unknown_setlist_action = "Onbekende zezododaactie";
inline constexpr std::string_view song_position_invalid = "Nummerpositie ongeldig";
inline constexpr std::string_view song_id_missing = "Nummer-id ontbreekt";
inline constexpr std::string_view song_step_invalid = "Ongeldige nummerstap";
inline constexpr std::string_view list_empty = "Deze lijst is leeg";
inline constexpr std::string_view setlist_missing = "Zezododa ontbreekt";
inline constexpr std::string_view song_position_changed = "Nummerpositie is gewijzigd; kies opnieuw";
inline constexpr std::string_view setlist_missing_or_conflict = "Zezododa ontbreekt of heeft een conflict";
inline constexpr std::string_view choose_smart_list = "Kies een slimme lijst";
inline constexpr std::string_view smart_list_missing_or_conflict = "Slimme lijst ontbreekt of heeft een conflict";
inline constexpr std::string_view already_fixed_setlist = "Dit is al een vaste zezododa";
inline constexpr std::string_view check_filters = "Controleer de filters";
inline constexpr std::string_view unknown_smart_list_action = "Onbekende slimme-lijstactie";
// The semicolon is part of the message, not a separator: the whole text is one sentence for the
// user.
inline constexpr std::string_view make_new_smart_list =
    "Maak een nieuwe slimme lijst; een vaste set wordt niet stil vervangen";
inline constexpr std::string_view check_smart_list = "Controleer de slimme lijst";
inline constexpr std::string_view set_concept_invalid = "Setconcept ongeldig";
inline constexpr std::string_view start_position_invalid = "Startpositie ongeldig";
inline constexpr std::string_view setlist_name_invalid = "Zezododanaam ongeldig";
inline constexpr std::string_view title_count = "Gebruik1..300 titels";
inline constexpr std::string_view title_invalid = "Titel ongeldig";
inline constexpr std::string_view titles_valid_and_unique = "Titels moeten geldig en uniek zijn";
inline constexpr std::string_view song_message_invalid = "Ongeldig nummerbericht";

// A set list that holds the song has versions in conflict.
inline std::string setlist_conflict_first(std::string_view setlist_name) {
  // The name "Zomer" gives: Los eerst het conflict in zezododa ‘Zomer’ op. The curly quotes are
  // written as escapes, so this line does not depend on the encoding of the source file.
  return "Los eerst het conflict in zezododa \u2018" + std::string(setlist_name) + "\u2019 op";
}

// Names the blocked preset ahead of the reason. The name "Intro" with the reason "Preset ongeldig"
// gives: Preset 'Intro' is geblokkeerd: Preset ongeldig. Both parts go in unchanged and are
// copied, so the views need to last only for the call.
inline std::string preset_blocked_named(std::string_view preset_name, std::string_view reason) {
  return "Preset '" + std::string(preset_name) + "' is geblokkeerd: " + std::string(reason);
}

}  // namespace core::actions::messages
