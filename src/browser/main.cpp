#include <cstddef>

#include "browser/host.h"

// The installed host starts the tarven-share beside it; a test build may name another program
// at compile time instead, and nothing at run time can.
#ifndef TARVEN_SHARE_PROGRAM
#define TARVEN_SHARE_PROGRAM TARVEN_SHARE_FROM_HOST
#endif

int main(int argc, char** argv) {
    return tarven::browser::runHost({argv, std::size_t(argc)}, TARVEN_SHARE_PROGRAM);
}
