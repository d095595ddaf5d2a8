#pragma once
// The device's onboarding identity in `onboarding-key.json`: a UUID and a
// P-256 key pair, made on first use and never replaced. Every signed
// onboarding action carries the id and the public key.
//
// The file appears whole or not at all: the record is written and flushed
// under a name of its own first and then linked to the real name, which
// fails when the name exists. So a crash never leaves a partial key behind,
// and of two creators (threads or processes) the one whose link fails reads
// the winner's finished file and never returns a second identity. A damaged
// file is never overwritten. Any thread.

#include <string>

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"

namespace browser_bridge::onboarding {

inline constexpr const char* identity_file_name = "onboarding-key.json";
inline constexpr std::size_t max_identity_file_bytes = 4096;

struct Identity {
  std::string id;   // UUID version 4, lower-case hyphenated
  std::string key;  // Base64 of the PKCS#8 document of the key pair
};

// The creation's system calls: the replacement steps (temporary file, its
// flush, the folder's flush) and the two that make and drop a name.
class IdentitySteps : public core::files::FileSteps {
 public:
  virtual int link(const char* from, const char* to) const;
  virtual int unlink(const char* path) const;
};

[[nodiscard]] const IdentitySteps& system_identity_steps();

// The identity stored in `folder`, made there (with the folder) when there
// is none. "Toestelsleutel niet leesbaar" for a file that cannot be read;
// "Toestelsleutel ongeldig" for one over 4,096 bytes or not an object with
// the texts `id` and `key`, each once (other members are ignored; the key
// is not decoded here); "Appopslag niet beschikbaar" when the folder cannot
// be made; "Toestelsleutel kon niet worden gemaakt" without randomness or a
// key; "Toestelsleutel niet opgeslagen" when the file cannot be written,
// linked or made durable (after a link that succeeded, the whole file stays
// for the next call).
[[nodiscard]] core::Result<Identity> load_or_create_identity(const std::string& folder,
                                                             const IdentitySteps& steps = system_identity_steps());

// The compact text of an identity, `id` first.
[[nodiscard]] std::string identity_text(const Identity& identity);

}  // namespace browser_bridge::onboarding
