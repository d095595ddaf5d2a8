#pragma once
// The request bodies of the view actions: each an object of its listed keys
// (unknown keys refused, optional ones absent or null) or the array of their
// values in order. Read errors are for logs; each action answers its own
// message.

#include <optional>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/scopes/local.hpp"
#include "core/sync/revision.hpp"
#include "core/sync/store.hpp"

namespace core::scoping {

struct SettingsRequest {
  scopes::Context expected;
  scopes::Context context;
};

struct DefinitionRequest {
  std::string kind;
  std::string id;
  std::optional<std::string> name;
  sync::RevisionIds heads;
  scopes::Context context;
};

struct LayerRequest {
  std::string kind;
  std::string song_id;
  scopes::Context context;
  std::optional<json::Value> fields;  // an object when given
  std::optional<sync::RevisionIds> heads;
};

struct PersonalPackage {
  std::string format;
  sync::Store store;
};

[[nodiscard]] json::Read<SettingsRequest> settings_request(const json::Value& body, const json::Annotations* notes);
[[nodiscard]] json::Read<DefinitionRequest> definition_request(const json::Value& body, const json::Annotations* notes);
[[nodiscard]] json::Read<LayerRequest> layer_request(const json::Value& body, const json::Annotations* notes);
// Takes the package's store over from `body`.
[[nodiscard]] json::Read<PersonalPackage> personal_package(json::Value body, const json::Annotations* notes);

}  // namespace core::scoping
