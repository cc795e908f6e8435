// The program's one exception.
#pragma once

#include <string>
#include <utility>

// A text file that had to be read could not be opened.
class CmtException {
 public:
  explicit CmtException(std::string message) : message(std::move(message)) {}
  std::string getMessage() const { return message; }

 private:
  std::string message;
};
