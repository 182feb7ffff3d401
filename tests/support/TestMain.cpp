// The entry of every test program: GoogleTest's own, except that a run which selects no test fails.
// Each CTest case runs one program with a filter; a filter that names no test (a case misread from
// its source, a test renamed) would otherwise pass having checked nothing.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (GTEST_FLAG_GET(list_tests))
        return result;
    if (result == 0 && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::printf("No test matches the filter \"%s\": nothing was checked.\n",
                    GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return result;
}
