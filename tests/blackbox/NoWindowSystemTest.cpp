// The program started where there is no window system at all: no X display
// and no Wayland socket. It must say so in one line and end normally.
#include "Processes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct NoDisplayCase {
    const char* name;
    const char* display;  // DISPLAY as the program gets it
};

// No display named at all, and one named that nobody serves.
void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

const NoDisplayCase noDisplayCases[] = {
    {"NoneNamed", ""},
    {"NamedButNotThere", ":4093"},
};

class NoWindowSystemTest : public ::testing::TestWithParam<NoDisplayCase> {};

}  // namespace

// Catches the abort with a core dump (exit 134) after Qt's fatal message,
// a process that hangs on without a window, and a screenful of Qt's
// messages instead of one line that says what is missing.
TEST_P(NoWindowSystemTest, OneLineAndExitCodeZero)
{
    // The game's own runtime folder holds no Wayland socket, and the
    // platform is Qt's choice, as on a machine without a desktop.
    GameProcess game(GetParam().display, {});
    const auto code = game.WaitForExit(20s);
    ASSERT_TRUE(code.has_value()) << "the program still runs without a window system";
    EXPECT_EQ(*code, 0) << "stderr:\n" << game.Stderr();
    std::vector<std::string> lines;
    std::istringstream in(game.Stderr());
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << "stderr:\n" << game.Stderr();
    EXPECT_EQ(lines[0].rfind("korvan-memo: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("no window system"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Displays, NoWindowSystemTest, ::testing::ValuesIn(noDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });
