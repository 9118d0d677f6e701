#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

/** Gives a test program folders of its own for as long as it lives.

    HOME and XDG_DATA_HOME point into a new temporary folder (made atomically, so parallel
    test processes never share one), which is removed again at the end; the news check
    never asks the real service, and no request is routed through a proxy, since test
    servers listen on the loopback interface only. Uses no framework code, so programs that
    link no framework can use it too.
*/
class IsolatedTestRun
{
public:
    explicit IsolatedTestRun (const char* name)
    {
        auto pattern = (std::filesystem::temp_directory_path() / (std::string (name) + "-XXXXXX")).string();

        if (mkdtemp (pattern.data()) != nullptr)
            home = pattern;

        if (! home.empty())
        {
            setenv ("HOME", home.c_str(), 1);
            setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        }

        setenv ("PLINTH_TEST_ISOLATED", "1", 1);

        for (auto* proxy : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
            unsetenv (proxy);
    }

    ~IsolatedTestRun()
    {
        std::error_code ignored;

        if (! home.empty())
            std::filesystem::remove_all (home, ignored);
    }

    bool isReady() const { return ! home.empty(); }
    const std::filesystem::path& getHome() const { return home; }

    IsolatedTestRun (const IsolatedTestRun&) = delete;
    IsolatedTestRun& operator= (const IsolatedTestRun&) = delete;

private:
    std::filesystem::path home;
};
