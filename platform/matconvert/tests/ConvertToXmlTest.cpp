// The converter stand-in's export, loaded as the tnmat reader loads it: the size query, the fill,
// and what it answers for bytes that are not a legacy material.
#include "matconvert/LegacyMaterialFormat.h"

#include "plat/DynLib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using ConvertToXml = int32_t (*)(const char*, int32_t, char*, int32_t);

class MatConvertConvertToXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = plat::loadLibrary(TNMATCONVERT_LIBRARY);
    ASSERT_NE(library, nullptr) << plat::libraryErrorText();
    convert = reinterpret_cast<ConvertToXml>(plat::getSymbol(library, "convertToXML"));
    ASSERT_NE(convert, nullptr);
  }
  void TearDown() override { plat::freeLibrary(library); }

  int32_t call(const std::string& bytes, char* buffer, int32_t size) {
    return convert(bytes.data(), static_cast<int32_t>(bytes.size()), buffer, size);
  }

  void* library = nullptr;
  ConvertToXml convert = nullptr;
};

TEST_F(MatConvertConvertToXmlTest, ReportsTheSizeThenFillsTheBuffer) {
  const std::string xml = "<tnmat><Asset url=\"/m\"/></tnmat>\n";
  const std::string bytes = matconvert::packLegacyMaterial(xml);
  ASSERT_EQ(bytes.compare(0, 4, "TNMB"), 0);
  const int32_t size = call(bytes, nullptr, 0);
  ASSERT_EQ(size, static_cast<int32_t>(xml.size()));
  std::string out(static_cast<size_t>(size), '\0');
  EXPECT_EQ(call(bytes, out.data(), size), size);
  EXPECT_EQ(out, xml);
}

// The header of a legacy file announcing the length, and as many bytes of data.
std::string announcing(uint32_t length, size_t dataBytes) {
  std::string bytes = "TNMB";
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((length >> (8 * i)) & 0xFF);
  return bytes + std::string(dataBytes, 'x');
}

TEST_F(MatConvertConvertToXmlTest, RefusesWhatIsNotALegacyMaterial) {
  const std::string bytes = matconvert::packLegacyMaterial("<tnmat/>");
  char buffer[64];
  const struct {
    const char* name;
    std::string bytes;
    int32_t size;
    int32_t result;
  } cases[] = {
      {"empty", "", 0, 0},
      {"XML text", "<tnmat/>", 0, 0},
      {"header only, cut", bytes.substr(0, 6), 0, 0},
      {"buffer too small", bytes, 3, -1},
      {"damaged stream", bytes.substr(0, 8) + "garbage", 64, -1},
      // 20 bytes announcing 2 GiB: no size is answered that a caller would make a buffer of.
      {"a length twelve bytes of data cannot hold", announcing(0x7fffffff, 12), 0, -1},
      {"one byte more than the data can inflate to", announcing(12 * 1032 + 1, 12), 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.bytes, c.size ? buffer : nullptr, c.size), c.result) << c.name;
  EXPECT_EQ(call(announcing(12 * 1032, 12), nullptr, 0), 12 * 1032)
      << "as much as the data could inflate to is still answered";
}

// Zeros pack about as tightly as deflate can: the largest ratio a real file reaches still passes.
TEST_F(MatConvertConvertToXmlTest, TheTightestPackedTextStillConverts) {
  const std::string xml = "<tnmat>" + std::string(8 << 20, ' ') + "</tnmat>";
  const std::string bytes = matconvert::packLegacyMaterial(xml);
  ASSERT_GT(xml.size(), (bytes.size() - 8) * 1000) << "packed over a thousand to one";
  const int32_t size = call(bytes, nullptr, 0);
  ASSERT_EQ(size, static_cast<int32_t>(xml.size()));
  std::string out(static_cast<size_t>(size), '\0');
  EXPECT_EQ(call(bytes, out.data(), size), size);
  EXPECT_EQ(out, xml);
}

}  // namespace
