/*
 * Reads a command's arguments from the call's own JSON object, without copying that object. The
 * factory checks that it is an object, so later lookups can rely on that. The required readers
 * look the name up, tell absent from wrong kind and hand out a copy; the optional ones fold absent
 * and null into none.
 */
#include "app/commands/arguments.hpp"

#include "app/messages.hpp"

namespace app {

core::Result<Arguments> Arguments::of(std::string_view command, core::json::Value& args,
                                      std::shared_ptr<platform::CallChannel> channel) {
  if (!args.is_object()) return core::fail(message::arguments_not_object(command));
  return Arguments(command, args, std::move(channel));
}

// The pointer goes into the call's arguments and is null only when the name is absent; a JSON null
// gives a pointer to that null.
const core::json::Value* Arguments::find(std::string_view name) const {
  const auto found = args_.find(name);
  return found == args_.end() ? nullptr : &*found;
}

core::Failure Arguments::missing(std::string_view name) const { return {message::argument_missing(command_, name)}; }

core::Failure Arguments::wrong_kind(std::string_view name) const {
  return {message::argument_wrong_kind(command_, name)};
}

core::Result<std::string> Arguments::text(std::string_view name) const {
  const auto* value = find(name);
  if (value == nullptr) return core::unexpected(missing(name));
  if (!value->is_string()) return core::unexpected(wrong_kind(name));
  return value->get_ref<const std::string&>();
}

core::Result<bool> Arguments::boolean(std::string_view name) const {
  const auto* value = find(name);
  if (value == nullptr) return core::unexpected(missing(name));
  if (!value->is_boolean()) return core::unexpected(wrong_kind(name));
  return value->get_ref<const bool&>();
}

core::Result<core::json::Value> Arguments::value(std::string_view name) const {
  const auto* value = find(name);
  if (value == nullptr) return core::unexpected(missing(name));
  return *value;
}

std::optional<core::json::Value> Arguments::optional_value(std::string_view name) const {
  const auto* value = find(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  return *value;
}

std::optional<core::json::Value> Arguments::take_optional_value(std::string_view name) const {
  const auto found = args_.find(name);
  if (found == args_.end() || found->is_null()) return std::nullopt;
  // A const method can move from here because `args_` refers to a non-const value; the caller's
  // JSON itself is changed.
  return std::move(*found);
}

core::Result<std::shared_ptr<platform::CallChannel>> Arguments::channel(std::string_view name) const {
  const auto* value = find(name);
  if (value == nullptr) return core::unexpected(missing(name));
  // The argument only has to hold the marker text; the channel itself came in through the factory,
  // and a call made without one is answered as a wrong kind.
  if (!value->is_string() || value->get_ref<const std::string&>() != platform::channel_marker || !channel_)
    return core::unexpected(wrong_kind(name));
  return channel_;
}

}  // namespace app
