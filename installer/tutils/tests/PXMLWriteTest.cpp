// The writer's layout, escaping, the two targets, and writing files safely.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <pthread.h>

#include <csignal>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "MachineFixture.h"
#include "ToolRun.h"
#include "plat/FileOps.h"
#include "tutils/PBufStream.h"
#include "tutils/PXML.h"

using tutils_test::MachineTest;

namespace {

std::string readHost(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The saved answers of the fixture, built the way the saved-answers writer builds them.
void buildAnswers(PXML& x) {
  int root = x.setPathText(-1, "DefValues", nullptr, false);
  struct {
    const char* name;
    const char* value;
  } vars[] = {{"InstallDir", "C:\\Program Files\\Tarn"}, {"Tom & Jerry's", "a < b > c \"q\""}};
  for (auto& v : vars) {
    int i = x.setPathText(root, "Value", v.value, true);
    x.setAttribute(i, "Name", v.name);
    x.setAttribute(i, "DataType", "value");
  }
}

// A stream over a buffer that never grows; a short write shows as a failure of the writer.
std::string saveToBuffer(PXML& x, size_t room, int* rc) {
  std::string space(room, '\0');
  PBufStream s;
  s.attach(&space[0], static_cast<uint32_t>(room));
  *rc = x.saveStream(&s);
  EXPECT_EQ(s.isOpen(), 0);
  return space.substr(0, static_cast<size_t>(s.tell()));
}

class TUtilsXmlWrite : public MachineTest {};

// Bytes of stack of the thread that writes and walks a deep document.
const size_t kSmallStack = 256 * 1024;

TEST_F(TUtilsXmlWrite, SavedAnswersByteForByte) {
  PXML x;
  buildAnswers(x);
  ASSERT_EQ(x.saveFile("C:\\config.xml"), 0);
  std::string expected = readHost(tutils_test::fixturePath("defvalues.xml"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(get("C:\\config.xml"), expected);

  // Read back, the fixture gives the same values.
  PXML back;
  ASSERT_EQ(back.loadFile("C:\\config.xml"), 0);
  ASSERT_EQ(back.elementCount(), 3);
  EXPECT_STREQ(back.elementAt(2).text, "a < b > c \"q\"");
  EXPECT_STREQ(back.getAttribute(2, "name"), "Tom & Jerry's");
  EXPECT_EQ(leftovers("C:\\"), 0);
}

TEST_F(TUtilsXmlWrite, LayoutOfTextsChildrenAndEmptyElements) {
  PXML x;
  x.parse("<r a=\"1\" A=\"2\"><mixed>lost<c>kept</c></mixed><empty></empty><self/><t>x</t></r>");
  int rc = 0;
  EXPECT_EQ(saveToBuffer(x, 4096, &rc),
            "<r a=\"1\" A=\"2\">\n"
            " <mixed>\n"
            "  <c>kept</c>\n"
            " </mixed>\n"
            " <empty></empty>\n"
            " <self></self>\n"
            " <t>x</t>\n"
            "</r>\n");
  EXPECT_EQ(rc, 0);

  // A text given to an element that has children is not written.
  int mixed = x.findPath("r/mixed", -1);
  x.setPathText(-1, "r/mixed", "text", false);
  EXPECT_STREQ(x.elementAt(mixed).text, "text");
  EXPECT_EQ(saveToBuffer(x, 4096, &rc).find("text"), std::string::npos);

  // Every top-level element is written, in index order.
  PXML two;
  two.setPathText(-1, "a", "1", false);
  two.setPathText(-1, "b", "", false);
  EXPECT_EQ(saveToBuffer(two, 100, &rc), "<a>1</a>\n<b></b>\n");
  EXPECT_EQ(saveToBuffer(two, 10, &rc), "<a>1</a>\n<");
  EXPECT_EQ(rc, 1);
  PXML none;
  EXPECT_EQ(saveToBuffer(none, 10, &rc), "");
  EXPECT_EQ(rc, 0);
}

// Values that begin or end with blanks (a name typed with a space, a text ending in a line break)
// come back whole: the reader trims the blanks around a text, so the writer writes those as
// references. Blanks inside stay as they are.
TEST_F(TUtilsXmlWrite, BlanksAtTheEndsOfAValueComeBack) {
  const std::vector<std::string> values = {" Ada", "C:\\Tarn ", "\tboth ends\n",
                                           "  ",   "in  side",  ""};
  PXML x;
  const int root = x.setPathText(-1, "DefValues", nullptr, false);
  for (const std::string& value : values) x.setPathText(root, "Value", value.c_str(), true);
  ASSERT_EQ(x.saveFile("C:\\config.xml"), 0);
  EXPECT_NE(get("C:\\config.xml").find("<Value>&#32;Ada</Value>"), std::string::npos);
  EXPECT_NE(get("C:\\config.xml").find("<Value>&#9;both ends&#10;</Value>"), std::string::npos);
  PXML back;
  ASSERT_EQ(back.loadFile("C:\\config.xml"), 0);
  ASSERT_EQ(back.elementCount(), static_cast<int>(values.size()) + 1);
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(std::string(back.elementAt(static_cast<int>(i) + 1).text), values[i]) << i;
  }
}

TEST_F(TUtilsXmlWrite, EscapingAroundTheInlineLimit) {
  for (int length : {1, 1022, 1023, 1024, 5000}) {
    std::string text, expected;
    const char* specials = "&<'\">x";
    const char* entities[] = {"&amp;", "&lt;", "&apos;", "&quot;", "&gt;", "x"};
    for (int i = 0; i < length; ++i) {
      text += specials[i % 6];
      expected += entities[i % 6];
    }
    PXML x;
    int e = x.setPathText(-1, "e", text.c_str(), false);
    x.setAttribute(e, "v", text.c_str());
    int rc = 0;
    EXPECT_EQ(saveToBuffer(x, 13 * static_cast<size_t>(length) + 100, &rc),
              "<e v=\"" + expected + "\">" + expected + "</e>\n")
        << length;
    EXPECT_EQ(rc, 0);
    PXML back;
    std::string written = saveToBuffer(x, 13 * static_cast<size_t>(length) + 100, &rc);
    back.parse(written.c_str());
    EXPECT_EQ(std::string(back.elementAt(0).text), text);
    EXPECT_EQ(std::string(back.getAttribute(0, "v")), text);
  }
  char small[8];
  EXPECT_EQ(PXML::escapeText(small, sizeof small, "a&b", 3), 7);
  EXPECT_STREQ(small, "a&amp;b");
  EXPECT_EQ(PXML::escapeText(small, 6, "ab&c", 4), 2);  // the entity does not fit whole
  EXPECT_STREQ(small, "ab");
}

// Runs work on a thread with a small stack, so that a walk that recurses once per level of a deep
// document runs out of it where one that keeps its own list of open elements does not.
void onSmallStack(const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(::pthread_attr_init(&attr), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attr, kSmallStack), 0);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(::pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)), 0);
  ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attr);
}

// A document nested deeper than any stack would hold one frame per level is written whole, in the
// usual layout, and walked whole.
TEST_F(TUtilsXmlWrite, DeepDocumentsAreWrittenAndWalkedWithoutRecursion) {
  const int depth = 5000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  text += "leaf";
  for (int i = 0; i < depth; ++i) text += "</e>";
  PXML x;
  x.parse(text.c_str());
  ASSERT_EQ(x.elementCount(), depth);

  size_t room = 0;
  for (int level = 0; level < depth; ++level) room += 2 * static_cast<size_t>(level) + 10;
  std::string written;
  int rc = -1;
  int walked = -1;
  onSmallStack([&] {
    written = saveToBuffer(x, room, &rc);
    PList<int> visited;
    walked = x.walk(0, nullptr, &visited) == 0 ? visited.count() : -1;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(walked, depth);
  std::string expected;
  for (int level = 0; level < depth - 1; ++level)
    expected += std::string(static_cast<size_t>(level), ' ') + "<e>\n";
  expected += std::string(depth - 1, ' ') + "<e>leaf</e>\n";
  for (int level = depth - 2; level >= 0; --level)
    expected += std::string(static_cast<size_t>(level), ' ') + "</e>\n";
  EXPECT_TRUE(written == expected)
      << "written " << written.size() << " bytes, expected " << expected.size();
}

TEST_F(TUtilsXmlWrite, ReplacesTheFileKeepingItsMode) {
  put("C:\\doc.xml", "old");
  ASSERT_EQ(::chmod(host("C:\\doc.xml").c_str(), 0640), 0);
  PXML x;
  x.setPathText(-1, "a/b", "1", false);
  ASSERT_EQ(x.saveFile("C:\\doc.xml"), 0);
  EXPECT_EQ(get("C:\\doc.xml"), "<a>\r\n <b>1</b>\r\n</a>\r\n");
  EXPECT_EQ(modeOf("C:\\doc.xml"), 0640u);
}

TEST_F(TUtilsXmlWrite, FailuresLeaveTheOldFile) {
  PXML x;
  x.setPathText(-1, "a", "new", false);
  EXPECT_EQ(x.saveFile("C:\\no such folder\\doc.xml"), -1);
  EXPECT_EQ(x.saveFile(nullptr), -1);

  put("C:\\locked.xml", "old");
  ASSERT_EQ(::chmod(host("C:\\locked.xml").c_str(), 0444), 0);
  EXPECT_EQ(x.saveFile("C:\\locked.xml"), -1);  // a read-only file is not replaced
  EXPECT_EQ(get("C:\\locked.xml"), "old");

  // A write that fails half way (the file-size limit stops it) leaves the old file and no
  // temporary file behind.
  makeFolder("C:\\big");
  put("C:\\big\\doc.xml", "old");
  PXML big;
  int root = big.setPathText(-1, "r", nullptr, false);
  for (int i = 0; i < 2000; ++i) big.setPathText(root, "v", std::string(100, 'x').c_str(), true);
  int code = tutils_test::runInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {10000, 10000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
    return big.saveFile("C:\\big\\doc.xml");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(get("C:\\big\\doc.xml"), "old");
  EXPECT_EQ(leftovers("C:\\big"), 0);
}

TEST_F(TUtilsXmlWrite, ReadOnlyFolderRefusesTheWrite) {
  makeFolder("C:\\ro");
  put("C:\\ro\\doc.xml", "old");
  ASSERT_EQ(::chmod(host("C:\\ro").c_str(), 0555), 0);
  PXML x;
  x.setPathText(-1, "a", "new", false);
  if (!tutils_test::runningAsRoot()) {
    EXPECT_EQ(x.saveFile("C:\\ro\\doc.xml"), -1);
  } else {
    // Root may write anywhere: the write runs as an unprivileged user in a child process.
    makeFolder("C:\\rw");
    tutils_test::shareTreeWithUnprivileged(root_.path());
    int code = tutils_test::runInChild([&] {
      if (!tutils_test::becomeUnprivileged()) return 98;
      if (x.saveFile("C:\\rw\\doc.xml") != 0) return 2;  // the user can write elsewhere
      return x.saveFile("C:\\ro\\doc.xml") == -1 ? 0 : 1;
    });
    if (code == 98) GTEST_SKIP() << "running as root and cannot become an unprivileged user";
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(get("C:\\ro\\doc.xml"), "old");
  ::chmod(host("C:\\ro").c_str(), 0755);
}

TEST_F(TUtilsXmlWrite, EveryWrittenDocumentIsWellFormed) {
  if (!tutils_test::haveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  std::vector<std::string> files;
  auto save = [&](PXML& x, const std::string& name) {
    std::string path = "C:\\" + name;
    ASSERT_EQ(x.saveFile(path.c_str()), 0) << name;
    files.push_back(host(path));
  };
  PXML answers;
  buildAnswers(answers);
  save(answers, "answers.xml");

  PXML tricky;
  int root = tricky.setPathText(-1, "Root", nullptr, false);
  const char* texts[] = {"&",
                         "<",
                         ">",
                         "'",
                         "\"",
                         "]]>",
                         "a&amp;b",
                         "\xC3\xA4\xE2\x82\xAC",
                         "",
                         "  spaced  ",
                         "line\nbreak",
                         "--",
                         "<!-- not a comment -->"};
  for (const char* t : texts) {
    int v = tricky.setPathText(root, "Value", t, true);
    tricky.setAttribute(v, "Name", t);
    tricky.setAttribute(v, "Absent", nullptr);
  }
  tricky.setPathText(root, "Deep/Deeper/Deepest", std::string(3000, '<').c_str(), false);
  tricky.setPathText(root, "Empty", nullptr, false);
  save(tricky, "tricky.xml");

  PXML parsed;
  parsed.parse(
      "<?xml version=\"1.0\"?><!-- c --><a x='1&amp;2'><b>t &lt; "
      "u</b><c/><d>mixed<e/>text</d></a>");
  save(parsed, "parsed.xml");

  for (const std::string& f : files) {
    int status = -1;
    std::string out = tutils_test::runTool("xmllint --noout '" + f + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << f << "\n" << out << readHost(f);
  }
}

}  // namespace
