// Sets values on a file store as fast as it can and reports each one on stdout once its set has
// returned, so a test can kill it at any instant and know what must have been kept.
//
//   prefs_writer PATH PREFIX [COUNT]
//
// Set number i writes PREFIX.k<i> (an int, a float or a text by i % 3, see ExpectedValue in the
// test) and then PREFIX.last = i, and prints "i\n". Stops after COUNT sets (default: never).
#include "platform/engine/Debug.h"
#include "platform/engine/PrefStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: prefs_writer PATH PREFIX [COUNT]\n");
        return 2;
    }
    const std::string prefix = argv[2];
    const long count = argc > 3 ? std::strtol(argv[3], nullptr, 10) : -1;
    auto store = engine::PrefStore::OpenFile(argv[1]);
    if (store->Path().empty()) return 3; // fell back to memory: nothing to test

    for (long i = 0; count < 0 || i < count; ++i) {
        const std::string key = prefix + ".k" + std::to_string(i);
        switch (i % 3) {
        case 0: store->SetInt(key, static_cast<int>(i * 7)); break;
        case 1: store->SetFloat(key, static_cast<float>(i) + 0.25f); break;
        default: store->SetString(key, "v'" + std::to_string(i) + ";"); break;
        }
        store->SetInt(prefix + ".last", static_cast<int>(i));
        char line[32];
        const int n = std::snprintf(line, sizeof line, "%ld\n", i);
        if (write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) return 4;
    }
    return 0;
}
