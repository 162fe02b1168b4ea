// Test main for the plain C++ test programs: the C library's locale is taken from the environment
// first, as a host process (1C, Quorbin) has it, so the code under test meets the user's decimal
// comma here too (make test runs under ru_RU.UTF-8).
#include <gtest/gtest.h>
#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
