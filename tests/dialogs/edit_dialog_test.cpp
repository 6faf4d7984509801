// F7: the error display, the function chooser, the menu and each edit, headless through the loop.
#include "dialogs/edit_dialog.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/session.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

using testing::Session;

// Drives the edit dialog with scripted keys through a whole session, then checks the screen, the
// tones and the stored state. These two scripts do the setup: the first defines slot 1, and the
// second, typed after it, adds the linked slot 2. With slot 1 alone F7 leads straight to the menu,
// while a linked pair brings the function chooser first and so needs one more Enter. Screens are
// captured before a given key is handled, so captures are requested before the session runs.
constexpr const char* kPrimary = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";
// This script has no answer for a colour set, since the pair shares the one from the first script.
// It works only after that script.
constexpr const char* kLinked = "{F1}y{Enter}cos{Enter}2{Enter}180{Enter}10,-1{Enter}";

// The tones after the first `skip`, which toneCount gives for the script that sounded them.
std::vector<Tone> tonesAfter(const Session& s, std::size_t skip) {
  // Without this check the begin iterator would be moved past the end of the vector. The failure
  // is recorded without ending the test, and the empty result lets the caller go on to its
  // comparison.
  if (skip > s.tones().size()) {
    ADD_FAILURE() << "only " << s.tones().size() << " tones, not more than " << skip;
    return {};
  }
  return {s.tones().begin() + static_cast<std::ptrdiff_t>(skip), s.tones().end()};
}

TEST(EditDialogTest, WithoutAFunctionShowsTheErrorAndWaitsForEscAlone) {
  // The keys between the first F7 and Esc, a second F7 among them, must leave the error standing.
  // The F5 after Esc has to be read too, which shows in the count of keys left.
  const char* script = "{F7}{Enter}{Left}{Right}x{F7}{Esc}{F5}";
  Session s(script);
  const auto shot = s.captureBefore(testing::keyIndex(script, "{Esc}"));
  s.run();
  EXPECT_EQ(s.platform.inner().keysLeft(), 0u);
  // One tone for two F7 keys: the second did not raise the error again.
  EXPECT_EQ(s.tones(), (std::vector<Tone>{{100, 4}}));
  const Framebuffer& f = *shot;
  EXPECT_EQ(Session::text(f, 27, 1, 56), "    ERROR!  NO FUNCTION HAS BEEN DEFINED YET.  USE      ");
  EXPECT_EQ(Session::text(f, 28, 1, 56), "    'SET UP A FUNCTION' FIRST.    PRESS ESC.            ");
  EXPECT_EQ(Session::attribute(f, 27, 5), 12);
  EXPECT_EQ(Session::attribute(f, 28, 5), 12);
  // The words inside the quotes take columns 6 to 22 and are bright. The quotes themselves, in
  // columns 5 and 23, keep the error's colour.
  EXPECT_EQ(Session::attribute(f, 28, 6), 15);
  EXPECT_EQ(Session::attribute(f, 28, 22), 15);
  EXPECT_EQ(Session::attribute(f, 28, 23), 12);
  const GrapherState& st = s.state();
  EXPECT_EQ(st.colorSet, 0);
  EXPECT_EQ(st.currentFunction, 1);
  EXPECT_TRUE(!isDefined(st.functions[1]));
}

TEST(EditDialogTest, WithAPrimaryAloneTheMenuComesAtOnce) {
  // Four choices are refused here: 0, 6, -1 and Enter alone. The 2 then opens the amplitude
  // question, which takes -3.
  const std::string script = std::string(kPrimary) + "{F7}0{Enter}6{Enter}-1{Enter}{Enter}2{Enter}-3{Enter}";
  Session s(script);
  // The capture comes right after F7, before any answer, so a chooser shown first would make the
  // comparisons below fail.
  const auto menu = s.captureBefore(testing::keyCount(std::string(kPrimary) + "{F7}"));
  s.run();
  const Framebuffer& f = *menu;
  EXPECT_EQ(Session::text(f, 26, 1, 56), std::string(19, ' ') + "WHAT DO YOU WANT TO EDIT?" + std::string(12, ' '));
  EXPECT_EQ(Session::text(f, 27, 1, 56), " 1.  FUNCTION TYPE  2.  AMPLITUDE    3.  PERIOD         ");
  EXPECT_EQ(Session::text(f, 28, 1, 48), " 4.  H & V SHIFT    5.  COLOR          CHOOSE:? ");
  EXPECT_EQ(Session::attribute(f, 26, 20), 7);
  EXPECT_EQ(Session::attribute(f, 28, 2), 7);
  EXPECT_EQ(Session::attribute(f, 28, 40), 15);
  EXPECT_EQ(s.state().functions[1].amplitude, -3);
  // Refused choices have no tone; the amplitude's tones follow.
  EXPECT_EQ(tonesAfter(s, testing::toneCount(kPrimary)), (std::vector<Tone>{{800, 1}, {1000, 1}}));
}

TEST(EditDialogTest, RefusedChoicesAreAskedAgainAtRow28Column40) {
  const std::string script = std::string(kPrimary) + "{F7}0{Enter}6{Enter}2{Enter}";
  Session s(script);
  // The last key is the Enter after the 2, so the choice is on the screen but not yet taken.
  const auto shot = s.captureBeforeLastKey();
  s.run();
  // Each refusal is asked again at the same place; the last answer typed stands there.
  EXPECT_EQ(Session::text(*shot, 28, 40, 10), "CHOOSE:? 2");
}

// A refused answer is blanked before it is asked again, up to the cells it took: the menu's line
// beside the choice stays. Each script ends with an answer typed, not yet entered.
TEST(EditDialogTest, ARefusedAnswerIsBlankedBeforeItIsAskedAgain) {
  struct Case {
    const char* keys;  // after F7
    int row;
    const char* shown;  // columns 1 to 56 of the row
  };
  // In each case the last answer is shorter than the refused one, so that leftover cells would
  // show. Without blanking, 2 typed over -12 would read 212, -3 over 0.000 would read -3000, 36
  // over -500 would read 3600, and 4 over 12 would read 42.
  for (const Case c : {
           Case{"-12{Enter}2{Enter}", 28, " 4.  H & V SHIFT    5.  COLOR          CHOOSE:? 2       "},
           Case{"2{Enter}0.000{Enter}-3{Enter}", 27, "         AMPLITUDE:? -3                                 "},
           Case{"3{Enter}-500{Enter}36{Enter}", 27, "         PERIOD:? 36                                    "},
           Case{"5{Enter}12{Enter}4{Enter}", 27, "         COLOR SET:? 4                                  "},
       }) {
    Session s(std::string(kPrimary) + "{F7}" + c.keys);
    const auto shot = s.captureBeforeLastKey();
    s.run();
    EXPECT_EQ(Session::text(*shot, c.row, 1, 56), c.shown) << c.keys;
  }
}

TEST(EditDialogTest, TheChooserOpensOn2AndSwitchesWithEitherArrow) {
  // The choice starts on 2 and moves to 1 with Right, to 2 with Up and to 1 with Down. The x
  // changes nothing, and Left brings it back to 2.
  const std::string chosen = std::string(kPrimary) + kLinked + "{F7}{Right}{Up}{Down}x{Left}";
  const std::string script = chosen + "{Enter}2{Enter}5{Enter}";
  Session s(script);
  using testing::keyIndex;
  // Each key looked up by name occurs once in the script, so its index is unambiguous.
  const auto opened = s.captureBefore(keyIndex(script, "{Right}"));
  const auto afterRight = s.captureBefore(keyIndex(script, "{Up}"));
  const auto afterUpDown = s.captureBefore(keyIndex(script, "{Left}"));
  // Enter occurs many times in the script, so this position is counted from the keys before it
  // instead of being looked up.
  const auto afterLeft = s.captureBefore(testing::keyCount(chosen));
  s.run();
  const Framebuffer& f = *opened;
  EXPECT_EQ(Session::text(f, 27, 1, 56), "   USE ARROWS TO CHOOSE FUNCTION" + std::string(24, ' '));
  EXPECT_EQ(Session::text(f, 28, 1, 51), "   TO EDIT.  ◄─┘ WHEN DONE.             1         2");
  EXPECT_EQ(Session::attribute(f, 27, 4), 7);
  EXPECT_EQ(Session::attribute(f, 28, 14), 7);
  // Attribute 15 marks the chosen number and 8 the other one. Column 41 holds the 1 and column 51
  // the 2.
  EXPECT_EQ(Session::attribute(f, 28, 41), 8);
  EXPECT_EQ(Session::attribute(f, 28, 51), 15);
  EXPECT_EQ(Session::attribute(*afterRight, 28, 41), 15);
  EXPECT_EQ(Session::attribute(*afterRight, 28, 51), 8);
  EXPECT_EQ(Session::attribute(*afterUpDown, 28, 41), 15);
  EXPECT_EQ(Session::attribute(*afterLeft, 28, 51), 15);
  // Slot 2 was chosen: its amplitude changed, the primary's did not.
  EXPECT_EQ(s.state().functions[2].amplitude, 5);
  EXPECT_EQ(s.state().functions[1].amplitude, 1);
}

// One run of the dialog and what it must leave behind. The check is a function because the cases
// look at different fields of the state.
struct EditCase {
  const char* keys;  // after F7 (and the chooser's Enter when linked)
  bool linked;
  std::function<void(const GrapherState&)> check;
  std::vector<Tone> tones;
};

// The check is left out, as a function has no readable form.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << "{keys " << testing::quoted(c.keys) << (c.linked ? " with a linked pair" : " with a primary alone")
      << ", tones " << ::testing::PrintToString(c.tones) << "}";
}

// GoogleTest needs a different name for each case, so the suffix keeps the same keys apart when
// they are run with and without a linked pair.
std::string words(const EditCase& c) { return testing::scriptWords(c.keys) + (c.linked ? " linked" : ""); }

class EditChoiceTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditChoiceTest, ChangesOneFieldWithItsTones) {
  const EditCase& c = GetParam();
  const std::string base = std::string(kPrimary) + (c.linked ? kLinked : "");
  // With a linked pair the added Enter accepts the chooser's opening choice, so these edits go to
  // slot 2.
  Session s(base + "{F7}" + (c.linked ? "{Enter}" : "") + c.keys);
  s.run();
  c.check(s.state());
  // The setup sounds tones of its own. They are skipped by count, so only those of the edit are
  // compared.
  EXPECT_EQ(tonesAfter(s, testing::toneCount(base)), c.tones);
}

// The tones of an edit whose first value is taken. This must stay above the table, which copies
// it: objects in one file are initialised in the order of their definitions.
const std::vector<Tone> kAccepted{{800, 1}, {1000, 1}};

// A refused value adds one more 800 tone: 7 and 0 before 4.5 give three of them, then the 1000.
// The period edit ends without the 1000. A single number given for the two shifts adds no tone,
// because the line is asked again before the dialog gets its values.
const EditCase kEditCases[] = {
    EditCase{"1{Enter}sine{Enter}tan{Enter}",
             false,
             [](const GrapherState& st) { EXPECT_EQ(st.functions[1].type, FunctionType::kTan); },
             {{800, 1}, {800, 1}, {1000, 1}}},
    EditCase{"2{Enter}0{Enter}{Enter}-2.5{Enter}",
             false,
             [](const GrapherState& st) { EXPECT_EQ(st.functions[1].amplitude, -2.5f); },
             {{800, 1}, {800, 1}, {800, 1}, {1000, 1}}},
    EditCase{"3{Enter}0{Enter}-90{Enter}90{Enter}",
             false,
             [](const GrapherState& st) { EXPECT_EQ(st.functions[1].period, 90); },
             {{800, 1}, {800, 1}, {800, 1}}},
    EditCase{"4{Enter}1{Enter}30,-2{Enter}", false,
             [](const GrapherState& st) {
               EXPECT_EQ(st.functions[1].hShift, 30);
               EXPECT_EQ(st.functions[1].vShift, -2);
             },
             kAccepted},
    EditCase{"5{Enter}7{Enter}0{Enter}4.5{Enter}",
             false,
             [](const GrapherState& st) { EXPECT_EQ(st.colorSet, 4.5f); },
             {{800, 1}, {800, 1}, {800, 1}, {1000, 1}}},
    EditCase{"5.0{Enter}2{Enter}", true,
             [](const GrapherState& st) {
               // The choice 5.0 counts as 5, since choices are compared as numbers and not as
               // text. The colour set is one value for the whole pair, and editing it leaves
               // function 2 current.
               EXPECT_EQ(st.colorSet, 2);
               EXPECT_EQ(st.currentFunction, 2);
             },
             kAccepted},
    EditCase{"2.5{Enter}",
             false,
             [](const GrapherState& st) {
               // The choice 2.5 is neither refused nor matched, so all values from the setup
               // remain and no tone sounds.
               EXPECT_EQ(st.functions[1].type, FunctionType::kSin);
               EXPECT_EQ(st.functions[1].amplitude, 1);
               EXPECT_EQ(st.functions[1].period, 360);
               EXPECT_EQ(st.colorSet, 3);
             },
             {}},
    EditCase{"1{Enter}sec{Enter}", true,
             [](const GrapherState& st) {
               // Only the secondary changes type; the primary keeps its sine.
               EXPECT_EQ(st.functions[2].type, FunctionType::kSec);
               EXPECT_EQ(st.functions[1].type, FunctionType::kSin);
             },
             kAccepted}};

INSTANTIATE_TEST_SUITE_P(Choices, EditChoiceTest, ::testing::ValuesIn(kEditCases), testing::namedBy(kEditCases, words));

TEST(EditDialogTest, QuestionsStandAtRow27Column10) {
  struct Case {
    const char* keys;
    const char* shown;
  };
  // The shift question has no colon here, unlike the one asked after F1, so the two texts are not
  // interchangeable.
  for (const Case c :
       {Case{"1{Enter}cos{Enter}", "FUNCTION TYPE:? cos"}, Case{"2{Enter}4{Enter}", "AMPLITUDE:? 4"},
        Case{"3{Enter}45{Enter}", "PERIOD:? 45"}, Case{"4{Enter}1,2{Enter}", "HORIZ. & VERT. SHIFT? 1,2"},
        Case{"5{Enter}2{Enter}", "COLOR SET:? 2"}}) {
    Session s(std::string(kPrimary) + "{F7}" + c.keys);
    const auto shot = s.captureBeforeLastKey();
    s.run();
    const std::string shown = c.shown;
    // The nine blanks put the question at column 10. The compared width follows the length of the
    // expected text, so cells after the answer are not checked here.
    EXPECT_EQ(Session::text(*shot, 27, 1, 9 + static_cast<int>(shown.size())), std::string(9, ' ') + shown) << c.keys;
    EXPECT_EQ(Session::attribute(*shot, 27, 10), 15);
    // The menu's heading stood on this row and must be gone once a question is asked.
    EXPECT_EQ(Session::text(*shot, 26, 1, 56), std::string(56, ' '));
  }
}

TEST(EditDialogTest, AColourSetEditBlanksTheMarkerStripAndTheReplotMarksTheNewSet) {
  Session s(std::string(kPrimary) + "{F7}5{Enter}6{Enter}");
  const auto beforeEdit = s.captureBeforeLastKey();
  s.run();
  EXPECT_EQ(s.pixel(548, 422), 0);   // the old marker for set 3 is gone
  // Markers stand 20 pixels apart for each set, so going from set 3 to set 6 moves the marker from
  // x = 548 to 608.
  EXPECT_EQ(s.pixel(608, 422), 15);  // the replot's marker for set 6
  EXPECT_EQ(Session::attribute(*beforeEdit, 3, 3), 3);
  // The function's name in the legend takes the new colour as well.
  EXPECT_EQ(s.attribute(3, 3), 6);
  // This is the curve's dot at 90 degrees, drawn again in the new colour at the same place.
  EXPECT_EQ(s.pixel(395, 135), 6);
}

// What the page asks before it types an edit: the same answers the questions take and refuse.
TEST(EditDialogTest, EachChoiceAcceptsWhatItsQuestionTakes) {
  struct Case {
    EditChoice choice;
    float value;
    bool accepted;
  };
  // Negative zero compares equal to zero and is refused like it, while 1e-45F becomes the smallest
  // positive float and is accepted. So the limit is exactly zero, with no tolerance. Colour sets
  // may have a fraction, as 6.5 shows. Types and shifts have no value refused here, not even 0 or
  // -1e30.
  for (const Case c : {Case{EditChoice::kAmplitude, 0.0F, false}, Case{EditChoice::kAmplitude, -0.0F, false},
                       Case{EditChoice::kAmplitude, 1e-45F, true}, Case{EditChoice::kAmplitude, -4, true},
                       Case{EditChoice::kPeriod, 0, false}, Case{EditChoice::kPeriod, -15, false},
                       Case{EditChoice::kPeriod, 1e-45F, true}, Case{EditChoice::kColorSet, 0, false},
                       Case{EditChoice::kColorSet, 6.5F, true}, Case{EditChoice::kColorSet, 7, false},
                       Case{EditChoice::kType, 0, true}, Case{EditChoice::kShifts, -1e30F, true}}) {
    EXPECT_EQ(editAccepts(c.choice, c.value), c.accepted)
        << "choice " << static_cast<int>(c.choice) << ", value " << c.value;
  }
  // The numbers typed for the choices.
  EXPECT_EQ(static_cast<int>(EditChoice::kType), 1);
  EXPECT_EQ(static_cast<int>(EditChoice::kAmplitude), 2);
  EXPECT_EQ(static_cast<int>(EditChoice::kPeriod), 3);
  EXPECT_EQ(static_cast<int>(EditChoice::kShifts), 4);
  EXPECT_EQ(static_cast<int>(EditChoice::kColorSet), 5);
}

TEST(EditDialogTest, AChoiceBetweenTheNumbersEditsNothing) {
  // Amplitude is choice 2 and period choice 3, the two neighbours that rounding 2.5 either way
  // would reach.
  Session s(std::string(kPrimary) + "{F7}2.5{Enter}");
  s.run();
  EXPECT_EQ(s.state().functions[1].amplitude, 1);
  EXPECT_EQ(s.state().functions[1].period, 360);
}

}  // namespace
}  // namespace pelmorvian
