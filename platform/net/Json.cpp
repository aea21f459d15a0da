/*
 * Parses JSON text behind a depth check and looks up object members by type. ParseJson scans the
 * raw text for nesting first, so a document that is too deep never reaches the parser, and it
 * turns parser exceptions into a reason. The array, object and string helpers return pointers into
 * the caller's document, valid only while that document lives and the member stays in place.
 */
#include "net/Json.h"

namespace sky {
namespace {

// The deepest nesting of arrays and objects, found without recursion (strings skipped).
int NestingDepth(std::string_view text, int stopAt) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string, while a quote after an escaped backslash does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first level too deep: with a limit of 32, the 33rd nested bracket
            // returns 33.
            if (deepest > stopAt) return deepest;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

const nlohmann::json* Member(const nlohmann::json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error, int maxDepth) {
    if (NestingDepth(text, maxDepth) > maxDepth) {
        if (error) *error = "the document nests deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

const nlohmann::json* JsonArrayMember(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* m = Member(object, name);
    return m && m->is_array() ? m : nullptr;
}

const nlohmann::json* JsonObjectMember(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* m = Member(object, name);
    return m && m->is_object() ? m : nullptr;
}

const std::string* JsonStringMember(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* m = Member(object, name);
    return m && m->is_string() ? m->get_ptr<const std::string*>() : nullptr;
}

std::optional<double> JsonNumberMember(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* m = Member(object, name);
    if (!m || !m->is_number()) return std::nullopt;
    // Integers are converted too; beyond 2^53 a double may not hold them exactly.
    return m->get<double>();
}

}  // namespace sky
