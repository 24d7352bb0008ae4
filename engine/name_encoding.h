// Member name encodings: which character set a stored name is in, and its
// conversion to UTF-8.
//
// A name whose general purpose flag has bit 11 set is UTF-8. Without it, a
// name written on FAT, HPFS or NTFS is in code page 437, the character set of
// the MS-DOS console that those archivers followed; a name from any other
// host is taken as stored (Unix and macOS tools write their own, usually
// UTF-8, bytes). Plain-ASCII names are the same in every case and are never
// touched. The conversions write into caller-owned fixed buffers (no
// allocation) and cut only between whole characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class NameEncoding {
  as_stored,  // bytes kept as they are
  utf8,       // flag bit 11
  cp437,      // FAT, HPFS, NTFS host without the flag
};

// The encoding of a member name by its flag word and host byte (0..255).
[[nodiscard]] NameEncoding name_encoding(unsigned flags, unsigned host);

// The Unicode character of one code page 437 byte (bytes below 0x80 are ASCII).
[[nodiscard]] char16_t cp437_to_unicode(std::uint8_t byte);

struct ConvertedName {
  std::size_t length = 0;  // bytes written to the output
  bool cut = false;        // the output was too small for the whole name
};

// Code page 437 text as UTF-8 in out (no terminator written).
ConvertedName cp437_to_utf8(std::span<const std::uint8_t> in, std::span<char> out);

// True when text is well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool utf8_is_valid(std::span<const std::uint8_t> text);

// True when every byte is below 0x80.
[[nodiscard]] bool text_is_ascii(std::span<const std::uint8_t> text);

// Length of the longest prefix of UTF-8 text that fits limit bytes and ends
// on a character boundary.
[[nodiscard]] std::size_t utf8_cut_length(std::span<const std::uint8_t> text, std::size_t limit);

enum class NameSource {
  as_read,       // no change: ASCII, UTF-8 by its flag, or another host's bytes
  unicode_path,  // the Unicode path extra field (its CRC matched the stored name)
  cp437,         // converted from code page 437
};

struct NameResult {
  NameSource source = NameSource::as_read;
  bool cut = false;  // the converted name did not fit and was cut at a character boundary
  bool holds_nul =
      false;  // the name's source (stored name or Unicode path field) has a NUL byte within its length
};

// The member name the engine works with, rewritten in place. `name` holds the
// name as read (already lowercased where the host asks for it),
// NUL-terminated, with room for name.size() - 1 bytes; `stored` is the
// header's name exactly as stored, whose CRC the Unicode path field must
// carry; `extra` is the header's extra field. A good Unicode path replaces
// the name as it is (it is the name the archiver was given, in its case).
NameResult member_name_to_utf8(std::span<char> name, std::span<const std::uint8_t> stored,
                               NameEncoding encoding, std::span<const std::uint8_t> extra);
