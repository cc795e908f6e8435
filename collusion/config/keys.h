// The configuration keys in one table: how each is read and where it goes, its default, its --help
// line and the README's default, so that reading, the unknown-key check, --help and the README's key
// table cannot drift apart.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/keyvaluefile.h"

// How a key's text becomes a setting. An empty text is an absent key: the fallback, never a note.
enum class TKeyKind {
  text,      // as given
  folder,    // an output folder, the separator that ends it read as this platform's
  flag,      // on when exactly "1"
  ranged,    // an integer as atoi reads it, in [low, high]; outside, the fallback
  capped,    // as ranged, but above high gives high
  fraction,  // a fraction as the reports print it, in ten-thousandths; else the fallback
  choice,    // one of a few names, read by the key's rule
  ignored,   // looked up, so that the store holds it, and not used
  numbered,  // name1, name2, ...: the document set reads the list; here only name1, for the layout
};

// The groups of keys in --help, in their order, each under its heading.
enum class THelpGroup { general, aClass, documents, earlierYears };

// A key's --help line. rank orders the keys of a group; 0 lists the key neither in --help nor in
// the README (the stage types, read and ignored, and removeMultipleBlanks).
struct TKeyHelp {
  THelpGroup group = THelpGroup::general;
  int rank = 0;
  const char* text = "";          // a '\n' goes on below the text column
  const char* shownAs = nullptr;  // the name column where it is not the name ("file1, file2, ...")
};

struct TConfigKey;
// What a key needs beyond its kind's reading; runs right after it, with the text read.
using TKeyRule = void (*)(TConfig& config, const TConfigKey& key, const std::string& text);

struct TConfigKey {
  const char* name;  // a numbered list's stem: "file" for file1, file2, ...
  TKeyKind kind;
  // The member the kind's reading writes: text and folder keys the first, flags the second,
  // integers and fractions the third.
  std::string TConfig::*text = nullptr;
  bool TConfig::*flag = nullptr;
  int32_t TConfig::*number = nullptr;
  int32_t low = 0;  // ranged, capped
  int32_t high = 0;
  int32_t fallback = 0;  // ranged, capped, fraction: the value of an absent or unusable key
  // The default as --help shows it in parentheses, and as a fraction's or a choice's note says
  // it was used instead; empty shows none.
  const char* defaultText = "";
  bool classKey = false;  // given, the summary and the pages take the class layout
  TKeyRule rule = nullptr;
  // On an equal distance, a suggestion names the other keys first: the archive keys joined the
  // list last, and a slip once answered with one key should not get another.
  bool suggestedLast = false;
  TKeyHelp help = {};
  const char* readmeDefault = "";  // the default column of README.md's key table, as written there
};

// Every key, in the order TConfig reads them: the order of the notes, and a key's rule may use what
// the keys before it set.
[[nodiscard]] std::span<const TConfigKey> configKeys();

// The table's key that name is, or a numbered list's entry ("file12": numbers from 1, without
// leading zeros, at most 9 digits, as the lists are read); nullptr for a key no part of the
// program reads.
[[nodiscard]] const TConfigKey* findConfigKey(std::string_view name);

// Reads every key of the table from store into config, each looked up once and in table order (a
// numbered list only as far as the layout needs); unusable values are noted in config.notes.
void readConfigKeys(TConfig& config, TKeyValueFile& store);

// The known configuration key nearest to key (edit distance, letters compared without case); a
// numbered list is offered as its first entry ("file1").
[[nodiscard]] std::string nearestKnownKey(const std::string& key);

// The configuration part of --help: each group's heading, then its keys by rank, the name in a
// column of its own and the default in parentheses.
[[nodiscard]] std::vector<std::string> keyHelpLines();
