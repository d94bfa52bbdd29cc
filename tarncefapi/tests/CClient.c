/* A host of tarncefapi written in C, as the extension module binds it: the library is loaded with
 * dlopen and every function named in a list file is bound with dlsym (the first missing name ends
 * the run). Then it drives a scene through the bound functions only and prints a transcript that
 * the test compares with its golden file.
 *
 *   tarncefapi_c_client <tarncefapi.so> <list of names> <work folder>
 *
 * Exit code 0 when every step went as expected; otherwise 1, with the failed step on stderr. */
#include "TarnCef.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The table has a fixed size, and bindAll ends the run when the list holds a 513th name.
   MAX_NAME_LENGTH counts the terminating null, so a name can have up to 127 characters. At exactly
   127 the line end stays behind for the next fgets, which then sees an empty line and skips it. */
#define MAX_NAMES 512
#define MAX_NAME_LENGTH 128

/* Filled by bindAll before the first use of FN and only read afterwards. Entries from 0 to
   boundCount - 1 are valid. */
static struct {
  char name[MAX_NAME_LENGTH];
  void* address;
} bound[MAX_NAMES];
static int boundCount = 0;
/* Raised by CHECK and turned into the exit code by main, so one run can report several failed
   steps. */
static int failures = 0;

/* Scans the table from the start at each use of FN. A name that is missing ends the program here,
   because FN's callers call the result at once and a null address would crash without saying which
   function was meant. A function newly used in this program must therefore be in the list file
   too, even if the library exports it. */
static void* lookup(const char* name) {
  for (int i = 0; i < boundCount; ++i) {
    if (strcmp(bound[i].name, name) == 0) return bound[i].address;
  }
  fprintf(stderr, "not in the list of names: %s\n", name);
  exit(1);
}

/* The bound function of a name, typed by its declaration in TarnCef.h. */
#define FN(name) ((__typeof__(&name))lookup(#name))

/* Many conditions are the very calls that drive the scene, so the macro evaluates its condition
   exactly once and must not be compiled out as an assert can be. It counts a failure and carries
   on: code that cannot continue without the result has to test it again itself. */
#define CHECK(condition)                                                    \
  do {                                                                      \
    if (!(condition)) {                                                     \
      fprintf(stderr, "line %d: check failed: %s\n", __LINE__, #condition); \
      ++failures;                                                           \
    }                                                                       \
  } while (0)

/* Returns 1 only when every name in the list was bound. The count printed at the end is part of
   the transcript, so adding a name to the list also changes the golden file. */
static int bindAll(void* library, const char* listPath) {
  FILE* list = fopen(listPath, "r");
  if (!list) {
    fprintf(stderr, "cannot read %s\n", listPath);
    return 0;
  }
  char line[MAX_NAME_LENGTH];
  int ok = 1;
  while (ok && fgets(line, sizeof line, list)) {
    /* Cuts at the first carriage return or line feed. With a CRLF list, a carriage return left in
       place would become part of the name and dlsym would not find it. */
    line[strcspn(line, "\r\n")] = 0;
    if (line[0] == 0 || line[0] == '#') continue;
    if (boundCount == MAX_NAMES) {
      fprintf(stderr, "too many names\n");
      ok = 0;
      break;
    }
    void* address = dlsym(library, line);
    if (!address) {
      fprintf(stderr, "missing export: %s\n", line);
      ok = 0;
      break;
    }
    snprintf(bound[boundCount].name, MAX_NAME_LENGTH, "%s", line);
    bound[boundCount].address = address;
    ++boundCount;
  }
  fclose(list);
  if (ok) printf("bound %d functions\n", boundCount);
  return ok;
}

/* The userData flag picks one of two ranges, and both iterators must come from the same one or the
   loop would not meet its end. Both are deleted here after the walk. */
static void printParams(TarnCefScene* scene, TarnCefPlugin* plugin, int userData) {
  TarnCefParamIterator it = userData ? FN(TarnCef_pluginBeginUserData)(scene, plugin)
                                     : FN(TarnCef_pluginBeginParams)(scene, plugin);
  TarnCefParamIterator end = userData ? FN(TarnCef_pluginEndUserData)(scene, plugin)
                                      : FN(TarnCef_pluginEndParams)(scene, plugin);
  /* Two strings serve the whole walk. They must be separate, since one printf uses the texts of
     both at the same time. */
  TarnCefString name = FN(TarnCef_stringNew)(NULL);
  TarnCefString value = FN(TarnCef_stringNew)(NULL);
  for (; !FN(TarnCef_paramIteratorIsEqual)(it, end); FN(TarnCef_paramIteratorNext)(it)) {
    printf("  %s = %s\n", FN(TarnCef_stringCStr)(FN(TarnCef_paramIteratorGetName)(it, name)),
           FN(TarnCef_stringCStr)(FN(TarnCef_paramIteratorGetValue)(it, value)));
  }
  FN(TarnCef_stringDelete)(value);
  FN(TarnCef_stringDelete)(name);
  FN(TarnCef_paramIteratorDelete)(end);
  FN(TarnCef_paramIteratorDelete)(it);
}

/* Prints in the order the scene's iterator gives, so that order is part of what the golden file
   fixes. */
static void printPlugins(TarnCefScene* scene) {
  TarnCefSceneIterator it = FN(TarnCef_sceneBegin)(scene);
  TarnCefSceneIterator end = FN(TarnCef_sceneEnd)(scene);
  TarnCefString name = FN(TarnCef_stringNew)(NULL);
  TarnCefString className = FN(TarnCef_stringNew)(NULL);
  printf("plugins:\n");
  for (; !FN(TarnCef_sceneIteratorIsEqual)(it, end); FN(TarnCef_sceneIteratorNext)(it)) {
    TarnCefPlugin* plugin = FN(TarnCef_sceneIteratorDeref)(it);
    printf("  %s (%s)\n", FN(TarnCef_stringCStr)(FN(TarnCef_pluginGetName)(plugin, name)),
           FN(TarnCef_stringCStr)(FN(TarnCef_pluginGetClass)(plugin, className)));
  }
  FN(TarnCef_stringDelete)(className);
  FN(TarnCef_stringDelete)(name);
  FN(TarnCef_sceneIteratorDelete)(end);
  FN(TarnCef_sceneIteratorDelete)(it);
}

/* An empty list prints just its title and the colon. */
static void printList(const char* title, TarnCefStringList list) {
  printf("%s:", title);
  for (size_t i = 0; i < FN(TarnCef_stringListSize)(list); ++i)
    printf(" %s", FN(TarnCef_stringListGetItem)(list, (int32_t)i));
  printf("\n");
}

/* Every typed setter once, then the typed getters read the values back. */
static void setTypedValues(TarnCefPlugin* mtl, TarnCefPlugin* uvw, TarnCefPlugin* multi,
                           TarnCefPlugin* channels) {
  const TarnCefBool fresnel = 0;
  const int32_t brdfType = 2;
  /* The fractions used here, 0.25 and 0.5, are exact in binary, so the reads below can compare
     with == and need no tolerance. */
  const float glossiness = 0.25f;
  const TarnCefColor diffuse = {0.5f, 0.25f, 1.0f};
  const TarnCefVector offset = {1.0f, 2.0f, 3.0f};
  const TarnCefMatrix matrix = {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}};
  /* The matrix is deliberately unequal to its transpose: v[0].y is 1 and v[1].x is -1. The check
     of v[1].x below would read 1 if rows and columns were swapped on the way. */
  const TarnCefTransform transform = {{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {5, 6, 7}};
  CHECK(FN(TarnCef_pluginSetTypedValueBool)(mtl, "fresnel", &fresnel, 0));
  CHECK(FN(TarnCef_pluginSetTypedValueInteger)(mtl, "brdf_type", &brdfType, 0));
  CHECK(FN(TarnCef_pluginSetTypedValueFloat)(mtl, "reflect_glossiness", &glossiness, 0));
  CHECK(FN(TarnCef_pluginSetTypedValueColor)(mtl, "diffuse", &diffuse, 0));
  CHECK(FN(TarnCef_pluginSetTypedValueVector)(uvw, "wrap_offset", &offset, 0));
  CHECK(FN(TarnCef_pluginSetTypedValueMatrix)(uvw, "tex_matrix", &matrix, 0));
  CHECK(FN(TarnCef_pluginSetTypedValueTransform)(uvw, "uvw_transform", &transform, 0));
  TarnCefStringList list = FN(TarnCef_stringListNew)();
  FN(TarnCef_stringListAddItem)(list, "/mtl");
  FN(TarnCef_stringListAddItem)(list, "/uvw");
  CHECK(FN(TarnCef_pluginSetTypedValueListPlugin)(multi, "mtls_list", list, 0));
  /* Emptied before reuse, otherwise the channel names would follow the two plugin names. */
  FN(TarnCef_stringListClear)(list);
  FN(TarnCef_stringListAddItem)(list, "diffuse");
  FN(TarnCef_stringListAddItem)(list, "specular");
  CHECK(FN(TarnCef_pluginSetTypedValueListString)(channels, "channels", list, 0));
  /* A type that does not fit the key is refused. */
  CHECK(!FN(TarnCef_pluginSetTypedValueVector)(mtl, "brdf_type", &offset, 0));

  /* Each start value differs from the value expected back (1 against 0 here, 0 against the
     others), so a getter that reports success without writing anything is caught. */
  TarnCefBool b = 1;
  int32_t i = 0;
  float f = 0;
  TarnCefColor c = {0, 0, 0};
  TarnCefVector v = {0, 0, 0};
  TarnCefMatrix m;
  TarnCefTransform t;
  memset(&m, 0, sizeof m);
  memset(&t, 0, sizeof t);
  CHECK(FN(TarnCef_pluginGetTypedValueBool)(mtl, "fresnel", &b, 0) && b == 0);
  CHECK(FN(TarnCef_pluginGetTypedValueInteger)(mtl, "brdf_type", &i, 0) && i == 2);
  CHECK(FN(TarnCef_pluginGetTypedValueFloat)(mtl, "reflect_glossiness", &f, 0) && f == 0.25f);
  CHECK(FN(TarnCef_pluginGetTypedValueColor)(mtl, "diffuse", &c, 0) && c.g == 0.25f);
  CHECK(FN(TarnCef_pluginGetTypedValueVector)(uvw, "wrap_offset", &v, 0) && v.z == 3.0f);
  CHECK(FN(TarnCef_pluginGetTypedValueMatrix)(uvw, "tex_matrix", &m, 0) && m.v[2].z == 4.0f);
  CHECK(FN(TarnCef_pluginGetTypedValueTransform)(uvw, "uvw_transform", &t, 0) &&
        t.m.v[1].x == -1.0f && t.offset.y == 6.0f);
  /* Drops the names used for writing, so they cannot pass for values read back. There is no clear
     between the two reads below, so the printed line also records what the second getter does with
     a list that already has items. */
  FN(TarnCef_stringListClear)(list);
  CHECK(FN(TarnCef_pluginGetTypedValueListPlugin)(multi, "mtls_list", list, 0));
  CHECK(FN(TarnCef_pluginGetTypedValueListString)(channels, "channels", list, 0));
  printList("lists read back", list);
  FN(TarnCef_stringListDelete)(list);
  /* A failed read leaves the caller's record as it was. */
  TarnCefColor untouched = {7, 8, 9};
  CHECK(!FN(TarnCef_pluginGetTypedValueColor)(mtl, "brdf_type", &untouched, 0));
  CHECK(untouched.r == 7 && untouched.g == 8 && untouched.b == 9);
}

static void printFullJson(TarnCefScene* scene, const char* name) {
  TarnCefStringMap map = FN(TarnCef_stringMapNew)();
  TarnCefString key = FN(TarnCef_stringNew)(NULL);
  TarnCefString value = FN(TarnCef_stringNew)(NULL);
  CHECK(FN(TarnCef_sceneGetPluginFullJSON)(scene, name, map));
  printf("full JSON of %s:\n", name);
  /* The position of the walk lives in the map itself: the key and value getters take no iterator
     and read the current entry. Two walks over one map cannot be nested. */
  for (FN(TarnCef_stringMapStart)(map); !FN(TarnCef_stringMapIsDone)(map);
       FN(TarnCef_stringMapNext)(map)) {
    printf("  %s: %s\n", FN(TarnCef_stringCStr)(FN(TarnCef_stringMapGetKey)(map, key)),
           FN(TarnCef_stringCStr)(FN(TarnCef_stringMapGetValue)(map, value)));
  }
  FN(TarnCef_stringDelete)(value);
  FN(TarnCef_stringDelete)(key);
  FN(TarnCef_stringMapDelete)(map);
}

/* The whole text of a file, or null; the caller frees it. */
static char* readFile(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return NULL;
  size_t size = 0;
  size_t capacity = 4096;
  char* text = malloc(capacity);
  /* Each read leaves one byte free for the terminating null. The first asks for 4095 bytes; if it
     gets them all, one byte is left and the buffer doubles to 8192. Without that growth the next
     fread would ask for 0 bytes, return 0 and look like the end of the file. A failed allocation
     makes text null, which ends the loop and is returned. */
  for (size_t n; text && (n = fread(text + size, 1, capacity - size - 1, file)) > 0;) {
    size += n;
    if (capacity - size < 2) text = realloc(text, capacity *= 2);
  }
  fclose(file);
  if (text) text[size] = 0;
  return text;
}

/* /multi saved as a tnmat file and loaded into a second scene: the same plugins and values come
 * back, and the conversion of the file's text to plugin JSON gives the JSON of the scene that read
 * it. */
static void saveAndLoadTnmat(TarnCefScene* scene, const char* workFolder) {
  char path[4096];
  snprintf(path, sizeof path, "%s/multi.tnmat", workFolder);
  CHECK(FN(TarnCef_sceneSaveTNmat)(scene, "/multi", path));
  /* Uses the path of the good save, so the load below also depends on the refused save leaving
     that file intact. */
  CHECK(!FN(TarnCef_sceneSaveTNmat)(scene, "/missing", path));

  TarnCefScene* readBack = FN(TarnCef_sceneNew)("c-client read back", 0);
  TarnCefPlugin* main = FN(TarnCef_sceneLoadXmlFromFile)(readBack, path);
  CHECK(main != NULL);
  if (!main) return;
  TarnCefString name = FN(TarnCef_stringNew)(NULL);
  printf("tnmat read back, main plugin %s\n",
         FN(TarnCef_stringCStr)(FN(TarnCef_pluginGetName)(main, name)));
  printPlugins(readBack);
  TarnCefTransform before;
  TarnCefTransform after;
  /* The two records start with different bytes, so the memcmp cannot succeed when neither getter
     wrote anything. */
  memset(&before, 0, sizeof before);
  memset(&after, 1, sizeof after);
  CHECK(FN(TarnCef_pluginGetTypedValueTransform)(FN(TarnCef_sceneGetPlugin)(scene, "/uvw"),
                                                 "uvw_transform", &before, 0));
  CHECK(FN(TarnCef_pluginGetTypedValueTransform)(FN(TarnCef_sceneGetPlugin)(readBack, "/uvw"),
                                                 "uvw_transform", &after, 0));
  /* Comparing bytes works because the record is twelve floats without padding: 48 bytes, as main
     checks. */
  CHECK(memcmp(&before, &after, sizeof before) == 0);

  TarnCefString fromScene = FN(TarnCef_stringNew)(NULL);
  TarnCefString converted = FN(TarnCef_stringNew)(NULL);
  char* xml = readFile(path);
  CHECK(xml != NULL);
  CHECK(FN(TarnCef_sceneGetPluginFullJSONString)(readBack, "/multi", fromScene));
  CHECK(xml && FN(TarnCef_utilsXmlToJSON)(xml, converted));
  CHECK(strcmp(FN(TarnCef_stringCStr)(fromScene), FN(TarnCef_stringCStr)(converted)) == 0);
  /* Printed as well as checked, so a difference also shows in the transcript. */
  printf("tnmat text converted to plugin JSON: %s\n",
         strcmp(FN(TarnCef_stringCStr)(fromScene), FN(TarnCef_stringCStr)(converted)) == 0
             ? "the same as the scene that read the file"
             : "DIFFERENT");
  free(xml);
  FN(TarnCef_stringDelete)(converted);
  FN(TarnCef_stringDelete)(fromScene);
  FN(TarnCef_stringDelete)(name);
  CHECK(FN(TarnCef_sceneDelete)(readBack));
}

static void driveScene(const char* workFolder) {
  TarnCefScene* scene = FN(TarnCef_sceneNew)("c-client", 1);
  CHECK(scene != NULL);
  CHECK(FN(TarnCef_sceneGetActive)() == scene);
  /* While the first scene exists, a second one of the same name is refused with null. */
  CHECK(FN(TarnCef_sceneNew)("c-client", 0) == NULL);

  TarnCefPlugin* mtl = FN(TarnCef_sceneNewPlugin)(scene, "/mtl", "BRDFTarnMtl", 0);
  TarnCefPlugin* uvw = FN(TarnCef_sceneNewPlugin)(scene, "/uvw", "UVWGenChannel", 0);
  TarnCefPlugin* multi = FN(TarnCef_sceneNewPlugin)(scene, "/multi", "MtlMulti", 0);
  TarnCefPlugin* channels =
      FN(TarnCef_sceneNewPlugin)(scene, "/channels", "SettingsTFBChannels", 1);
  CHECK(mtl && uvw && multi && channels);
  /* CHECK only counts the failure, and everything below uses these four pointers. */
  if (!mtl || !uvw || !multi || !channels) return;
  CHECK(FN(TarnCef_pluginGetNoExport)(channels) && !FN(TarnCef_pluginGetNoExport)(mtl));

  /* Value texts through the validated writes. */
  CHECK(FN(TarnCef_pluginSetParam)(scene, mtl, "label", "from C"));
  CHECK(FN(TarnCef_pluginSetParam)(scene, mtl, "refract_ior", "1.33"));
  /* The same key as the accepted write above, so only the text that is not a number can be the
     cause of the refusal. */
  CHECK(!FN(TarnCef_pluginSetParam)(scene, mtl, "refract_ior", "glass"));
  CHECK(FN(TarnCef_pluginSetUserData)(scene, mtl, "note", "made by the C client"));
  /* Comes before the printing and saving because it makes /multi refer to /mtl and /uvw. The
     second scene is expected to hold /uvw although only /multi is saved. */
  setTypedValues(mtl, uvw, multi, channels);

  printPlugins(scene);
  printf("parameters of /uvw:\n");
  printParams(scene, uvw, 0);
  printf("user data of /mtl:\n");
  printParams(scene, mtl, 1);

  TarnCefString text = FN(TarnCef_stringNew)(NULL);
  CHECK(FN(TarnCef_sceneGetPluginJSON)(scene, "/uvw", text));
  printf("JSON of /uvw: %s\n", FN(TarnCef_stringCStr)(text));
  printFullJson(scene, "/multi");

  TarnCefStringList found = FN(TarnCef_stringListNew)();
  CHECK(FN(TarnCef_getPluginChildrenUrls)(scene, "/multi", found));
  printList("/multi and what it references", found);
  FN(TarnCef_stringListDelete)(found);

  /* Has to run before /multi is deleted, as that is the plugin it saves. */
  saveAndLoadTnmat(scene, workFolder);
  FN(TarnCef_stringDelete)(text);
  CHECK(FN(TarnCef_sceneDeletePlugin)(scene, "/multi"));
  CHECK(FN(TarnCef_sceneGetPlugin)(scene, "/multi") == NULL);
  /* The plugin pointers above must not be used after this. The two lookups that follow check that
     the library no longer finds the scene, by name or as the active one. */
  CHECK(FN(TarnCef_sceneDelete)(scene));
  CHECK(FN(TarnCef_sceneGet)("c-client") == NULL);
  CHECK(FN(TarnCef_sceneGetActive)() == NULL);
  printf("scene deleted\n");
}

static void printBuildInformation(void) {
  const char* number = FN(TarnCef_buildNumber)();
  /* Compares the pointers, not the texts: the library must return the same string at each call.
     That is why the text is printed without being deleted. */
  CHECK(number == FN(TarnCef_buildNumber)());
  /* SharedLibraryTest matches these four lines as one block, in this order and form, and replaces
     them before comparing with the golden file. */
  printf("build number: %s\n", number);
  printf("build hash: %s\n", FN(TarnCef_buildHash)());
  printf("build date: %s\n", FN(TarnCef_buildDate)());
  printf("build time: %s\n", FN(TarnCef_buildTime)());
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s <tarncefapi.so> <list of names> <work folder>\n", argv[0]);
    return 2;
  }
  /* The sizes follow from 4-byte floats: 9 for the matrix is 36, 3 more for the offset is 48, and
     3 for a color is 12. */
  CHECK(sizeof(TarnCefTransform) == 48 && sizeof(TarnCefMatrix) == 36 &&
        sizeof(TarnCefColor) == 12 && sizeof(TarnCefBool) == 1);
  /* RTLD_NOW resolves the library's undefined symbols here, so a missing one fails at the load and
     not in the middle of the scene. RTLD_LOCAL keeps its names out of the global scope, which
     leaves dlsym on this handle as the way to reach them. */
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  /* Nothing that uses FN may run before this, since lookup would find an empty table and exit. */
  if (!bindAll(library, argv[2])) return 1;
  printBuildInformation();
  driveScene(argv[3]);
  /* Never unloaded, as by the host: the library's process-wide state lives until exit. */
  return failures == 0 ? 0 : 1;
}
