#include "platform/data/quote.h"

namespace orchard {

std::string Quote(std::string_view _s) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "\"" + s + "\"".
    std::string q;
    q.reserve(_s.size() + 2);
    q += '"';
    q += _s;
    q += '"';
    return q;
}

}  // namespace orchard
