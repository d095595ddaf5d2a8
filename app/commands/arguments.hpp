#pragma once
// The named arguments of one command call, read by kind. Every failure is
// the framework's argument error: it names the command and the argument, and
// the command's own work does not run.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/call.hpp"

namespace app {

class Arguments {
 public:
  // Fails unless `args` is a JSON object. Both views must outlive the
  // arguments. `channel` is the call's channel, when the transport made one.
  [[nodiscard]] static core::Result<Arguments> of(std::string_view command, core::json::Value& args,
                                                  std::shared_ptr<platform::CallChannel> channel = nullptr);

  // A JSON string.
  [[nodiscard]] core::Result<std::string> text(std::string_view name) const;
  // JSON true or false.
  [[nodiscard]] core::Result<bool> boolean(std::string_view name) const;
  // Any JSON value, null included; it must be present.
  [[nodiscard]] core::Result<core::json::Value> value(std::string_view name) const;
  // Any JSON value; absent and null both give none.
  [[nodiscard]] std::optional<core::json::Value> optional_value(std::string_view name) const;
  // The same, moved out of the call's arguments, which then lack it: for an
  // argument read once that can be large, such as a request body.
  [[nodiscard]] std::optional<core::json::Value> take_optional_value(std::string_view name) const;
  // The call's channel, named by this argument.
  [[nodiscard]] core::Result<std::shared_ptr<platform::CallChannel>> channel(std::string_view name) const;

 private:
  Arguments(std::string_view command, core::json::Value& args, std::shared_ptr<platform::CallChannel> channel)
      : command_(command), args_(args), channel_(std::move(channel)) {}
  [[nodiscard]] const core::json::Value* find(std::string_view name) const;
  [[nodiscard]] core::Failure missing(std::string_view name) const;
  [[nodiscard]] core::Failure wrong_kind(std::string_view name) const;

  std::string_view command_;
  core::json::Value& args_;
  std::shared_ptr<platform::CallChannel> channel_;
};

}  // namespace app
