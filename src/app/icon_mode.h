#pragma once

#include <ostream>

#include "app/app_options.h"

namespace orchard {

// --write-icon FILE: paints the app icon of --icon-size pixels into a PNG
// picture and exits, with no window, GL or scene; 0 and one line on _out
// once written, 1 and the reason on _err when the file cannot be written.
int RunWriteIcon(const AppOptions& _options, std::ostream& _out, std::ostream& _err);

}  // namespace orchard
