// Numbering a shared-out study's chunks at their owners, in passes over slices of the hash space.
#include "cluster/numbering.h"

#include <algorithm>

#include "cluster/wire.h"
#include "compare/leaveout.h"

namespace {

// A chunk's count of documents travels with this bit set when a template holds it.
constexpr uint32_t kInTemplate = 0x80000000u;

// Chunks are numbered, and candidates found, in passes of about this many bytes sent by the process
// that sends most, unless a setting says otherwise: less memory, more rounds.
constexpr int64_t kPassBytes = int64_t{16} << 20;

// The owner's part of a pass: the distinct chunks received, numbered from numbered on, and for each
// process, per chunk it sent, its global number and the study's count of its documents. Counts the
// owned chunks a template holds and documents too, and the others too common, into the sums.
class TOwner {
 public:
  TOwner(TProcessGroup& group, const TNumberingRules& rules) : group(group), rules(rules) {}

  std::vector<std::string> numberSlice(const std::vector<std::string>& incoming);
  int64_t templateOwned = 0;
  int64_t commonOwned = 0;

 private:
  TProcessGroup& group;
  const TNumberingRules& rules;
  uint32_t numbered = 0;  // distinct chunks this process owns, over the passes so far
};

std::vector<std::string> TOwner::numberSlice(const std::vector<std::string>& incoming) {
  const int ranks = group.size();
  // An open-addressed table by the hash each came with (the bytes decide); the chunks stay in the
  // received messages.
  size_t received = 0;
  for (const std::string& bytes : incoming) received += bytes.size() / 16 + 1;
  size_t slotCount = 16;
  while (slotCount < 2 * received) slotCount *= 2;
  std::vector<uint32_t> slots(slotCount, 0);  // number + 1; 0 is free
  std::vector<std::string_view> distinct;
  std::vector<uint64_t> distinctHashes;
  std::vector<uint32_t> counts;
  std::vector<std::vector<uint32_t>> order(static_cast<size_t>(ranks));
  for (int r = 0; r < ranks; ++r) {
    TWireReader in(incoming[static_cast<size_t>(r)]);
    while (!in.done()) {
      const uint64_t hash = in.get<uint64_t>();
      const std::string_view chunk = in.getText();
      const uint32_t count = in.get<uint32_t>();
      size_t slot = static_cast<size_t>(hash >> 32) & (slotCount - 1);
      uint32_t number = 0;
      for (;; slot = (slot + 1) & (slotCount - 1)) {
        if (slots[slot] == 0) {
          number = static_cast<uint32_t>(distinct.size());
          slots[slot] = number + 1;
          distinct.push_back(chunk);
          distinctHashes.push_back(hash);
          counts.push_back(0);
          break;
        }
        const uint32_t candidate = slots[slot] - 1;
        if (distinctHashes[candidate] == hash && distinct[candidate] == chunk) {
          number = candidate;
          break;
        }
      }
      // The flag kept, the documents added: a count stays far below the flag's bit.
      counts[number] = (counts[number] | (count & kInTemplate)) + (count & ~kInTemplate);
      order[static_cast<size_t>(r)].push_back(number);
    }
  }
  for (const uint32_t count : counts) {
    const uint32_t holding = count & ~kInTemplate;
    if ((count & kInTemplate) != 0) {
      templateOwned += holding > 0 ? 1 : 0;
    } else {
      commonOwned += heldByTooMany(holding, rules.maxShare, rules.documents) ? 1 : 0;
    }
  }
  std::vector<std::string> replies(static_cast<size_t>(ranks));
  for (int r = 0; r < ranks; ++r) {
    TWireWriter out(replies[static_cast<size_t>(r)]);
    for (const uint32_t number : order[static_cast<size_t>(r)]) {
      out.put<uint64_t>(uint64_t{numbered + number} * static_cast<uint64_t>(ranks) + static_cast<uint64_t>(group.rank()));
      out.put<uint32_t>(counts[number]);
    }
  }
  numbered += static_cast<uint32_t>(distinct.size());
  return replies;
}

// The template's and the too common chunks leave this process's sets; process 0 gets the counts.
void leaveOutChunks(TProcessGroup& group, TChunkSets& sets, std::vector<char>& templateChunk, const TOwner& owner,
                    const TNumberingRules& rules, int64_t templatesHere, TGlobalChunks& global) {
  if (!rules.templatesListed && rules.maxShare <= 0) return;
  std::vector<char> leftOut(global.holders.size(), 0);
  bool any = false;
  for (size_t id = 0; id < global.holders.size(); ++id) {
    const uint32_t holding = global.holders[id];
    if (holding > 0 && (templateChunk[id] != 0 || heldByTooMany(holding, rules.maxShare, rules.documents))) {
      leftOut[id] = any = true;
    }
  }
  if (any) {
    for (TChunkSet& set : sets.sets) set.leaveOut(leftOut);
  }
  std::vector<char>().swap(templateChunk);
  std::string mine;
  TWireWriter out(mine);
  out.put<int64_t>(templatesHere);
  out.put<int64_t>(owner.templateOwned);
  out.put<int64_t>(owner.commonOwned);
  for (const std::string& theirs : group.gather(mine)) {
    TWireReader in(theirs);
    global.templatesRead += in.get<int64_t>();
    global.fromTemplates += in.get<int64_t>();
    global.tooCommon += in.get<int64_t>();
  }
}

}  // namespace

uint32_t passesFor(TProcessGroup& group, int64_t bytes, int64_t passBytes) {
  std::string mine;
  TWireWriter(mine).put<int64_t>(bytes);
  int64_t largest = 0;
  for (const std::string& theirs : group.gather(mine)) largest = std::max(largest, TWireReader(theirs).get<int64_t>());
  // Decided on process 0, whose setting holds: the others' may differ.
  const int64_t pass = passBytes > 0 ? passBytes : kPassBytes;
  return static_cast<uint32_t>(group.broadcast(std::clamp<int64_t>(largest / pass + 1, 1, 255)));
}

TGlobalChunks numberGlobally(TProcessGroup& group, TChunkSets& sets, const std::vector<TChunkSet>& templates,
                             const TNumberingRules& rules) {
  TGlobalChunks global;
  const TChunkDictionary& dictionary = *sets.dictionary;
  const int ranks = group.size();
  const uint32_t chunks = dictionary.size();
  // This process's documents holding each chunk, until the study's come back in their place.
  global.holders.assign(chunks, 0);
  for (const TChunkSet& set : sets.sets) {
    for (const uint32_t id : set.comparedIds()) ++global.holders[id];
  }
  // A template's chunks go to their owners too, held or not here: other processes' documents may.
  std::vector<char> templateChunk(chunks, 0);
  for (const TChunkSet& set : templates) {
    for (const uint32_t id : set.ids) templateChunk[id] = 1;
  }
  const auto sent = [&](uint32_t id) { return global.holders[id] > 0 || templateChunk[id] != 0; };
  int64_t bytes = 0;
  for (uint32_t id = 0; id < chunks; ++id) {
    if (sent(id)) bytes += static_cast<int64_t>(dictionary.chunk(id).size()) + 16;
  }
  const uint32_t passes = passesFor(group, bytes, rules.passBytes);
  // The chunks held, by pass: their hash mixed, so that a pass's chunks spread over the owner's
  // table, which places them by the hash's upper half.
  std::vector<uint32_t> byPass;
  std::vector<size_t> passStart;
  {
    std::vector<uint8_t> passOf(chunks, static_cast<uint8_t>(passes));  // passes: not held
    for (uint32_t id = 0; id < chunks; ++id) {
      if (!sent(id)) continue;
      const uint64_t hash = TVocabulary::hashOf(dictionary.chunk(id));
      passOf[id] = static_cast<uint8_t>((((hash * 0x9E3779B97F4A7C15u) >> 32) * passes) >> 32);
    }
    bucketByPass(chunks, passes, [&](uint32_t id) { return passOf[id]; }, byPass, passStart);
  }
  global.globalOf.assign(chunks, 0);
  TOwner owner(group, rules);
  std::vector<std::vector<uint32_t>> sentIds(static_cast<size_t>(ranks));
  for (uint32_t pass = 0; pass < passes; ++pass) {
    std::vector<std::string> outgoing(static_cast<size_t>(ranks));
    for (std::vector<uint32_t>& ids : sentIds) ids.clear();
    for (size_t k = passStart[pass]; k < passStart[pass + 1]; ++k) {
      const uint32_t id = byPass[k];
      const std::string_view chunk = dictionary.chunk(id);
      const uint64_t hash = TVocabulary::hashOf(chunk);
      const size_t to = static_cast<size_t>((hash >> 20) % static_cast<uint64_t>(ranks));
      TWireWriter out(outgoing[to]);
      out.put<uint64_t>(hash);
      out.putText(chunk);
      out.put<uint32_t>(global.holders[id] | (templateChunk[id] != 0 ? kInTemplate : 0));
      sentIds[to].push_back(id);
    }
    std::vector<std::string> replies = owner.numberSlice(group.allToAll(std::move(outgoing)));
    const std::vector<std::string> answers = group.allToAll(std::move(replies));
    for (int r = 0; r < ranks; ++r) {
      TWireReader in(answers[static_cast<size_t>(r)]);
      for (const uint32_t id : sentIds[static_cast<size_t>(r)]) {
        global.globalOf[id] = in.get<uint64_t>();
        const uint32_t holding = in.get<uint32_t>();
        global.holders[id] = holding & ~kInTemplate;
        if ((holding & kInTemplate) != 0) templateChunk[id] = 1;
      }
    }
  }
  leaveOutChunks(group, sets, templateChunk, owner, rules, static_cast<int64_t>(templates.size()), global);
  global.localIds.resize(sets.sets.size());
  std::vector<std::pair<uint64_t, uint32_t>> order;
  for (size_t d = 0; d < sets.sets.size(); ++d) {
    order.clear();
    for (const uint32_t id : sets.sets[d].comparedIds()) order.emplace_back(global.globalOf[id], id);
    std::sort(order.begin(), order.end());
    std::vector<uint32_t>& ids = global.localIds[d];
    ids.reserve(order.size());
    for (const auto& [number, id] : order) ids.push_back(id);
  }
  return global;
}
