#include "ravek/src/xml.h"

#include "ravek/tests/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
namespace {

// Kept out of line, and its frame overwritten afterwards, so that no stale copy of the pointer
// on the stack keeps the tree reachable.
__attribute__((noinline)) void loseATree(std::string const& file) {
    ravek::xml::Node* volatile tree = ravek::xml::loadXML(file);
    tree = nullptr;
    (void)tree;
}

__attribute__((noinline)) void overwriteTheStack() {
    char volatile scratch[4096];
    for (char volatile& c : scratch)
        c = 0;
}

} // namespace
#endif

// The suppressions name the system's libraries; a leak of our own, allocated from expat's
// callbacks here, must still fail the program at its exit.
TEST(SanitizerOptionsDeath, ALeakOfOurOwnIsReportedDespiteTheSuppressions) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "Built without the sanitizers.";
#else
    testutil::TempDir dir;
    std::string file = dir.write("tree.xml", "<a><b c=\"d\"/><e/></a>");
    EXPECT_EXIT(
        {
            loseATree(file);
            overwriteTheStack();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "detected memory leaks.*allocated from:.*in ravek::xml::");
#endif
}
