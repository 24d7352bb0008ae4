// The reason an engine run gave, as the installer's error box shows it.
//
// The engine explains a failure in its own messages on standard error,
// which the worker catches. For the box they become one line: each printed
// line trimmed, blank ones and the run's tally ("1 archive had fatal
// errors.") dropped, joined with "; ", cut at a length a
// message box can show. An engine run that printed nothing is named by its
// result code.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::size_t engine_reason_max_length = 400;

[[nodiscard]] std::string engine_reason(std::string_view printed, int result);
