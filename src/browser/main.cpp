#include <cstddef>

#include "browser/host.h"

int main(int argc, char** argv) {
    return tarven::browser::runHost({argv, std::size_t(argc)}, TARVEN_SHARE_PROGRAM);
}
