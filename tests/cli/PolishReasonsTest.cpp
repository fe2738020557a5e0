// The companion's Polish words for every reason are the window's: the build takes them from the
// window's table into the catalogue, and this shows that nothing is lost or worded otherwise on
// the way (the lengths in each form Polish has).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/PolishWords.h"
#include "cli/ReasonWords.h"
#include "platform/Translation.h"

namespace sonikor::cli {
namespace {

std::vector<TStayReason> EveryReason()
{
    using platform::NameProblemKind;
    std::vector<TStayReason> reasons;
    for (std::size_t i = 0; i < StayKindCount; ++i) {
        const auto kind = static_cast<TStayKind>(i);
        if (kind == TStayKind::NameNotAllowed || kind == TStayKind::NameTooLongFor) {
            continue;  // with their rules below
        }
        TStayReason reason = StayReason(kind, kind == TStayKind::MoveFailed ? EIO : 0);
        if (kind == TStayKind::UnderTemporaryName) {
            reason.Path = "/m/x.sonikor-move.mp3";
        }
        reasons.push_back(reason);
    }
    const std::vector<platform::NameProblem> rules = {
        {NameProblemKind::RefusedCharacter, ':', {}, 0},   {NameProblemKind::ControlCharacter, '\n', {}, 0},
        {NameProblemKind::EndsInDot, 0, {}, 0},            {NameProblemKind::EndsInBlank, 0, {}, 0},
        {NameProblemKind::DeviceName, 0, "CON", 0},        {NameProblemKind::NotAscii, 0, "ż", 0},
        {NameProblemKind::TooManyUtf16Units, 0, {}, 1},    {NameProblemKind::TooManyUtf16Units, 0, {}, 262},
        {NameProblemKind::TooManyUtf16Units, 0, {}, 301},  {NameProblemKind::TooManyBytes, 0, {}, 2},
        {NameProblemKind::TooManyBytes, 0, {}, 312},       {NameProblemKind::TooManyBytes, 0, {}, 256},
    };
    for (const platform::NameProblem& rule : rules) {
        reasons.push_back(NameRefusal(rule, "vfat"));
    }
    // A group of a run's summary: its kind and file system alone.
    reasons.push_back(TStayReason{TStayKind::NameTooLongFor, 0, {}, "ext4", {}});
    return reasons;
}

TEST(PolishReasons, TheCompanionSaysEachReasonInTheWindowsWords)
{
#ifndef SONIKOR_CATALOGUE
    GTEST_SKIP() << "built without gettext: English only";
#else
    ::setenv("LANG", "pl_PL.UTF-8", 1);
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        ::unsetenv(variable);
    }
    if (!platform::UseMessageCatalogue("sonikor-cli", SONIKOR_CATALOGUE)) {
        GTEST_SKIP() << "the locale pl_PL.UTF-8 is not installed (tools/setup.sh makes it)";
    }
    for (const TStayReason& reason : EveryReason()) {
        SCOPED_TRACE(ReasonText(reason));
        EXPECT_EQ(ShownReason(reason), PolishReason(reason));
        EXPECT_NE(ShownReason(reason), ReasonText(reason)) << "still English";
    }
#endif
}

}  // namespace
}  // namespace sonikor::cli
