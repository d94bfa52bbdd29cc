/* scene_demo: the scene library seen from a host written in C. It loads tarncefapi.so with dlopen,
 * binds the functions it uses by name, builds a material in a scene, sets its parameters, prints
 * its plugin JSON, saves it as a tnmat file (with a copy of its texture in "maps" beside it) and
 * reads the file back into a second scene.
 *
 *   scene_demo <tarncefapi.so> <work folder>
 *
 * The library reads its plugin metadata (TarnPlugins.json) from its own folder. Exit code 0 when
 * every step worked. */
#include "TarnCef.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static void* library;

static void* bind(const char* name) {
  void* address = dlsym(library, name);
  if (!address) {
    fprintf(stderr, "tarncefapi has no function %s\n", name);
    exit(1);
  }
  return address;
}

/* The library's function of a name, typed by its declaration in TarnCef.h. */
#define FN(name) ((__typeof__(&name))bind(#name))

static int failed = 0;

static void step(int ok, const char* what) {
  printf("%s: %s\n", what, ok ? "ok" : "FAILED");
  if (!ok) failed = 1;
}

static void printPlugins(TarnCefScene* scene, const char* title) {
  TarnCefSceneIterator it = FN(TarnCef_sceneBegin)(scene);
  TarnCefSceneIterator end = FN(TarnCef_sceneEnd)(scene);
  TarnCefString name = FN(TarnCef_stringNew)(NULL);
  TarnCefString className = FN(TarnCef_stringNew)(NULL);
  printf("%s:\n", title);
  for (; !FN(TarnCef_sceneIteratorIsEqual)(it, end); FN(TarnCef_sceneIteratorNext)(it)) {
    TarnCefPlugin* plugin = FN(TarnCef_sceneIteratorDeref)(it);
    printf("  %-28s %s\n", FN(TarnCef_stringCStr)(FN(TarnCef_pluginGetName)(plugin, name)),
           FN(TarnCef_stringCStr)(FN(TarnCef_pluginGetClass)(plugin, className)));
  }
  FN(TarnCef_stringDelete)(className);
  FN(TarnCef_stringDelete)(name);
  FN(TarnCef_sceneIteratorDelete)(end);
  FN(TarnCef_sceneIteratorDelete)(it);
}

static void printParams(TarnCefScene* scene, TarnCefPlugin* plugin, const char* title) {
  TarnCefParamIterator it = FN(TarnCef_pluginBeginParams)(scene, plugin);
  TarnCefParamIterator end = FN(TarnCef_pluginEndParams)(scene, plugin);
  TarnCefString name = FN(TarnCef_stringNew)(NULL);
  TarnCefString value = FN(TarnCef_stringNew)(NULL);
  printf("%s:\n", title);
  for (; !FN(TarnCef_paramIteratorIsEqual)(it, end); FN(TarnCef_paramIteratorNext)(it)) {
    printf("  %-20s %s\n", FN(TarnCef_stringCStr)(FN(TarnCef_paramIteratorGetName)(it, name)),
           FN(TarnCef_stringCStr)(FN(TarnCef_paramIteratorGetValue)(it, value)));
  }
  FN(TarnCef_stringDelete)(value);
  FN(TarnCef_stringDelete)(name);
  FN(TarnCef_paramIteratorDelete)(end);
  FN(TarnCef_paramIteratorDelete)(it);
}

/* The plugin JSON array of a plugin and everything it references; the caller frees it. */
static TarnCefString fullJson(TarnCefScene* scene, const char* name) {
  TarnCefString json = FN(TarnCef_stringNew)(NULL);
  FN(TarnCef_sceneGetPluginFullJSONString)(scene, name, json);
  return json;
}

/* A material "/Brick" with its BRDF, a bitmap texture as bump map and a UV generator. */
static void buildMaterial(TarnCefScene* scene, const char* texture) {
  TarnCefPlugin* material = FN(TarnCef_sceneNewPlugin)(scene, "/Brick", "MtlSingleBRDF", 0);
  TarnCefPlugin* bitmap = FN(TarnCef_sceneNewPlugin)(scene, "/Brick/Bitmap", "TexBitmap", 0);
  TarnCefPlugin* uvw = FN(TarnCef_sceneNewPlugin)(scene, "/Brick/Bitmap/uvw", "UVWGenChannel", 0);
  step(material && bitmap && uvw, "create /Brick, its bitmap and UV generator");
  TarnCefPlugin* brdf = FN(TarnCef_sceneGetPlugin)(scene, "/Brick/TarnBRDF");
  step(brdf != NULL, "the material came with its BRDF /Brick/TarnBRDF");
  if (!material || !bitmap || !uvw || !brdf) return;

  const float glossiness = 0.6f;
  const int32_t brdfType = 1;
  const TarnCefTransform scaled = {{{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, {0.5f, 0, 0}};
  step(FN(TarnCef_pluginSetUserData)(scene, brdf, "diffuse_color", "Color(0.6, 0.2, 0.1)"),
       "diffuse colour (a texture frame)");
  step(FN(TarnCef_pluginSetTypedValueFloat)(brdf, "reflect_glossiness", &glossiness, 0),
       "glossiness as a float");
  step(FN(TarnCef_pluginSetTypedValueInteger)(brdf, "brdf_type", &brdfType, 0),
       "BRDF type as an integer");
  step(FN(TarnCef_pluginSetParam)(scene, brdf, "label", "red brick"), "label as a text");
  step(!FN(TarnCef_pluginSetParam)(scene, brdf, "refract_ior", "glass"),
       "a refractive index that is not a number is refused");
  step(FN(TarnCef_pluginSetParam)(scene, brdf, "bump_map", "/Brick/Bitmap"), "bump map");
  step(FN(TarnCef_pluginSetParam)(scene, bitmap, "file", texture), "bitmap file");
  step(FN(TarnCef_pluginSetParam)(scene, bitmap, "uvwgen", "/Brick/Bitmap/uvw"), "UV generator");
  step(FN(TarnCef_pluginSetTypedValueTransform)(uvw, "uvw_transform", &scaled, 0),
       "UV transform as a transform");
  printParams(scene, brdf, "parameters of /Brick/TarnBRDF");
}

/* The values read back: the same transform as numbers (the file keeps its text form), and the
 * bitmap's file name made full against the folder of the tnmat file. */
static void compareReadBack(TarnCefScene* scene, TarnCefScene* readBack) {
  TarnCefTransform before;
  TarnCefTransform after;
  memset(&before, 0, sizeof before);
  memset(&after, 1, sizeof after);
  FN(TarnCef_pluginGetTypedValueTransform)
  (FN(TarnCef_sceneGetPlugin)(scene, "/Brick/Bitmap/uvw"), "uvw_transform", &before, 0);
  FN(TarnCef_pluginGetTypedValueTransform)
  (FN(TarnCef_sceneGetPlugin)(readBack, "/Brick/Bitmap/uvw"), "uvw_transform", &after, 0);
  step(memcmp(&before, &after, sizeof before) == 0, "the UV transform read back is the same");
  TarnCefString file = FN(TarnCef_stringNew)(NULL);
  FN(TarnCef_pluginGetParam)(FN(TarnCef_sceneGetPlugin)(readBack, "/Brick/Bitmap"), "file", file);
  printf("bitmap file read back: %s\n", FN(TarnCef_stringCStr)(file));
  FN(TarnCef_stringDelete)(file);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <tarncefapi.so> <work folder>\n", argv[0]);
    return 2;
  }
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  printf("tarncefapi build %s (%s), %s %s\n", FN(TarnCef_buildNumber)(), FN(TarnCef_buildHash)(),
         FN(TarnCef_buildDate)(), FN(TarnCef_buildTime)());

  TarnCefScene* scene = FN(TarnCef_sceneNew)("demo", 1);
  step(scene != NULL, "new scene \"demo\", made active");
  if (!scene) return 1;
  /* The picture the bitmap names, in a folder of its own. */
  char texture[4096];
  snprintf(texture, sizeof texture, "%s/textures", argv[2]);
  mkdir(texture, 0700);
  snprintf(texture, sizeof texture, "%s/textures/brick.png", argv[2]);
  FILE* picture = fopen(texture, "wb");
  if (picture) {
    fputs("not really a picture", picture);
    fclose(picture);
  }
  buildMaterial(scene, texture);
  printPlugins(scene, "plugins of \"demo\"");
  TarnCefString original = fullJson(scene, "/Brick");
  printf("plugin JSON of /Brick:\n%s\n", FN(TarnCef_stringCStr)(original));

  char path[4096];
  snprintf(path, sizeof path, "%s/Brick.tnmat", argv[2]);
  const int saved = FN(TarnCef_sceneSaveTNmat)(scene, "/Brick", path);
  step(saved, "save /Brick as Brick.tnmat");
  if (saved) {
    TarnCefScene* readBack = FN(TarnCef_sceneNew)("read back", 0);
    TarnCefPlugin* mainPlugin = FN(TarnCef_sceneLoadXmlFromFile)(readBack, path);
    step(mainPlugin != NULL, "load Brick.tnmat into the scene \"read back\"");
    if (mainPlugin) {
      TarnCefString name = FN(TarnCef_stringNew)(NULL);
      printf("main plugin read: %s\n",
             FN(TarnCef_stringCStr)(FN(TarnCef_pluginGetName)(mainPlugin, name)));
      printPlugins(readBack, "plugins of \"read back\"");
      TarnCefString again = fullJson(readBack, FN(TarnCef_stringCStr)(name));
      printf("plugin JSON read back:\n%s\n", FN(TarnCef_stringCStr)(again));
      FN(TarnCef_stringDelete)(again);
      compareReadBack(scene, readBack);
      FN(TarnCef_stringDelete)(name);
    }
    FN(TarnCef_sceneDelete)(readBack);
  }
  FN(TarnCef_stringDelete)(original);
  step(FN(TarnCef_sceneDelete)(scene), "delete the scene");
  return failed;
}
