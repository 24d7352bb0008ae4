// Texts the system gives, made fit for the installer's message boxes.
//
// The boxes show code page 850 (the catalogue's code page; see
// platform/os_layer.h), while the system's own texts (its error
// descriptions, paths typed or found on disk, the engine's messages, which
// print paths) are in the system's code page. Those are converted before
// they join a catalogue text.
#pragma once

#include <string>
#include <string_view>

namespace sys {

// The system's description of error `code` (Windows: FormatMessage, in the
// system's language; POSIX: strerror), without a trailing line end.
[[nodiscard]] std::string error_text(int code);

// `text`, in the system's code page, in code page 850; characters that code
// page lacks become '?'. POSIX keeps ASCII and writes '?' for the rest.
[[nodiscard]] std::string system_text_to_cp850(std::string_view text);

}  // namespace sys
