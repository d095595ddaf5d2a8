/*
 * Gathers the Dutch texts that the output shows, from route checks to sample downloads, as
 * compile-time constants. Callers such as local_audio.cpp copy a constant into the failure they
 * return, so the wording here is what a user can get to read. Some constants are aliases of texts
 * in the core headers and change when those do. Others are fragments that need a name added before
 * they make a sentence. Numbers inside a text, such as the 32 routes, are typed by hand and have
 * to follow the limit they describe.
 */
#pragma once
// The output's user messages: each text is written here once and used by
// name, so that a message never drifts between the places that give it.

#include <string_view>

#include "core/following/messages.hpp"
#include "core/library/messages.hpp"
#include "core/view/messages.hpp"

namespace output::messages {

// Routes and output.json.
inline constexpr std::string_view too_many_routes = "Gebruik maximaal 32 uitvoerroutes";
inline constexpr std::string_view route_key_or_name = "Route heeft geen unieke sleutel of geldige naam";
inline constexpr std::string_view android_no_network =
    "Android-MIDI gebruikt een eigen apparaat, zonder netwerkadres of Alle poorten";
// This one is about a route without a device; `android_unavailable` further down says that Android
// MIDI itself is not available.
inline constexpr std::string_view android_device_missing = "Android-MIDI-apparaat ontbreekt";
inline constexpr std::string_view android_target_invalid =
    "Kies een Bluetooth-MIDI-apparaat of een eigen USB-MIDI-terugval";
inline constexpr std::string_view transport_or_port = "Routeprotocol of poort ongeldig";
inline constexpr std::string_view session_name_invalid = "Ongeldige MIDI-sessienaam";
// A route takes a discovered session or a local IPv4 address; the capitals in OF stress that it is
// not both.
inline constexpr std::string_view session_or_address = "Kies een gevonden MIDI-sessie OF een lokaal IPv4-adres";
inline constexpr std::string_view key_kind_mismatch = "Route past niet bij MIDI of OSC";
inline constexpr std::string_view routes_invalid = "Routes ongeldig";
inline constexpr std::string_view routes_not_saved = "Routes niet opgeslagen";
// Makes two promises besides the fault: the file is kept and output is off. A caller has to see to
// both before giving it.
inline constexpr std::string_view config_damaged = "Uitvoerconfiguratie beschadigd; bestand behouden, uitvoer uit";

// The byte codec.
inline constexpr std::string_view realtime_in_sysex =
    "Realtime midden in SysEx wordt niet uitgevoerd; splits dit bronbericht bewust";
inline constexpr std::string_view osc_address_invalid = "OSC-adres ongeldig";
inline constexpr std::string_view osc_value_invalid = "OSC-waarde ongeldig";

// The send journal.
inline constexpr std::string_view journal_unwritable = "Verzendregistratie ongeldig";
inline constexpr std::string_view journal_full = "Verzendregistratie vol; uitvoer geblokkeerd";
// An alias, so the library and the output word a missing storage folder alike; edit the text in
// the core header.
inline constexpr std::string_view folder_missing = core::library::messages::storage_folder_missing;
inline constexpr std::string_view folder_unreachable = "Opslagmap niet bereikbaar";
// True only before the first packet has gone out, since it says that nothing is sent.
inline constexpr std::string_view journal_not_saved = "Verzendregistratie niet opgeslagen; niets versturen";
// The two refusals of repeats differ in what is repeated: here a song choice, in the next one a
// cue.
inline constexpr std::string_view selection_handled = "Deze nummerkeuze is al verwerkt";
inline constexpr std::string_view job_exists = "Deze cue bestaat al";
inline constexpr std::string_view too_many_open_jobs = "Te veel openstaande cues";
inline constexpr std::string_view journal_unreadable = "Verzendregistratie niet leesbaar";
inline constexpr std::string_view journal_too_large = "Verzendregistratie te groot";
// Unlike the two texts before it, this one and the next also state that output stays off.
inline constexpr std::string_view journal_damaged = "Verzendregistratie beschadigd; uitvoer blijft uit";
// Begins with the whole of `journal_unwritable`, so a comparison by beginning would confuse the
// two.
inline constexpr std::string_view journal_invalid = "Verzendregistratie ongeldig; uitvoer blijft uit";

// Closing and moving jobs.
inline constexpr std::string_view expired_after_restart = "Voorbereiding vervallen na herstart";
// The text promises no second sending, so a job closed with it must not be put back in the queue.
inline constexpr std::string_view stopped_during_sending =
    "App stopte tijdens uitvoering; wordt niet opnieuw verstuurd";
// `sending_stopped` is the first half of this text, and `output_off_now` differs from it by one
// word. Code that compares texts has to use the constant and not a retyped copy.
inline constexpr std::string_view output_stopped = "Uitvoer gestopt; niet automatisch herhaald";
inline constexpr std::string_view new_song_chosen = "Nieuw nummer gekozen; overige berichten gestopt";
// Both `expired_after_restart` and `slot_expired` start with these same words; only a comparison
// of the full text separates the three.
inline constexpr std::string_view preparation_expired = "Voorbereiding vervallen";
inline constexpr std::string_view cue_already_used = "Cue is al gebruikt; gebruik STOP om uitvoer te stoppen";
// Covers two causes at once, a preparation already used and a song or route changed since; the
// remedy, preparing again, is the same for both.
inline constexpr std::string_view preparation_stale =
    "Voorbereiding is gebruikt of nummer/routes zijn veranderd; bereid opnieuw voor";

// Sending a job.
inline constexpr std::string_view sending_stopped = "Uitvoer gestopt";
// Speaks of the remaining messages only, so earlier ones of the same cue may already have been
// sent.
inline constexpr std::string_view library_changed =
    "Bibliotheek, instellingen of gekozen nummer veranderd; overige berichten gestopt";
inline constexpr std::string_view android_unavailable = "Android-MIDI niet beschikbaar";
inline constexpr std::string_view osc_port_unavailable = "OSC-poort niet beschikbaar";
inline constexpr std::string_view osc_send_broken = "OSC-verzending onderbroken";
// Incomplete sending, as against the interrupted sending of the text before it.
inline constexpr std::string_view osc_send_short = "OSC-verzending onvolledig";
// For use without a session name; `session_missing_prefix` and its suffix form the text that names
// the session.
inline constexpr std::string_view midi_session_missing = "MIDI-sessie ontbreekt";
inline constexpr std::string_view cue_missing = "Cue ontbreekt";
inline constexpr std::string_view worker_not_started = "Uitvoer kon niet starten";

// Building the packets of a cue.
inline constexpr std::string_view no_broadcast_route = "Geen MIDI-route gekozen voor Alle poorten";
// Ends in a colon and a space, so the route's name follows directly: with "Licht" it reads
// "Uitvoerroute ontbreekt: Licht".
inline constexpr std::string_view route_missing_prefix = "Uitvoerroute ontbreekt: ";
// The opening quote closes this prefix and the closing quote opens the suffix, so the caller adds
// the bare name. With "Licht" the result starts "Protocol van bestemming 'Licht' is veranderd".
inline constexpr std::string_view destination_changed_prefix = "Protocol van bestemming '";
inline constexpr std::string_view destination_changed_suffix = "' is veranderd; stel de lokale route opnieuw in";
inline constexpr std::string_view native_midi_unavailable = "Bluetooth/USB-MIDI is op dit apparaat niet beschikbaar";
// Quoted in the same way: the name "Band" gives "MIDI-sessie 'Band' nog niet gevonden".
inline constexpr std::string_view session_missing_prefix = "MIDI-sessie '";
inline constexpr std::string_view session_missing_suffix = "' nog niet gevonden";
inline constexpr std::string_view route_address_missing = "Routeadres ontbreekt";
inline constexpr std::string_view address_invalid = "Ongeldig ontdekt MIDI-adres";
inline constexpr std::string_view plan_too_large = "Uitvoerplan te groot";

// The output service and its actions.
inline constexpr std::string_view restart = core::view::messages::restart;
inline constexpr std::string_view asleep = "App slaapt na6uur zonder bediening; open de app opnieuw";
// The compiler joins the adjacent literals without adding anything, so the space at the end of the
// first is what separates "uitvoer" from "gebruiken".
inline constexpr std::string_view not_a_leader =
    "Volgen en Zelf bedienen kunnen geen cues versturen. Alleen een bewuste leider via Mij volgen kan uitvoer "
    "gebruiken; de MIDI-rol blijft apart nodig.";
inline constexpr std::string_view arm_first = "Zet uitvoer eerst bewust aan";
inline constexpr std::string_view unknown_action = "Onbekende uitvoeractie";
inline constexpr std::string_view no_routes = "Stel eerst een uitvoerroute in";
inline constexpr std::string_view discovery_failed = "MIDI-sessies zoeken kon niet starten";
inline constexpr std::string_view job_id_missing = "Voorbereiding ontbreekt";
// Points to the app that carries out the route, whereas `native_midi_unavailable` speaks of the
// device at hand.
inline constexpr std::string_view android_app_only =
    "Bluetooth/USB-MIDI werkt op de Android-app die deze route uitvoert";
inline constexpr std::string_view choose_song_first = "Kies eerst een nummer";
inline constexpr std::string_view song_id_missing = core::following::messages::song_missing;
// Aliases the `choose_song_first` of the core's following messages, not the constant of that name
// just above, which is a separate text in this namespace.
inline constexpr std::string_view choose_this_song = core::following::messages::choose_song_first;
inline constexpr std::string_view output_off_now = "Uitvoer is gestopt";
inline constexpr std::string_view no_messages = "Dit nummer heeft geen uitvoerberichten";
inline constexpr std::string_view slot_expired = "Voorbereiding vervallen; bereid de cue opnieuw voor";
inline constexpr std::string_view wait_for_cue = "Wacht tot de huidige cue klaar is";
// This and the next two are labels rather than failures: a plain title and two device
// descriptions.
inline constexpr std::string_view default_title = "Nummer";
inline constexpr std::string_view this_device = "Dit apparaat";
inline constexpr std::string_view chosen_device_offline = "Gekozen bandapparaat (offline)";

// A song chosen on this device.
inline constexpr std::string_view not_a_song_choice = "Ongeldige lokale nummeractie";
inline constexpr std::string_view stop_following_first = "Stop eerst nummer volgen om zelf een nummer te kiezen";
inline constexpr std::string_view selection_event_invalid = "Selectiegebeurtenis ongeldig";
// Says that the old cue was not sent, so it fits only where the changed choice is noticed before
// sending.
inline constexpr std::string_view choice_changed = "Nummerkeuze is intussen veranderd; oude cue niet verstuurd";
// Not a refusal: the song has been chosen, and only the automatic cues are held back because
// output is off.
inline constexpr std::string_view cues_paused = "Nummer gekozen; automatische cues gepauzeerd omdat uitvoer UIT staat";
inline constexpr std::string_view plan_invalid = "Triggerplan ongeldig";

// Device audio and its download.
inline constexpr std::string_view catalog_invalid = "Samplecatalogus ongeldig";
// `stop_player` gives this for a poisoned audio lock and for a poisoned player lock alike, while
// `player_status` answers the latter with `audio_control_busy`.
inline constexpr std::string_view audio_busy = "Audio bezet";
inline constexpr std::string_view audio_control_busy = "Audiobediening bezet";
inline constexpr std::string_view download_busy = "Download bezet";
// Given by `samples_status` when the store lock is poisoned, in place of a partial document.
inline constexpr std::string_view sample_store_busy = "Sampleopslag bezet";
// One of three Android-only texts; `device_audio_android_only` covers playing and
// `device_route_android_only` the choice of this device as sample output.
inline constexpr std::string_view download_android_only = "Downloaden voor toestelaudio werkt in de Android-app";
inline constexpr std::string_view no_fetcher = "Online sampleverbinding is nog niet ingesteld";
inline constexpr std::string_view already_fetching = "Samples worden al opgehaald";
inline constexpr std::string_view download_not_started = "Sampledownload kon niet starten";
inline constexpr std::string_view folder_not_made = "Lokale samplemap kan niet worden gemaakt";
inline constexpr std::string_view sample_folder_missing = "Samplemap ontbreekt";
inline constexpr std::string_view folder_is_link = "Samplemap is geen eigen lokale map";
// This text, `stopped_in_file` and `download_interrupted` all say that saved samples stay, so
// ending a run in any of these ways must not remove finished files.
inline constexpr std::string_view stopped_between_files = "Download gestopt; al opgeslagen samples blijven beschikbaar";
inline constexpr std::string_view no_room = "Onvoldoende ruimte of geen toegang tot sampleopslag";
inline constexpr std::string_view stopped_in_file = "Download gestopt; opgeslagen samples behouden";
inline constexpr std::string_view download_interrupted = "Sampledownload onderbroken; opgeslagen samples behouden";
inline constexpr std::string_view sample_too_large = "Samplebestand is groter dan verwacht";
inline constexpr std::string_view sample_write_failed = "Sample opslaan mislukt; controleer de vrije ruimte";
inline constexpr std::string_view sample_not_synced = "Sample kon niet veilig worden opgeslagen";
// Asks for a new download, unlike `sample_write_failed`, which sends the user to check the free
// space.
inline constexpr std::string_view sample_check_failed = "Samplecontrole mislukt; download opnieuw";
inline constexpr std::string_view damaged_not_replaced = "Beschadigd sample kon niet worden vervangen";
inline constexpr std::string_view sample_not_kept = "Sample kon niet worden bewaard";

// Device-audio play.
inline constexpr std::string_view unknown_sample = "Onbekend sample";
inline constexpr std::string_view device_audio_android_only = "Toestelaudio werkt in de Android-app";
inline constexpr std::string_view stop_running_sample = "Stop eerst het lopende sample";
// The escapes are the UTF-8 bytes of a right arrow. A hex escape takes in every hex digit after
// it, so the space behind the last one also keeps it from growing.
inline constexpr std::string_view sample_missing =
    "Sample ontbreekt of is beschadigd. Download de samples eerst bij Instellingen \xe2\x86\x92 Samples.";

// The sample actions.
inline constexpr std::string_view sample_control_busy = "Samplebediening bezet";
inline constexpr std::string_view library_busy = "Zezododa bezet";
inline constexpr std::string_view sample_request_invalid = "Ongeldige samplebediening";
inline constexpr std::string_view unknown_sample_action = "Onbekende samplebediening";
inline constexpr std::string_view sampler_choice_invalid = "Ongeldige samplerkeuze";
inline constexpr std::string_view unknown_play_route = "Onbekende afspeelroute";
inline constexpr std::string_view choose_play_route = "Kies een sample-afspeelroute";
inline constexpr std::string_view device_route_android_only = "Dit toestel als sample-uitgang werkt in de Android-app";
// Switching the play route has to wait until the USB sample is stopped, so this is a refusal and
// not a warning.
inline constexpr std::string_view stop_usb_first = "Stop eerst het USB-sample voordat je de afspeelroute wisselt";
inline constexpr std::string_view confirm_download = "Bevestig het ophalen van samples";
inline constexpr std::string_view sample_choice_invalid = "Ongeldige samplekeuze";
inline constexpr std::string_view stop_request_invalid = "Ongeldige stopopdracht";
// The counterpart of `not_a_leader` for samples; it leaves out the MIDI role, which that text
// demands separately.
inline constexpr std::string_view not_sample_leader =
    "Volgen en Zelf bedienen kunnen geen samples starten. Alleen de leider kan dat; gebruik Mij volgen uitsluitend "
    "als je bewust de leiding overneemt.";
inline constexpr std::string_view usb_not_ready = "USB niet gereed; controleer de stick en huidige USB-sessie";
// Reports a half success: the recorder has started, but the mixer cannot be reached yet.
inline constexpr std::string_view mixer_unreachable =
    "Recorder is gestart, maar de X32 is nog niet bereikbaar. Controleer de bandwifi.";
inline constexpr std::string_view sample_changed = "Het sample is tijdens de appstart gewijzigd; kies opnieuw";
inline constexpr std::string_view update_recorder =
    "Werk DIVADI Recorder op dit toestel bij voor automatisch openen van de samplemap";

// The sample command exchange with the recorder app.
inline constexpr std::string_view no_sample_socket = "Lokale sampleverbinding niet beschikbaar";
inline constexpr std::string_view open_recorder = "Open DIVADI Recorder op dit toestel";
// Starts with the whole of `open_recorder` and adds that the command is not repeated. The next two
// texts make the same promise, so code that gives any of them must not resend the command.
inline constexpr std::string_view recorder_silent = "Open DIVADI Recorder op dit toestel; sampleopdracht niet herhaald";
inline constexpr std::string_view unexpected_reply = "Onverwacht sampleantwoord; niet herhaald";
inline constexpr std::string_view reply_invalid = "Sampleantwoord ongeldig; niet herhaald";
inline constexpr std::string_view reply_of_other_command = "Sampleantwoord hoort bij een andere opdracht";

// The local title link and the title thread.
inline constexpr std::string_view title_too_long = "Titel te lang voor Mixlane (maximaal 80 tekens)";
// Differs from `title_thread_not_started` in one word only, so a report quoted from memory may not
// show which of the two appeared.
inline constexpr std::string_view title_link_not_started = "Lokale nummerkoppeling kon niet starten";
inline constexpr std::string_view update_mixer = "Werk Mixlane en Zezododa bij voor de actuele nummerweergave";
inline constexpr std::string_view title_datagram_too_large = "Lokaal nummerbericht te groot";
inline constexpr std::string_view title_not_shared = "Mixlane-titel kon niet worden gedeeld";
inline constexpr std::string_view title_thread_not_started = "Lokale titelkoppeling kon niet starten";

// The peer side's restart message, which the output's stand-in for the
// peer side gives too.
inline constexpr std::string_view band_restart = core::view::messages::band_restart;

// A warning of the output joins one the reply holds already with " · "
// (a space, U+00B7, a space).
inline constexpr std::string_view warning_separator = " \xc2\xb7 ";

}  // namespace output::messages
