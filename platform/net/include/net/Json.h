#pragma once
// Reading JSON that comes from outside (a downloaded document): parse errors and nesting
// deeper than a limit are refused with a reason instead of throwing or exhausting the stack.
// Readers then check the type of every member they use (the helpers below return null for
// a missing member or one of another type).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

inline constexpr int kMaxJsonDepth = 32;

/// The parsed document, or nothing with the reason in *error.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error,
                                        int maxDepth = kMaxJsonDepth);

/// The member `name` of an object when it is of the wanted kind; null otherwise.
const nlohmann::json* JsonArrayMember(const nlohmann::json& object, std::string_view name);
const nlohmann::json* JsonObjectMember(const nlohmann::json& object, std::string_view name);
const std::string* JsonStringMember(const nlohmann::json& object, std::string_view name);
/// A number member (integer or not); nothing when missing or of another kind.
std::optional<double> JsonNumberMember(const nlohmann::json& object, std::string_view name);

}  // namespace sky
