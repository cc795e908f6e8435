// Generated study material shared by the benchmarks and the study timings of scripts/bench.sh.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Essay-like text of at least `bytes` bytes: words from a fixed pool, stop words, capitals, digits
// and punctuation. The same seed gives the same text on every platform.
std::string generateText(size_t bytes, unsigned seed);

// Writes the stop-word and punctuation lists that generateText draws from as dir/lists.txt and
// returns its path.
std::filesystem::path writeLists(const std::filesystem::path& dir);
