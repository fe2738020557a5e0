// Compiled into every test program. CTest runs each test through own-home.sh; a test program run
// by hand (one case picked with --gtest_filter, a Qt Test program on its own) gets a home and XDG
// folders of its own all the same, so that no run of a test reads or writes the settings and
// journals of whoever runs it. The folder goes when the program ends.
#ifndef _WIN32
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TOwnHome {
public:
    TOwnHome()
    {
        if (std::getenv("SONIKOR_OWN_HOME") != nullptr) {
            return;  // own-home.sh, or the test program this one was started by, gave one
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sonikor-test-home.XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            std::perror("a test program's own home can't be made");
            std::_Exit(2);
        }
        home = folder;
        owner = ::getpid();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        ::setenv("SONIKOR_OWN_HOME", home.c_str(), 1);
    }
    TOwnHome(const TOwnHome&) = delete;
    TOwnHome& operator=(const TOwnHome&) = delete;
    ~TOwnHome()
    {
        // Only by the program that made it: a forked child that ends leaves it to its parent.
        if (!home.empty() && ::getpid() == owner) {
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored);
        }
    }

private:
    std::string home;
    pid_t owner = 0;
};

const TOwnHome ownHome;

}  // namespace
#endif
