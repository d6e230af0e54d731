// The tests' own wait for a task: answers, hands on a failure, and ends a hang.
#include "fakes.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <stdexcept>

namespace mivo::testing {
namespace {

using namespace std::chrono_literals;

QCoro::Task<int> answerLater(int value) {
    co_await QCoro::sleepFor(10ms);
    co_return value;
}

QCoro::Task<> failLater() {
    co_await QCoro::sleepFor(10ms);
    throw std::runtime_error("refused");
}

QCoro::Task<> neverEnds() {
    co_await QCoro::sleepFor(24h);
}

TEST(WaitFor, AnswersWhatTheTaskGives) {
    EXPECT_EQ(mivo::testing::waitFor(answerLater(7)), 7);
}

TEST(WaitFor, HandsOnTheTasksFailure) {
    EXPECT_THROW(mivo::testing::waitFor(failLater()), std::runtime_error);
}

TEST(WaitForDeathTest, EndsTheTestProgramWhenTheTaskHangs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(mivo::testing::waitFor(neverEnds(), 200ms), "no answer within 200 ms");
}

} // namespace
} // namespace mivo::testing
