// F1: the set-up dialog's questions, places, tones and refusals, run headless through the loop.
#include "dialogs/setup_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

// The answers are type, amplitude, period, shifts and colour set, in the order asked. Later tests
// put this in front of their own keys to start with a primary in place.
constexpr const char* kPrimary = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";

// Lets an expected sequence be written as frequencies alone: 100 lasts 4 and the others last 1.
std::vector<Tone> tones(std::initializer_list<int> frequencies) {
  std::vector<Tone> out;
  for (const int f : frequencies) out.push_back({f, f == 100 ? 4.0 : 1.0});
  return out;
}

// Row 26 + r of the message area, and the glyph attribute of one of its cells, on a captured screen.
std::string row(const Framebuffer& f, int r) { return Session::text(f, 26 + r, 1, 56); }
int attribute(const Framebuffer& f, int r, int column) { return Session::attribute(f, 26 + r, column); }

TEST(SetupDialogTest, PrimaryPathAsksFiveQuestionsAtTheirPlaces) {
  Session s(kPrimary);
  // Taken before the last Enter, while the five answers are still in the message area.
  const auto snap = s.captureBeforeLastKey();
  s.run();
  EXPECT_EQ(row(*snap, 0), "         PRIMARY FUNCTION:                              ");
  EXPECT_EQ(row(*snap, 1), " FUNCTION TYPE:? sin   AMPLITUDE:? 1     PERIOD:? 360   ");
  EXPECT_EQ(row(*snap, 2), " HORIZ. & VERT. SHIFT:? 0,0       COLOR SET (1-6):? 3   ");
  EXPECT_EQ(attribute(*snap, 0, 10), 10);
  EXPECT_EQ(attribute(*snap, 1, 2), 15);
  // Columns 18 and 53 are the first typed characters of the type and the colour set, so the
  // answers must have the attribute of their prompts.
  EXPECT_EQ(attribute(*snap, 1, 18), 15);
  EXPECT_EQ(attribute(*snap, 2, 53), 15);

  const GrapherState& st = s.state();
  EXPECT_EQ(st.functions[1].type, FunctionType::kSin);
  EXPECT_EQ(st.functions[1].amplitude, 1);
  EXPECT_EQ(st.functions[1].period, 360);
  EXPECT_EQ(st.functions[1].hShift, 0);
  EXPECT_EQ(st.functions[1].vShift, 0);
  EXPECT_EQ(st.colorSet, 3);
  EXPECT_EQ(st.currentFunction, 1);
  EXPECT_EQ(st.link, 0);
  // Five accepted answers, so five pairs of 800 and 1000.
  EXPECT_EQ(s.tones(), tones({800, 1000, 800, 1000, 800, 1000, 800, 1000, 800, 1000}));
  // Plotted after the dialog, with the status now in the colour set.
  EXPECT_EQ(s.pixel(395, 135), 3);
  EXPECT_EQ(s.attribute(18, 3), 3);
}

TEST(SetupDialogTest, RefusedAnswersAreAskedAgainAtTheSamePlace) {
  // One string line per question. Case is ignored in a type, as Cos shows, but inner spaces are
  // not. A negative amplitude is accepted while a negative period is refused. A blank after the
  // comma of the shifts does no harm.
  const char* script =
      "{F1}sine{Enter}S I N{Enter}{Enter}Cos{Enter}"
      "0{Enter}{Enter}abc{Enter}-2{Enter}"
      "0{Enter}-90{Enter}.5{Enter}"
      "-45, 1.5{Enter}"
      "7{Enter}0{Enter}6.5{Enter}";
  Session s(script);
  s.run();
  const GrapherState& st = s.state();
  EXPECT_EQ(st.functions[1].type, FunctionType::kCos);
  EXPECT_EQ(st.functions[1].amplitude, -2);
  EXPECT_EQ(st.functions[1].period, 0.5f);
  EXPECT_EQ(st.functions[1].hShift, -45);
  EXPECT_EQ(st.functions[1].vShift, 1.5f);
  EXPECT_EQ(st.colorSet, 6.5f);
  // "abc" is refused inside the line input, without a tone.
  EXPECT_EQ(s.tones(), tones({800, 800, 800, 800, 1000,  // type
                              800, 800, 800, 1000,       // amplitude
                              800, 800, 800, 1000,       // period
                              800, 1000,                 // shifts
                              800, 800, 800, 1000}));    // colour set
}

TEST(SetupDialogTest, ARefusedTypeBlanks25CellsAndAsksAgain) {
  const char* script = "{F1}tangent{Enter}tan{Enter}";
  Session s(script);
  const auto snap = s.captureBeforeLastKey();
  s.run();
  // The second attempt's prompt over the blanked first one; "tan" typed but not yet entered.
  EXPECT_EQ(row(*snap, 1).substr(0, 30), " FUNCTION TYPE:? tan          ");
}

// A refused answer's prompt, "? " and digits are blanked before the question comes again, so
// the next answer is not read against them; a neighbour on the row stays. Each script ends with
// an answer typed, not yet entered: the message area's four rows then.
TEST(SetupDialogTest, ARefusedAnswerIsBlankedBeforeItIsAskedAgain) {
  const std::string blank(56, ' ');
  const std::string title = "         PRIMARY FUNCTION:                              ";
  struct Case {
    const char* keys;
    std::array<std::string, 4> rows;
  };
  const Case cases[] = {
      {"{F1}sin{Enter}1{Enter}-500{Enter}36{Enter}",
       {title, " FUNCTION TYPE:? sin   AMPLITUDE:? 1     PERIOD:? 36    ", blank, blank}},
      // Typed on past the period's place, before the period is asked.
      {"{F1}sin{Enter}0.000000000{Enter}2{Enter}",
       {title, " FUNCTION TYPE:? sin   AMPLITUDE:? 2                    ", blank, blank}},
      {"{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}-12{Enter}3{Enter}",
       {title, " FUNCTION TYPE:? sin   AMPLITUDE:? 1     PERIOD:? 360   ",
        " HORIZ. & VERT. SHIFT:? 0,0       COLOR SET (1-6):? 3   ", blank}},
      // Longer than the 25 cells blanked before each question.
      {"{F1}sinusoidal function{Enter}sin{Enter}",
       {title, " FUNCTION TYPE:? sin                                    ", blank, blank}},
      // Redo from start has scrolled the area twice: both attempts and the Redo are blanked.
      {"{F1}sin{Enter}1{Enter}x{Enter}-5{Enter}36{Enter}",
       {blank, "                                         PERIOD:? 36    ", blank, blank}},
  };
  for (const Case& c : cases) {
    Session s(c.keys);
    const auto snap = s.captureBeforeLastKey();
    s.run();
    for (int r = 0; r < 4; ++r)
      EXPECT_EQ(row(*snap, r), c.rows[static_cast<std::size_t>(r)]) << c.keys << ", row " << r;
  }
}

TEST(SetupDialogTest, ColourSetFractionsAndBoundsAreStoredAsTyped) {
  struct Case {
    const char* answers;
    float colorSet;
  };
  // The accepted range is wider than the prompt's 1-6: 0.4 and 6.9 are kept, while -1, 7 and an
  // empty answer are asked again. Answers with several Enters contain their own refusals.
  for (const Case c : {Case{"0.4{Enter}", 0.4f}, Case{"6{Enter}", 6}, Case{"7{Enter}6.9{Enter}", 6.9f},
                       Case{"-1{Enter}{Enter}1{Enter}", 1}}) {
    Session s(std::string("{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}") + c.answers);
    s.run();
    EXPECT_EQ(s.state().colorSet, c.colorSet) << c.answers;
  }
}

TEST(SetupDialogTest, LinkedSecondaryTakesSlot2AndTheColourSetOfThePrimary) {
  // The y answers the link question. The four answers after it complete the dialog, as a linked
  // secondary is not asked for a colour set.
  const std::string script = std::string(kPrimary) + "{F1}y{Enter}cos{Enter}2{Enter}180{Enter}10,-1{Enter}";
  Session s(script);
  const auto snap = s.captureBeforeLastKey();
  s.run();
  EXPECT_EQ(row(*snap, 0), "         SECONDARY FUNCTION:                            ");
  // The link question was painted over in attribute 0 before the function questions.
  EXPECT_EQ(row(*snap, 1), " FUNCTION TYPE:? cos   AMPLITUDE:? 2     PERIOD:? 180   ");
  // The right half of this row, where a primary has its colour set question, must be blank.
  EXPECT_EQ(row(*snap, 2), " HORIZ. & VERT. SHIFT:? 10,-1                           ");
  EXPECT_EQ(attribute(*snap, 0, 10), 10);

  const GrapherState& st = s.state();
  EXPECT_EQ(st.functions[2].type, FunctionType::kCos);
  EXPECT_EQ(st.functions[2].amplitude, 2);
  EXPECT_EQ(st.functions[2].period, 180);
  EXPECT_EQ(st.functions[2].hShift, 10);
  EXPECT_EQ(st.functions[2].vShift, -1);
  EXPECT_EQ(st.functions[1].type, FunctionType::kSin);
  EXPECT_EQ(st.currentFunction, 2);
  EXPECT_EQ(st.link, 1);
  // Still the 3 given for the primary.
  EXPECT_EQ(st.colorSet, 3);
  EXPECT_EQ(s.text(23, 7, 3), "ON ");
  EXPECT_EQ(s.text(4, 3, 3), "COS");
  const std::size_t primaryTones = testing::toneCount(kPrimary);
  // Stops the test before begin() is moved past the end of a list that is too short.
  ASSERT_GE(s.tones().size(), primaryTones);
  const std::vector<Tone> secondary(s.tones().begin() + static_cast<std::ptrdiff_t>(primaryTones), s.tones().end());
  // The 100 belongs to the link question, whose answer adds no tone of its own. Four pairs follow,
  // for type, amplitude, period and shifts.
  EXPECT_EQ(secondary, tones({100, 800, 1000, 800, 1000, 800, 1000, 800, 1000}));
}

TEST(SetupDialogTest, TheLinkQuestionIsAskedInLightRedAndThenPaintedBlack) {
  // The script stops after the link answer, so the questions about the function itself get no
  // keys.
  const std::string script = std::string(kPrimary) + "{F1}Y{Enter}";
  Session s(script);
  const auto asked = s.captureBeforeLastKey();
  s.run();
  EXPECT_EQ(row(*asked, 1), "       DO YOU WANT SECONDARY FUNCTION TO BE             ");
  EXPECT_EQ(row(*asked, 2), "       LINKED WITH THE PRIMARY ONE (Y/N)?? Y            ");
  EXPECT_EQ(attribute(*asked, 1, 8), 12);
  // Column 44 is the typed Y, which must have the same attribute as the question.
  EXPECT_EQ(attribute(*asked, 2, 44), 12);
  // Both values are set by the link answer alone, before any question about the secondary has been
  // answered. Capital Y counts as yes.
  EXPECT_EQ(s.state().link, 1);
  EXPECT_EQ(s.state().currentFunction, 2);
}

TEST(SetupDialogTest, DecliningTheLinkReplacesThePrimaryAndKeepsSlot2) {
  // Whole words decline too: "yes" and "YES" are not a single y, so they act like "n", as does an
  // empty answer.
  for (const char* answer : {"n", "yes", "", "YES", " N "}) {
    const std::string script = std::string(kPrimary) + "{F1}y{Enter}cos{Enter}2{Enter}180{Enter}10,-1{Enter}" + "{F1}" +
                               answer + "{Enter}tan{Enter}-3{Enter}90{Enter}5,0.5{Enter}5{Enter}";
    Session s(script);
    const auto snap = s.captureBeforeLastKey();
    s.run();
    EXPECT_EQ(row(*snap, 0), "         PRIMARY FUNCTION:                              ") << answer;
    // substr counts from 0, so 34 is screen column 35, and 19 characters reach the typed 5 at
    // column 53.
    EXPECT_EQ(row(*snap, 2).substr(34, 19), "COLOR SET (1-6):? 5") << answer;
    const GrapherState& st = s.state();
    EXPECT_EQ(st.functions[1].type, FunctionType::kTan);
    EXPECT_EQ(st.functions[1].amplitude, -3);
    EXPECT_EQ(st.functions[1].period, 90);
    // Declining ends the link but does not clear slot 2, which must still hold the earlier cosine.
    EXPECT_EQ(st.functions[2].type, FunctionType::kCos);
    EXPECT_EQ(st.functions[2].amplitude, 2);
    EXPECT_EQ(st.currentFunction, 1);
    EXPECT_EQ(st.link, 0);
    EXPECT_EQ(st.colorSet, 5);
    EXPECT_EQ(s.text(23, 7, 3), "OFF");
  }
}

TEST(SetupDialogTest, ASecondYReplacesTheLinkedSecondary) {
  // The second y is given while a linked secondary exists. Its answers must overwrite slot 2 and
  // leave the sine in slot 1.
  const std::string script = std::string(kPrimary) + "{F1}y{Enter}cos{Enter}2{Enter}180{Enter}10,-1{Enter}" +
                             "{F1}y{Enter}sec{Enter}1{Enter}360{Enter}0,0{Enter}";
  Session s(script);
  s.run();
  EXPECT_EQ(s.state().functions[2].type, FunctionType::kSec);
  EXPECT_EQ(s.state().functions[1].type, FunctionType::kSin);
  EXPECT_EQ(s.state().currentFunction, 2);
  EXPECT_EQ(s.state().link, 1);
}

TEST(SetupDialogTest, AfterClearAllF1IsAPrimaryAgain) {
  // No y or n stands between F1 and cot. If the link question were still asked after F6, cot would
  // be taken as its answer and the later answers would go to the wrong questions.
  const std::string script = std::string(kPrimary) + "{F6}{F1}cot{Enter}1{Enter}360{Enter}0,0{Enter}4{Enter}";
  Session s(script);
  s.run();
  EXPECT_EQ(s.state().functions[1].type, FunctionType::kCot);
  EXPECT_EQ(s.state().colorSet, 4);
  EXPECT_EQ(s.state().currentFunction, 1);
  // No link question: the dialog's first tone is the type's.
  const std::size_t primaryTones = testing::toneCount(kPrimary);
  // Strictly greater, because the next line reads the element at that index.
  ASSERT_GT(s.tones().size(), primaryTones);
  // A link question would have sounded 100 at this position.
  EXPECT_EQ(s.tones()[primaryTones], (Tone{800, 1}));
}

}  // namespace
}  // namespace pelmorvian
