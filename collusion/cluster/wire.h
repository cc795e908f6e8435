// Values packed into bytes and read back, for what the processes of a cluster run send each other.
// Every process of a run is the same program on the same kind of machine, so numbers travel in
// the machine's own byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

class TWireWriter {
 public:
  explicit TWireWriter(std::string& bytes) : out(bytes) {}
  template <typename T>
  void put(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // A length, then the bytes.
  void putText(std::string_view text) {
    put<uint32_t>(static_cast<uint32_t>(text.size()));
    out.append(text);
  }

 private:
  std::string& out;
};

// Reads what a TWireWriter wrote; a read past the end throws std::runtime_error, since it can only
// mean the processes disagree about what they send.
class TWireReader {
 public:
  explicit TWireReader(std::string_view bytes) : rest(bytes) {}
  bool done() const { return rest.empty(); }
  template <typename T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    need(sizeof(T));
    T value;
    std::memcpy(&value, rest.data(), sizeof value);
    rest.remove_prefix(sizeof value);
    return value;
  }
  // The next size bytes, as a view into the bytes read from.
  std::string_view getBytes(size_t size) {
    need(size);
    const std::string_view bytes = rest.substr(0, size);
    rest.remove_prefix(size);
    return bytes;
  }
  // What putText wrote.
  std::string_view getText() { return getBytes(get<uint32_t>()); }

 private:
  void need(size_t size) const {
    if (rest.size() < size) throw std::runtime_error("a message between the processes ended early");
  }
  std::string_view rest;
};
