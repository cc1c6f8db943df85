// What an error report says about a failure that was not ours: a sentence, never the library's
// internal text (function names, indexes, sizes).
#include "errortrap.h"
#include "fakemessageboxes.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace tessa::testing {
namespace {

// Each case pairs a stored exception with the sentence describeFailure is expected to give; an
// exception of a non-standard type, such as the int 42, is expected to fall under "Unexpected
// error".
TEST(FailureDescriptions, LibraryExceptionsBecomeSentences)
{
    std::vector<int> two(2);
    const struct
    {
        std::exception_ptr error;
        const char *expected;
    } cases[] = {
        {std::make_exception_ptr(Failure(QStringLiteral("Path not found"))), "Path not found"},
        {std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
        {std::make_exception_ptr(std::bad_array_new_length()), "Out of memory"},
        {std::make_exception_ptr(std::length_error("basic_string::_M_create")), "Out of memory"},
        {[&] {
             // Throwing from a real vector::at makes the case carry the library's own message
             // text; index 5 on a size of 2 always throws, so the null pointer below is never
             // returned.
             try {
                 (void)two.at(5); // "vector::_M_range_check: __n (which is 5) >= this->size() (which is 2)"
             } catch (...) {
                 return std::current_exception();
             }
             return std::exception_ptr();
         }(),
         "Subscript out of range"},
        {std::make_exception_ptr(std::system_error(ENOENT, std::generic_category(), "open /x/y")),
         "No such file or directory"},
        {std::make_exception_ptr(std::runtime_error("QMap::operator[]: internal state 0x7f")), "Unexpected error"},
        {std::make_exception_ptr(42), "Unexpected error"},
    };
    // Streaming the expected text names the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(describeFailure(c.error), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(FailureDescriptions, TheTrapShowsTheSentence)
{
    FakeMessageBoxes boxes;
    // The trap's context text is expected to follow the sentence after a CR LF.
    Trap trap(QStringLiteral("in Tessaplay2021/08/31.Form1.Form_Load "));
    trap.step(100, [] { (void)std::vector<int>().at(3); });
    // Checking the count first keeps shown[0] in range and proves that one failure shows exactly
    // one box.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Subscript out of range\r\nin Tessaplay")))
        << boxes.shown[0].text.toStdString();
}

} // namespace
} // namespace tessa::testing
