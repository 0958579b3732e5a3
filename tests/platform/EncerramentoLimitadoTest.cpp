#include "platform/EncerramentoLimitado.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Whatever holds a program after its windows closed (a detach waiting on a link that stopped
// answering never returns), the process ends within the limit, with the program's status, and
// says why on standard error.
TEST(EncerramentoLimitadoTest, AProcessHeldAfterItsWindowsEndsWithinTheLimitWithItsStatus)
{
    // The child is started anew: a forked copy of a process with the toolkit's threads is not safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::EncerramentoLimitado::Armar(7, std::chrono::milliseconds(300));
            // A second call changes nothing.
            platform::EncerramentoLimitado::Armar(0, std::chrono::hours(1));
            std::this_thread::sleep_for(std::chrono::seconds(60));
            std::exit(0);
        },
        ::testing::ExitedWithCode(7), "o encerramento passou do limite");
}

} // namespace
