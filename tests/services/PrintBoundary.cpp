/*
 * Prints one boundary from MakeBoundary on its own line, then exits 0.
 */
#include "services/Multipart.h"

#include <cstdio>

int main() {
    std::printf("%s\n", qPrintable(qslsync::MakeBoundary()));
    return 0;
}
