// The screen's number format.
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "support/test_names.h"

namespace pelmorvian {
namespace {

struct Case {
  float value;
  const char* shown;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "{value " << testing::numberText(c.value) << ", shown " << testing::quoted(c.shown) << "}";
}

std::string words(const Case& c) { return testing::numberWords(c.value); }

class NumberFormatTest : public ::testing::TestWithParam<Case> {};

TEST_P(NumberFormatTest, PrintsAsTheScreenShowsIt) {
  EXPECT_EQ(formatNumber(GetParam().value), GetParam().shown) << GetParam().value;
}

const Case kCases[] = {
    // The four forms.
    Case{1, " 1 "}, Case{0.5f, " .5 "}, Case{-2.5f, "-2.5 "}, Case{1e8f, " 1E+08 "}, Case{0, " 0 "}, Case{-0.0f, " 0 "},
    Case{100, " 100 "}, Case{10, " 10 "}, Case{-0.25f, "-.25 "}, Case{360, " 360 "}, Case{-720, "-720 "},
    // Seven digits, rounded half up from the single's exact value.
    Case{1234567, " 1234567 "}, Case{9999999, " 9999999 "}, Case{1.0f / 3, " .3333333 "}, Case{2.0f / 3, " .6666667 "},
    Case{0.1f, " .1 "}, Case{44.875f, " 44.875 "}, Case{0.3875f, " .3875 "}, Case{19.999998f, " 20 "},
    Case{-123.4567f, "-123.4567 "},
    // More than seven integer digits: exponent form; 12345665 is a tie that rounds up.
    Case{12345678, " 1.234568E+07 "}, Case{12345665, " 1.234567E+07 "}, Case{1e7f, " 1E+07 "}, Case{-3e10f, "-3E+10 "},
    Case{std::numeric_limits<float>::max(), " 3.402823E+38 "},
    // Last digit below 10^-7: exponent form; at 10^-7 still fixed.
    Case{1e-7f, " .0000001 "}, Case{0.0123456f, " .0123456 "}, Case{1.5e-7f, " 1.5E-07 "},
    Case{0.01234567f, " 1.234567E-02 "}, Case{-1e-20f, "-1E-20 "}, Case{1e-30f, " 1E-30 "},
    Case{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "}};

INSTANTIATE_TEST_SUITE_P(Table, NumberFormatTest, ::testing::ValuesIn(kCases), testing::namedBy(kCases, words));

}  // namespace
}  // namespace pelmorvian
