// Key scripts and the headless backend's delivery of their keys.
#include "backends/common/key_script.h"

#include <gtest/gtest.h>

#include <ostream>

#include "backends/headless/headless_platform.h"
#include "console/keyboard.h"
#include "console/program_end.h"
#include "support/printers.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

// Naming the element type here lets the tables write each key list as one call inside a GoodCase,
// with ch and ext entries and a bare ScriptKey side by side.
std::vector<ScriptKey> keys(std::initializer_list<ScriptKey> k) { return k; }
// The char is a code page 437 byte and not a Unicode value, so Enter is ch(13), Esc is ch(27) and
// Θ is ch('\xE9'). An after of 0 stands for a key with no {after N} before it.
ScriptKey ch(char c, std::uint64_t after = 0) { return {Key::character(c), after}; }
// Codes are PC scan codes: F1 to F10 run from 59 to 68, so {F3} is 61, and the arrows are 72 (up),
// 75 (left), 77 (right) and 80 (down).
ScriptKey ext(int code, std::uint64_t after = 0) { return {Key::extended(static_cast<ScanCode>(code)), after}; }

// The script is UTF-8, as the parser takes it, while the expected keys hold code page 437 bytes or
// scan codes. Marks have no field here; the KeyScriptMarksTest cases check those.
struct GoodCase {
  const char* script;
  std::vector<ScriptKey> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoodCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
  *os << "{script " << testing::quoted(c.script) << ", keys " << ::testing::PrintToString(c.expected) << "}";
}

// Turns a case into the text its test name is built from. BadCase has an overload of the same name
// further down, so the type of the table passed beside it to namedBy decides which one is meant.
std::string words(const GoodCase& c) { return testing::scriptWords(c.script); }

class KeyScriptTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(KeyScriptTest, Parses) {
  const Result<KeyScript> s = parseKeyScript(GetParam().script);
  // Stops the test on a parse error and prints its message, since the next line reaches into the
  // parsed script.
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s->keys, GetParam().expected) << GetParam().script;
}

// Some of these turn on small rules. In "{{}" the doubled brace types one '{' and the lone '}'
// types itself. Inside a comment or caption braces nest instead: in "{# press {F1}\n and
// {{Enter}}}d" the depth goes 1, 2, 1, 3, 1, 0, so the next key is d. An {after N} holds for one
// key, so in "{after 3}{Esc}x" the x has 0. With no key behind it, it becomes an entry with an
// empty Key, as in "a{after 2}\n", where the line break counts for nothing.
const GoodCase kGoodCases[] = {
    GoodCase{"", {}}, GoodCase{"ab", keys({ch('a'), ch('b')})}, GoodCase{"a\nb\r\n", keys({ch('a'), ch('b')})},
    GoodCase{"{{}", keys({ch('{'), ch('}')})}, GoodCase{"{F1}{F8}{F10}", keys({ext(59), ext(66), ext(68)})},
    GoodCase{"{Enter}{Esc}{Backspace}", keys({ch(13), ch(27), ch(8)})},
    GoodCase{"{Left}{Right}{Up}{Down}", keys({ext(75), ext(77), ext(72), ext(80)})},
    GoodCase{"{after 3}{Esc}x", keys({ch(27, 3), ch('x')})}, GoodCase{"{after 1}a", keys({ch('a', 1)})},
    GoodCase{"a{after 2}\n", keys({ch('a'), ScriptKey{Key{}, 2}})},
    GoodCase{"Θ█é ", keys({ch('\xE9'), ch('\xDB'), ch('\x82'), ch(' ')})}, GoodCase{"☺⌂", keys({ch(1), ch(127)})},
    // Names in any case, as people write them.
    GoodCase{"{enter}{ESC}{f3}{F10}{pageup}", keys({ch(13), ch(27), ext(61), ext(68), ext(73)})},
    GoodCase{"{AFTER 2}{esc}", keys({ch(27, 2)})},
    // Comments, captions and pauses are no keys.
    GoodCase{"a{# press {F1}\n and {{Enter}}}d{caption {F2}}", keys({ch('a'), ch('d')})},
    GoodCase{"{caption A}x{pause}{Caption}{PAUSE}", keys({ch('x')})}, GoodCase{"x{pause}", keys({ch('x')})},
    GoodCase{"{pause}x{after 3}", keys({ch('x'), ScriptKey{Key{}, 3}})},
    GoodCase{"x{goal primary sin 2 360 90,1}y", keys({ch('x'), ch('y')})}};

// GoogleTest wants parameter names that are unique in the suite and made of letters, digits and
// underscores, so a raw script such as "{F1}{F8}" could not serve as its own name.
INSTANTIATE_TEST_SUITE_P(Table, KeyScriptTest, ::testing::ValuesIn(kGoodCases), testing::namedBy(kGoodCases, words));

// The error is the full message and is compared whole, so changing a word, a place or a suggested
// name in the parser means changing the table too.
struct BadCase {
  const char* script;
  const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << "{script " << testing::quoted(c.script) << ", error " << testing::quoted(c.error) << "}";
}

std::string words(const BadCase& c) { return testing::scriptWords(c.script); }

class KeyScriptErrorTest : public ::testing::TestWithParam<BadCase> {};

// A failed parse must give exactly the expected sentence. The place in it matters beyond display,
// because placeOfFault reads the line and column back out of the message.
TEST_P(KeyScriptErrorTest, NamesTheFaultAndItsPosition) {
  const Result<KeyScript> s = parseKeyScript(GetParam().script);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.error(), GetParam().error);
}

// Columns count characters, not bytes: é takes two bytes, yet in "é{Tab}" the fault is at column
// 2. A fault in a mark is placed at its opening brace, but a bad character in a caption at the
// character itself. Comments are looked through when marks are checked against each other: the
// first goal of the repeated primary takes 28 columns and "{# and}" 7, so the second is reported
// at column 36. The 40 characters kept of a long mark are counted after its brace, with each run
// of white space already made one blank.
const BadCase kBadCases[] = {
    BadCase{"ab{F13}", "unknown key {F13} at line 1, column 3; the nearest known name is {F1}"},
    BadCase{"{Entr}", "unknown key {Entr} at line 1, column 1; the nearest known name is {Enter}"},
    BadCase{"é{Tab}",
            "unknown key {Tab} at line 1, column 2; the grapher has no use for that key, and no script types it"},
    BadCase{"{Space}", "unknown key {Space} at line 1, column 1; a blank is typed as it stands: ' '"},
    BadCase{"{Return}", "unknown key {Return} at line 1, column 1; here it is {Enter}"},
    BadCase{"{PgDn}", "unknown key {PgDn} at line 1, column 1; here it is {PageDown}"},
    BadCase{"{ caption x}",
            "unknown key { caption x} at line 1, column 1; a mark begins right after its brace: {caption x}"},
    BadCase{"{ F1}", "unknown key { F1} at line 1, column 1; a mark begins right after its brace: {F1}"},
    BadCase{"{F01}", "unknown key {F01} at line 1, column 1; the nearest known name is {F1}"},
    BadCase{"{}", "unknown key {} at line 1, column 1; the nearest known name is {Up}"},
    BadCase{"{captoin Look}",
            "unknown key {captoin Look} at line 1, column 1; the nearest known name is {caption TEXT}"},
    BadCase{"{pasue}", "unknown key {pasue} at line 1, column 1; the nearest known name is {pause}"},
    BadCase{"{caption a\x07}", "a caption may not hold the control character U+0007 at line 1, column 11"},
    BadCase{"{caption \xC3}", "malformed UTF-8 at line 1, column 10"},
    BadCase{"x{pause}{after 3}{Esc}",
            "{pause} at line 1, column 2 comes before {after 3}: a replay cannot stop in the middle of a plot"},
    BadCase{"{pause}{# why}{after 3}",
            "{pause} at line 1, column 1 comes before {after 3}: a replay cannot stop in the middle of a plot"},
    BadCase{"{after 3}{pause}{Esc}",
            "{pause} at line 1, column 10 comes after {after 3}: a replay cannot stop in the middle of a plot"},
    BadCase{"x{Enter", "unclosed { at line 1, column 2"},
    BadCase{"{# press {F1} for help", "unclosed { at line 1, column 1"},
    BadCase{"{F1}{Enter}{Esc}{#", "unclosed { at line 1, column 17"},
    BadCase{"{caption no end in sight", "unclosed { at line 1, column 1"},
    BadCase{"ab{caption x {Esc} y", "unclosed { at line 1, column 3"},
    BadCase{"{after 0}a", "{after 0} is out of range (N from 1 to 1000000000000) at line 1, column 1"},
    BadCase{"{after x}a", "unknown key {after x} at line 1, column 1; the nearest known name is {after N}"},
    BadCase{"{after 2}{after 3}a", "{after 3} follows another {after} at line 1, column 10"},
    BadCase{"a€", "character '€' (U+20AC) is not in code page 437 at line 1, column 2"},
    BadCase{"\t", "character (U+0009) is not in code page 437 at line 1, column 1"},
    BadCase{"{# \xFF\n}x", "malformed UTF-8 at line 1, column 4"},
    BadCase{"a\xFF", "malformed UTF-8 at line 1, column 2"}, BadCase{"\xC3", "malformed UTF-8 at line 1, column 1"},
    // Lines end at a line feed, a carriage return or both; a mark may run over several.
    BadCase{"ab\ncd{F13}", "unknown key {F13} at line 2, column 3; the nearest known name is {F1}"},
    BadCase{"a\r\n\r\nb{F13}", "unknown key {F13} at line 3, column 2; the nearest known name is {F1}"},
    BadCase{"a\rb{F13}", "unknown key {F13} at line 2, column 2; the nearest known name is {F1}"},
    BadCase{"{# one\ntwo}\n{caption three\nfour \x07}",
            "a caption may not hold the control character U+0007 at line 4, column 6"},
    BadCase{"é\né€", "character '€' (U+20AC) is not in code page 437 at line 2, column 2"},
    // Goals: a function as the F1 dialog takes it, or the reason it cannot be read.
    BadCase{"{goal}",
            "{goal} at line 1, column 1: it reads {goal primary TYPE A P H,V} or {goal secondary TYPE A P H,V}"},
    BadCase{"{goal third sin 1 360 0,0}",
            "{goal third sin 1 360 0,0} at line 1, column 1: it reads {goal primary "
            "TYPE A P H,V} or {goal secondary TYPE A P H,V}"},
    BadCase{"{goal primary sin 1 360}",
            "{goal primary sin 1 360} at line 1, column 1: the function lacks its shifts; "
            "it reads {goal primary TYPE A P H,V} or {goal secondary TYPE A P H,V}"},
    BadCase{"{goal primary}",
            "{goal primary} at line 1, column 1: the function lacks its type; it reads {goal "
            "primary TYPE A P H,V} or {goal secondary TYPE A P H,V}"},
    BadCase{
        "a\n {goal primary sine 1 360 0,0}",
        "{goal primary sine 1 360 0,0} at line 2, column 2: the type sine is none of SIN, COS, TAN, CSC, SEC and COT"},
    BadCase{"{goal primary sin 0 360 0,0}",
            "{goal primary sin 0 360 0,0} at line 1, column 1: the amplitude may not be 0"},
    BadCase{"{goal primary sin two 360 0,0}",
            "{goal primary sin two 360 0,0} at line 1, column 1: the amplitude two is not a number"},
    BadCase{"{goal primary sin 1 -90 0,0}",
            "{goal primary sin 1 -90 0,0} at line 1, column 1: the period -90 is not above 0"},
    BadCase{"{goal primary sin 1 0 0,0}",
            "{goal primary sin 1 0 0,0} at line 1, column 1: the period 0 is not above 0"},
    BadCase{"{goal primary sin 1 1e99 0,0}",
            "{goal primary sin 1 1e99 0,0} at line 1, column 1: the period 1e99 is out of range (beyond 3.4e38)"},
    BadCase{"{goal primary sin 1e39 360 0,0}",
            "{goal primary sin 1e39 360 0,0} at line 1, column 1: the amplitude 1e39 is out of range (beyond 3.4e38)"},
    BadCase{
        "{goal primary sin 1 360 0, -1e39}",
        "{goal primary sin 1 360 0, -1e39} at line 1, column 1: the shifts 0, -1e39 are out of range (beyond 3.4e38)"},
    // A long mark is quoted on one line, cut after 40 characters.
    BadCase{"{goal primary\n  sin 1 360 0,0 and a great deal more}",
            "{goal primary sin 1 360 0,0 and a great d\xE2\x80\xA6} at line 1, column 1: the shifts 0,0 and a great "
            "deal more are not two numbers H,V"},
    BadCase{"x\n{goal primary\n sin 1.0000000000 360.0000000000 0,0}{after 3}{Esc}",
            "{goal primary sin 1.0000000000 360.000000\xE2\x80\xA6} at line 2, column 1 comes before {after 3}: a "
            "replay cannot stop in the middle of a plot"},
    BadCase{"{goal primary sin 1 360 90}",
            "{goal primary sin 1 360 90} at line 1, column 1: the shifts 90 are not two numbers H,V"},
    BadCase{"{goal primary sin 1 360 0,0,0}",
            "{goal primary sin 1 360 0,0,0} at line 1, column 1: the shifts 0,0,0 are not two numbers H,V"},
    BadCase{"{goal primary sin 1 360 0,0}{# and}{goal PRIMARY cos 1 360 0,0}",
            "{goal PRIMARY cos 1 360 0,0} at line 1, column 36: this goal already asks for a primary"},
    BadCase{"{goal primary sin 1 360 0,0}{after 3}{Esc}",
            "{goal primary sin 1 360 0,0} at line 1, column 1 comes before "
            "{after 3}: a replay cannot stop in the middle of a plot"},
    BadCase{"{after 3}{goal primary sin 1 360 0,0}{Esc}",
            "{goal primary sin 1 360 0,0} at line 1, column 10 comes after "
            "{after 3}: a replay cannot stop in the middle of a plot"},
    BadCase{"{gaol primary sin 1 360 0,0}",
            "unknown key {gaol primary sin 1 360 0,0} at line 1, column 1; the nearest "
            "known name is {goal primary TYPE A P H,V}"},
    BadCase{"{ goal primary sin 1 360 0,0}",
            "unknown key { goal primary sin 1 360 0,0} at line 1, column 1; a mark "
            "begins right after its brace: {goal primary sin 1 360 0,0}"}};

// Both overloads of words are visible here, and kBadCases selects the one for BadCase.
INSTANTIATE_TEST_SUITE_P(Table, KeyScriptErrorTest, ::testing::ValuesIn(kBadCases), testing::namedBy(kBadCases, words));

TEST(KeyScriptMarksTest, CaptionsAndPausesStandBeforeTheKeyThatFollowsThem) {
  // The caption is written with a double blank, a line break with a tab, and a blank before its
  // closing brace. Runs of white space become one blank, the ends are trimmed, and the braces
  // around height stay.
  const Result<KeyScript> s =
      parseKeyScript("{caption  Amplitude:\n\tthe {height} }{F1}{pause}{Enter}{caption}{pause}");
  ASSERT_TRUE(s.ok()) << s.error();
  using K = ScriptMark::Kind;
  // The first number of a mark is the index of the key it stands before: {F1} is key 0 and {Enter}
  // key 1. The last two marks carry 2, the number of keys, because no key follows them. Marks at
  // the same index keep their order in the script.
  const std::vector<ScriptMark> expected = {
      {0, K::kCaption, "Amplitude: the {height}"}, {1, K::kPause, ""}, {2, K::kCaption, ""}, {2, K::kPause, ""}};
  EXPECT_EQ(s->marks, expected);
}

TEST(KeyScriptMarksTest, GoalMarksInARowAreOneGoalBeforeTheKeyThatFollowsThem) {
  // The line break inside the first goal, and the line break and comment between the two goals, do
  // not split the pair; the {F5} key does, so the third goal starts a new one.
  const Result<KeyScript> s = parseKeyScript(
      "{F1}\n{caption Reach it}{goal Primary COS -2.5\n  720 90, -1}\n{# linked}{goal secondary tan .5 180 -45,1e1}"
      "{F5}{goal primary sec 1 360 0,0}");
  ASSERT_TRUE(s.ok()) << s.error();
  using K = ScriptMark::Kind;
  ScriptGoal pair{
      .primary = {"COS", -2.5F, 720, 90, -1}, .secondary = {"TAN", 0.5F, 180, -45, 10}, .line = 2, .end = 105};
  // {F5} takes 4 more and this goal 28, which gives 137, the length of the whole script. An empty
  // secondary means that just a primary is asked for.
  ScriptGoal single{.primary = {"SEC", 1, 360, 0, 0}, .secondary = {}, .line = 4, .end = 137};
  const std::vector<ScriptMark> expected = {
      {1, K::kCaption, "Reach it", {}}, {1, K::kGoal, "", pair}, {2, K::kGoal, "", single}};
  EXPECT_EQ(s->marks, expected);
  // Goals come back in script order, with the caption left out.
  EXPECT_EQ(scriptGoals(*s), (std::vector<ScriptGoal>{pair, single}));
  // A goal is a step point, and no key.
  EXPECT_EQ(formatKeyScript(s->keys), "{F1}{F5}");
}

TEST(KeyScriptMarksTest, ACaptionHoldsAThousandCharactersAtMost) {
  // 999 letters and one é are 1000 characters but 1001 bytes, so a limit counted in bytes would
  // refuse this caption.
  const std::string longest = std::string(999, 'a') + "é";
  EXPECT_EQ(parseKeyScript("{caption " + longest + "}")->marks.at(0).caption, longest);
  EXPECT_EQ(parseKeyScript("x{caption " + longest + "b}").error(),
            "the caption at line 1, column 2 has 1001 characters; a caption may hold 1000");
}

// As Notepad saves a script: a byte-order mark first, Windows line ends. Neither is a key, and
// places are counted as the editor shows them.
TEST(KeyScriptMarksTest, AByteOrderMarkAndWindowsLineEndsAreNotKeys) {
  const Result<KeyScript> s = parseKeyScript("\xEF\xBB\xBF{F1}sin{Enter}\r\n2{Enter}\r\n");
  ASSERT_TRUE(s.ok()) << s.error();
  // The line breaks here are the formatter's own, one after each {Enter}; those of the script were
  // dropped in parsing.
  EXPECT_EQ(formatKeyScript(s->keys), "{F1}sin{Enter}\n2{Enter}\n");
  // The literal is split because a and b are hexadecimal digits: written together, \xBFab would be
  // read as a single escape. Column 3 shows that the leading mark takes up no column.
  EXPECT_EQ(parseKeyScript("\xEF\xBB\xBF"
                           "ab{F13}")
                .error(),
            "unknown key {F13} at line 1, column 3; the nearest known name is {F1}");
  // Elsewhere it is a character like any other, and not one of code page 437.
  EXPECT_EQ(parseKeyScript("a\xEF\xBB\xBF").error(),
            "character '\xEF\xBB\xBF' (U+FEFF) is not in code page 437 at line 1, column 2");
}

// Each key's place is where an editor shows it: its character, its '{', or, for the end of the
// run, its {after N}; and a fault's place is read back from its message alone.
TEST(KeyScriptPlacesTest, EachKeyIsPlacedAtItsLineAndColumn) {
  const Result<KeyScript> s = parseKeyScript("\xEF\xBB\xBF{# a\r\nb}°{{\r\n{F1}\r\rx{caption é}{after 5}y{after 7}");
  ASSERT_TRUE(s) << s.error();
  const std::vector<ScriptPlace> expected = {{2, 3}, {2, 4}, {3, 1}, {5, 1}, {5, 22}, {5, 23}};
  EXPECT_EQ(s->places, expected);
  // Places run parallel to keys, index for index, with the end of the run counted as a key.
  ASSERT_EQ(s->keys.size(), expected.size());
  EXPECT_TRUE(s->keys.back().ends());

  const Result<KeyScript> bad = parseKeyScript("ab\n{x at line 9, column 9}");
  ASSERT_FALSE(bad);
  EXPECT_EQ(placeOfFault(bad.error()), (ScriptPlace{2, 1}));
  EXPECT_EQ(placeOfFault(parseKeyScript("x\r\n{F1").error()), (ScriptPlace{2, 1}));
  EXPECT_EQ(placeOfFault("no place here"), std::nullopt);
}

// Names are written in their standard case whatever the script used, and comments, captions and
// pauses disappear.
TEST(KeyScriptFormatTest, WritesCanonicalNamesAndNoMarks) {
  EXPECT_EQ(formatKeyScript(parseKeyScript("{f1}{# set up}{caption Look}s{ENTER}{pause}{pagedown}")->keys),
            "{F1}s{Enter}\n{PageDown}");
}

// {after 3} lets two polls come back empty and gives Esc at the third; {after 2} then needs two
// more. Once the keys are used up a poll still returns empty, and it is the wait that ends the
// run.
TEST(HeadlessPlatformTest, AKeyHeldBackByAfterComesAtTheNthNonWaitingPoll) {
  HeadlessPlatform p(parseKeyScript("{after 3}{Esc}{after 2}x")->keys);
  EXPECT_EQ(p.pollKey().text(), "");
  EXPECT_EQ(p.pollKey().text(), "");
  EXPECT_EQ(p.pollKey().text(), "\x1b");
  // Counting starts again from the key just taken.
  EXPECT_EQ(p.pollKey().text(), "");
  EXPECT_EQ(p.pollKey().text(), "x");
  EXPECT_EQ(p.pollKey().text(), "");
  EXPECT_THROW(p.waitKey(), ProgramEnd);
}

// With no key behind it, {after 3} throws at the third poll, where a held-back key would have been
// returned.
TEST(HeadlessPlatformTest, AnAfterWithNoKeyEndsTheRunAtItsPollOrAtAWaitBeforeIt) {
  HeadlessPlatform plot(parseKeyScript("a{after 3}")->keys);
  EXPECT_EQ(plot.waitKey().text(), "a");
  EXPECT_EQ(plot.pollKey().text(), "");
  EXPECT_EQ(plot.pollKey().text(), "");
  EXPECT_THROW(plot.pollKey(), ProgramEnd);

  HeadlessPlatform waiting(parseKeyScript("{after 3}")->keys);
  EXPECT_EQ(waiting.pollKey().text(), "");
  // One poll has been made out of three, but a wait does not let the count run on. Having a time
  // limit makes no difference: the run ends instead of the wait timing out.
  EXPECT_THROW(waiting.waitKeyUntil(1), ProgramEnd);
}

// The entry with an empty Key and 17 is written as a bare {after 17}. The line break after it is
// no key, so parsing finds nothing for it to hold back and restores the same end of the run. This
// is what lets recorded keys be written out and replayed unchanged.
TEST(KeyScriptFormatTest, AnEndOfTheRunIsItsAfterAloneAndParsesBack) {
  const std::vector<ScriptKey> recorded = keys({ext(59), ch('s'), ch(13), ch(27, 40), ScriptKey{Key{}, 17}});
  EXPECT_EQ(formatKeyScript(recorded), "{F1}s{Enter}\n{after 40}{Esc}{after 17}\n");
  EXPECT_EQ(parseKeyScript(formatKeyScript(recorded))->keys, recorded);
}

// The two ways of asking treat keys differently: polling gives out just keys held back by {after
// N}, and then at their count, while waiting takes the next key whatever its count. So b comes
// after one poll although its mark says 5.
TEST(HeadlessPlatformTest, KeysArriveWhenTheProgramWaits) {
  HeadlessPlatform p(parseKeyScript("a{after 5}b")->keys);
  // A plain key never comes by polling.
  EXPECT_EQ(p.pollKey().text(), "");
  EXPECT_EQ(p.waitKey().text(), "a");
  // A held-back key arrives early when the program waits for it.
  EXPECT_EQ(p.pollKey().text(), "");
  EXPECT_EQ(p.waitKey().text(), "b");
  // The exception is caught by hand because its contents matter: running out of keys is an
  // ordinary end, with exit code 0 and nothing to report.
  try {
    p.waitKey();
    FAIL() << "an empty script should end the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.message, "");
  }
}

// A length of 0 is the stop, and it is logged like the other tones.
TEST(HeadlessPlatformTest, LogsTonesInPlainDecimals) {
  HeadlessPlatform p({});
  p.playTone(800, 1);
  p.playTone(100, 4);
  p.playTone(1000, 0.5);
  p.playTone(600, 0);
  EXPECT_EQ(formatTones(p.tones()), "800 1\n100 4\n1000 0.5\n600 0\n");
  // Tones follow one another in virtual time; the stop ends the third at once, as in the window.
  EXPECT_NEAR(p.now(), 5 / kTicksPerSecond, 1e-12);
}

}  // namespace
}  // namespace pelmorvian
