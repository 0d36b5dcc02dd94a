#pragma once

#include <string>
#include <string_view>

namespace orchard {

// _s in double quotes, for messages that name a file's text.
std::string Quote(std::string_view _s);

}  // namespace orchard
