/*
 * Holds the refusals and notices of the peer service as compile-time views of string literals, so
 * they need no set-up and stay valid for the whole run. Code that fails with one copies it into a
 * std::string for core::fail, as show_mode and lock_state do. Some constants are aliases of texts
 * that belong to the core and output modules, which keeps a shared refusal worded alike; changing
 * the wording there changes it here too.
 */
#pragma once
// The peer service's Dutch messages; they reach the user unchanged.

#include <string_view>

#include "core/actions/messages.hpp"
#include "core/following/messages.hpp"
#include "output/routes/messages.hpp"

namespace peer::messages {

// Differs from band_code_invalid further down by the word "is". They are two separate texts, so
// merging them would change what the user reads.
inline constexpr std::string_view band_key_invalid = "Bandcode is ongeldig";
// show_mode answers this for a malformed stamp before it takes a lock; a well-formed stamp that is
// out of date is a different refusal, leadership_taken.
inline constexpr std::string_view leadership_invalid = core::following::messages::leader_choice_invalid;
inline constexpr std::string_view leadership_without_key = "Leiderkeuze mist een bandkoppeling";
inline constexpr std::string_view ownership_without_key = "MIDI-eigenaarschap mist een bandcode";
inline constexpr std::string_view check_name_seeds_follow = "Controleer apparaatnaam, adressen en volgmodus";
inline constexpr std::string_view link_first = "Koppel eerst met een bandcode";
// The answer of lock_state for a poisoned lock, whichever guarded value it protects. It asks for a
// restart because the state behind that lock may have been left half changed by the holder that
// failed.
inline constexpr std::string_view restart = output::messages::band_restart;
// lock_band_state gives this one text for five causes: the service asleep, the network suspended,
// the band link switched off, a different link generation, or the service stopping. The text alone
// therefore does not tell which one applied.
inline constexpr std::string_view link_changed = "Netwerkkoppeling is gewijzigd";
// Means that the hook slot is empty, which stop_output keeps apart from a poisoned slot; that one
// gives the restart text instead.
inline constexpr std::string_view output_not_ready = "MIDI-uitvoer is nog niet gereed";
inline constexpr std::string_view unbind_first = "Ontkoppel eerst bewust de bewaarde bandkoppeling";
inline constexpr std::string_view restore_binding_first = "Herstel eerst de bewaarde bandkoppeling of ontkoppel bewust";
inline constexpr std::string_view restore_local_link_first = "Herstel eerst de lokale bandkoppeling";
inline constexpr std::string_view no_longer_leading = "Dit toestel leidt niet meer; nummerkeuze niet uitgevoerd";
// Promises that the MIDI role is kept, so it fits only a path that has left the role untouched.
inline constexpr std::string_view restore_missing_link_first =
    "Herstel eerst de ontbrekende bandkoppeling; MIDI-rol is bewaard";
inline constexpr std::string_view fetch_midi_role =
    "Haal de MIDI-rol op via de online koppeling of het oorspronkelijke bandapparaat";
inline constexpr std::string_view midi_role_conflict = "Tegenstrijdige MIDI-overdracht; uitvoer geblokkeerd";
// Ends in a space because a device name follows directly. Joined with chosen_band_device it reads
// "MIDI wordt verstuurd door het gekozen bandapparaat".
inline constexpr std::string_view midi_sent_by = "MIDI wordt verstuurd door ";
inline constexpr std::string_view chosen_band_device = "het gekozen bandapparaat";
inline constexpr std::string_view settings_not_a_file = "Netwerkinstellingen zijn geen bestand";
// None of the includes above names a core/library header, so this alias relies on one of them
// bringing it in; keep that in mind when removing an include.
inline constexpr std::string_view folder_missing = core::library::messages::storage_folder_missing;
inline constexpr std::string_view folder_unreachable = output::messages::folder_unreachable;
inline constexpr std::string_view settings_invalid = "Instellingen ongeldig";
inline constexpr std::string_view settings_not_saved = "Netwerkinstellingen konden niet worden opgeslagen";
inline constexpr std::string_view old_not_kept = "Oude netwerkgegevens konden niet worden bewaard";
inline constexpr std::string_view old_not_safe = "Oude netwerkgegevens kunnen niet worden veiliggesteld";

inline constexpr std::string_view make_code_first = "Maak eerst een bandcode";
inline constexpr std::string_view unknown_action = "Onbekende netwerkactie";
inline constexpr std::string_view unlink_to_change_code = "Ontkoppel eerst om van bandcode te wisselen";
inline constexpr std::string_view check_link_details = "Controleer de koppelgegevens";
inline constexpr std::string_view new_code_needs_none = "Nieuwe code heeft geen bestaande code nodig";
inline constexpr std::string_view paste_whole_code = "Plak de volledige bandcode";
inline constexpr std::string_view check_network_settings = "Controleer de netwerkinstellingen";
inline constexpr std::string_view cannot_follow_itself = "Een apparaat kan zichzelf niet volgen";
// Names two modes, while leadership_taken and restore_while_leading also name "Mij volgen". These
// texts spell the mode names out, so renaming a mode means changing them together.
inline constexpr std::string_view choose_a_mode = "Kies Zelf bedienen of Volgen";
inline constexpr std::string_view link_with_band_first =
    "Koppel dit toestel eerst met de band; bestaande gegevens blijven staan";
inline constexpr std::string_view name_this_device = core::actions::messages::name_this_device;
inline constexpr std::string_view check_midi_transfer = "Controleer de MIDI-overdracht";
inline constexpr std::string_view midi_device_not_set = "MIDI-apparaat nog niet vastgelegd";
inline constexpr std::string_view midi_role_changed = "De MIDI-rol is intussen gewijzigd; controleer opnieuw";
inline constexpr std::string_view connect_new_midi_device = "Verbind eerst met het nieuwe MIDI-apparaat";
// Covers two conditions, being connected and supporting the hand-over, where
// connect_new_midi_device speaks of the connection alone.
inline constexpr std::string_view new_device_connected_and_capable =
    "Het nieuwe apparaat moet verbonden zijn en MIDI-overdracht ondersteunen";

// The compiler joins the two literals without adding anything, so the space that ends the first
// one is what separates "opnieuw" from "verstuurd".
inline constexpr std::string_view leadership_taken =
    "Een ander heeft de leiding overgenomen. Volg de huidige leider of kies bewust Mij volgen. Niets opnieuw "
    "verstuurd.";
inline constexpr std::string_view web_device_invalid = "Webtoestel ongeldig";

inline constexpr std::string_view band_code_invalid = "Bandcode ongeldig";
inline constexpr std::string_view leader_invalid = "Leidend apparaat ongeldig";
inline constexpr std::string_view my_device = "Mijn apparaat";
// States that nothing was replaced, as old_link_not_backed_up does. Both are true only when
// returned before the first write to the stored settings.
inline constexpr std::string_view settings_need_admin =
    "De opgeslagen bandinstellingen vragen controle door Beheer. Er is niets vervangen";
inline constexpr std::string_view band_wifi_off =
    "Bandwifi staat uit. Zet bandwifi aan en kies Volgen; probeer daarna Herstel bandverbinding opnieuw";
// Shares its advice word for word with restore_while_self; only the named current mode differs, so
// edit the two as a pair.
inline constexpr std::string_view restore_while_leading =
    "Dit toestel staat op Mij volgen. Kies eerst Volgen en probeer daarna Herstel bandverbinding opnieuw";
inline constexpr std::string_view restore_while_self =
    "Dit toestel staat op Zelf bedienen. Kies eerst Volgen en probeer daarna Herstel bandverbinding opnieuw";
inline constexpr std::string_view old_link_not_backed_up =
    "Oude bandverbinding kon niet worden veiliggesteld; niets vervangen";

inline constexpr std::string_view seed_unreadable = "Gebruik een lokaal IPv4-adres, eventueel met :poort";
// The lowest port, 1024, is written into the text itself. If the accepted range changes, this
// sentence has to change with it.
inline constexpr std::string_view seed_not_local = "Gebruik een lokaal adres en een poortnummer vanaf 1024.";

inline constexpr std::string_view settings_file_invalid = "Netwerkinstellingen ongeldig of te groot";
inline constexpr std::string_view settings_file_unreadable = "Netwerkinstellingen niet leesbaar";
inline constexpr std::string_view settings_file_damaged = "Netwerkinstellingen beschadigd";

inline constexpr std::string_view journal_unreadable = "Profieljournal niet leesbaar";
inline constexpr std::string_view journal_invalid_or_large = "Profieljournal ongeldig of te groot";
// Has no closing full stop, which suits set_aside_suffix with its leading semicolon: joined, they
// read "Profieljournal beschadigd; bibliotheek blijft beschikbaar." and so on.
inline constexpr std::string_view journal_damaged = "Profieljournal beschadigd";
inline constexpr std::string_view journal_protocol_unknown = "Profieljournalprotocol onbekend";
inline constexpr std::string_view journal_invalid = "Profieljournal ongeldig";
inline constexpr std::string_view journal_too_large = "Profieljournal te groot";
inline constexpr std::string_view journal_frame_too_large = "Profieljournalpeerbericht te groot";
// Speaks of an identity or digest that is itself invalid, whereas journal_digest_mismatch speaks
// of a message that does not agree with its digest.
inline constexpr std::string_view journal_digest_invalid = "Profieljournalpeeridentiteit of digest ongeldig";
inline constexpr std::string_view journal_digest_mismatch = "Profieljournalpeerbericht wijkt af van digest";
inline constexpr std::string_view journal_frame_protocol = "Profieljournalprotocol ongeldig";
inline constexpr std::string_view journal_entry_invalid = "Profieljournalbericht ongeldig";
inline constexpr std::string_view journal_limit = "Profieljournallimiet bereikt";
inline constexpr std::string_view merge_identity = "Profielidentiteit in peerbericht klopt niet";
// Concerns two different confirmations that claim one revision, so the revision number cannot
// decide between them; merge_patch_conflict is the same clash for a change's ID.
inline constexpr std::string_view merge_same_revision =
    "Twee verschillende profielbevestigingen hebben dezelfde revisie";
inline constexpr std::string_view merge_patch_conflict = "Een profielwijzigings-ID heeft verschillende inhoud";
inline constexpr std::string_view merge_result_invalid = "Profieljournal te groot of ongeldig";
inline constexpr std::string_view journal_folder_missing = "Profielopslagmap ontbreekt";
inline constexpr std::string_view journal_not_writable = "Profieljournal niet schrijfbaar";
// This text and the two after it, journal_not_saved and journal_not_replaced, tell apart a failed
// temporary save, a failed save and a failed replacement, so the message shows how far the saving
// came.
inline constexpr std::string_view journal_no_temporary = "Profieljournal kon niet tijdelijk worden opgeslagen";
inline constexpr std::string_view journal_not_saved = "Profieljournal kon niet worden opgeslagen";
inline constexpr std::string_view journal_not_replaced = "Profieljournal kon niet worden vervangen";
inline constexpr std::string_view profile_identity_invalid = "Profielidentiteit ongeldig";
inline constexpr std::string_view profile_input_invalid = "Profieljournalinvoer ongeldig";
// Speaks of an identity in a request; merge_identity is its counterpart for a message from a peer.
inline constexpr std::string_view profile_identity_mismatch = "Profielidentiteit in verzoek klopt niet";

// Joined to the reason when a stored file of the band's shared state could
// not be used at the start and was moved aside.
inline constexpr std::string_view set_aside_suffix =
    "; bibliotheek blijft beschikbaar. Het onbruikbare bestand is apart bewaard.";

}  // namespace peer::messages
