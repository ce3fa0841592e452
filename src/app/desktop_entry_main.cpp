// Writes the desktop entries at build time, under the build's identity:
//   desktop-entry-gen MAIN_FILE SHARE_FILE TARVEN_PATH TARVEN_SHARE_PATH
#include <fstream>
#include <iostream>

#include "app/desktop_entry.h"
#include "core/build_config.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr
            << "usage: desktop-entry-gen MAIN_FILE SHARE_FILE TARVEN_PATH TARVEN_SHARE_PATH\n";
        return 2;
    }
    using namespace tarven;
    std::ofstream(argv[1], std::ios::trunc)
        << mainDesktopEntry(config::displayName, config::desktopFileName, argv[3]);
    std::ofstream(argv[2], std::ios::trunc)
        << shareDesktopEntry(config::shareDisplayName, config::desktopFileName, argv[4]);
    return 0;
}
