/*
 * Holds fixed Dutch texts and no logic. Each one is an inline constexpr view of a string literal,
 * so the header can be included in many source files without duplicate definitions, and a view
 * stays valid for as long as the program runs. Places that report the same condition share one
 * constant, so a change of wording here reaches all of them.
 */
#pragma once
// The user messages of device audio, the sample actions, the recorder app's
// sample commands and the local title link, each written once.

#include <string_view>

namespace output::messages {

// Device audio and its download.
inline constexpr std::string_view audio_busy = "Audio bezet";
// The busy texts differ only in what is occupied: the audio, its control, the download or the
// sample store. Keep them distinct, since the text is all that tells the user which one to wait
// for.
inline constexpr std::string_view audio_control_busy = "Audiobediening bezet";
inline constexpr std::string_view download_busy = "Download bezet";
inline constexpr std::string_view sample_store_busy = "Sampleopslag bezet";
// Speaks of downloading only; playing on the device has its own Android text further down.
inline constexpr std::string_view download_android_only = "Downloaden voor toestelaudio werkt in de Android-app";
inline constexpr std::string_view no_fetcher = "Online sampleverbinding is nog niet ingesteld";
inline constexpr std::string_view already_fetching = "Samples worden al opgehaald";
inline constexpr std::string_view download_not_started = "Sampledownload kon niet starten";
inline constexpr std::string_view folder_not_made = "Lokale samplemap kan niet worden gemaakt";
inline constexpr std::string_view sample_folder_missing = "Samplemap ontbreekt";
inline constexpr std::string_view folder_is_link = "Samplemap is geen eigen lokale map";
// For a stop between two files. `stopped_in_file` is the counterpart for a stop halfway through
// one; both assure the user that samples already stored remain.
inline constexpr std::string_view stopped_between_files = "Download gestopt; al opgeslagen samples blijven beschikbaar";
// Covers two causes in one text, too little space and no access, so it does not tell the user
// which of them applies.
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
// The three escaped bytes are the UTF-8 form of the right arrow, so the literal does not depend on
// the source file's encoding. The space after them matters: a hex escape takes in every hex digit
// that follows, so a letter from a to f directly behind it would become part of the last byte.
inline constexpr std::string_view sample_missing =
    "Sample ontbreekt of is beschadigd. Download de samples eerst bij Instellingen \xe2\x86\x92 Samples.";

// The sample actions.
inline constexpr std::string_view sample_control_busy = "Samplebediening bezet";
inline constexpr std::string_view library_busy = "Zezododa bezet";
inline constexpr std::string_view band_restart = "Herstart de bandapp";
inline constexpr std::string_view sample_request_invalid = "Ongeldige samplebediening";
inline constexpr std::string_view unknown_sample_action = "Onbekende samplebediening";
inline constexpr std::string_view sampler_choice_invalid = "Ongeldige samplerkeuze";
inline constexpr std::string_view unknown_play_route = "Onbekende afspeelroute";
inline constexpr std::string_view choose_play_route = "Kies een sample-afspeelroute";
// About choosing this device as the sample output, whereas `device_audio_android_only` is about
// device audio as such.
inline constexpr std::string_view device_route_android_only = "Dit toestel als sample-uitgang werkt in de Android-app";
// Tells the user the order: first stop the USB sample, then switch the play route.
inline constexpr std::string_view stop_usb_first = "Stop eerst het USB-sample voordat je de afspeelroute wisselt";
inline constexpr std::string_view confirm_download = "Bevestig het ophalen van samples";
inline constexpr std::string_view sample_choice_invalid = "Ongeldige samplekeuze";
inline constexpr std::string_view stop_request_invalid = "Ongeldige stopopdracht";
// The compiler joins the two literals, so the space at the end of the first one is needed to keep
// the words apart. The text names the two roles that cannot start samples and warns that the way
// out takes over the lead.
inline constexpr std::string_view not_sample_leader =
    "Volgen en Zelf bedienen kunnen geen samples starten. Alleen de leider kan dat; gebruik Mij volgen uitsluitend "
    "als je bewust de leiding overneemt.";
inline constexpr std::string_view usb_not_ready = "USB niet gereed; controleer de stick en huidige USB-sessie";
// Reports a partial success: the recorder did start and only the mixer is out of reach, so the
// advice is about the wifi and not about starting the app again.
inline constexpr std::string_view mixer_unreachable =
    "Recorder is gestart, maar de X32 is nog niet bereikbaar. Controleer de bandwifi.";
inline constexpr std::string_view sample_changed = "Het sample is tijdens de appstart gewijzigd; kies opnieuw";
inline constexpr std::string_view update_recorder =
    "Werk DIVADI Recorder op dit toestel bij voor automatisch openen van de samplemap";

// The sample command exchange with the recorder app.
inline constexpr std::string_view no_sample_socket = "Lokale sampleverbinding niet beschikbaar";
inline constexpr std::string_view open_recorder = "Open DIVADI Recorder op dit toestel";
// Begins with the whole text of `open_recorder`, so a comparison on the beginning alone would
// confuse the two. This text and the next two add that the command was not repeated, so that the
// user knows a new attempt is theirs to make.
inline constexpr std::string_view recorder_silent = "Open DIVADI Recorder op dit toestel; sampleopdracht niet herhaald";
inline constexpr std::string_view unexpected_reply = "Onverwacht sampleantwoord; niet herhaald";
inline constexpr std::string_view reply_invalid = "Sampleantwoord ongeldig; niet herhaald";
inline constexpr std::string_view reply_of_other_command = "Sampleantwoord hoort bij een andere opdracht";

// The local title link and the title thread.
inline constexpr std::string_view title_too_long = "Titel te lang voor Mixlane (maximaal 80 tekens)";
inline constexpr std::string_view title_link_not_started = "Lokale nummerkoppeling kon niet starten";
inline constexpr std::string_view update_mixer = "Werk Mixlane en Zezododa bij voor de actuele nummerweergave";
// A different limit from the 80 characters of `title_too_long`: this one is about the whole
// message.
inline constexpr std::string_view title_datagram_too_large = "Lokaal nummerbericht te groot";
inline constexpr std::string_view title_not_shared = "Mixlane-titel kon niet worden gedeeld";
// Differs from `title_link_not_started` in a single word, so take care not to swap them when
// editing.
inline constexpr std::string_view title_thread_not_started = "Lokale titelkoppeling kon niet starten";

}  // namespace output::messages
