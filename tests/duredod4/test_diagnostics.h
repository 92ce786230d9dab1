#pragma once

#include <gtest/gtest.h>

#include <string>

// Runs `action` and returns what it wrote to the error stream.
template <typename Action>
std::string CapturedStderrOf(const Action& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
