/*
 * Prints a broken contract to stderr and ends the process.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void ContractBroken(const char* condition, const char* message, const char* file, int line)
{
    std::fprintf(stderr, "Contract broken: %s (%s) at %s:%d\n", message, condition, file, line);
    // Abort need not flush open streams, so this comes first.
    std::fflush(stderr);
    std::abort();
}

} // namespace engine::detail
