/*
 * Holds the Dutch texts shown to the user as views of string literals, which live as long as the
 * program, so a receiver can keep one as its refusal and return it later without copying.
 */
#pragma once
// The texts of the update check and the verified download.

#include <string_view>

namespace network::updates::messages {

// The check.
inline constexpr std::string_view check_client_failed = "Updatecontrole kon niet starten";
inline constexpr std::string_view no_connection = "Geen verbinding met de updateserver. Probeer het later opnieuw.";
inline constexpr std::string_view server_unavailable =
    "Updateserver tijdelijk niet beschikbaar. Probeer het later opnieuw.";
inline constexpr std::string_view manifest_incomplete = "Updateoverzicht niet volledig ontvangen";
inline constexpr std::string_view manifest_too_large = "Updateoverzicht te groot";
inline constexpr std::string_view manifest_unrecognised = "Updateoverzicht niet herkend";

// The manifest.
inline constexpr std::string_view unknown_app_version = "De appversie kan niet worden bepaald";
// Also given when the manifest is not a JSON object at all.
inline constexpr std::string_view unsupported_schema = "Het updateoverzicht wordt nog niet ondersteund";
// Given when `releases` is absent, is not an array or holds more entries than allowed.
inline constexpr std::string_view invalid_manifest = "Het updateoverzicht is ongeldig";
// Concerns two entries with the same app and platform; repeats for other devices go unnoticed.
inline constexpr std::string_view duplicate_releases = "Het updateoverzicht bevat dubbele versies";
inline constexpr std::string_view invalid_version = "De updateversie is ongeldig";
inline constexpr std::string_view invalid_url = "De downloadlink is ongeldig";
inline constexpr std::string_view invalid_size = "De downloadgrootte is ongeldig";
inline constexpr std::string_view missing_sha256 = "De bestandscontrole ontbreekt";
// A failure, given when the platform has no file ending; compare unsupported_message.
inline constexpr std::string_view no_download_for_device = "Geen download voor dit apparaat";
inline constexpr std::string_view wrong_ending = "De download past niet bij dit apparaat";
inline constexpr std::string_view missing_package_name = "Android-pakketnaam ontbreekt";
inline constexpr std::string_view missing_version_code = "Android-versiecode ontbreekt";
inline constexpr std::string_view missing_min_sdk = "Android-minimumversie ontbreekt";
inline constexpr std::string_view missing_abis = "Android-architectuur ontbreekt";
// Not a failure: it travels as `message` in an update state whose status is "unsupported".
inline constexpr std::string_view unsupported_message = "Download voor dit apparaat bekijken";

// The file names.
inline constexpr std::string_view update_unrecognised = "App-update niet herkend";

// The download.
inline constexpr std::string_view download_client_failed = "Updateverbinding kon niet starten";
// No answer came at all, as opposed to download_interrupted.
inline constexpr std::string_view download_failed = "Update downloaden mislukt. Probeer het later opnieuw.";
// Any status outside 200 to 299, so a redirect such as 302 ends here too.
inline constexpr std::string_view download_server_unavailable = "Downloadserver tijdelijk niet beschikbaar";
// Decided on the announced length; an answer that announces none skips this check and is measured
// while it arrives.
inline constexpr std::string_view announced_size_differs = "De ontvangen bestandsgrootte wijkt af; update niet bewaard";
inline constexpr std::string_view part_file_failed = "Tijdelijk updatebestand kon niet worden gemaakt";
// The head was accepted and nothing was refused, yet the body did not arrive whole.
inline constexpr std::string_view download_interrupted = "Download onderbroken";
// Given as soon as the running total passes the release's size or the general maximum.
inline constexpr std::string_view download_too_large = "Download groter dan verwacht; update niet bewaard";
inline constexpr std::string_view write_failed = "Updatebestand kon niet worden opgeslagen";
// The final flush or close failed, after each write had succeeded.
inline constexpr std::string_view flush_failed = "Updatebestand kon niet volledig worden opgeslagen";
// Covers a short body, a different hash and an answer without any body piece.
inline constexpr std::string_view verification_failed = "Bestandscontrole mislukt; update niet bewaard";
inline constexpr std::string_view rename_failed = "Updatebestand kon niet definitief worden opgeslagen";

// The receipts.
inline constexpr std::string_view invalid_file_name = "Updatebestandsnaam ongeldig";
// Decided from the last path component alone, by is_managed_file_name.
inline constexpr std::string_view outside_managed_folder = "Updatebestand buiten de beheerde downloadmap";
// In a download this comes after the rename, so the file already has its final name.
inline constexpr std::string_view receipts_not_saved = "Downloadbewijs kon niet worden opgeslagen";

}  // namespace network::updates::messages
