// libFuzzer target for the network message decoder (docs/network.md has the command).
#include <cstdio>
#include <cstdlib>

#include "tests/net/NetFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string problem;
    if (!net_test::CheckDecode(data, size, &problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
