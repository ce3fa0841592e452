// Writes the desktop entries at build time:
//   desktop-entry-gen MAIN_FILE SHARE_FILE DESKTOP_ID TARVEN_PATH TARVEN_SHARE_PATH
#include <fstream>
#include <iostream>

#include "app/desktop_entry.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: desktop-entry-gen MAIN_FILE SHARE_FILE DESKTOP_ID TARVEN_PATH "
                     "TARVEN_SHARE_PATH\n";
        return 2;
    }
    std::ofstream(argv[1], std::ios::trunc) << tarven::mainDesktopEntry("TARVEN", argv[3], argv[4]);
    std::ofstream(argv[2], std::ios::trunc) << tarven::shareDesktopEntry(argv[3], argv[5]);
    return 0;
}
