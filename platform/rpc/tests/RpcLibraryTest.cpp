// The stand-in RPC content library as a caller sees it: loaded with dlopen, its entry called, the
// content of a description file served through the interfaces of RPCapi.h.
#include "rpc/RPCapi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The doubled backslashes belong to JSON, as a raw string leaves them alone; the parsed path has
// single ones and equals the ordinary C++ literals used below. Index 7 in the second face lies
// beyond the three vertices and -1 is no coordinate, so the tests can show that indices pass
// through unchanged.
constexpr const char* kDescription = R"({
  "contents": [
    {"id": "ABC", "file": "C:\\RPC\\abc.rpc",
     "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1.5, 0]], "faces": [[0, 1, 2], [2, 1, 7]]},
     "texture_mesh": {"coordinates": [[0, 0], [1, 0.25]], "faces": [[0, 1, -1, 3]]},
     "textures": [
       {"color": {"width": 2, "height": 1, "bytes": [10, 20, 30, 40, 50, 60]}},
       {"opacity": {"width": 1, "height": 1, "bytes": [255]},
        "color": {"width": 1, "height": 1, "bytes": [1, 2, 3], "fail": true}}
     ]},
    {"id": "NOMESH", "mesh": null, "textures_fail": true, "textures": [{}, {}]}
  ]
})";

// Gives each test a folder of its own for the description file and keeps the library handle and
// the API object between calls. A test calls api first, since instanceOf works through api_.
class RpcLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/rpc-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }

  void TearDown() override {
    // The variable belongs to the whole process and would otherwise carry this folder's path into
    // the next test.
    unsetenv("RPCAPI_CONTENT");
    if (library_) dlclose(library_);
    // rmdir removes only an empty folder, so the file goes first.
    std::remove((folder_ + "/RPCapi.json").c_str());
    rmdir(folder_.c_str());
  }

  // The API object of the library over a description text (no file for nullptr).
  RPCapi::API* api(const char* description, const char* library = RPCAPI_LIBRARY) {
    const std::string path = folder_ + "/RPCapi.json";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // entry reads it.
    if (description) std::ofstream(path) << description;
    // Set even when no file was written: the library then looks for a file that is not there, and
    // does not turn to one beside itself. It must precede the entry call, which is when the
    // variable is read.
    setenv("RPCAPI_CONTENT", path.c_str(), 1);
    library_ = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library_, nullptr) << dlerror();
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so the entry is looked up
    // through the handle.
    auto entry = reinterpret_cast<RPCgetAPIFunction>(dlsym(library_, kRPCgetAPIName));
    if (!entry) return nullptr;
    api_.reset(entry(0));
    return api_.get();
  }

  // A new instance pointed at the id; null when the id is unknown.
  std::unique_ptr<RPCapi::Instance> instanceOf(const char* id) {
    std::unique_ptr<RPCapi::BaseObject> made(api_->create(RPCapi::kKindInstance));
    // Both pointers briefly name the same object. If the cast fails, `made` still deletes it; if
    // it succeeds, the release below leaves `instance` as the single owner.
    std::unique_ptr<RPCapi::Instance> instance(dynamic_cast<RPCapi::Instance*>(made.get()));
    if (!instance) return nullptr;
    made.release();
    std::unique_ptr<RPCapi::BaseObject> idObject(api_->create(RPCapi::kKindIdObject));
    auto* dex = dynamic_cast<RPCapiEx::IDex*>(idObject.get());
    if (!dex || !dex->setId(RPCapi::TextRecord{id, 1})) return nullptr;
    // The id object can go when this function returns, because the instance keeps the content it
    // found and not the id object.
    if (!instance->setContent(dex)) return nullptr;
    return instance;
  }

  std::string folder_;
  void* library_ = nullptr;
  std::unique_ptr<RPCapi::API> api_;
};

// The described content through every operation the module calls: the mesh and the texture mesh
// with their bad indices as written, the layers (one failing), and the objects of each kind.
TEST_F(RpcLibraryTest, ServesTheDescribedContent) {
  ASSERT_NE(api(kDescription), nullptr);
  // A kind the library does not know gives null.
  EXPECT_EQ(api_->create(99), nullptr);
  auto instance = instanceOf("ABC");
  ASSERT_NE(instance, nullptr);

  std::unique_ptr<RPCapi::Mesh> mesh(instance->mesh(0, 1, 2, 3));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->vertexCount(), 3);
  ASSERT_EQ(mesh->faceCount(), 2);
  // Element 7 is 2 * 3 + 1, the y of the third vertex.
  EXPECT_EQ(mesh->positions()[7], 1.5);
  EXPECT_EQ(mesh->faces()[1].vertices[2], 7);

  int count = -1;
  RPCapi::Texture** textures = nullptr;
  RPCapi::TextureMesh* textureMesh = nullptr;
  ASSERT_TRUE(instance->textures(1, 2, 3, count, textures, textureMesh));
  // Owned at once, so an assertion that leaves the test early still frees it.
  std::unique_ptr<RPCapi::TextureMesh> ownedMesh(textureMesh);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(textureMesh->coordinateCount(), 2);
  ASSERT_EQ(textureMesh->faceCount(), 1);
  // Element 3 is 1 * 2 + 1, the v of the second coordinate.
  EXPECT_EQ(textureMesh->coordinates()[3], 0.25);
  EXPECT_EQ(textureMesh->faces()[0].coordinates[2], -1);
  EXPECT_EQ(textureMesh->faces()[0].material, 3);

  // One expected answer of hasLayer and readLayer; a firstByte of -1 stands for no pixels at all.
  struct Read {
    int texture, layer;
    bool has;
    int bytes, width, height, firstByte;
  };
  const Read reads[] = {
      {0, RPCapi::kColourLayer, true, 6, 2, 1, 10},
      {0, RPCapi::kOpacityLayer, false, 0, 0, 0, -1},
      {1, RPCapi::kColourLayer, true, 0, 0, 0, -1},  // present, read fails
      {1, RPCapi::kOpacityLayer, true, 1, 1, 1, 255},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE("texture " + std::to_string(r.texture) + " layer " + std::to_string(r.layer));
    RPCapi::Texture* t = textures[r.texture];
    EXPECT_EQ(t->hasLayer(r.layer), r.has);
    unsigned char* pixels = nullptr;
    // Starts at -1 so that an expected 0 shows the call wrote the value.
    int width = -1, height = -1;
    EXPECT_EQ(t->readLayer(pixels, 1, r.layer, 2, width, height), r.bytes);
    EXPECT_EQ(width, r.width);
    EXPECT_EQ(height, r.height);
    EXPECT_EQ(pixels ? int(pixels[0]) : -1, r.firstByte);
    // The buffer is the caller's to free, and delete[] on the null of an unread layer does
    // nothing.
    delete[] pixels;
  }
  for (int i = 0; i < count; ++i) delete textures[i];
  delete[] textures;

  std::unique_ptr<RPCapi::BaseObject> other(api_->create(RPCapi::kKindInstance));
  auto* byFile = dynamic_cast<RPCapi::Instance*>(other.get());
  ASSERT_NE(byFile, nullptr);
  // A refused path leaves the new instance without content, which the null mesh on the next line
  // confirms.
  EXPECT_FALSE(byFile->setContentFile(RPCapi::TextRecord{"C:\\RPC\\other.rpc", 1}));
  EXPECT_EQ(byFile->mesh(0, 0, 0, 0), nullptr) << "no content yet";
  EXPECT_TRUE(byFile->setContentFile(RPCapi::TextRecord{"C:\\RPC\\abc.rpc", 1}));
  std::unique_ptr<RPCapi::Mesh> fileMesh(byFile->mesh(0, 0, 0, 0));
  EXPECT_NE(fileMesh, nullptr);
}

// Content without a mesh and with failing textures, and an id the description does not hold.
TEST_F(RpcLibraryTest, ReportsMissingParts) {
  ASSERT_NE(api(kDescription), nullptr);
  EXPECT_EQ(instanceOf("abc"), nullptr) << "ids compare exactly";
  auto instance = instanceOf("NOMESH");
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->mesh(0, 0, 0, 0), nullptr);
  // Starts at 0 so that the 2 checked below can only have come from the failing call.
  int count = 0;
  RPCapi::Texture** textures = nullptr;
  RPCapi::TextureMesh* textureMesh = nullptr;
  EXPECT_FALSE(instance->textures(0, 0, 0, count, textures, textureMesh));
  EXPECT_EQ(count, 2) << "a failure with a count";
  EXPECT_EQ(textures, nullptr);
  EXPECT_EQ(textureMesh, nullptr);
}

// What the entry answers for each kind of description, and the build without the entry.
TEST_F(RpcLibraryTest, EntryAnswers) {
  // `api` tells whether the entry should answer an object at all, not whether that object has
  // content.
  struct Case {
    const char* name;
    const char* description;
    bool api;
  };
  // Only an explicit "api": false gives null. A missing file, broken JSON and an id that is a
  // number all lead to an API object without contents.
  const Case cases[] = {
      {"no file", nullptr, true},
      {"api off", R"({"api": false, "contents": []})", false},
      {"not JSON", "{contents", true},
      {"wrong form", R"({"contents": [{"id": 5}]})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RPCapi::API* made = api(c.description);
    EXPECT_EQ(made != nullptr, c.api);
    if (made) {
      EXPECT_EQ(instanceOf("ABC"), nullptr) << "no content";
      // The object's code lives in the library, so it is deleted before the library is closed.
      api_.reset();
    }
    dlclose(library_);
    // Cleared so that TearDown does not close the same handle again should the test end here.
    library_ = nullptr;
    std::remove((folder_ + "/RPCapi.json").c_str());
  }
  // The variant without the entry still loads; it is the symbol lookup that has to come back
  // empty.
  library_ = dlopen(RPCAPI_NOENTRY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library_, nullptr);
  EXPECT_EQ(dlsym(library_, kRPCgetAPIName), nullptr);
}

}  // namespace
