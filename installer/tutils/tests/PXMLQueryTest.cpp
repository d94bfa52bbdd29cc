// Lookups by name and path, building by path, and the little-used section lookups and walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tutils/PXML.h"

namespace {

// Copies the list into a vector, which GoogleTest can compare with an expected one and print on a
// mismatch.
std::vector<int> items(PList<int>& list) {
  std::vector<int> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list.at(i));
  return out;
}

// The numbers at the right are the element indexes, given in the order of the opening tags. The
// tests below depend on them, so a new element renumbers those behind it.
const char* kScript =
    "<QuillGroupInstallation>"            // 0
    "<Desc>"                              // 1
    "<ProductDesc><Title>Tarn</Title>"    // 2, 3
    "<Version>2</Version></ProductDesc>"  // 4
    "</Desc>"
    "<LegacyApplication>one</LegacyApplication>"                    // 5
    "<Other/>"                                                      // 6
    "<LegacyApplication>two</LegacyApplication>"                    // 7
    "<Nested><LegacyApplication>deep</LegacyApplication></Nested>"  // 8, 9
    "</QuillGroupInstallation>";

TEST(TUtilsXmlQuery, PathsNamesAndChildren) {
  PXML x;
  x.parse(kScript);
  ASSERT_EQ(x.elementCount(), 10);
  EXPECT_EQ(x.findPath("QuillGroupInstallation/Desc/ProductDesc/Title", -1), 3);
  EXPECT_EQ(x.findPath("/QuillGroupInstallation/Desc/ProductDesc/Version", -1), 4);
  EXPECT_EQ(x.findPath("QuillGroupInstallation/desc", -1), -1);  // element names keep their case
  EXPECT_EQ(x.findPath("QuillGroupInstallation/Des", -1), -1);   // a step matches the whole name
  EXPECT_EQ(x.findPath("", -1), -1);
  // A start index beyond the last element finds nothing and gives -1.
  EXPECT_EQ(x.findPath("QuillGroupInstallation", 99), -1);

  // The search begins behind the given index, so passing the last hit back moves on to the next
  // one, and -1 starts at the beginning.
  EXPECT_EQ(x.findNext("LegacyApplication", -1), 5);
  EXPECT_EQ(x.findNext("LegacyApplication", 5), 7);
  EXPECT_EQ(x.findNext("LegacyApplication", 7), 9);  // any parent
  EXPECT_EQ(x.findNext("LegacyApplication", 9), -1);
  // Unlike findNext, this stays with the children of one parent: after 7 there is no further hit,
  // because element 9 lies under Nested.
  EXPECT_EQ(x.findChild(0, "LegacyApplication", -1), 5);
  EXPECT_EQ(x.findChild(0, "LegacyApplication", 5), 7);
  EXPECT_EQ(x.findChild(0, "LegacyApplication", 7), -1);
  EXPECT_EQ(x.findChild(-1, "QuillGroupInstallation", -1), 0);

  PList<int> kids;
  EXPECT_EQ(x.getChildren(0, kids), 0);
  // The list holds direct children in index order, so the deeper elements 2, 3, 4 and 9 are
  // absent.
  EXPECT_EQ(items(kids), (std::vector<int>{1, 5, 6, 7, 8}));
  PList<int> roots;
  x.getChildren(-1, roots);
  EXPECT_EQ(items(roots), (std::vector<int>{0}));
}

TEST(TUtilsXmlQuery, FindPathIteratesSiblingsWithTheFullPath) {
  PXML x;
  x.parse(kScript);
  std::vector<int> found;
  // Each hit is passed back as the start of the next search, which returns 5, then 7, then -1.
  // Element 9 has the right name but a different path.
  for (int i = x.findPath("QuillGroupInstallation/LegacyApplication", -1); i >= 0;
       i = x.findPath("QuillGroupInstallation/LegacyApplication", i))
    found.push_back(i);
  EXPECT_EQ(found, (std::vector<int>{5, 7}));

  PList<int> visited;
  // The list receives the element matched at each step, ending with the one that is returned.
  EXPECT_EQ(x.findPath("QuillGroupInstallation/Desc/ProductDesc/Title", -1, &visited), 3);
  EXPECT_EQ(items(visited), (std::vector<int>{0, 1, 2, 3}));
}

TEST(TUtilsXmlQuery, FindPathPassesOverMissingStepsButChildPathDoesNot) {
  PXML x;
  x.parse("<A><C>1</C></A>");
  // A has no child B, so that step is skipped and C is looked for under A, which gives 1.
  // findChildPath gives up at the same step.
  EXPECT_EQ(x.findPath("A/B/C", -1), 1);
  EXPECT_EQ(x.findChildPath(-1, "A/B/C"), -1);
  EXPECT_EQ(x.findChildPath(-1, "/A/C"), 1);
  EXPECT_EQ(x.findChildPath(0, "C"), 1);
  EXPECT_EQ(x.findPath("A/C/B", -1), -1);  // the result is that of the last step
  EXPECT_EQ(x.findChildPath(-1, ""), -1);
}

TEST(TUtilsXmlQuery, ElementsAddedUnderEarlierParentsKeepIndexOrder) {
  PXML x;
  x.parse("<r><a><x/></a><b/></r>");  // r 0, a 1, x 2, b 3
  // The new element gets index 4 although its parent a comes before b, which has 3. From here on,
  // index order and document order differ.
  EXPECT_EQ(x.setPathText(1, "y", "1", true), 4);
  EXPECT_EQ(x.setPathText(-1, "r2", "top", true), 5);
  EXPECT_EQ(x.setPathText(0, "b", "again", true), 6);

  PList<int> underA, top, underR;
  x.getChildren(1, underA);
  x.getChildren(-1, top);
  x.getChildren(0, underR);
  EXPECT_EQ(items(underA), (std::vector<int>{2, 4}));
  EXPECT_EQ(items(top), (std::vector<int>{0, 5}));
  EXPECT_EQ(items(underR), (std::vector<int>{1, 3, 6}));

  EXPECT_EQ(x.findChild(1, "y", -1), 4);
  EXPECT_EQ(x.findChild(1, "y", 2), 4);
  // The start index 2 belongs to a child of a, not of r, yet the search for children of r goes on
  // behind it and finds 3.
  EXPECT_EQ(x.findChild(0, "b", 2), 3) << "after an element of another parent";
  EXPECT_EQ(x.findChild(0, "b", 3), 6);
  // The element a has index 1, which lies before the start index, so it is not found again.
  EXPECT_EQ(x.findChild(0, "a", 2), -1);
  EXPECT_EQ(x.findPath("r/a/y", -1), 4);
  EXPECT_EQ(x.findPath("r/b", 3), 6) << "the next sibling of that name";
  EXPECT_EQ(x.findPath("r2", -1), 5);
  EXPECT_EQ(x.findPath("r", 0), -1);
  EXPECT_EQ(x.findChildPath(-1, "r/a/y"), 4);
  EXPECT_EQ(x.setPathText(-1, "r/a/y", "2", false), 4) << "found, not made again";

  PList<int> visited;
  x.walk(0, nullptr, &visited);
  // The walk follows the tree: 4 comes right after its sibling 2 and before 3, although 3 was
  // created earlier.
  EXPECT_EQ(items(visited), (std::vector<int>{0, 1, 2, 4, 3, 6}));
}

TEST(TUtilsXmlQuery, SetPathTextCreatesOnceOrAlwaysNew) {
  PXML x;
  // Slashes at the start and end of the path add no steps. Two elements are made, and the result
  // is the index of the last.
  int v = x.setPathText(-1, "/DefValues/Value/", "first", false);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(x.setPathText(-1, "/DefValues/Value/", "second", false), 1);
  ASSERT_EQ(x.elementCount(), 2);
  EXPECT_STREQ(x.elementAt(0).text, "");  // a step before the last gets the empty text
  EXPECT_STREQ(x.elementAt(1).text, "second");
  EXPECT_EQ(x.elementAt(1).textLength, 6);
  EXPECT_EQ(x.elementAt(1).parent, 0);

  // The last argument forces a new element for the last step only: DefValues is used again as
  // parent 0, and a second Value is made as 2.
  EXPECT_EQ(x.setPathText(-1, "DefValues/Value", "third", true), 2);
  ASSERT_EQ(x.elementCount(), 3);
  EXPECT_EQ(x.elementAt(2).parent, 0);
  EXPECT_STREQ(x.elementAt(2).text, "third");
  EXPECT_NE(x.elementAt(2).attributes, nullptr);

  // Two elements now match the path, and without the flag the first one, 1, is changed. A null
  // text removes the old one and sets the length to 0.
  EXPECT_EQ(x.setPathText(-1, "DefValues/Value", nullptr, false), 1);
  EXPECT_EQ(x.elementAt(1).text, nullptr);
  EXPECT_EQ(x.elementAt(1).textLength, 0);

  // The saved-answers writer's calls: the root without text, then new children with attributes.
  PXML answers;
  int root = answers.setPathText(-1, "DefValues", nullptr, false);
  EXPECT_EQ(root, 0);
  // As the last step of its path the root takes the null text it was given, while a root made on
  // the way to a deeper step gets "".
  EXPECT_EQ(answers.elementAt(0).text, nullptr);
  int value = answers.setPathText(root, "Value", "x", true);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(answers.elementAt(1).parent, 0);
  EXPECT_EQ(answers.setPathText(-1, "//", "x", false), -1);
}

TEST(TUtilsXmlQuery, SectionLookupsAndBuildPath) {
  PXML x;
  x.parse("<cfg><sec><n>42</n><big>-7x</big><e/><s>hello</s></sec></cfg>");
  int n = 0;
  int64_t n64 = 0;
  EXPECT_TRUE(x.getInt("n", "sec", &n));
  EXPECT_EQ(n, 42);
  EXPECT_TRUE(x.getInt64("big", "sec", &n64));
  // The number is read up to the first character that is not a digit, so "-7x" gives -7.
  EXPECT_EQ(n64, -7);
  EXPECT_FALSE(x.getInt("n", "nosection", &n));
  EXPECT_FALSE(x.getInt("none", "sec", &n));
  char buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_TRUE(x.getText("s", "sec", buf, sizeof buf));
  // The buffer holds 4 bytes, so "hello" is cut to three characters and the terminating zero.
  EXPECT_EQ(std::string(buf, 4), std::string("hel\0", 4));
  // The element e is a child of sec, not of cfg, so the lookup reaches below the direct children.
  // The empty text also clears the rest of the buffer, where "hel" stood.
  EXPECT_TRUE(x.getText("e", "cfg", buf, sizeof buf));
  EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));

  PList<int> path;
  char out[16];
  EXPECT_EQ(x.buildPath(path, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  path.append(0);
  path.append(1);
  path.append(5);
  EXPECT_EQ(x.buildPath(path, out, sizeof out), 0);
  EXPECT_STREQ(out, "cfg/sec/s");
  // "cfg" and "sec" count 8; adding "s" needs 8 + 1 + 2 < size.
  EXPECT_EQ(x.buildPath(path, out, 11), -2);
  // With a size of 12 the condition 11 < 12 holds, while 11 < 11 failed in the call before.
  EXPECT_EQ(x.buildPath(path, out, 12), 0);
}

// A walk that records its visits and can stop or add elements.
class Walker : public PXML {
 public:
  // Neither -1 matches an element, so a plain Walker does not stop or add anything.
  int stopAt = -1;
  int addUnder = -1;
  std::vector<std::pair<int, int>> seen;  // (root, current)
  // The user pointer must lead to an int, since each visit adds one to it without a check for
  // null.
  int visit(int root, int current, void* user, PList<int>*) override {
    seen.emplace_back(root, current);
    *static_cast<int*>(user) += 1;
    if (current == addUnder) {
      // Cleared before the element is added, so a later visit to the same element adds nothing
      // more.
      addUnder = -1;
      setPathText(current, "added", "x", true);
    }
    // A result other than 0 ends the walk, and walk returns it to its caller.
    return current == stopAt ? 7 : 0;
  }
};

TEST(TUtilsXmlQuery, WalkVisitsDepthFirstAndSeesAddedElements) {
  Walker w;
  w.parse("<r><a><b/></a><c/></r>");  // r 0, a 1, b 2, c 3
  int calls = 0;
  PList<int> visited;
  w.addUnder = 1;
  EXPECT_EQ(w.walk(0, &calls, &visited), 0);
  // Element 4 is added during the visit to 1, before the children of 1 are walked, so it is
  // visited after 2 and before 3.
  EXPECT_EQ(items(visited), (std::vector<int>{0, 1, 2, 4, 3}));
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(w.seen.front(), std::make_pair(0, 0));
  EXPECT_EQ(w.seen.back(), std::make_pair(0, 3));

  w.stopAt = 2;
  PList<int> again;
  EXPECT_EQ(w.walk(1, &calls, &again), 7);
  // The element that stops the walk is still listed, but 4, the next child, is not reached.
  EXPECT_EQ(items(again), (std::vector<int>{1, 2}));
  // A start index without an element visits nothing and returns 0, and the list may be null.
  EXPECT_EQ(w.walk(99, &calls, nullptr), 0);
}

}  // namespace
