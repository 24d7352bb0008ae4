// The argument vector the worker hands the extraction engine, as a command
// line would: "unpak", options, the archive, a member pattern, "-d" and a
// directory.
//
// Ten argument pointers, null at first, over one zero-filled block that
// holds the texts one after the other, each sized to its text and closed
// by its terminator; the pointer behind the last argument stays null. The
// engine changes the texts from the archive on in place (backslashes
// become "/"), never making them longer, so each run gets a fresh vector.
// The block belongs to the vector and is released with it, on every path.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>

class EngineArguments {
 public:
  static constexpr std::size_t pointer_count = 10;  // nine arguments and the closing null

  EngineArguments() = default;
  EngineArguments(const EngineArguments&) = delete;
  EngineArguments& operator=(const EngineArguments&) = delete;

  // Replaces the vector with `texts`. False (and an empty vector) when there
  // are more than nine or the block cannot be had.
  [[nodiscard]] bool set(std::initializer_list<const char*> texts);

  [[nodiscard]] int count() const { return count_; }
  [[nodiscard]] char** vector() { return pointers_.data(); }

 private:
  std::array<char*, pointer_count> pointers_{};
  std::unique_ptr<char[]> block_;
  int count_ = 0;
};
