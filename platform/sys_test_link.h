// Symbolic links for tests (test programs only).
//
// Tests of the engine's refusal to follow links need links, and std::filesystem
// of MinGW cannot make them. On Windows a link is made with
// CreateSymbolicLinkW; under Wine 8 that call is a stub that reports success
// and makes nothing, so the link is then made from the Unix side (Wine runs
// /bin/ln for a Windows program, on the paths wine_get_unix_file_name gives).
// Wine shows a Unix link to a directory as a directory with the reparse-point
// attribute, as Windows shows a directory link, but a link to a file as the
// file itself and a dangling link as nothing: for those a Windows program
// under Wine cannot tell that a link is there (checked by hand with Wine 8:
// GetFileAttributesW gives the file's attributes, or none). Such links are
// not made there. Wine also follows a link when it deletes one
// (RemoveDirectoryW empties and removes the target directory, DeleteFileW
// deletes the target file), so links are removed through
// remove_test_link, from the Unix side, before a test's folder is cleaned
// up. The result says which case holds, so a test can check what the system
// lets it see. The product is built without this (VOK_TEST_SEAMS).
#pragma once

#if defined(VOK_TEST_SEAMS)

#include <string>

namespace sys {

enum class TestLink {
  made,       // the link exists and the file calls report it as a link
  invisible,  // the link exists but this system shows it as its target (or as nothing)
  failed,     // no link could be made
};

// Makes `link` a symbolic link to `target` (both absolute paths; `directory`
// when the target is one, or is to be one). `why` receives the reason for
// any result but `made`.
[[nodiscard]] TestLink make_test_link(const std::string& target, const std::string& link, bool directory,
                                      std::string& why);

// Removes a link that make_test_link made, never its target; false when it
// is still there.
bool remove_test_link(const std::string& link, bool directory);

}  // namespace sys

#endif
