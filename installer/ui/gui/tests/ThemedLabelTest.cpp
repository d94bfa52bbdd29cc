// Themed labels and radio buttons: colours for the disabled state, the radio button's size and its
// label's place, and which window a click on the text or on the mark reaches.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <vector>

#include "GuiTestTools.h"
#include "ui/gui/CreateStaticText.h"
#include "ui/gui/WxCustomRadioButton.h"
#include "ui/gui/WxCustomStaticText.h"

namespace {

// The toolkit's own answer whether a native widget takes input, from the GTK library that
// wxWidgets loaded into the process.
bool nativeSensitive(void* widget) {
  using Query = int (*)(void*);
  // RTLD_DEFAULT searches the libraries already in the process, so the test needs no GTK header. A
  // symbol that isn't found gives null, which fails the expectation and returns false instead of
  // calling through a null pointer.
  Query query = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "gtk_widget_get_sensitive"));
  EXPECT_NE(query, nullptr);
  return query != nullptr && query(widget) != 0;
}

using gui_test::pumpUntil;

// Red sits in the lowest byte: 0x00336699 splits into red 0x99, green 0x66 and blue 0x33, the
// order wxColour takes them in below.
const int kDisabled = 0x00336699;  // 0x00BBGGRR
const wxColour kDisabledColour(0x99, 0x66, 0x33);
const wxColour kLabelColour(0x10, 0x80, 0x20);

// GoogleTest builds a new fixture for each test, so each one starts with its own window. Controls
// are created with new and belong to their parent window, so no test deletes them.
class GuiThemedLabels : public ::testing::Test {
 protected:
  gui_test::ShownFrame frame_;
  wxPanel* panel() { return frame_.panel(); }
};

TEST_F(GuiThemedLabels, FactoryChoosesTheKindAndTheName) {
  wxStaticText* themed =
      createStaticText(true, panel(), 300, "Themed", wxPoint(0, 0), wxDefaultSize, 0, kDisabled);
  wxStaticText* plain =
      createStaticText(false, panel(), 301, "Plain", wxPoint(0, 30), wxDefaultSize, 0, kDisabled);
  // Both kinds carry the same window name, so only the dynamic type tells them apart. This
  // assertion also guards the static_cast further down.
  ASSERT_NE(dynamic_cast<wxCustomStaticText*>(themed), nullptr);
  EXPECT_EQ(dynamic_cast<wxCustomStaticText*>(plain), nullptr);
  EXPECT_EQ(themed->GetName(), "staticText");
  EXPECT_EQ(plain->GetName(), "staticText");
  EXPECT_EQ(themed->GetLabel(), "Themed");
  EXPECT_EQ(static_cast<wxCustomStaticText*>(themed)->disabledColour(), kDisabledColour);
}

TEST_F(GuiThemedLabels, DisablingRecoloursAndNeverDisablesTheNativeLabel) {
  auto* label =
      new wxCustomStaticText(panel(), 300, "Text", wxPoint(0, 0), wxDefaultSize, 0, kDisabled);
  // Set before disabling, because this is the colour that Enable(true) has to bring back.
  label->SetForegroundColour(kLabelColour);
  frame_.settle();
  label->Enable(false);
  EXPECT_EQ(label->GetForegroundColour(), kDisabledColour);
  EXPECT_FALSE(label->enabledState());
  // Disabling twice must not lose the normal colour: if the second call stored the current colour
  // again, it would store the disabled one and the check after Enable(true) would fail.
  label->Enable(false);
  EXPECT_EQ(label->GetForegroundColour(), kDisabledColour);
  EXPECT_TRUE(nativeSensitive(label->GetHandle()));  // only recoloured
  label->Enable(true);
  EXPECT_EQ(label->GetForegroundColour(), kLabelColour);
  EXPECT_TRUE(label->enabledState());
}

// Measures a radio button without text, which gives the size of the bare mark in the running
// theme. wxRB_GROUP lets the probe start a group of its own, and it is destroyed again so that it
// does not stay among the parent's children.
wxSize nativeMark(wxWindow* parent) {
  auto* probe = new wxRadioButton(parent, wxID_ANY, wxEmptyString, wxPoint(300, 250), wxDefaultSize,
                                  wxRB_GROUP);
  const wxSize size = probe->GetSize();
  probe->Destroy();
  return size;
}

TEST_F(GuiThemedLabels, RadioButtonSizeAndLabelPlace) {
  const wxSize mark = nativeMark(panel());
  const int textWidth = panel()->GetTextExtent("Second option").GetWidth();
  auto* sized = new wxCustomRadioButton(panel(), panel(), 200, "Second option", wxPoint(20, 30),
                                        wxDefaultSize, wxRB_GROUP, kLabelColour, kDisabled);
  // With a mark 20 wide and text 90 wide, the button is 20 + 90 + 6 = 116 wide. The label starts
  // 23 from its left edge, at x = 43 on the panel, which leaves 3 free on the right.
  EXPECT_EQ(sized->GetSize(), wxSize(mark.GetWidth() + textWidth + 6, mark.GetHeight()));
  EXPECT_EQ(sized->labelOffset(), wxPoint(mark.GetWidth() + 3, 0));
  ASSERT_NE(sized->label(), nullptr);
  EXPECT_EQ(sized->label()->GetPosition(), wxPoint(20 + mark.GetWidth() + 3, 30));
  EXPECT_EQ(sized->label()->GetForegroundColour(), kLabelColour);
  // The native button holds no text; the caption has to be read from label().
  EXPECT_EQ(sized->GetLabel(), "");
  EXPECT_EQ(sized->label()->GetLabel(), "Second option");
  EXPECT_EQ(sized->GetName(), "radioButton");

  // A given size is kept; the label follows every move and resize.
  auto* fixed = new wxCustomRadioButton(panel(), panel(), 201, "Third", wxPoint(20, 70),
                                        wxSize(150, 30), 0, wxNullColour, kDisabled);
  EXPECT_EQ(fixed->GetSize(), wxSize(150, 30));
  // The label is a child of the panel, not of the button, so the toolkit does not move it along;
  // the control has to.
  fixed->SetPosition(wxPoint(60, 100));
  EXPECT_EQ(fixed->label()->GetPosition(), wxPoint(60, 100) + fixed->labelOffset());
  fixed->SetSize(5, 140, 200, 20);
  EXPECT_EQ(fixed->label()->GetPosition(), wxPoint(5, 140) + fixed->labelOffset());
  EXPECT_EQ(fixed->GetSize(), wxSize(200, 20));
}

TEST_F(GuiThemedLabels, RadioLabelFollowsEnableShowToolTipAndDestruction) {
  auto* radio = new wxCustomRadioButton(panel(), panel(), 200, "Option", wxPoint(20, 30),
                                        wxDefaultSize, wxRB_GROUP, kLabelColour, kDisabled);
  wxCustomStaticText* label = radio->label();
  EXPECT_TRUE(radio->Enable(false));
  EXPECT_FALSE(radio->IsEnabled());
  EXPECT_EQ(label->GetForegroundColour(), kDisabledColour);
  EXPECT_FALSE(radio->Enable(false));  // already disabled: the button's own answer
  EXPECT_TRUE(radio->Enable(true));
  EXPECT_EQ(label->GetForegroundColour(), kLabelColour);

  radio->Show(false);
  EXPECT_FALSE(label->IsShown());
  radio->Show(true);
  EXPECT_TRUE(label->IsShown());

  radio->setToolTip("Explains the option");
  ASSERT_NE(radio->GetToolTip(), nullptr);
  ASSERT_NE(label->GetToolTip(), nullptr);
  EXPECT_EQ(radio->GetToolTip()->GetTip(), "Explains the option");
  EXPECT_EQ(label->GetToolTip()->GetTip(), "Explains the option");

  bool labelGone = false;
  label->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
    // Destroy events propagate to parent windows, so the handler checks that the event is about
    // the label itself.
    if (e.GetEventObject() == label) labelGone = true;
    e.Skip();
  });
  const size_t children = panel()->GetChildren().size();
  radio->Destroy();
  EXPECT_TRUE(pumpUntil([&] { return labelGone; }));
  // The button and its label are two separate children of the panel, hence two fewer.
  EXPECT_EQ(panel()->GetChildren().size(), children - 2);
}

// Records radio events by control id in two places: at the event target and at the buttons'
// parent. Comparing both lists shows which way a click was reported.
class GuiRadioClicks : public GuiThemedLabels {
 protected:
  void SetUp() override {
    // The event target is not among the buttons' parents, so only what is sent to it arrives.
    target_ = new wxPanel(frame_.frame(), wxID_ANY, wxPoint(350, 250), wxSize(10, 10));
    // The group starts here and the second button joins it, so selecting one clears the other.
    first_ = new wxCustomRadioButton(target_, panel(), 200, "First option", wxPoint(20, 20),
                                     wxDefaultSize, wxRB_GROUP, kLabelColour, kDisabled);
    second_ = new wxCustomRadioButton(target_, panel(), 201, "Second option", wxPoint(20, 60),
                                      wxDefaultSize, 0, kLabelColour, kDisabled);
    target_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) { atTarget_.push_back(e.GetId()); });
    panel()->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) { atParent_.push_back(e.GetId()); });
    frame_.settle();
  }
  void clickAt(const wxPoint& panelPoint) {
    gui_test::moveMouseTo(panel(), panelPoint);
    wxUIActionSimulator sim;
    sim.MouseClick();
    // Ends at the first recorded event. When none is expected, it runs to its time limit.
    pumpUntil([this] { return !atTarget_.empty() || !atParent_.empty(); }, 3000);
    // The condition is never true, so events are pumped for the whole period and a duplicate or
    // misrouted second event is recorded too.
    pumpUntil([] { return false; }, 300);
  }

  wxPanel* target_;
  wxCustomRadioButton* first_;
  wxCustomRadioButton* second_;
  std::vector<int> atTarget_;
  std::vector<int> atParent_;
};

TEST_F(GuiRadioClicks, AClickOnTheTextSelectsAndReachesTheEventTarget) {
  ASSERT_TRUE(first_->GetValue());
  clickAt(second_->label()->GetPosition() + wxPoint(10, 5));
  EXPECT_TRUE(second_->GetValue());
  EXPECT_FALSE(first_->GetValue());
  // Comparing the whole list also proves that the event came exactly once.
  EXPECT_EQ(atTarget_, std::vector<int>{201});
  EXPECT_TRUE(atParent_.empty());
}

TEST_F(GuiRadioClicks, AClickOnTheMarkIsTheNativeEvent) {
  // Half the label offset lies on the mark: an offset of 23 gives x = 11, left of where the text
  // begins.
  clickAt(second_->GetPosition() + wxPoint(second_->labelOffset().x / 2, second_->GetSize().y / 2));
  EXPECT_TRUE(second_->GetValue());
  EXPECT_EQ(atParent_, std::vector<int>{201});
  EXPECT_TRUE(atTarget_.empty());
}

TEST_F(GuiRadioClicks, ADisabledButtonIgnoresClicksOnItsText) {
  // A disabled themed label stays sensitive natively, so the click can still reach the text and
  // the control itself has to ignore it.
  second_->Enable(false);
  clickAt(second_->label()->GetPosition() + wxPoint(10, 5));
  EXPECT_TRUE(first_->GetValue());
  EXPECT_FALSE(second_->GetValue());
  EXPECT_TRUE(atTarget_.empty());
  EXPECT_TRUE(atParent_.empty());
}

}  // namespace
