#pragma once

// Wording of the loader's messages; part of the nlohmann-json backend.

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/data/json/line_json.h"
#include "platform/data/quote.h"
#include "platform/scene/field_ref.h"

namespace orchard::data {

using orchard::Quote;
// "a, b or c", each name in quotes when _quote.
std::string JoinNames(const std::vector<std::string>& _names, bool _quote = false);
// "expected <what>: "a", "b" or "c"" for a short list; for a long one the
// name nearest to _given, if one is near ("expected <what>, such as "Camera"").
std::string Expected(std::string_view _what, const std::vector<std::string>& _names, std::string_view _given);
std::string FormatNumber(double _v);
// A value as written, cut short.
std::string ValueText(const Json& _v);
// The registered name of a component class ("Rigidbody"), "GameObject", or the C++ name.
std::string TypeLabel(const std::type_info& _type);
// "TextAlign" for the enumeration orchard::TextAlign.
std::string EnumLabel(const EnumInfo& _info);

}  // namespace orchard::data
