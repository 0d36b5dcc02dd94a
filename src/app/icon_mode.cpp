/*
 * Paints the icon in memory and hands it straight to the PNG writer, whose error text becomes the
 * line on _err when the write fails.
 */
#include "app/icon_mode.h"

#include <string>

#include "app/app_icon.h"
#include "platform/render/png_file.h"

namespace orchard {

int RunWriteIcon(const AppOptions& _options, std::ostream& _out, std::ostream& _err) {
    std::string error;
    if (!PngFile::Write(_options.iconPath, PaintAppIcon(_options.iconSize), &error)) {
        _err << "orchard: --write-icon: " << error << "\n";
        return 1;
    }
    _out << "orchard: app icon " << _options.iconSize << "x" << _options.iconSize << " written to " << _options.iconPath << "\n";
    return 0;
}

}  // namespace orchard
