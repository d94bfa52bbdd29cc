// The C API of the SketchUp stand-in over the model file models/two-boxes.json.
#include "SketchUpAPI.h"
#include "SketchupModel.h"

#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// SKETCHUP_MODELS has to be a string macro that names the folder of the model files.
std::string modelPath(const char* name) { return std::string(SKETCHUP_MODELS) + "/" + name; }

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so need
// a void function. After a failed load the test goes on with whatever reference this returns.
SUModelRef loadModel() {
  SUModelRef model = SU_INVALID;
  char error[256] = "";
  EXPECT_EQ(SUStandInModelLoad(modelPath("two-boxes.json").c_str(), &model, error, sizeof error),
            SU_ERROR_NONE)
      << error;
  return model;
}

// The reported length leaves out the terminating NUL, so the buffer gets one byte more. The count
// written leaves it out too, and the final resize drops it from the text.
std::string textOf(SUStringRef s) {
  size_t length = 0;
  EXPECT_EQ(SUStringGetUTF8Length(s, &length), SU_ERROR_NONE);
  std::string text(length + 1, '\0');
  size_t count = 0;
  EXPECT_EQ(SUStringGetUTF8(s, text.size(), &text[0], &count), SU_ERROR_NONE);
  text.resize(count);
  return text;
}

int32_t idOf(SUEntityRef entity) {
  // Starts at -1 so that a call that writes nothing does not pass for a real id.
  int32_t id = -1;
  EXPECT_EQ(SUEntityGetID(entity, &id), SU_ERROR_NONE);
  return id;
}

// Asks for the count, then fills a buffer of exactly that size; the second count must agree with
// the first.
std::vector<SUFaceRef> facesOf(SUEntitiesRef entities) {
  size_t n = 0;
  EXPECT_EQ(SUEntitiesGetNumFaces(entities, &n), SU_ERROR_NONE);
  std::vector<SUFaceRef> faces(n);
  size_t got = 0;
  EXPECT_EQ(SUEntitiesGetFaces(entities, n, faces.data(), &got), SU_ERROR_NONE);
  EXPECT_EQ(got, n);
  return faces;
}

// Definitions, textures and images reach the module as the native data of their Ruby objects, which
// is the address of the model's record; the tests take the same addresses from the model.
const sketchup::Model& recordsOf(SUModelRef model) {
  return *static_cast<const sketchup::Model*>(model.ptr);
}

SUComponentDefinitionRef definitionAt(SUModelRef model, size_t index) {
  // Throws for an index beyond the definitions, so a changed model file fails the test instead of
  // reading outside the list.
  return SUComponentDefinitionRef{recordsOf(model).definitions.at(index).get()};
}

std::string valueText(SUAttributeDictionaryRef dictionary, const char* key,
                      SUTypedValueType& type) {
  SUTypedValueRef value = SU_INVALID;
  EXPECT_EQ(SUTypedValueCreate(&value), SU_ERROR_NONE);
  std::string text = "<none>";
  // Set before the lookup because a missing key skips the branch that would fill it.
  type = SUTypedValueType_Empty;
  if (SUAttributeDictionaryGetValue(dictionary, key, &value) == SU_ERROR_NONE) {
    EXPECT_EQ(SUTypedValueGetType(value, &type), SU_ERROR_NONE);
    SUStringRef s = SU_INVALID;
    EXPECT_EQ(SUStringCreate(&s), SU_ERROR_NONE);
    if (SUTypedValueGetString(value, &s) == SU_ERROR_NONE) text = textOf(s);
    // Released inside the branch that created it, whether or not the value was a text.
    SUStringRelease(&s);
  }
  SUTypedValueRelease(&value);
  return text;
}

// Walks from the model through its single top-level face to the loop, edge uses, vertices and
// materials, checking values that come from the model file.
TEST(SketchupApiTest, FacesLoopsEdgesAndMaterialsOfTheModel) {
  SUModelRef model = loadModel();
  SUEntitiesRef entities = SU_INVALID;
  ASSERT_EQ(SUModelGetEntities(model, &entities), SU_ERROR_NONE);
  std::vector<SUFaceRef> faces = facesOf(entities);
  ASSERT_EQ(faces.size(), 1u);
  SUFaceRef face = faces[0];
  EXPECT_EQ(idOf(SUEntityRef{SUFaceToDrawingElement(face).ptr}), 40);

  SUMaterialRef front = SU_INVALID, back = SU_INVALID;
  ASSERT_EQ(SUFaceGetFrontMaterial(face, &front), SU_ERROR_NONE);
  EXPECT_EQ(idOf(SUMaterialToEntity(front)), 11);
  // A side without a material is reported as missing data, not as success with a null reference.
  EXPECT_EQ(SUFaceGetBackMaterial(face, &back), SU_ERROR_NO_DATA);

  // The loop: four vertices, edge use i from vertex i to i + 1, the normal from the winding.
  SULoopRef loop = SU_INVALID;
  ASSERT_EQ(SUFaceGetOuterLoop(face, &loop), SU_ERROR_NONE);
  size_t n = 0;
  ASSERT_EQ(SULoopGetNumVertices(loop, &n), SU_ERROR_NONE);
  ASSERT_EQ(n, 4u);
  std::vector<SUEdgeUseRef> uses(n);
  size_t got = 0;
  ASSERT_EQ(SULoopGetEdgeUses(loop, n, uses.data(), &got), SU_ERROR_NONE);
  ASSERT_EQ(got, 4u);
  SUVertexRef start = SU_INVALID, end = SU_INVALID;
  SUPoint3D a{}, b{};
  // Use 3 is the closing edge of the four-vertex loop: it starts at vertex 3 and ends at vertex (3
  // + 1) % 4 = 0, so it shows that the end vertex wraps round.
  ASSERT_EQ(SUEdgeUseGetStartVertex(uses[3], &start), SU_ERROR_NONE);
  ASSERT_EQ(SUEdgeUseGetEndVertex(uses[3], &end), SU_ERROR_NONE);
  ASSERT_EQ(SUVertexGetPosition(start, &a), SU_ERROR_NONE);
  ASSERT_EQ(SUVertexGetPosition(end, &b), SU_ERROR_NONE);
  EXPECT_EQ(a.y, 1.0);
  EXPECT_EQ(a.z, 0.0);
  EXPECT_EQ(b.y, 0.0);  // back to the first vertex
  SUVector3D normal{};
  ASSERT_EQ(SUEdgeUseGetStartVertexNormal(uses[0], &normal), SU_ERROR_NONE);
  // The normal is computed, so it is compared with a tolerance of a few units in the last place,
  // while the stored coordinates above are compared exactly.
  EXPECT_DOUBLE_EQ(normal.x, -1.0);
  SUEdgeRef edge = SU_INVALID;
  ASSERT_EQ(SUEdgeUseGetEdge(uses[0], &edge), SU_ERROR_NONE);
  // Neither 0 nor 1, so the check below proves that the call wrote a value.
  int hidden = -1;
  ASSERT_EQ(SUDrawingElementGetHidden(SUEdgeToDrawingElement(edge), &hidden), SU_ERROR_NONE);
  EXPECT_EQ(hidden, 0);

  // Starts at a wrong count, since an initial 0 would pass even if nothing were written.
  size_t inner = 9;
  ASSERT_EQ(SUFaceGetNumInnerLoops(face, &inner), SU_ERROR_NONE);
  EXPECT_EQ(inner, 0u);
}

TEST(SketchupApiTest, DefinitionsWithDictionariesHiddenFacesLayersAndHoles) {
  SUModelRef model = loadModel();
  // The indices follow the order of the model's definition list, so reordering definitions in the
  // file breaks this test.
  SUComponentDefinitionRef light = definitionAt(model, 0);
  SUComponentDefinitionRef frame = definitionAt(model, 1);
  EXPECT_EQ(idOf(SUComponentDefinitionToEntity(frame)), 30);

  // Dictionaries in file order, values by key with their types.
  SUEntityRef entity = SUComponentDefinitionToEntity(frame);
  size_t n = 0;
  ASSERT_EQ(SUEntityGetNumAttributeDictionaries(entity, &n), SU_ERROR_NONE);
  ASSERT_EQ(n, 2u);
  std::vector<SUAttributeDictionaryRef> dictionaries(n);
  // n is passed as the capacity and, by address, as the output. The capacity is copied when the
  // call is made, so the two do not clash.
  ASSERT_EQ(SUEntityGetAttributeDictionaries(entity, n, dictionaries.data(), &n), SU_ERROR_NONE);
  SUStringRef name = SU_INVALID;
  ASSERT_EQ(SUStringCreate(&name), SU_ERROR_NONE);
  ASSERT_EQ(SUAttributeDictionaryGetName(dictionaries[0], &name), SU_ERROR_NONE);
  EXPECT_EQ(textOf(name), "Other");
  // The same string is reused for the second name, which shows that the getter replaces the old
  // text rather than adding to it.
  ASSERT_EQ(SUAttributeDictionaryGetName(dictionaries[1], &name), SU_ERROR_NONE);
  EXPECT_EQ(textOf(name), "TarnInfo");
  SUStringRelease(&name);
  SUTypedValueType type;
  EXPECT_EQ(valueText(dictionaries[1], "class", type), "<none>");
  EXPECT_EQ(type, SUTypedValueType_Int32);  // the class of this one is a number, not a text
  EXPECT_EQ(valueText(dictionaries[0], "flag", type), "<none>");
  EXPECT_EQ(type, SUTypedValueType_Bool);
  EXPECT_EQ(valueText(dictionaries[0], "missing", type), "<none>");
  EXPECT_EQ(type, SUTypedValueType_Empty);
  SUEntityRef lightEntity = SUComponentDefinitionToEntity(light);
  SUAttributeDictionaryRef info = SU_INVALID;
  // Room for one dictionary is enough here, and n is overwritten with the number returned.
  ASSERT_EQ(SUEntityGetAttributeDictionaries(lightEntity, 1, &info, &n), SU_ERROR_NONE);
  EXPECT_EQ(valueText(info, "class", type), "LightMesh");
  EXPECT_EQ(type, SUTypedValueType_String);

  // Hidden faces, layers that are hidden or cannot be read.
  SUEntitiesRef entities = SU_INVALID;
  ASSERT_EQ(SUComponentDefinitionGetEntities(frame, &entities), SU_ERROR_NONE);
  std::vector<SUFaceRef> faces = facesOf(entities);
  ASSERT_EQ(faces.size(), 4u);
  // One row per face, in file order. Hidden is the face's own flag and visible is that of its
  // layer, and the two are independent: face 1 is hidden on a visible layer, face 2 is not hidden
  // but lies on an invisible one. In the last row the layer cannot be read, so visible keeps its
  // starting -1.
  const struct {
    int hidden;
    SUResult layerResult;
    int visible;
  } expected[] = {{0, SU_ERROR_NONE, 1},
                  {1, SU_ERROR_NONE, 1},
                  {0, SU_ERROR_NONE, 0},
                  {0, SU_ERROR_NO_DATA, -1}};
  for (size_t i = 0; i < faces.size(); ++i) {
    SUDrawingElementRef element = SUFaceToDrawingElement(faces[i]);
    int hidden = -1;
    ASSERT_EQ(SUDrawingElementGetHidden(element, &hidden), SU_ERROR_NONE);
    EXPECT_EQ(hidden, expected[i].hidden) << i;
    SULayerRef layer = SU_INVALID;
    EXPECT_EQ(SUDrawingElementGetLayer(element, &layer), expected[i].layerResult) << i;
    int visible = -1;
    // A failed layer lookup must leave the reference null, which is what keeps the fourth face
    // from asking for a visibility.
    if (layer.ptr) {
      EXPECT_EQ(SULayerGetVisibility(layer, &visible), SU_ERROR_NONE);
    }
    EXPECT_EQ(visible, expected[i].visible) << i;
  }

  // The face with a hole: both materials, the inner loop, hidden edges counted over both loops,
  // the file's triangles and coordinates over outer then inner vertices.
  SUFaceRef holed = faces[0];
  SUMaterialRef back = SU_INVALID;
  ASSERT_EQ(SUFaceGetBackMaterial(holed, &back), SU_ERROR_NONE);
  EXPECT_EQ(idOf(SUMaterialToEntity(back)), 12);
  ASSERT_EQ(SUFaceGetNumInnerLoops(holed, &n), SU_ERROR_NONE);
  ASSERT_EQ(n, 1u);
  // Outer loop first, then the hole: the numbering of vertices and coordinates checked further
  // down relies on the same order.
  SULoopRef loops[2] = {SU_INVALID, SU_INVALID};
  ASSERT_EQ(SUFaceGetOuterLoop(holed, &loops[0]), SU_ERROR_NONE);
  ASSERT_EQ(SUFaceGetInnerLoops(holed, 1, &loops[1], &n), SU_ERROR_NONE);
  std::vector<int> hiddenEdges;
  for (SULoopRef loop : loops) {
    // Room for four suffices, as the outer loop and the hole have four edges each.
    SUEdgeUseRef uses[4];
    ASSERT_EQ(SULoopGetEdgeUses(loop, 4, uses, &n), SU_ERROR_NONE);
    for (size_t i = 0; i < n; ++i) {
      SUEdgeRef edge = SU_INVALID;
      ASSERT_EQ(SUEdgeUseGetEdge(uses[i], &edge), SU_ERROR_NONE);
      int hidden = -1;
      SUDrawingElementGetHidden(SUEdgeToDrawingElement(edge), &hidden);
      hiddenEdges.push_back(hidden);
    }
  }
  // Entries 0 to 3 are the outer loop and 4 to 7 the hole, so the hidden edges are number 1 of
  // each loop.
  EXPECT_EQ(hiddenEdges, (std::vector<int>{0, 1, 0, 0, 0, 1, 0, 0}));
  SUUVHelperRef uv = SU_INVALID;
  // Asks for front coordinates and not for back ones, with no texture writer; only the front is
  // read below.
  ASSERT_EQ(SUFaceGetUVHelper(holed, 1, 0, SUTextureWriterRef{nullptr}, &uv), SU_ERROR_NONE);
  SUMeshHelperRef mesh = SU_INVALID;
  ASSERT_EQ(SUMeshHelperCreateWithUVHelper(&mesh, holed, uv), SU_ERROR_NONE);
  size_t triangles = 0;
  ASSERT_EQ(SUMeshHelperGetNumTriangles(mesh, &triangles), SU_ERROR_NONE);
  // Eight vertices in an outer loop and one hole need 8 + 2 * 1 - 2 = 8 triangles to cover the
  // face.
  EXPECT_EQ(triangles, 8u);
  SUPoint3D stq[8];
  ASSERT_EQ(SUMeshHelperGetFrontSTQCoords(mesh, 8, stq, &n), SU_ERROR_NONE);
  // Index 5 is the second vertex of the hole, after the four outer vertices. It would be out of
  // reach if only the outer loop were counted.
  EXPECT_EQ(stq[5].x, 0.25);
  EXPECT_EQ(stq[5].y, 0.75);
  SUPoint3D vertices[8];
  ASSERT_EQ(SUMeshHelperGetVertices(mesh, 8, vertices, &n), SU_ERROR_NONE);
  EXPECT_EQ(vertices[5].y, 3.0);
  // The mesh helper was made from the UV helper, so it is released first.
  SUMeshHelperRelease(&mesh);
  SUUVHelperRelease(&uv);
}

TEST(SketchupApiTest, TexturePixelsAndImagePixels) {
  SUModelRef model = loadModel();
  const sketchup::Model& records = recordsOf(model);
  SUTextureRef texture{records.materials.at(0)->texture.get()};
  size_t size = 0, bits = 0, width = 0, height = 0;
  double s = 0, t = 0;
  ASSERT_EQ(SUTextureGetImageDataSize(texture, &size, &bits), SU_ERROR_NONE);
  // Two by one pixels at 24 bits take 2 * 1 * 3 = 6 bytes.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(bits, 24u);
  ASSERT_EQ(SUTextureGetDimensions(texture, &width, &height, &s, &t), SU_ERROR_NONE);
  EXPECT_EQ(width, 2u);
  EXPECT_EQ(height, 1u);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(t, 1.0);
  std::vector<uint8_t> pixels(size);
  // A buffer one byte short is refused outright, unlike the mesh helper's getters, which fill as
  // much as fits.
  EXPECT_EQ(SUTextureGetImageData(texture, size - 1, pixels.data()), SU_ERROR_INSUFFICIENT_SIZE);
  ASSERT_EQ(SUTextureGetImageData(texture, size, pixels.data()), SU_ERROR_NONE);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));

  SUImageRef image{records.entities.images.at(0).get()};
  ASSERT_EQ(SUImageGetDataSize(image, &size, &bits), SU_ERROR_NONE);
  // One by two pixels at 32 bits take 1 * 2 * 4 = 8 bytes.
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(bits, 32u);
  ASSERT_EQ(SUImageGetPixelDimensions(image, &width, &height), SU_ERROR_NONE);
  EXPECT_EQ(width, 1u);
  EXPECT_EQ(height, 2u);
  // Clears the bytes left from the texture, so that what is checked next comes from the image.
  pixels.assign(size, 0);
  ASSERT_EQ(SUImageGetData(image, size, pixels.data()), SU_ERROR_NONE);
  // The last byte of the buffer, so the check shows that the copy reached the end.
  EXPECT_EQ(pixels[7], 8);
  EXPECT_EQ(SUImageGetData(SUImageRef{nullptr}, size, pixels.data()), SU_ERROR_INVALID_INPUT);
}

// Covers a face whose file entry leaves the triangulation and coordinates to the reader, then
// short buffers and the release of helpers.
TEST(SketchupApiTest, MeshHelperGivesTheTrianglesAndCoordinatesOfTheFile) {
  SUModelRef model = loadModel();
  SUEntitiesRef entities = SU_INVALID;
  ASSERT_EQ(SUModelGetEntities(model, &entities), SU_ERROR_NONE);
  SUFaceRef face = facesOf(entities)[0];
  SUUVHelperRef uv = SU_INVALID;
  ASSERT_EQ(SUFaceGetUVHelper(face, 1, 1, SUTextureWriterRef{nullptr}, &uv), SU_ERROR_NONE);
  SUMeshHelperRef mesh = SU_INVALID;
  ASSERT_EQ(SUMeshHelperCreateWithUVHelper(&mesh, face, uv), SU_ERROR_NONE);
  size_t vertices = 0, triangles = 0;
  ASSERT_EQ(SUMeshHelperGetNumVertices(mesh, &vertices), SU_ERROR_NONE);
  ASSERT_EQ(SUMeshHelperGetNumTriangles(mesh, &triangles), SU_ERROR_NONE);
  EXPECT_EQ(vertices, 4u);
  EXPECT_EQ(triangles, 2u);  // a fan over the outer loop
  std::vector<size_t> corners(6);
  size_t got = 0;
  ASSERT_EQ(SUMeshHelperGetVertexIndices(mesh, corners.size(), corners.data(), &got),
            SU_ERROR_NONE);
  // Both triangles share corner 0. A fan over n vertices has n - 2 triangles, here 4 - 2 = 2, with
  // three indices each.
  EXPECT_EQ(corners, (std::vector<size_t>{0, 1, 2, 0, 2, 3}));
  std::vector<SUPoint3D> stq(4);
  ASSERT_EQ(SUMeshHelperGetFrontSTQCoords(mesh, stq.size(), stq.data(), &got), SU_ERROR_NONE);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(stq[2].x, 0.0);  // by default s and t are the vertex's x and y
  EXPECT_EQ(stq[2].y, 1.0);
  EXPECT_EQ(stq[2].z, 1.0);
  // A short buffer gets what fits.
  std::vector<SUPoint3D> two(2);
  ASSERT_EQ(SUMeshHelperGetVertices(mesh, two.size(), two.data(), &got), SU_ERROR_NONE);
  // Four vertices exist but two fit; the call still succeeds, so a caller has to look at the count
  // to notice the cut.
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(two[1].z, 1.0);
  EXPECT_EQ(SUMeshHelperRelease(&mesh), SU_ERROR_NONE);
  // Release clears the caller's reference, which is why a second release, tried on the UV helper
  // below, is reported as invalid input.
  EXPECT_EQ(mesh.ptr, nullptr);
  EXPECT_EQ(SUUVHelperRelease(&uv), SU_ERROR_NONE);
  EXPECT_EQ(SUUVHelperRelease(&uv), SU_ERROR_INVALID_INPUT);
}

TEST(SketchupApiTest, StringsAndTypedValues) {
  SUStringRef s = SU_INVALID;
  ASSERT_EQ(SUStringCreate(&s), SU_ERROR_NONE);
  // Create refuses a reference that is already in use instead of replacing it, so callers must
  // start from SU_INVALID.
  EXPECT_EQ(SUStringCreate(&s), SU_ERROR_OVERWRITE_VALID);
  // The refused create left the string usable, and a new string is empty.
  EXPECT_EQ(textOf(s), "");
  SUTypedValueRef v = SU_INVALID;
  ASSERT_EQ(SUTypedValueCreate(&v), SU_ERROR_NONE);
  SUTypedValueType type = SUTypedValueType_String;
  ASSERT_EQ(SUTypedValueGetType(v, &type), SU_ERROR_NONE);
  EXPECT_EQ(type, SUTypedValueType_Empty);
  // An empty value holds no text. The reference s stays valid and is used again below.
  EXPECT_EQ(SUTypedValueGetString(v, &s), SU_ERROR_NO_DATA);
  // A buffer of one byte holds the terminating NUL only.
  char one[1] = {'x'};
  // Starts at 9, like the 'x' in the buffer, so that both checks prove a write.
  size_t count = 9;
  EXPECT_EQ(SUStringGetUTF8(s, sizeof one, one, &count), SU_ERROR_NONE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(SUTypedValueRelease(&v), SU_ERROR_NONE);
  EXPECT_EQ(SUStringRelease(&s), SU_ERROR_NONE);
  // The first release cleared s, so this is a valid pointer to an empty reference; the next line
  // passes no pointer at all, which has its own error code.
  EXPECT_EQ(SUStringRelease(&s), SU_ERROR_INVALID_INPUT);
  EXPECT_EQ(SUStringRelease(nullptr), SU_ERROR_NULL_POINTER_INPUT);
}

// Ids the reader hands out (to entities without one, and to edges) keep clear of the ids the file
// gives, wherever in the file those come.
TEST(SketchupApiTest, IdsHandedOutNeverTakeAnIdTheFileGives) {
  plat::testing::ScopedTempFolder folder("sketchup-ids");
  const std::string path = folder.file("model.json");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is loaded. The first face has no id, while given ids stand both before it (1000003)
  // and after it (1000000), so handing ids out in one pass without knowing the later ones could
  // collide.
  std::ofstream(path, std::ios::binary) << R"({"materials": [{"id": 1000003}],
    "entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]]},
                           {"id": 1000000, "outer": [[0,0,1],[1,0,1],[0,1,1]]}]}})";
  SUModelRef model = SU_INVALID;
  char error[256] = "";
  ASSERT_EQ(SUStandInModelLoad(path.c_str(), &model, error, sizeof error), SU_ERROR_NONE) << error;
  const sketchup::Model& records = recordsOf(model);
  std::vector<int32_t> ids = {records.materials.at(0)->id};
  for (const auto& face : records.entities.faces) {
    ids.push_back(face->id);
    for (const auto& edge : face->outer.edges) ids.push_back(edge->id);
  }
  std::vector<int32_t> sorted = ids;
  // Sorting puts equal ids side by side, which is what adjacent_find looks for.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an id twice";
  EXPECT_EQ(records.entities.faces.at(1)->id, 1000000);
  // One material, two faces and three edges for each face: 1 + 2 + 6 = 9. This guards against the
  // check above passing because some ids were not collected.
  EXPECT_EQ(ids.size(), 9u);
}

// A model nested as deep as a hostile file may be: far deeper than any model file needs.
std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Invalid model files are refused with a reason.
TEST(SketchupApiTest, InvalidModelFilesAreRefused) {
  plat::testing::ScopedTempFolder folder("sketchup-model");
  // Each reason is a part of the message expected for that text, so a file refused for some other
  // cause still fails. Some numbers are chosen closely: triangle index 3 is the first beyond
  // vertices 0 to 2, and 4294967299 is 2^32 + 3, which would become the existing id 3 if cut to 32
  // bits. The object around the 64 nested arrays makes 65 levels, one too many.
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"{", "syntax"},
      {"[]", "a model must be an object"},
      {R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0]]}]}})", "three vertices"},
      {R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[2,0,0]]}]}})", "degenerate"},
      {R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,3]]}]}})",
       "beyond"},
      {R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "front": 5}]}})",
       "unknown material"},
      {R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "layer": "x"}]}})",
       "unknown layer"},
      {R"({"materials": [{"id": 3}, {"id": 3}]})", "twice"},
      {R"({"materials": [{"texture": {"width": 2, "height": 2, "pixels": [1,2,3]}}]})",
       "width * height"},
      {R"({"entities": {"instances": [{"definition": 9}]}})", "unknown definition"},
      // Numbers that no id can be, and a picture whose byte count passes 64 bits (598738038 *
      // 962792934 * 4 wraps round to 16).
      {R"({"entities": {"instances": [{"definition": 1e300}]}})", "unknown definition"},
      {R"({"materials": [{"id": 3}], "entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]],
          "front": 4294967299}]}})",
       "unknown material"},
      {R"({"activePath": [-1e300]})", "unknown instance"},
      {R"({"materials": [{"texture": {"width": 598738038, "height": 962792934, "bitsPerPixel": 32,
          "pixels": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}}]})",
       "width * height"},
      // Numbers a double cannot hold, and nesting that would exhaust the reader's stack.
      {R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,1e999]]}]}})",
       "beyond the range of a double"},
      {R"({"materials": [{"id": -1e400}]})", "beyond the range of a double"},
      {R"({"entities": {"instances": [{"definition": 1, "transform": [1e308, 1e309]}]}})",
       "beyond the range of a double"},
      {"{\"entities\": " + nestedArrays(200000) + "}", "nested more than 64 deep"},
      {"{\"unused\": " + nestedArrays(64) + "}", "nested more than 64 deep"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.file("model.json");
    // Each case overwrites the same file, so the old content is truncated, and the temporary
    // stream closes before the load.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    SUModelRef model = SU_INVALID;
    char error[256] = "";
    EXPECT_EQ(SUStandInModelLoad(path.c_str(), &model, error, sizeof error), SU_ERROR_SERIALIZATION)
        << c.text.substr(0, 80);
    // The text is shortened to 80 characters in messages because one case is about 400000
    // characters long.
    EXPECT_NE(std::string(error).find(c.reason), std::string::npos)
        << c.text.substr(0, 80) << ": " << error;
    // A refused file must leave the caller's reference untouched, so that no half-read model gets
    // out.
    EXPECT_EQ(model.ptr, nullptr);
  }
  {
    // 64 deep is still read, and brackets inside a text do not count.
    const std::string path = folder.file("deep.json");
    // The outer object and 63 arrays make exactly 64 levels. The 70 brackets in the layer name
    // would pass the limit if the reader counted characters inside texts.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "{\"layers\": [{\"name\": \"" << std::string(70, '[')
        << "\"}], \"unused\": " << nestedArrays(63) << "}";
    SUModelRef model = SU_INVALID;
    char error[256] = "";
    EXPECT_EQ(SUStandInModelLoad(path.c_str(), &model, error, sizeof error), SU_ERROR_NONE)
        << error;
  }
  SUModelRef model = SU_INVALID;
  char cut[8];
  // A file that cannot be opened gives the same error code as one with invalid content; only the
  // message tells them apart.
  EXPECT_EQ(SUStandInModelLoad(folder.file("missing.json").c_str(), &model, cut, sizeof cut),
            SU_ERROR_SERIALIZATION);
  // Eight bytes hold seven characters and the terminating NUL, so the message ends after the
  // space.
  EXPECT_EQ(std::string(cut), "cannot ");  // cut to the buffer
}

}  // namespace
