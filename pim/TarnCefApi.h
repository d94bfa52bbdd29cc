// The functions of tarncefapi as the module binds them: the library is loaded by its path at
// start-up and every function is looked up by name into one table (no import library). All 137
// must be found for the binding to succeed, also those the module never calls.
//
// The table is filled once on the Ruby thread before any other thread can call into the module,
// and read afterwards from every thread without a lock. Handles the module receives (strings,
// lists, maps, iterators) are the module's and are freed through the matching deleting function;
// scenes and plugins are borrowed.
#pragma once

#include "TarnCef.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Every entry in table order (the interface order).
#define PIM_TARNCEF_ENTRIES(X)             \
  X(TarnCef_init)                          \
  X(TarnCef_shutdown)                      \
  X(TarnCef_previewStartup)                \
  X(TarnCef_previewShutdown)               \
  X(TarnCef_pumpMessage)                   \
  X(TarnCef_setParentWindow)               \
  X(TarnCef_reparentWindow)                \
  X(TarnCef_registerEvent)                 \
  X(TarnCef_eventRespond)                  \
  X(TarnCef_windowLoadURL)                 \
  X(TarnCef_windowShow)                    \
  X(TarnCef_windowShowInactive)            \
  X(TarnCef_windowHide)                    \
  X(TarnCef_windowSendMessage)             \
  X(TarnCef_windowShowDevTools)            \
  X(TarnCef_refreshUI)                     \
  X(TarnCef_launchRender)                  \
  X(TarnCef_buildNumber)                   \
  X(TarnCef_buildDate)                     \
  X(TarnCef_buildTime)                     \
  X(TarnCef_buildHash)                     \
  X(TarnCef_utilsGetLimitedMeta)           \
  X(TarnCef_utilsFileExists)               \
  X(TarnCef_utilsEstimateFocalLength)      \
  X(TarnCef_utilsGetPluginsJSON)           \
  X(TarnCef_getPreviewRenderer)            \
  X(TarnCef_utilsXmlToJSON)                \
  X(TarnCef_utilsFileReadable)             \
  X(TarnCef_utilsFileWritable)             \
  X(TarnCef_sceneNew)                      \
  X(TarnCef_sceneGet)                      \
  X(TarnCef_sceneGetActive)                \
  X(TarnCef_sceneSetActive)                \
  X(TarnCef_sceneNewPlugin)                \
  X(TarnCef_sceneGetPlugin)                \
  X(TarnCef_sceneLoadXml)                  \
  X(TarnCef_sceneLoadXmlFromFile)          \
  X(TarnCef_sceneUpdateXml)                \
  X(TarnCef_sceneUpdateXmlFromFile)        \
  X(TarnCef_sceneAddSearchPath)            \
  X(TarnCef_sceneFindFile)                 \
  X(TarnCef_sceneFindFiles)                \
  X(TarnCef_scenePackScene)                \
  X(TarnCef_sceneSetPath)                  \
  X(TarnCef_sceneClearSearchPaths)         \
  X(TarnCef_sceneSetupRigkitRender)        \
  X(TarnCef_sceneLock)                     \
  X(TarnCef_sceneUnlock)                   \
  X(TarnCef_sceneBegin)                    \
  X(TarnCef_sceneEnd)                      \
  X(TarnCef_sceneIteratorDelete)           \
  X(TarnCef_sceneIteratorNext)             \
  X(TarnCef_sceneIteratorCopy)             \
  X(TarnCef_sceneIteratorDeref)            \
  X(TarnCef_sceneIteratorIsEqual)          \
  X(TarnCef_sceneGetPluginJSON)            \
  X(TarnCef_sceneClear)                    \
  X(TarnCef_sceneDelete)                   \
  X(TarnCef_sceneRenamePlugin)             \
  X(TarnCef_sceneGetUniqueName)            \
  X(TarnCef_sceneDuplicatePlugin)          \
  X(TarnCef_sceneDeletePlugin)             \
  X(TarnCef_sceneLoadJSON)                 \
  X(TarnCef_sceneUpdateJSON)               \
  X(TarnCef_sceneGetPluginFullJSON)        \
  X(TarnCef_sceneGetPluginFullJSONString)  \
  X(TarnCef_sceneSetRenderParam)           \
  X(TarnCef_sceneSetRenderPlugin)          \
  X(TarnCef_sceneSelectPlugin)             \
  X(TarnCef_getPluginChildrenUrls)         \
  X(TarnCef_sceneFindPluginsByType)        \
  X(TarnCef_sceneSearchForFiles)           \
  X(TarnCef_sceneSaveTNmat)                \
  X(TarnCef_sceneSaveTNopt)                \
  X(TarnCef_sceneLoadTNopt)                \
  X(TarnCef_pluginGetName)                 \
  X(TarnCef_pluginGetClass)                \
  X(TarnCef_pluginGetType)                 \
  X(TarnCef_pluginGetNoExport)             \
  X(TarnCef_pluginSetNoExport)             \
  X(TarnCef_pluginGetJSON)                 \
  X(TarnCef_pluginBeginParams)             \
  X(TarnCef_pluginEndParams)               \
  X(TarnCef_pluginBeginUserData)           \
  X(TarnCef_pluginEndUserData)             \
  X(TarnCef_pluginGetParam)                \
  X(TarnCef_pluginSetParam)                \
  X(TarnCef_pluginGetUserData)             \
  X(TarnCef_pluginSetUserData)             \
  X(TarnCef_pluginGetTypedValueBool)       \
  X(TarnCef_pluginGetTypedValueInteger)    \
  X(TarnCef_pluginGetTypedValueFloat)      \
  X(TarnCef_pluginGetTypedValueListPlugin) \
  X(TarnCef_pluginGetTypedValueListString) \
  X(TarnCef_pluginSetTypedValueBool)       \
  X(TarnCef_pluginSetTypedValueInteger)    \
  X(TarnCef_pluginSetTypedValueFloat)      \
  X(TarnCef_pluginSetTypedValueListPlugin) \
  X(TarnCef_pluginSetTypedValueListString) \
  X(TarnCef_pluginGetTypedValueColor)      \
  X(TarnCef_pluginGetTypedValueVector)     \
  X(TarnCef_pluginGetTypedValueMatrix)     \
  X(TarnCef_pluginGetTypedValueTransform)  \
  X(TarnCef_pluginSetTypedValueColor)      \
  X(TarnCef_pluginSetTypedValueVector)     \
  X(TarnCef_pluginSetTypedValueMatrix)     \
  X(TarnCef_pluginSetTypedValueTransform)  \
  X(TarnCef_paramIteratorDelete)           \
  X(TarnCef_paramIteratorNext)             \
  X(TarnCef_paramIteratorCopy)             \
  X(TarnCef_paramIteratorGetName)          \
  X(TarnCef_paramIteratorGetValue)         \
  X(TarnCef_paramIteratorSetValue)         \
  X(TarnCef_paramIteratorIsEqual)          \
  X(TarnCef_drManagerGetEnabledHosts)      \
  X(TarnCef_drManagerGetMode)              \
  X(TarnCef_stringNew)                     \
  X(TarnCef_stringDelete)                  \
  X(TarnCef_stringCStr)                    \
  X(TarnCef_stringMapNew)                  \
  X(TarnCef_stringMapDelete)               \
  X(TarnCef_stringMapStart)                \
  X(TarnCef_stringMapNext)                 \
  X(TarnCef_stringMapIsDone)               \
  X(TarnCef_stringMapGetKey)               \
  X(TarnCef_stringMapGetValue)             \
  X(TarnCef_stringListNew)                 \
  X(TarnCef_stringListDelete)              \
  X(TarnCef_stringListGetItem)             \
  X(TarnCef_stringListAddItem)             \
  X(TarnCef_stringListSize)                \
  X(TarnCef_stringListCopy)                \
  X(TarnCef_stringListRemoveItem)          \
  X(TarnCef_stringListClear)               \
  X(TarnCef_handlerCall1)                  \
  X(TarnCef_handlerCall2)                  \
  X(TarnCef_handlerCall3)

// The types of the entries: those of the public header (the start-up, preview and window functions
// as the library defines them).
using TarnCef_init_fn = TarnCefBool (*)(const char* rootFolder, const char* hostAppName);
using TarnCef_shutdown_fn = void (*)();
using TarnCef_previewStartup_fn = void (*)();
using TarnCef_previewShutdown_fn = void (*)();
using TarnCef_pumpMessage_fn = decltype(&::TarnCef_pumpMessage);
using TarnCef_setParentWindow_fn = void (*)(void* window);
using TarnCef_reparentWindow_fn = intptr_t (*)(void* window);
using TarnCef_registerEvent_fn = decltype(&::TarnCef_registerEvent);
using TarnCef_eventRespond_fn = decltype(&::TarnCef_eventRespond);
using TarnCef_windowLoadURL_fn = decltype(&::TarnCef_windowLoadURL);
using TarnCef_windowShow_fn = decltype(&::TarnCef_windowShow);
using TarnCef_windowShowInactive_fn = decltype(&::TarnCef_windowShowInactive);
using TarnCef_windowHide_fn = decltype(&::TarnCef_windowHide);
using TarnCef_windowSendMessage_fn = decltype(&::TarnCef_windowSendMessage);
using TarnCef_windowShowDevTools_fn = decltype(&::TarnCef_windowShowDevTools);
using TarnCef_refreshUI_fn = decltype(&::TarnCef_refreshUI);
using TarnCef_launchRender_fn = decltype(&::TarnCef_launchRender);
using TarnCef_buildNumber_fn = decltype(&::TarnCef_buildNumber);
using TarnCef_buildDate_fn = decltype(&::TarnCef_buildDate);
using TarnCef_buildTime_fn = decltype(&::TarnCef_buildTime);
using TarnCef_buildHash_fn = decltype(&::TarnCef_buildHash);
using TarnCef_utilsGetLimitedMeta_fn = decltype(&::TarnCef_utilsGetLimitedMeta);
using TarnCef_utilsFileExists_fn = decltype(&::TarnCef_utilsFileExists);
using TarnCef_utilsEstimateFocalLength_fn = decltype(&::TarnCef_utilsEstimateFocalLength);
using TarnCef_utilsGetPluginsJSON_fn = decltype(&::TarnCef_utilsGetPluginsJSON);
using TarnCef_getPreviewRenderer_fn = TarnCefRenderer* (*)(const char* kind);
using TarnCef_utilsXmlToJSON_fn = decltype(&::TarnCef_utilsXmlToJSON);
using TarnCef_utilsFileReadable_fn = decltype(&::TarnCef_utilsFileReadable);
using TarnCef_utilsFileWritable_fn = decltype(&::TarnCef_utilsFileWritable);
using TarnCef_sceneNew_fn = decltype(&::TarnCef_sceneNew);
using TarnCef_sceneGet_fn = decltype(&::TarnCef_sceneGet);
using TarnCef_sceneGetActive_fn = decltype(&::TarnCef_sceneGetActive);
using TarnCef_sceneSetActive_fn = decltype(&::TarnCef_sceneSetActive);
using TarnCef_sceneNewPlugin_fn = decltype(&::TarnCef_sceneNewPlugin);
using TarnCef_sceneGetPlugin_fn = decltype(&::TarnCef_sceneGetPlugin);
using TarnCef_sceneLoadXml_fn = decltype(&::TarnCef_sceneLoadXml);
using TarnCef_sceneLoadXmlFromFile_fn = decltype(&::TarnCef_sceneLoadXmlFromFile);
using TarnCef_sceneUpdateXml_fn = decltype(&::TarnCef_sceneUpdateXml);
using TarnCef_sceneUpdateXmlFromFile_fn = decltype(&::TarnCef_sceneUpdateXmlFromFile);
using TarnCef_sceneAddSearchPath_fn = decltype(&::TarnCef_sceneAddSearchPath);
using TarnCef_sceneFindFile_fn = decltype(&::TarnCef_sceneFindFile);
using TarnCef_sceneFindFiles_fn = decltype(&::TarnCef_sceneFindFiles);
using TarnCef_scenePackScene_fn = decltype(&::TarnCef_scenePackScene);
using TarnCef_sceneSetPath_fn = decltype(&::TarnCef_sceneSetPath);
using TarnCef_sceneClearSearchPaths_fn = decltype(&::TarnCef_sceneClearSearchPaths);
using TarnCef_sceneSetupRigkitRender_fn = decltype(&::TarnCef_sceneSetupRigkitRender);
using TarnCef_sceneLock_fn = decltype(&::TarnCef_sceneLock);
using TarnCef_sceneUnlock_fn = decltype(&::TarnCef_sceneUnlock);
using TarnCef_sceneBegin_fn = decltype(&::TarnCef_sceneBegin);
using TarnCef_sceneEnd_fn = decltype(&::TarnCef_sceneEnd);
using TarnCef_sceneIteratorDelete_fn = decltype(&::TarnCef_sceneIteratorDelete);
using TarnCef_sceneIteratorNext_fn = decltype(&::TarnCef_sceneIteratorNext);
using TarnCef_sceneIteratorCopy_fn = decltype(&::TarnCef_sceneIteratorCopy);
using TarnCef_sceneIteratorDeref_fn = decltype(&::TarnCef_sceneIteratorDeref);
using TarnCef_sceneIteratorIsEqual_fn = decltype(&::TarnCef_sceneIteratorIsEqual);
using TarnCef_sceneGetPluginJSON_fn = decltype(&::TarnCef_sceneGetPluginJSON);
using TarnCef_sceneClear_fn = decltype(&::TarnCef_sceneClear);
using TarnCef_sceneDelete_fn = decltype(&::TarnCef_sceneDelete);
using TarnCef_sceneRenamePlugin_fn = decltype(&::TarnCef_sceneRenamePlugin);
using TarnCef_sceneGetUniqueName_fn = decltype(&::TarnCef_sceneGetUniqueName);
using TarnCef_sceneDuplicatePlugin_fn = decltype(&::TarnCef_sceneDuplicatePlugin);
using TarnCef_sceneDeletePlugin_fn = decltype(&::TarnCef_sceneDeletePlugin);
using TarnCef_sceneLoadJSON_fn = decltype(&::TarnCef_sceneLoadJSON);
using TarnCef_sceneUpdateJSON_fn = decltype(&::TarnCef_sceneUpdateJSON);
using TarnCef_sceneGetPluginFullJSON_fn = decltype(&::TarnCef_sceneGetPluginFullJSON);
using TarnCef_sceneGetPluginFullJSONString_fn = decltype(&::TarnCef_sceneGetPluginFullJSONString);
using TarnCef_sceneSetRenderParam_fn = decltype(&::TarnCef_sceneSetRenderParam);
using TarnCef_sceneSetRenderPlugin_fn = decltype(&::TarnCef_sceneSetRenderPlugin);
using TarnCef_sceneSelectPlugin_fn = decltype(&::TarnCef_sceneSelectPlugin);
using TarnCef_getPluginChildrenUrls_fn = decltype(&::TarnCef_getPluginChildrenUrls);
using TarnCef_sceneFindPluginsByType_fn = decltype(&::TarnCef_sceneFindPluginsByType);
using TarnCef_sceneSearchForFiles_fn = decltype(&::TarnCef_sceneSearchForFiles);
using TarnCef_sceneSaveTNmat_fn = decltype(&::TarnCef_sceneSaveTNmat);
using TarnCef_sceneSaveTNopt_fn = decltype(&::TarnCef_sceneSaveTNopt);
using TarnCef_sceneLoadTNopt_fn = decltype(&::TarnCef_sceneLoadTNopt);
using TarnCef_pluginGetName_fn = decltype(&::TarnCef_pluginGetName);
using TarnCef_pluginGetClass_fn = decltype(&::TarnCef_pluginGetClass);
using TarnCef_pluginGetType_fn = decltype(&::TarnCef_pluginGetType);
using TarnCef_pluginGetNoExport_fn = decltype(&::TarnCef_pluginGetNoExport);
using TarnCef_pluginSetNoExport_fn = decltype(&::TarnCef_pluginSetNoExport);
using TarnCef_pluginGetJSON_fn = decltype(&::TarnCef_pluginGetJSON);
using TarnCef_pluginBeginParams_fn = decltype(&::TarnCef_pluginBeginParams);
using TarnCef_pluginEndParams_fn = decltype(&::TarnCef_pluginEndParams);
using TarnCef_pluginBeginUserData_fn = decltype(&::TarnCef_pluginBeginUserData);
using TarnCef_pluginEndUserData_fn = decltype(&::TarnCef_pluginEndUserData);
using TarnCef_pluginGetParam_fn = decltype(&::TarnCef_pluginGetParam);
using TarnCef_pluginSetParam_fn = decltype(&::TarnCef_pluginSetParam);
using TarnCef_pluginGetUserData_fn = decltype(&::TarnCef_pluginGetUserData);
using TarnCef_pluginSetUserData_fn = decltype(&::TarnCef_pluginSetUserData);
using TarnCef_pluginGetTypedValueBool_fn = decltype(&::TarnCef_pluginGetTypedValueBool);
using TarnCef_pluginGetTypedValueInteger_fn = decltype(&::TarnCef_pluginGetTypedValueInteger);
using TarnCef_pluginGetTypedValueFloat_fn = decltype(&::TarnCef_pluginGetTypedValueFloat);
using TarnCef_pluginGetTypedValueListPlugin_fn = decltype(&::TarnCef_pluginGetTypedValueListPlugin);
using TarnCef_pluginGetTypedValueListString_fn = decltype(&::TarnCef_pluginGetTypedValueListString);
using TarnCef_pluginSetTypedValueBool_fn = decltype(&::TarnCef_pluginSetTypedValueBool);
using TarnCef_pluginSetTypedValueInteger_fn = decltype(&::TarnCef_pluginSetTypedValueInteger);
using TarnCef_pluginSetTypedValueFloat_fn = decltype(&::TarnCef_pluginSetTypedValueFloat);
using TarnCef_pluginSetTypedValueListPlugin_fn = decltype(&::TarnCef_pluginSetTypedValueListPlugin);
using TarnCef_pluginSetTypedValueListString_fn = decltype(&::TarnCef_pluginSetTypedValueListString);
using TarnCef_pluginGetTypedValueColor_fn = decltype(&::TarnCef_pluginGetTypedValueColor);
using TarnCef_pluginGetTypedValueVector_fn = decltype(&::TarnCef_pluginGetTypedValueVector);
using TarnCef_pluginGetTypedValueMatrix_fn = decltype(&::TarnCef_pluginGetTypedValueMatrix);
using TarnCef_pluginGetTypedValueTransform_fn = decltype(&::TarnCef_pluginGetTypedValueTransform);
using TarnCef_pluginSetTypedValueColor_fn = decltype(&::TarnCef_pluginSetTypedValueColor);
using TarnCef_pluginSetTypedValueVector_fn = decltype(&::TarnCef_pluginSetTypedValueVector);
using TarnCef_pluginSetTypedValueMatrix_fn = decltype(&::TarnCef_pluginSetTypedValueMatrix);
using TarnCef_pluginSetTypedValueTransform_fn = decltype(&::TarnCef_pluginSetTypedValueTransform);
using TarnCef_paramIteratorDelete_fn = decltype(&::TarnCef_paramIteratorDelete);
using TarnCef_paramIteratorNext_fn = decltype(&::TarnCef_paramIteratorNext);
using TarnCef_paramIteratorCopy_fn = decltype(&::TarnCef_paramIteratorCopy);
using TarnCef_paramIteratorGetName_fn = decltype(&::TarnCef_paramIteratorGetName);
using TarnCef_paramIteratorGetValue_fn = decltype(&::TarnCef_paramIteratorGetValue);
using TarnCef_paramIteratorSetValue_fn = decltype(&::TarnCef_paramIteratorSetValue);
using TarnCef_paramIteratorIsEqual_fn = decltype(&::TarnCef_paramIteratorIsEqual);
using TarnCef_drManagerGetEnabledHosts_fn = decltype(&::TarnCef_drManagerGetEnabledHosts);
using TarnCef_drManagerGetMode_fn = decltype(&::TarnCef_drManagerGetMode);
using TarnCef_stringNew_fn = decltype(&::TarnCef_stringNew);
using TarnCef_stringDelete_fn = decltype(&::TarnCef_stringDelete);
using TarnCef_stringCStr_fn = decltype(&::TarnCef_stringCStr);
using TarnCef_stringMapNew_fn = decltype(&::TarnCef_stringMapNew);
using TarnCef_stringMapDelete_fn = decltype(&::TarnCef_stringMapDelete);
using TarnCef_stringMapStart_fn = decltype(&::TarnCef_stringMapStart);
using TarnCef_stringMapNext_fn = decltype(&::TarnCef_stringMapNext);
using TarnCef_stringMapIsDone_fn = decltype(&::TarnCef_stringMapIsDone);
using TarnCef_stringMapGetKey_fn = decltype(&::TarnCef_stringMapGetKey);
using TarnCef_stringMapGetValue_fn = decltype(&::TarnCef_stringMapGetValue);
using TarnCef_stringListNew_fn = decltype(&::TarnCef_stringListNew);
using TarnCef_stringListDelete_fn = decltype(&::TarnCef_stringListDelete);
using TarnCef_stringListGetItem_fn = decltype(&::TarnCef_stringListGetItem);
using TarnCef_stringListAddItem_fn = decltype(&::TarnCef_stringListAddItem);
using TarnCef_stringListSize_fn = decltype(&::TarnCef_stringListSize);
using TarnCef_stringListCopy_fn = decltype(&::TarnCef_stringListCopy);
using TarnCef_stringListRemoveItem_fn = decltype(&::TarnCef_stringListRemoveItem);
using TarnCef_stringListClear_fn = decltype(&::TarnCef_stringListClear);
using TarnCef_handlerCall1_fn = decltype(&::TarnCef_handlerCall1);
using TarnCef_handlerCall2_fn = decltype(&::TarnCef_handlerCall2);
using TarnCef_handlerCall3_fn = decltype(&::TarnCef_handlerCall3);

// Pastes the suffix onto an entry name to get its pointer type: TarnCef_init becomes
// TarnCef_init_fn. Each name in the entry list therefore needs a matching alias above, and a name
// without one stops the build where the table is declared. Unlike the field macro below, this one
// stays defined for the files that include the header.
#define PIM_TARNCEF_TYPE(name) name##_fn

// Holds one function pointer per entry, each named after the function it points to, so a call
// reads TarnCefApi.TarnCef_stringNew(text) and the compiler checks its arguments against the
// alias. Only function pointers belong here: the binding takes the address of each field as a
// void** and writes the looked-up symbol through it, and the size check below counts pointers.
// Calling an entry that is still null is undefined behaviour, so bindTarnCefApi must have returned
// true before the module uses the table.
struct TarnCefApiTable {
// Turns X(TarnCef_shutdown) into the field TarnCef_shutdown_fn TarnCef_shutdown = nullptr. The
// type comes from an alias made outside the struct, because inside it the field name hides the
// global function of the same name. With only null initializers the table is initialized at
// compile time, so it already reads as null to any code that runs during static initialization.
#define PIM_TARNCEF_FIELD(name) PIM_TARNCEF_TYPE(name) name = nullptr;
  // The same list produces the fields here and the lookups in makeBindingOrder, so a field cannot
  // exist without being looked up. Each slot is filled by name, not by position: reordering the
  // list cannot put a function into the wrong slot, but it does change the lookup order, and with
  // it the name at which a failed binding stops. Adding a function takes three edits: a line in
  // the list, an alias for its type, and the count below.
  PIM_TARNCEF_ENTRIES(PIM_TARNCEF_FIELD)
#undef PIM_TARNCEF_FIELD
};

// Written by hand instead of being derived from the list, so that the assertion below compares two
// independent statements of the size. It counts distinct functions. The binding order has one
// element more, 138, because TarnCef_sceneIteratorCopy appears there twice, so the two numbers
// must not be used for each other.
constexpr size_t kTarnCefEntryCount = 137;
// With 8-byte pointers the table takes 137 * 8 = 1096 bytes. One more entry without a new count
// makes it 1104 and stops the build, and so does an entry lost by accident. Only the total is
// checked: swapping two names, or replacing one by another, passes unnoticed. The assertion also
// fails on a platform whose function pointers differ in size from void*, where writing the slots
// through void** could not work.
static_assert(sizeof(TarnCefApiTable) == kTarnCefEntryCount * sizeof(void*),
              "one pointer per function of the interface");

// The module's table; every entry null until bound.
extern TarnCefApiTable TarnCefApi;

namespace pim {

// Loads the library at the path (LoadLibraryA; a ".dll" name stands for the ".so" file) and looks
// up every name into TarnCefApi in the binding order: table order, except that the four parameter
// iterator constructors (TarnCef_pluginBeginParams to TarnCef_pluginEndUserData) are looked up
// after TarnCef_pluginSetTypedValueTransform, and TarnCef_sceneIteratorCopy once more right after
// TarnCef_sceneIteratorDeref. False when the library does not load, or at the first name not found
// (the entries reached before keep their values, the rest stay null). The library is never freed.
bool bindTarnCefApi(const std::string& libraryPath);

// The names in binding order (138 lookups of the 137 names), for tests.
size_t tarnCefBindingOrderSize();
// Valid indexes run from 0 to 137; a larger one throws std::out_of_range, since the lookup uses
// vector::at. Index 0 is TarnCef_init, 52 and 54 are both TarnCef_sceneIteratorCopy with
// TarnCef_sceneIteratorDeref between them at 53, and 103 is TarnCef_pluginSetTypedValueTransform,
// followed by the four moved constructors at 104 to 107. From 108, TarnCef_paramIteratorDelete,
// the list continues in table order up to TarnCef_handlerCall3 at 137. The text is a string
// literal, so the caller must not free it and may keep the pointer. No library has to be bound
// first, because the order is built from the names alone.
const char* tarnCefBindingOrderName(size_t index);

}  // namespace pim
