// Replays the committed fuzz seeds and regression inputs through a fuzz target in the ordinary
// builds, so that every input that once found a fault is checked again by every test run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace sonikor {
namespace {

TEST(FuzzReplay, EverySeedRunsCleanly)
{
    std::size_t replayed = 0;
    std::istringstream folders(SONIKOR_FUZZ_SEEDS);
    for (std::string folder; std::getline(folders, folder, '|');) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            const std::string bytes = test::ReadFile(entry.path().string());
            // A failed property or a sanitizer finding ends the program, failing the test.
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
}

}  // namespace
}  // namespace sonikor
