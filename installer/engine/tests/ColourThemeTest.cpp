// The colour theme: lookup3's hash, the string hash map of the custom groups, the colour texts, the
// slots and groups, and the start-up step that fills the dialog model's unset colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/testing/TestEngine.h"
#include "engine/ColourTheme.h"
#include "engine/Lookup3.h"
#include "engine/StringHashMap.h"

namespace {

TEST(EngineLookup3, PublishedValues) {
  const char text[] = "Four score and seven years ago";
  EXPECT_EQ(hashlittle("", 0, 0), 0xdeadbeefu);
  EXPECT_EQ(hashlittle(text, 30, 0), 0x17770551u);
  EXPECT_EQ(hashlittle(text, 30, 1), 0xcd628161u);
  EXPECT_EQ(hashlittle(nullptr, 5, 0), 0u);
  // Keys of every tail length, each in a heap block of exactly its size: the hash never reads past
  // the key (AddressSanitizer watches the blocks), and one more byte changes it.
  for (size_t n = 1; n <= 30; ++n) {
    std::unique_ptr<char[]> key(new char[n]);
    std::memcpy(key.get(), text, n);
    EXPECT_NE(hashlittle(key.get(), n, 0), hashlittle(key.get(), n - 1, 0)) << n;
  }
}

TEST(EngineStringHashMap, GrowsFrom13To29BucketsAtThe11thKey) {
  StringHashMap map;
  EXPECT_EQ(map.bucketCount(), 13);
  for (int i = 0; i < 10; ++i) map.set(("key" + std::to_string(i)).c_str(), i);
  EXPECT_EQ(map.count(), 10);
  EXPECT_EQ(map.bucketCount(), 13);  // the 10th went in at a load of 69
  map.set("key10", 10);              // a load of 76 before it: 29 buckets first
  EXPECT_EQ(map.bucketCount(), 29);
  EXPECT_EQ(map.count(), 11);
  for (int i = 0; i <= 10; ++i) {
    int value = -1;
    ASSERT_TRUE(map.find(("key" + std::to_string(i)).c_str(), &value)) << i;
    EXPECT_EQ(value, i);
  }
  // Overwriting keeps the count and never resizes.
  map.set("key3", 33);
  int value = 0;
  EXPECT_TRUE(map.find("key3", &value));
  EXPECT_EQ(value, 33);
  EXPECT_EQ(map.count(), 11);
  EXPECT_FALSE(map.find("Key3", &value));  // keys compare byte for byte
  EXPECT_FALSE(map.find("missing", nullptr));
  EXPECT_EQ(map.pooledNodes(), 11);
}

TEST(EngineStringHashMap, ManyKeysStayFindableInTableSizes) {
  StringHashMap map;
  const int n = 5000;
  for (int i = 0; i < n; ++i) map.set(("group " + std::to_string(i)).c_str(), i * 3);
  EXPECT_EQ(map.count(), n);
  // 5000 keys need more than 5000 * 100 / 75 buckets: the table's 8419.
  EXPECT_EQ(map.bucketCount(), 8419);
  for (int i = 0; i < n; ++i) {
    int value = -1;
    ASSERT_TRUE(map.find(("group " + std::to_string(i)).c_str(), &value));
    ASSERT_EQ(value, i * 3);
  }
  const std::string key = "group 17";
  EXPECT_EQ(map.bucketOf(key.c_str()),
            static_cast<int>(hashlittle(key.data(), key.size(), 0) % 8419u));
  // The empty key is a key like any other.
  map.set("", 7);
  int value = 0;
  EXPECT_TRUE(map.find("", &value));
  EXPECT_EQ(value, 7);
}

TEST(EngineColourTheme, ColourTexts) {
  struct Case {
    const char* text;
    int colour;
  } cases[] = {
      {"FF8000", 0x000080FF},    // orange
      {"FF0000", 0x000000FF},    // red
      {"0x00FF00", 0x0000FF00},  // green
      {"0000ff", 0x00FF0000},    // blue, lower case
      {"  12ab34", 0x0034AB12},
      {"1234567", 0x00674523},    // more than six digits: the low 24 bits of the value
      {"FFFFFFFFF", 0x00FFFFFF},  // an overflow saturates first
      {"12zz", 0x00120000},       // reading stops at the first other character
      {"", 0},
      {"zz", 0},
      {"0x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHexColour(c.text), c.colour) << c.text;
  EXPECT_EQ(parseHexColour("black"), 0x000B0000);  // 'b' is a digit, 'l' is not: 0x00000B
}

TEST(EngineColourTheme, SlotsGroupsAndGroupTexts) {
  ColourTheme theme;
  for (int i = -1; i <= 22; ++i) EXPECT_EQ(theme.slot(i), -1) << i;

  theme.setColour(0x123456, kSlotDialogBackground, nullptr);
  theme.setColour(0x654321, kSlotStaticElements, nullptr);
  theme.setColour(0x111111, 20, "Ignored");  // 20 is no slot and no group
  theme.setColour(0x222222, -1, "Ignored");
  theme.setColour(0x333333, 22, "Ignored");
  theme.setColour(0x444444, kThemeCustomGroup, "");  // a group needs a name
  theme.setColour(0x444444, kThemeCustomGroup, nullptr);
  theme.setColour(parseHexColour("FF8000"), kThemeCustomGroup, "Accent");
  EXPECT_EQ(theme.slot(0), 0x123456);
  EXPECT_EQ(theme.slot(19), 0x654321);
  EXPECT_EQ(theme.groups().count(), 1);

  EXPECT_EQ(theme.colourFromText("Group:Accent"), 0x000080FF);
  EXPECT_EQ(theme.colourFromText("GROUP:Accent"), 0x000080FF);  // the prefix ignores case
  EXPECT_EQ(theme.colourFromText("group:accent"), -1);          // the name does not
  EXPECT_EQ(theme.colourFromText("Group:Missing"), -1);
  EXPECT_EQ(theme.colourFromText("Group:"), -1);
  EXPECT_EQ(theme.colourFromText(nullptr), -1);
  EXPECT_EQ(theme.colourFromText(""), 0);
  EXPECT_EQ(theme.colourFromText("FF8000"), 0x000080FF);
  // A later group of the same name overwrites.
  theme.setColour(1, kThemeCustomGroup, "Accent");
  EXPECT_EQ(theme.colourFromText("Group:Accent"), 1);
}

// A script with dialogs for the theme's start-up step.
const char kThemedScript[] = R"(<QuillGroupInstallation>
  <Dialogs>
    <Welcome BkgColour="Group:Paper">
      <Text x="1" y="1">t</Text>
      <Image x="1" y="1"/>
      <HLine x="1" y="1"/>
      <List x="1" y="1" FgColour="010203"/>
      <Progress x="1" y="1"/>
      <TaskLB x="1" y="1"/>
      <Field Type="EditBox">NAME</Field>
      <Button x="1" y="1">Plain</Button>
      <Button x="1" y="1" LinkStyle="1">Link</Button>
      <Button x="1" y="1" FgColour="0000FF">Blue</Button>
    </Welcome>
    <Install Special="HasSubDialogs">
      <TaskList><Copy/></TaskList>
      <SubDialogs><Copy><Text x="1" y="1">sub</Text></Copy></SubDialogs>
    </Install>
  </Dialogs>
</QuillGroupInstallation>)";

class EngineThemeStartUp : public ::testing::Test {
 protected:
  void load(const char* script) {
    t.engine.script.parse(script);
    ASSERT_EQ(t.engine.readDialogs(false), 0);
  }
  ColourTheme& theme() { return t.engine.colourTheme; }
  DialogSpec& dialog(int i, int sub = -1) { return *t.engine.getDialog(i, sub); }
  TestEngine t;
};

TEST_F(EngineThemeStartUp, OnlyDialogBackgroundSet) {
  theme().setColour(0x0000AA, kSlotDialogBackground, nullptr);
  load(kThemedScript);
  t.engine.hasTheme = 1;
  t.engine.prepareColourTheme();
  // The group was not defined when the dialog was read: the dialog stays unset until the theme
  // fills it.
  EXPECT_EQ(dialog(0).backgroundColour, 0x0000AA);
  EXPECT_EQ(dialog(0).foregroundColour, -1);
  const ControlSpec& text = dialog(0).controls.at(0);
  EXPECT_EQ(text.backgroundColour, 0x0000AA);
  EXPECT_EQ(text.foregroundColour, -1);
  EXPECT_EQ(dialog(1).backgroundColour, 0x0000AA);
  EXPECT_EQ(dialog(1, 0).backgroundColour, 0x0000AA);
  EXPECT_EQ(dialog(1, 0).controls.at(0).backgroundColour, 0x0000AA);
}

TEST_F(EngineThemeStartUp, FillsEveryUnsetColourFromItsSlot) {
  for (int slot = 0; slot < kThemeSlotCount; ++slot) theme().setColour(0x100 + slot, slot, nullptr);
  theme().setColour(0x00ABCDEF, kThemeCustomGroup, "Paper");
  load(kThemedScript);
  t.engine.hasTheme = 1;
  t.engine.prepareColourTheme();

  DialogSpec& welcome = dialog(0);
  EXPECT_EQ(welcome.backgroundColour, 0x00ABCDEF);  // its own colour, from the group
  EXPECT_EQ(welcome.foregroundColour, 0x101);
  struct Expect {
    int kind;
    int background;
    int foreground;
  } controls[] = {
      {kControlText, 0x00ABCDEF, 0x100 + kSlotActiveText},
      {kControlImage, 0x00ABCDEF, -1},
      {kControlHLine, -1, 0x100 + kSlotStaticElements},
      {kControlList, 0x100 + kSlotListBackground, 0x00030201},  // its own foreground stays
      {kControlProgress, 0x100 + kSlotProgressBarBackground, 0x100 + kSlotProgressBarForeground},
      {kControlTaskLB, 0x100 + kSlotListBackground, -1},
  };
  ASSERT_EQ(welcome.controls.count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(welcome.controls.at(i).kind, controls[i].kind);
    EXPECT_EQ(welcome.controls.at(i).backgroundColour, controls[i].background);
    EXPECT_EQ(welcome.controls.at(i).foregroundColour, controls[i].foreground);
  }

  const FieldSpec& field = welcome.fields.at(0);
  EXPECT_EQ(field.labelColours.foreground, 0x100 + kSlotFieldForeground);
  EXPECT_EQ(field.labelColours.background, 0x100 + kSlotFieldBackground);
  EXPECT_EQ(field.inputColours.background, 0x100 + kSlotInputBoxBackground);
  EXPECT_EQ(field.inputColours.foreground, 0x100 + kSlotInputBoxText);
  EXPECT_EQ(field.buttonColours.background, 0x100 + kSlotButtonsBackground);
  EXPECT_EQ(field.buttonColours.foreground, 0x100 + kSlotButtonsText);
  EXPECT_EQ(field.invalidColours.background, 0x100 + kSlotInvalidFieldBackground);
  EXPECT_EQ(field.invalidColours.foreground, 0x100 + kSlotInvalidFieldForeground);

  const ButtonSpec& plain = welcome.buttons.at(0);
  EXPECT_EQ(plain.foregroundColour, 0x100 + kSlotButtonsText);
  EXPECT_EQ(plain.backgroundColour, 0x100 + kSlotButtonsBackground);
  EXPECT_EQ(plain.activeForegroundColour, 0x100 + kSlotActiveButtonsText);
  EXPECT_EQ(plain.activeBackgroundColour, 0x100 + kSlotActiveButtonsBackground);
  EXPECT_EQ(welcome.buttons.at(1).foregroundColour, 0x100 + kSlotLinkButtons);
  EXPECT_EQ(welcome.buttons.at(2).foregroundColour, 0x00FF0000);

  // The sub-dialog takes the theme's slots, not its dialog's colours.
  EXPECT_EQ(dialog(1, 0).backgroundColour, 0x100);
  EXPECT_EQ(dialog(1, 0).controls.at(0).foregroundColour, 0x100 + kSlotActiveText);
}

TEST_F(EngineThemeStartUp, FallbacksWhenSlotsAreUnset) {
  theme().setColour(0x0000AA, kSlotDialogBackground, nullptr);
  theme().setColour(0x000011, kSlotActiveText, nullptr);
  theme().setColour(0x000022, kSlotLinkButtons, nullptr);
  theme().setColour(0x000033, kSlotButtonsBackground, nullptr);
  load(kThemedScript);
  t.engine.hasTheme = 1;
  t.engine.prepareColourTheme();
  const DialogSpec& welcome = dialog(0);
  // A label: ActiveText without FieldForeground, the dialog's background without FieldBackground.
  EXPECT_EQ(welcome.fields.at(0).labelColours.foreground, 0x000011);
  EXPECT_EQ(welcome.fields.at(0).labelColours.background, 0x0000AA);
  // A link button's active foreground falls back to its foreground, its active background to its
  // background.
  const ButtonSpec& link = welcome.buttons.at(1);
  EXPECT_EQ(link.foregroundColour, 0x000022);
  EXPECT_EQ(link.activeForegroundColour, 0x000022);
  EXPECT_EQ(link.activeBackgroundColour, 0x000033);
  const ButtonSpec& blue = welcome.buttons.at(2);
  EXPECT_EQ(blue.activeForegroundColour, 0x00FF0000);
}

TEST_F(EngineThemeStartUp, WithoutAThemeADialogColourSwitchesItOnAndFillsNothing) {
  load(R"(<R><Dialogs><A><Text x="1" y="1"/></A><B FgColour="FFFFFF"/></Dialogs></R>)");
  EXPECT_EQ(t.engine.hasColourTheme(), 0);
  t.engine.prepareColourTheme();
  EXPECT_EQ(t.engine.hasColourTheme(), 1);
  EXPECT_EQ(dialog(0).backgroundColour, -1);
  EXPECT_EQ(dialog(0).controls.at(0).backgroundColour, -1);

  TestEngine plain;
  plain.engine.script.parse(
      R"(<R><Dialogs><A><Text x="1" y="1" BkgColour="FFFFFF"/></A></Dialogs></R>)");
  ASSERT_EQ(plain.engine.readDialogs(false), 0);
  plain.engine.prepareColourTheme();
  EXPECT_EQ(plain.engine.hasColourTheme(), 0);  // only the dialogs' own colours count
}

TEST_F(EngineThemeStartUp, ColoursTheFrontEndReads) {
  theme().setColour(0x00ABCDEF, kThemeCustomGroup, "Paper");
  theme().setColour(0x42, kSlotHighlightedText, nullptr);
  load(kThemedScript);
  EXPECT_EQ(t.engine.getThemeColour(kSlotHighlightedText), 0x42);
  EXPECT_EQ(t.engine.getThemeColour(20), -1);
  EXPECT_EQ(t.engine.getThemeColour(-1), -1);
  ColourPair colours = t.engine.getDialogColours(0, -1);
  EXPECT_EQ(colours.background, 0x00ABCDEF);
  EXPECT_EQ(colours.foreground, -1);
  colours = t.engine.getDialogColours(1, 0);
  EXPECT_EQ(colours.background, -1);
  // Outside the lists: (-1, -1). Dialog 0 has no sub-dialogs.
  const int outside[][2] = {{1, 1}, {2, -1}, {-1, -1}, {0, 0}};
  for (const auto& at : outside) {
    colours = t.engine.getDialogColours(at[0], at[1]);
    EXPECT_EQ(colours.background, -1) << at[0] << "," << at[1];
    EXPECT_EQ(colours.foreground, -1) << at[0] << "," << at[1];
  }
}

}  // namespace
