// Symbolic links for tests, POSIX (see sys_test_link.h).
#include "platform/sys_test_link.h"

#if defined(VOK_TEST_SEAMS)

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sys {

TestLink make_test_link(const std::string& target, const std::string& link, bool /*directory*/,
                        std::string& why) {
  // The directory flag is unused because symlink makes the same link for file and directory
  // targets; on failure why gets strerror's text.
  if (::symlink(target.c_str(), link.c_str()) == 0) return TestLink::made;
  why = std::string("symlink: ") + std::strerror(errno);
  return TestLink::failed;
}

bool remove_test_link(const std::string& link, bool /*directory*/) {
  // A link that is already gone counts as removed.
  return ::unlink(link.c_str()) == 0 || errno == ENOENT;
}

}  // namespace sys

#endif
