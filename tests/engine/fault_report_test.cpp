// A memory fault in a program that ran the engine must still be reported as
// what it is. The engine once installed its own SIGSEGV handler on every
// run, so a crash anywhere after a run (in a test binary, in a fuzzer) ended
// with "zipfile probably corrupt" and exit status 3, and a sanitizer never
// got to print its report. Only the `unpak` program installs the handler now.
//
// The child of the death test runs the engine, then writes to an address in
// the unmapped first page. Under AddressSanitizer its report and exit status
// must come through; without a sanitizer the process must die of the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <memory>

#include "support/engine_runner.h"

#if defined(__SANITIZE_ADDRESS__)
#define VOK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOK_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

#if !defined(_WIN32)
// Read at run time, so the compiler cannot see the null page and replace the
// store with a trap instruction of its own.
volatile std::uintptr_t unmapped_address = 16;

void run_engine_then_fault() {
  auto state = std::make_unique<EngineState>();
  const enginetest::RunOutput r = enginetest::run(*state, {"unpak"});  // the usage summary
  if (r.result != ok) std::_Exit(100);
  *reinterpret_cast<volatile int*>(unmapped_address) = 1;
  std::_Exit(101);  // not reached
}
#endif

TEST(FaultReport, FaultAfterAnEngineRunReachesTheSanitizerOrTheSystem) {
#if defined(_WIN32)
  GTEST_SKIP() << "no signal-based sanitizer on the Windows build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(VOK_ADDRESS_SANITIZER)
  EXPECT_EXIT(run_engine_then_fault(), testing::ExitedWithCode(1), "AddressSanitizer: SEGV");
#else
  EXPECT_EXIT(run_engine_then_fault(), testing::KilledBySignal(SIGSEGV), "");
#endif
#endif
}

}  // namespace
