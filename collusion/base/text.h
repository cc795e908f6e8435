// Small text helpers every layer uses.
#pragma once

#include <cstdint>
#include <string>

// Decimal text as printf "%d" writes it.
std::string intToText(int32_t value);

// Copy of text without the leading and trailing characters that belong to set.
std::string trim(const std::string& text, const std::string& set);
