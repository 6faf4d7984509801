// Start-up and the command loop, run headless on key scripts.
#include <gtest/gtest.h>

#include <ostream>

#include "support/pixel_diff.h"
#include "support/read_file.h"
#include "support/session.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

using testing::Session;

// Rows 26 to 29 of the command bar, as the text dump shows them.
const char* const kCommandBar[] = {
    "       [F1]  SET UP A FUNCTION  [F2]  CHANGE DENSITY  ",
    "       [F3]  TOGGLE CONNECTION  [F4]  TOGGLE SUMMATION",
    "       [F5]  CLEAR GRAPH        [F6}  CLEAR ALL       ",
    "       [F7]  EDIT FUNCTION      [F8}  QUIT            ",
};

// Compares columns 1 to 54 of all four rows, then samples the colours at both ends of the bar.
// Column 8 of row 26 is the bracket before F1 and column 9 the F; in row 29, column 36 closes the
// F8 key and column 39 is the Q of QUIT.
void expectCommandBar(const Session& s) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.text(26 + i, 1, 54), kCommandBar[i]) << "row " << 26 + i;
  EXPECT_EQ(s.attribute(26, 8), 14);
  EXPECT_EQ(s.attribute(26, 9), 11);
  EXPECT_EQ(s.attribute(29, 36), 14);
  EXPECT_EQ(s.attribute(29, 39), 11);
}

TEST(StartupTest, TheWholeScreenMatchesItsTextDump) {
  Session s("");
  // With an empty script the run draws the start screen, finds no key and returns 0.
  EXPECT_EQ(s.run(), 0);
  const std::string path = std::string(PELMORVIAN_FIXTURES) + "/startup.txt";
  const auto dump = testing::readFile(path);
  // An assertion, not an expectation: the dump is dereferenced next, and the path tells which
  // fixture could not be read.
  ASSERT_TRUE(dump.has_value()) << path;
  EXPECT_EQ(screenText(s.fb()), *dump);
  EXPECT_TRUE(s.tones().empty());
}

TEST(StartupTest, StateHasItsStartValuesAndAttribute6IsRecoloured) {
  Session s("");
  s.run();
  const GrapherState& st = s.state();
  testing::expectClearedOptions(st);
  ASSERT_EQ(st.primarySamples.size(), 14401u);
  for (const FunctionSlot& f : st.functions) EXPECT_FALSE(isDefined(f));
  EXPECT_EQ(st.graphArea.left, 81);
  EXPECT_EQ(st.graphArea.right, 639);
  EXPECT_EQ(st.graphArea.top, 0);
  EXPECT_EQ(st.graphArea.bottom, 359);
  // Both centres are midpoints: (81 + 639) / 2 = 360 and (0 + 359) / 2 = 179.5. The vertical one
  // falls between two pixel rows, and the pixel cases below find the axis on row 180.
  EXPECT_EQ(st.graphArea.centreX, 360);
  EXPECT_EQ(st.graphArea.centreY, 179.5f);
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(s.fb().palette[6], (Rgb6{42, 42, 0}));
  // The other fifteen entries must still hold their defaults, so a recolouring that hit a
  // neighbour of 6 would fail here.
  for (int a = 0; a < 16; ++a) {
    if (a != 6) {
      EXPECT_EQ(s.fb().palette[static_cast<std::size_t>(a)], defaultPaletteEntry(a)) << a;
    }
  }
  EXPECT_EQ(s.console.screen.textAttribute(), 14);
}

struct PixelCase {
  int x, y, attribute;
  const char* what;
};

void PrintTo(const PixelCase& c, std::ostream* os) {
  *os << "{" << c.what << ": " << c.x << "," << c.y << " is " << c.attribute << "}";
}

// Several rows share the same description, such as "axis is one pixel" at y 179 and 181. The
// coordinates make the test names unique, which GoogleTest requires.
std::string words(const PixelCase& c) {
  return std::string(c.what) + " at " + std::to_string(c.x) + " " + std::to_string(c.y);
}

class StartupPixelTest : public ::testing::TestWithParam<PixelCase> {};

// Each pixel gets a session of its own, so no case depends on another or on their order.
TEST_P(StartupPixelTest, Is) {
  Session s("");
  s.run();
  const PixelCase& c = GetParam();
  EXPECT_EQ(s.pixel(c.x, c.y), c.attribute) << c.what << " at " << c.x << "," << c.y;
}

// Rows expecting 0 sit just past a drawn edge and catch shapes that are too long or too wide. Tick
// positions are rounded, with halves going to even: the long ticks are 139.5 apart, so 220.5 lands
// on 220 and 499.5 on 500. Long ticks reach 4 pixels either side of the axis, short ones 2. Swatch
// 14 is k = 6 in the lower row: x = 500 + 20 * 5 = 600, with its middle at 607.
const PixelCase kPixelCases[] = {
    PixelCase{80, 0, 9, "frame top"}, PixelCase{80, 360, 9, "frame corner"}, PixelCase{639, 360, 9, "frame right end"},
    PixelCase{81, 361, 0, "below the frame"}, PixelCase{639, 0, 0, "no top-right frame"},
    PixelCase{81, 180, 15, "horizontal axis, left"}, PixelCase{639, 180, 15, "horizontal axis, right"},
    PixelCase{300, 179, 0, "axis is one pixel"}, PixelCase{300, 181, 0, "axis is one pixel"},
    PixelCase{360, 0, 15, "vertical axis, top"}, PixelCase{360, 359, 15, "vertical axis, bottom"},
    PixelCase{361, 100, 0, "vertical axis width"},
    // Ticks on the horizontal axis: long at 81, 220, 360, 500, 639; short at 151, 290, 430, 569.
    PixelCase{81, 176, 15, "long tick top"}, PixelCase{81, 184, 15, "long tick bottom"},
    PixelCase{81, 175, 0, "long tick length"}, PixelCase{220, 176, 15, "long tick at 220.5"},
    PixelCase{500, 184, 15, "long tick at 499.5"}, PixelCase{151, 178, 15, "short tick top"},
    PixelCase{151, 182, 15, "short tick bottom"}, PixelCase{151, 177, 0, "short tick length"},
    PixelCase{290, 182, 15, "short tick at 290.25"}, PixelCase{569, 178, 15, "short tick at 569.25"},
    PixelCase{430, 183, 0, "short tick at 429.75"}, PixelCase{152, 178, 0, "tick width"},
    // Ticks on the vertical axis: long on whole units, short between.
    PixelCase{356, 0, 15, "top tick long"}, PixelCase{364, 0, 15, "top tick long"},
    PixelCase{355, 0, 0, "top tick length"}, PixelCase{358, 22, 15, "tick at 22.4375"},
    PixelCase{357, 22, 0, "short tick length"}, PixelCase{356, 45, 15, "long tick at 44.875"},
    PixelCase{356, 180, 15, "long tick on the axis"}, PixelCase{362, 337, 15, "tick at 336.5625"},
    PixelCase{364, 359, 15, "bottom tick long"},
    // Swatches: attribute k at x = 500 + 20(k-1) on top, k + 8 below, borders in 8.
    PixelCase{500, 380, 8, "swatch border"}, PixelCase{514, 394, 8, "swatch border"},
    PixelCase{507, 387, 1, "swatch 1"}, PixelCase{607, 387, 6, "swatch 6"}, PixelCase{507, 407, 9, "swatch 9"},
    PixelCase{607, 407, 14, "swatch 14"}, PixelCase{600, 400, 8, "swatch 14 border"},
    PixelCase{515, 387, 0, "gap between swatches"}, PixelCase{627, 387, 0, "no seventh swatch"},
    PixelCase{507, 422, 0, "marker strip black"},
    // Title box.
    PixelCase{464, 431, 15, "title box"}, PixelCase{639, 464, 15, "title box"},
    PixelCase{464, 450, 15, "title box left"}, PixelCase{465, 450, 0, "inside the title box"}};

INSTANTIATE_TEST_SUITE_P(Furniture, StartupPixelTest, ::testing::ValuesIn(kPixelCases),
                         testing::namedBy(kPixelCases, words));

// A scribble over graph, marker strip, legend and message area, made while the loop waits.
void scribble(Session& s) {
  Screen& sc = s.console.screen;
  // Attribute 4 marks one point inside the graph and its bottom right corner, so a clear that
  // stops a pixel short leaves the second mark standing.
  sc.pset(200, 100, 4);
  sc.pset(639, 359, 4);
  // This box covers (507, 422), the strip pixel the tests read back.
  sc.fillBox(505, 419, 511, 425, 15);
  sc.color(3);
  sc.locate(3, 3);
  sc.print("SIN");
  sc.locate(6, 2);
  sc.print("ABCDEFG");
  sc.locate(27, 20);
  sc.print("MESSAGE");
}

TEST(CommandLoopTest, F5BlackensTheGraphAndMarkerStripAndRedrawsTheFrame) {
  Session s("{F5}");
  // The hook runs before key 0 is delivered, after the start screen is drawn, so whatever F5
  // leaves alone is still there at the end.
  s.platform.before(0, [&] { scribble(s); });
  s.run();
  EXPECT_EQ(s.pixel(200, 100), 0);
  EXPECT_EQ(s.pixel(639, 359), 0);
  EXPECT_EQ(s.pixel(507, 422), 0);
  EXPECT_EQ(s.text(3, 3, 3), "SIN");
  EXPECT_EQ(s.text(6, 2, 7), "ABCDEFG");
  Session fresh("");
  fresh.run();
  // Apart from the legend the screen is the start-up screen again.
  const auto inLegend = [](int x, int y) {
    // The scribbled legend cells in pixels, at 8 by 16 per cell: row 3, columns 3 to 5 gives y 32
    // to 47 and x 16 to 39; row 6, columns 2 to 8 gives y 80 to 95 and x 8 to 63.
    return (y >= 32 && y < 48 && x >= 16 && x < 40) || (y >= 80 && y < 96 && x >= 8 && x < 64);
  };
  EXPECT_TRUE(testing::samePixels(fresh.fb(), s.fb(), inLegend));
  expectCommandBar(s);
  EXPECT_TRUE(s.tones().empty());
}

// The hook moves the options off their start values and gives the two slots different numbers. A
// reset that misses an option, wipes a number or mixes up the slots therefore shows.
TEST(CommandLoopTest, F6ClearsGraphLegendCellsAndOptionsButKeepsTheNumbers) {
  Session s("{F6}");
  s.platform.before(0, [&] {
    scribble(s);
    GrapherState& st = s.state();
    st.functions[1] = {FunctionType::kSin, 2, 360, 10, 1};
    st.functions[2] = {FunctionType::kCos, -3, 180, -45, 1.5f};
    st.currentFunction = 2;
    st.colorSet = 3;
    st.density = 2.5f;
    st.connection = 1;
    st.summation = 1;
    st.link = 1;
    st.primarySamples[7] = 12.5f;
  });
  s.run();
  const GrapherState& st = s.state();
  testing::expectClearedOptions(st);
  EXPECT_EQ(st.functions[1].amplitude, 2);
  EXPECT_EQ(st.functions[1].hShift, 10);
  EXPECT_EQ(st.functions[2].period, 180);
  EXPECT_EQ(st.functions[2].vShift, 1.5f);
  EXPECT_EQ(st.primarySamples[7], 12.5f);
  // Columns 2 to 10 of the legend rows blank, the longer texts that stood there included.
  EXPECT_EQ(s.text(3, 1, 10), "          ");
  EXPECT_EQ(s.text(6, 1, 10), "          ");
  EXPECT_EQ(s.pixel(200, 100), 0);
  EXPECT_EQ(s.pixel(507, 422), 0);
  // Status values back to the start, in attribute 7.
  EXPECT_EQ(s.text(18, 1, 4), "  1 ");
  EXPECT_EQ(s.attribute(18, 3), 7);
  // Connection and summation were set to 1 in the hook, so OFF proves that F6 redrew the values as
  // well as resetting them.
  EXPECT_EQ(s.text(20, 3, 3), "OFF");
  EXPECT_EQ(s.text(22, 3, 3), "OFF");
  EXPECT_EQ(s.text(23, 7, 3), "OFF");
  EXPECT_EQ(s.attribute(23, 7), 7);
  expectCommandBar(s);
}

TEST(CommandLoopTest, StatusShowsTheColourSetRoundedHalfToEven) {
  struct Case {
    float colorSet;
    int attribute;
  };
  // 1.5, 2.5 and 3.5 tell ties to even from rounding down or half up; 5.6 from truncation.
  for (const Case c :
       {Case{3, 3}, Case{6.5f, 6}, Case{2.5f, 2}, Case{5.4f, 5}, Case{1.5f, 2}, Case{3.5f, 4}, Case{5.6f, 6}}) {
    // F9 has no command of its own but makes the loop redraw the status. That brings values
    // written straight into the state onto the screen.
    Session s("{F9}");
    s.platform.before(0, [&] {
      s.state().colorSet = c.colorSet;
      // The start screen shows OFF here, so reading ON proves the redraw took place.
      s.state().connection = 1;
    });
    s.run();
    EXPECT_EQ(s.attribute(20, 3), c.attribute) << c.colorSet;
    EXPECT_EQ(s.text(20, 3, 3), "ON ");
  }
}

struct QuitCase {
  const char* script;
  bool ends;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
  *os << "{script " << testing::quoted(c.script) << (c.ends ? ", ends" : ", goes on") << "}";
}

// Turns the script into words for the test name, as its braces and quotes are not allowed there.
std::string words(const QuitCase& c) { return testing::scriptWords(c.script); }

class QuitTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitTest, OnlyYOrLowerYEnds) {
  // A trailing F5 is left over only when the program ended before it.
  Session s(std::string(GetParam().script) + "{F5}");
  // Quitting and running out of keys both return 0, so the result cannot tell them apart; the
  // count of unread keys does.
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.platform.inner().keysLeft(), GetParam().ends ? 1u : 0u) << GetParam().script;
}

// The answer counts as a whole: blanks around it and a pair of quotes drop away and case is
// ignored, but "yes" and "Y Y" are refused. Backspace edits before the test, so x, Backspace, y
// ends the program. The last row shows that a refused question can be asked again.
const QuitCase kQuitCases[] = {QuitCase{"{F8}y{Enter}", true},
                               QuitCase{"{F8}Y{Enter}", true},
                               QuitCase{"{F8}  y {Enter}", true},
                               QuitCase{"{F8}\"y\"{Enter}", true},
                               QuitCase{"{F8}yes{Enter}", false},
                               QuitCase{"{F8}Y Y{Enter}", false},
                               QuitCase{"{F8}n{Enter}", false},
                               QuitCase{"{F8}{Enter}", false},
                               QuitCase{"{F8}x{Backspace}y{Enter}", true},
                               QuitCase{"{F8}n{Enter}{F8}y{Enter}", true}};

INSTANTIATE_TEST_SUITE_P(Answers, QuitTest, ::testing::ValuesIn(kQuitCases), testing::namedBy(kQuitCases, words));

TEST(QuitTest, AsksAtRow27Column20InTheCommandBarColour) {
  Session s("{F8}y{Enter}");
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.text(26, 1, 56), std::string(56, ' '));
  // The question starts at column 20 and takes 14 columns with its blank, so the typed y stands at
  // column 34, whose colour is checked below.
  EXPECT_EQ(s.text(27, 1, 36), std::string(19, ' ') + "ARE YOU SURE? y  ");
  EXPECT_EQ(s.attribute(27, 20), 14);
  EXPECT_EQ(s.attribute(27, 34), 14);
  // The Enter that ended the answer moved the cursor from row 27 to the next.
  EXPECT_EQ(s.console.screen.row(), 28);
}

TEST(QuitTest, AnyOtherAnswerReturnsToTheCommandBar) {
  Session s("{F8}yes{Enter}");
  s.run();
  expectCommandBar(s);
}

// Redrawing the command bar would overwrite MESSAGE on row 27, so its survival shows that these
// keys cause no redraw.
TEST(CommandLoopTest, OrdinaryKeysEnterAndEscRedrawNothing) {
  Session s("a{Enter}{Esc}Z1 ");
  s.platform.before(0, [&] { scribble(s); });
  s.run();
  EXPECT_EQ(s.text(27, 20, 7), "MESSAGE");
  EXPECT_EQ(s.pixel(200, 100), 4);
}

TEST(CommandLoopTest, OtherExtendedKeysRedrawStatusAndCommandBarOnly) {
  for (const char* k : {"{F9}", "{F10}", "{Left}", "{Right}", "{Up}", "{Down}"}) {
    Session s(k);
    s.platform.before(0, [&] {
      scribble(s);
      // Overwrites the OFF of the connection status; it comes back only if the status is redrawn.
      s.console.screen.locate(20, 3);
      s.console.screen.print("XYZ");
    });
    s.run();
    EXPECT_EQ(s.text(20, 3, 3), "OFF") << k;
    expectCommandBar(s);
    EXPECT_EQ(s.pixel(200, 100), 4) << k;
    EXPECT_EQ(s.text(3, 3, 3), "SIN") << k;
    const GrapherState& st = s.state();
    // Arrow keys change values inside a dialog, but pressed in the loop itself they must leave the
    // options at their start values.
    EXPECT_EQ(st.density, 1);
    EXPECT_EQ(st.colorSet, 0);
    EXPECT_EQ(st.currentFunction, 1);
  }
}

TEST(CommandLoopTest, ReplotsClearTheGraphOnlyWhenAFunctionIsThere) {
  struct Case {
    const char* key;
    const char* primary;
    float currentFunction;
    bool clears;
  };
  // With no primary nothing is cleared. With a primary alone, F2 and F7 clear the graph for a
  // replot, while F3 and F4 leave it. With a linked pair, F3 and F4 clear it too.
  for (const Case c :
       {Case{"{F2}{Enter}", "", 1, false}, Case{"{F7}{Esc}", "", 1, false}, Case{"{F3}{Enter}", "", 1, false},
        Case{"{F2}{Enter}", "SIN", 1, true}, Case{"{F7}{Enter}2.5{Enter}", "COS", 2, true},
        Case{"{F3}{Enter}", "SIN", 1, false}, Case{"{F4}{Right}{Enter}", "SIN", 1, false},
        Case{"{F3}{Enter}", "SIN", 2, true}, Case{"{F4}{Enter}", "TAN", 2, true}}) {
    Session s(c.key);
    s.platform.before(0, [&] {
      scribble(s);
      s.state().functions[1] = {testing::typeNamed(c.primary), 1, 360, 0, 0};
      // A current function of 2 stands for a linked pair, so the second slot and, below, the link
      // flag are set to match it.
      if (c.currentFunction == 2) s.state().functions[2] = {FunctionType::kCos, 1, 360, 0, 0};
      s.state().currentFunction = c.currentFunction;
      s.state().link = c.currentFunction == 2 ? 1 : 0;
      s.state().colorSet = *c.primary ? 1 : 0;
    });
    s.run();
    // The scribbled dot in attribute 4 is the probe: it turns 0 if the graph was cleared and stays
    // 4 if not.
    EXPECT_EQ(s.pixel(200, 100), c.clears ? 0 : 4) << c.key << " " << c.primary << " " << c.currentFunction;
    EXPECT_EQ(s.state().currentFunction, c.currentFunction);
    expectCommandBar(s);
  }
}

TEST(CommandLoopTest, AnAttributeOutOfRangeEndsWithIllegalFunctionCall) {
  const char* script = "{F9}{F9}";
  Session s(script);
  // The first F9 redraws with valid values. The hook then sets 16, one past the highest attribute,
  // 15, just before the second F9, whose status redraw fails and ends the run with 1.
  s.platform.before(testing::keyIndex(script, "{F9}", 2), [&] { s.state().colorSet = 16; });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(s.run(), 1);
  // Reading the captured text also ends the capture, so it must come after the run.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Illegal function call\n");
}

}  // namespace
}  // namespace pelmorvian
