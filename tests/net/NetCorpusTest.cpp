// Replays the decoder's fuzz corpus, and seeded mutations of it, through the fuzz target's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/net/NetFuzzCheck.h"

namespace {

// "seed-*" files are one encoded message of each type; "regress-*" files are inputs the fuzzer
// once found, kept so they stay fixed.
std::vector<std::vector<std::uint8_t>> Corpus(size_t& seeds) {
    std::vector<std::vector<std::uint8_t>> out;
    seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TF_SOURCE_DIR) + "/tests/net/corpus")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (e.path().filename().string().rfind("seed-", 0) == 0) {
            out.insert(out.begin(), std::move(bytes));
            ++seeds;
        } else {
            out.push_back(std::move(bytes));
        }
    }
    return out;
}

} // namespace

TEST(NetCorpus, EverySeedDecodesAndEveryMutationKeepsTheChecks) {
    size_t seeds = 0;
    auto corpus = Corpus(seeds);
    ASSERT_GE(seeds, 22u);
    const auto schema = net_test::Schema();
    size_t seedsDecoded = 0, mutantsDecoded = 0, mutants = 0;
    for (size_t i = 0; i < seeds; ++i)
        if (engine::DecodeNetMessage(corpus[i].data(), corpus[i].size(), schema)) ++seedsDecoded;
    EXPECT_EQ(seedsDecoded, seeds);

    std::mt19937 rng(20261225);
    for (const auto& seed : corpus) {
        for (int n = 0; n < 3000; ++n) {
            auto m = seed;
            const int edits = 1 + static_cast<int>(rng() % 3);
            for (int e = 0; e < edits; ++e) {
                const size_t at = m.empty() ? 0 : rng() % m.size();
                switch (rng() % 5) {
                case 0: if (!m.empty()) m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                case 1: if (!m.empty()) m[at] = static_cast<std::uint8_t>(rng()); break;
                case 2:
                    m.push_back(static_cast<std::uint8_t>(rng()));
                    std::rotate(m.begin() + static_cast<long>(at), m.end() - 1, m.end());
                    break;
                case 3: if (!m.empty()) m.erase(m.begin() + static_cast<long>(at)); break;
                case 4: m.resize(at); break;
                }
            }
            // Keep the header honest half of the time so the body's checks are reached.
            if (m.size() >= 4 && rng() % 2) {
                m[0] = static_cast<std::uint8_t>(m.size() - 4);
                m[1] = static_cast<std::uint8_t>((m.size() - 4) >> 8);
            }
            std::string problem;
            ASSERT_TRUE(net_test::CheckDecode(m.data(), m.size(), &problem)) << problem;
            ++mutants;
            if (engine::DecodeNetMessage(m.data(), m.size(), schema)) ++mutantsDecoded;
        }
    }
    // Some mutants must still be messages, or the body checks were never exercised.
    EXPECT_GT(mutantsDecoded, mutants / 100);
}
