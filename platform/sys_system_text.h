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

// The product's settings files are read by VOK itself, a program of the
// system's ANSI code page, while this program takes UTF-8 as its ANSI code
// page (its manifest says so; Windows before 10 version 1903 ignores that,
// and then the two are the same). A path goes into such a file in the
// product's code page and comes out of one in the program's. POSIX: the
// two are the same.
//
// `text` (the program's code page) in the product's; false, and `out`
// unchanged, when a character lacks there or would only be approximated.
[[nodiscard]] bool system_text_to_product(std::string_view text, std::string& out);
// `text`, read from a product file, in the program's code page.
[[nodiscard]] std::string product_text_to_system(std::string_view text);

}  // namespace sys
