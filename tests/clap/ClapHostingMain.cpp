#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The hosted plug-ins read and write their settings under the user's folders: every run
// gets folders of its own, never the user's real ones.
int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "plinth-clap-home-XXXXXX").string();
    const auto* home = mkdtemp (pattern.data());

    if (home == nullptr)
        return 1;

    setenv ("HOME", home, 1);
    setenv ("XDG_DATA_HOME", (std::filesystem::path (home) / ".local/share").c_str(), 1);

    // The hosted plug-ins never ask the real news service from a test.
    setenv ("PLINTH_TEST_ISOLATED", "1", 1);

    testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
