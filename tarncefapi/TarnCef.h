/* The C interface of tarncefapi: the scene model (scenes of named plugins with typed parameters),
 * its files and plugin JSON, offered to the host as plain functions named "TarnCef_" + family +
 * operation. The host binds every function by name at run time; this header gives their types and
 * is usable from C and C++. docs/scene-library.md shows how they fit together, with an example
 * host; docs/contributing.md says which files a new function touches.
 *
 * Rules shared by every function:
 *
 * - Texts in are zero-terminated 8-bit strings (UTF-8 where they name files). A function copies
 *   what it needs before it returns and keeps no pointer to a caller's text.
 * - Texts out go through a TarnCefString that the caller created; the function replaces its whole
 *   content. Lists and maps out go through a TarnCefStringList or TarnCefStringMap the caller
 *   created.
 * - Booleans (TarnCefBool) are one byte: 0 is false, anything else is true; results are 0 or 1.
 * - Failures come back only as the function's failure value: null for a handle or pointer result,
 *   false for a boolean result, the string unchanged for the functions that return their out
 *   string, nothing for the others. No exception ever leaves a function; an internal failure (an
 *   allocation failure, a name that is not UTF-8) gives the failure value and one line on the
 *   debugger output.
 * - Null arguments: every null pointer argument gives the failure value at once, without side
 *   effects, except where a function documents a null as an input (TarnCef_stringNew, the error
 *   string of the JSON loads, the file list of TarnCef_scenePackScene).
 * - Scenes and plugins are borrowed pointers: the interface adds no reference to them. A scene
 *   pointer stays valid until TarnCef_sceneDelete; a plugin pointer until the plugin leaves its
 *   scene (deleted, purged, cleared, replaced by a load) or the scene is deleted. A pointer kept
 *   beyond that, or one that never was a scene or plugin of the library, is refused like a null
 *   one (the failure value); so is a handle after its delete function, and a second delete does
 *   nothing. A later scene, plugin or handle may take the address of a deleted one and is then
 *   named by it.
 * - Every create or copy function (TarnCef_stringNew, ...New, ...Copy, the Begin and End functions
 *   of the iterators) gives the caller a handle that the caller owns and frees with the delete
 *   function of the same family (TarnCef_stringDelete, TarnCef_stringListDelete,
 *   TarnCef_stringMapDelete, TarnCef_sceneIteratorDelete, TarnCef_paramIteratorDelete); every
 *   delete function accepts null. Handles have no lock of their own: one handle is used by one
 *   thread at a time.
 * - Locks: every scene has one re-entrant lock. Scene operations take it for their own duration;
 *   TarnCef_sceneLock and TarnCef_sceneUnlock hold it across a sequence. The functions that read or
 *   write one plugin's values take the lock of the plugin's scene themselves. An iterator holds one
 *   level of its scene's lock until its deletion: its maker's, and from the first call another
 *   thread makes on it, that thread's (the level goes with the iterator). A thread that holds a
 *   level of a scene's lock (TarnCef_sceneLock, an iterator) may call every function on the scene;
 *   the threads that hold levels take turns, one call at a time, and every other thread that
 *   touches the scene waits until the last level is given back. So a thread an iterator is handed
 *   to walks it (Next, Deref, IsEqual, Copy: a copy takes its level at once), reads the plugins it
 *   meets, calls the scene's other functions and deletes it, which gives the level back. The
 *   thread that handed it over waits meanwhile in its calls on the scene, unless it still holds a
 *   level of its own (TarnCef_sceneLock, another iterator): then its calls take turns with the
 *   walk, which goes on across its changes as across the walking thread's own. A thread that ends
 *   gives back the levels of the iterators it was the last to call: they stand past their end and
 *   only their deletion is left. An iterator that another thread called since stays held when its
 *   maker ends, until that thread deletes it or ends; no thread (not one given the ended maker's
 *   id) takes the lock meanwhile. A scene locked with TarnCef_sceneLock stays in memory until the
 *   thread's matching TarnCef_sceneUnlock, also when it is deleted meanwhile; a thread that ends
 *   holding such locks gives them back as it ends. Once a scene is deleted, its iterators stand
 *   past their end (only their deletion is left) and its plugins are refused, also while a lock or
 *   an iterator keeps it in memory.
 * - Fork: a child process forked while another thread holds a scene's lock (TarnCef_sceneLock,
 *   an iterator, a call under way) lacks that thread. No call on that scene waits for it in the
 *   child: those that need the lock fail at once with their failure value, the reason on the
 *   debugger output ("the lock was held by a thread that this forked process does not have"), and
 *   its iterators stand past their end. The scenes whose lock only the forking thread held stay its
 *   own in the child; the others work as before. The functions of the string, list, map,
 *   iterator, scene, plugin, loading, file, JSON, typed-value and utility families never wait in
 *   the child for another thread either, whatever it was doing at the fork, the library's start
 *   included (the first scene, the first read of the plugin metadata): every fork first waits
 *   until no other thread is in the middle of work under the library's own locks that they use or
 *   of a one-time start of the library (never for a scene's lock itself), and keeps those locks
 *   free until the child exists. The start-up, preview, window, event, UI, distributed-rendering
 *   and renderer functions, and the host's event handlers that scene changes reach, are outside
 *   this promise.
 */
#ifndef TARNCEF_H
#define TARNCEF_H

#include <stddef.h>
#include <stdint.h>

#include "scene/ValueRecords.h"

#ifdef __cplusplus
namespace TarnCef {
class Scene;
class Plugin;
}  // namespace TarnCef
typedef TarnCef::Scene TarnCefScene;
typedef TarnCef::Plugin TarnCefPlugin;
namespace kesto {
class EventHandler;
}  // namespace kesto
typedef kesto::EventHandler TarnCefEventHandler;
namespace Tarn {
class TarnRenderer;
struct RenderPlugin;
}  // namespace Tarn
typedef Tarn::TarnRenderer TarnCefRenderer;
typedef Tarn::RenderPlugin TarnCefRenderPlugin;
#define TARNCEF_NOEXCEPT noexcept
extern "C" {
#else
typedef struct TarnCefScene TarnCefScene;
typedef struct TarnCefPlugin TarnCefPlugin;
typedef struct TarnCefEventHandler TarnCefEventHandler;
typedef struct TarnCefRenderer TarnCefRenderer;
typedef struct TarnCefRenderPlugin TarnCefRenderPlugin;
#define TARNCEF_NOEXCEPT
#endif

#if defined(_WIN32)
#define TARNCEF_API __declspec(dllexport)
#else
#define TARNCEF_API __attribute__((visibility("default")))
#endif

typedef unsigned char TarnCefBool;

/* One handle kind per family; the objects behind them are private to the library. */
typedef struct TarnCefStringData* TarnCefString;
typedef struct TarnCefStringListData* TarnCefStringList;
typedef struct TarnCefStringMapData* TarnCefStringMap;
typedef struct TarnCefSceneIteratorData* TarnCefSceneIterator;
typedef struct TarnCefParamIteratorData* TarnCefParamIterator;

/* ---- strings: one growable text ---- */

/* A new string holding a copy of the text; null gives an empty string. */
TARNCEF_API TarnCefString TarnCef_stringNew(const char* text) TARNCEF_NOEXCEPT;
/* The zero-terminated text, valid until the string is changed or deleted; null for null. */
TARNCEF_API const char* TarnCef_stringCStr(TarnCefString string) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_stringDelete(TarnCefString string) TARNCEF_NOEXCEPT;

/* ---- string lists: texts in insertion order ---- */

TARNCEF_API TarnCefStringList TarnCef_stringListNew(void) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefStringList TarnCef_stringListCopy(TarnCefStringList list) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_stringListAddItem(TarnCefStringList list,
                                           const char* text) TARNCEF_NOEXCEPT;
/* Later items move up by one; an index outside 0 .. size - 1 changes nothing. */
TARNCEF_API void TarnCef_stringListRemoveItem(TarnCefStringList list,
                                              int32_t index) TARNCEF_NOEXCEPT;
/* The item's text, valid until the list is changed or deleted; null for an index outside the
 * list. */
TARNCEF_API const char* TarnCef_stringListGetItem(TarnCefStringList list,
                                                  int32_t index) TARNCEF_NOEXCEPT;
TARNCEF_API size_t TarnCef_stringListSize(TarnCefStringList list) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_stringListClear(TarnCefStringList list) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_stringListDelete(TarnCefStringList list) TARNCEF_NOEXCEPT;

/* ---- string maps: text -> text in byte-wise key order, with one cursor ----
 * Read as: Start, then while not IsDone: GetKey, GetValue, Next. Before the first Start the cursor
 * stands on no entry (IsDone is true). GetKey and GetValue away from an entry leave the string
 * unchanged. */

TARNCEF_API TarnCefStringMap TarnCef_stringMapNew(void) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_stringMapStart(TarnCefStringMap map) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_stringMapNext(TarnCefStringMap map) TARNCEF_NOEXCEPT;
/* True past the last entry, and for null (so that a reading loop ends). */
TARNCEF_API TarnCefBool TarnCef_stringMapIsDone(TarnCefStringMap map) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefString TarnCef_stringMapGetKey(TarnCefStringMap map,
                                                  TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefString TarnCef_stringMapGetValue(TarnCefStringMap map,
                                                    TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_stringMapDelete(TarnCefStringMap map) TARNCEF_NOEXCEPT;

/* ---- scene iterators: the plugins of a scene in name order ----
 * Walk: Begin and End, then while not IsEqual(current, end): Deref, Next; then delete both. */

TARNCEF_API TarnCefSceneIterator TarnCef_sceneBegin(TarnCefScene* scene) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefSceneIterator TarnCef_sceneEnd(TarnCefScene* scene) TARNCEF_NOEXCEPT;
/* Past the end it stays there. */
TARNCEF_API void TarnCef_sceneIteratorNext(TarnCefSceneIterator it) TARNCEF_NOEXCEPT;
/* The plugin at the position; null past the end. */
TARNCEF_API TarnCefPlugin* TarnCef_sceneIteratorDeref(TarnCefSceneIterator it) TARNCEF_NOEXCEPT;
/* True when both stand at the same position of the same scene, when both stand past their end and
 * one of them was given back (it stands past its end, see Locks and Fork above), and when either
 * is null. */
TARNCEF_API TarnCefBool TarnCef_sceneIteratorIsEqual(TarnCefSceneIterator a,
                                                     TarnCefSceneIterator b) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefSceneIterator TarnCef_sceneIteratorCopy(TarnCefSceneIterator it)
    TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_sceneIteratorDelete(TarnCefSceneIterator it) TARNCEF_NOEXCEPT;

/* ---- parameter iterators: a plugin's parameters or user data in key order ----
 * The scene is the one that holds the plugin (null otherwise). GetName, GetValue and SetValue away
 * from an entry change nothing. SetValue stores any text, without the metadata check, without an
 * event and without refreshing texture frames. */

TARNCEF_API TarnCefParamIterator TarnCef_pluginBeginParams(TarnCefScene* scene,
                                                           TarnCefPlugin* plugin) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefParamIterator TarnCef_pluginEndParams(TarnCefScene* scene,
                                                         TarnCefPlugin* plugin) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefParamIterator
TarnCef_pluginBeginUserData(TarnCefScene* scene, TarnCefPlugin* plugin) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefParamIterator TarnCef_pluginEndUserData(TarnCefScene* scene,
                                                           TarnCefPlugin* plugin) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_paramIteratorNext(TarnCefParamIterator it) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefString TarnCef_paramIteratorGetName(TarnCefParamIterator it,
                                                       TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefString TarnCef_paramIteratorGetValue(TarnCefParamIterator it,
                                                        TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_paramIteratorSetValue(TarnCefParamIterator it,
                                               const char* value) TARNCEF_NOEXCEPT;
/* True when both stand at the same position of the same map, when both stand past their end and
 * one of them was given back (it stands past its end, see Locks and Fork above), and when either
 * is null. */
TARNCEF_API TarnCefBool TarnCef_paramIteratorIsEqual(TarnCefParamIterator a,
                                                     TarnCefParamIterator b) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefParamIterator TarnCef_paramIteratorCopy(TarnCefParamIterator it)
    TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_paramIteratorDelete(TarnCefParamIterator it) TARNCEF_NOEXCEPT;

/* ---- scenes ---- */

/* Null when a scene of that name exists. */
TARNCEF_API TarnCefScene* TarnCef_sceneNew(const char* name,
                                           TarnCefBool makeActive) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefScene* TarnCef_sceneGet(const char* name) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefScene* TarnCef_sceneGetActive(void) TARNCEF_NOEXCEPT;
/* The scene becomes the active one; the one active before stays in the process, no longer active
 * (TarnCef_sceneDelete removes a scene). A pointer to no live scene gives false and leaves no scene
 * active. */
TARNCEF_API TarnCefBool TarnCef_sceneSetActive(TarnCefScene* scene) TARNCEF_NOEXCEPT;
/* Removes the scene from the process; the scene and its plugins must not be used afterwards. */
TARNCEF_API TarnCefBool TarnCef_sceneDelete(TarnCefScene* scene) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_sceneLock(TarnCefScene* scene) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_sceneUnlock(TarnCefScene* scene) TARNCEF_NOEXCEPT;
/* Removes every plugin, without events. */
TARNCEF_API void TarnCef_sceneClear(TarnCefScene* scene) TARNCEF_NOEXCEPT;

/* ---- plugins of a scene ---- */

/* The plugin under the name actually used: a taken name gets the smallest free number from 1
 * appended ("/mtl" taken gives "/mtl1", then "/mtl2"), unlike the "#<n>" names of
 * TarnCef_sceneGetUniqueName and TarnCef_sceneDuplicatePlugin. */
TARNCEF_API TarnCefPlugin* TarnCef_sceneNewPlugin(TarnCefScene* scene, const char* name,
                                                  const char* className,
                                                  TarnCefBool noExport) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefPlugin* TarnCef_sceneGetPlugin(TarnCefScene* scene,
                                                  const char* name) TARNCEF_NOEXCEPT;
/* Deletes the plugin with its children and clears the links to them: the references, and the
 * texture-frame parameters that name them (the next refresh makes a frame again). */
TARNCEF_API TarnCefBool TarnCef_sceneDeletePlugin(TarnCefScene* scene,
                                                  const char* name) TARNCEF_NOEXCEPT;
/* The plugin and its children take the new name; the links to them follow: the references, and the
 * texture-frame parameters that name them. */
TARNCEF_API TarnCefBool TarnCef_sceneRenamePlugin(TarnCefScene* scene, const char* oldName,
                                                  const char* newName) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_sceneGetUniqueName(TarnCefScene* scene, const char* wantedName,
                                                   TarnCefString out) TARNCEF_NOEXCEPT;
/* The out string receives the copy's name. */
TARNCEF_API TarnCefBool TarnCef_sceneDuplicatePlugin(TarnCefScene* scene, const char* sourceName,
                                                     const char* wantedName,
                                                     TarnCefString out) TARNCEF_NOEXCEPT;
/* Appends the names of the plugins of the type in name order; false, list unchanged, for none. Its
 * cost follows the number of plugins found, not the size of the scene. */
TARNCEF_API TarnCefBool TarnCef_sceneFindPluginsByType(TarnCefScene* scene, const char* type,
                                                       TarnCefStringList out) TARNCEF_NOEXCEPT;
/* Appends the plugin's own name and the names of every plugin it references, in name order. */
TARNCEF_API TarnCefBool TarnCef_getPluginChildrenUrls(TarnCefScene* scene, const char* name,
                                                      TarnCefStringList out) TARNCEF_NOEXCEPT;

/* ---- loading and updating ----
 * Each gives the main plugin read, or null with the reason: in the error string of the JSON loads
 * (when one is given), on the debugger output for the others. A read that succeeded is null only
 * when its scene or its main plugin went before the call returned (deleted by another thread or by
 * a handler of the load's events). */

TARNCEF_API TarnCefPlugin* TarnCef_sceneLoadXml(TarnCefScene* scene, const char* xml,
                                                TarnCefBool notify) TARNCEF_NOEXCEPT;
/* The file's folder also becomes a search folder of the scene. */
TARNCEF_API TarnCefPlugin* TarnCef_sceneLoadXmlFromFile(TarnCefScene* scene,
                                                        const char* path) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefPlugin* TarnCef_sceneUpdateXml(TarnCefScene* scene,
                                                  const char* xml) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefPlugin* TarnCef_sceneUpdateXmlFromFile(TarnCefScene* scene,
                                                          const char* path) TARNCEF_NOEXCEPT;
/* On failure the error string, when given (it may be null), receives the reader's message. */
TARNCEF_API TarnCefPlugin* TarnCef_sceneLoadJSON(TarnCefScene* scene, const char* json,
                                                 TarnCefBool noExport,
                                                 TarnCefString error) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefPlugin* TarnCef_sceneUpdateJSON(TarnCefScene* scene, const char* json,
                                                   TarnCefBool createWhenMissing,
                                                   TarnCefBool noExport,
                                                   TarnCefString error) TARNCEF_NOEXCEPT;

/* ---- files, paths and search folders ---- */

TARNCEF_API void TarnCef_sceneSetPath(TarnCefScene* scene, const char* path) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_sceneAddSearchPath(TarnCefScene* scene,
                                            const char* folder) TARNCEF_NOEXCEPT;
/* No search folders and an empty cache of resolved files. */
TARNCEF_API void TarnCef_sceneClearSearchPaths(TarnCefScene* scene) TARNCEF_NOEXCEPT;
/* The out string receives the file's resolution (searched one folder level deep); an empty path
 * leaves it unchanged. */
TARNCEF_API void TarnCef_sceneFindFile(TarnCefScene* scene, const char* path,
                                       TarnCefString out) TARNCEF_NOEXCEPT;
/* The list's items are replaced by the existing files the scene's plugins name, sorted. */
TARNCEF_API void TarnCef_sceneFindFiles(TarnCefScene* scene,
                                        TarnCefStringList out) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_sceneSearchForFiles(TarnCefScene* scene, int32_t depth) TARNCEF_NOEXCEPT;
/* Packs the listed files (all referenced files when the list is null or empty) and the scene file
 * (when not empty) into a zip archive with the given archiver program, run as
 * "<archiver> a -tzip <zip> <files...>". */
TARNCEF_API void TarnCef_scenePackScene(TarnCefScene* scene, const char* archiver,
                                        const char* zipPath, const char* sceneFile,
                                        TarnCefStringList files) TARNCEF_NOEXCEPT;
/* Saves the plugin with everything it references as a tnmat file, with copies of the files it
 * names in the folder "maps" beside it. */
TARNCEF_API TarnCefBool TarnCef_sceneSaveTNmat(TarnCefScene* scene, const char* pluginName,
                                               const char* path) TARNCEF_NOEXCEPT;
/* Saves the plugins of the types "settings", "image_filter" and "render_channel" as a tnopt file;
 * a scene without any saves "<tnopt/>". */
TARNCEF_API TarnCefBool TarnCef_sceneSaveTNopt(TarnCefScene* scene,
                                               const char* path) TARNCEF_NOEXCEPT;
/* Replaces the scene's plugins of those types by the file's (by none for "<tnopt/>"); false,
 * nothing changed, when the file cannot be read. */
TARNCEF_API TarnCefBool TarnCef_sceneLoadTNopt(TarnCefScene* scene,
                                               const char* path) TARNCEF_NOEXCEPT;

/* ---- plugin JSON ---- */

TARNCEF_API TarnCefBool TarnCef_sceneGetPluginJSON(TarnCefScene* scene, const char* name,
                                                   TarnCefString out) TARNCEF_NOEXCEPT;
/* Sets the map's entry of the plugin and of every plugin it references to that plugin's JSON
 * (other entries stay); false, map unchanged, when the plugin does not exist. */
TARNCEF_API TarnCefBool TarnCef_sceneGetPluginFullJSON(TarnCefScene* scene, const char* name,
                                                       TarnCefStringMap out) TARNCEF_NOEXCEPT;
/* The same plugins as one JSON array. */
TARNCEF_API TarnCefBool TarnCef_sceneGetPluginFullJSONString(TarnCefScene* scene, const char* name,
                                                             TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetJSON(TarnCefPlugin* plugin,
                                              TarnCefString out) TARNCEF_NOEXCEPT;

/* ---- one plugin ---- */

TARNCEF_API TarnCefString TarnCef_pluginGetName(TarnCefPlugin* plugin,
                                                TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefString TarnCef_pluginGetClass(TarnCefPlugin* plugin,
                                                 TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefString TarnCef_pluginGetType(TarnCefPlugin* plugin,
                                                TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetNoExport(TarnCefPlugin* plugin) TARNCEF_NOEXCEPT;
/* No event. */
TARNCEF_API TarnCefBool TarnCef_pluginSetNoExport(TarnCefPlugin* plugin,
                                                  TarnCefBool flag) TARNCEF_NOEXCEPT;
/* False, string unchanged, for a key the map does not hold. */
TARNCEF_API TarnCefBool TarnCef_pluginGetParam(TarnCefPlugin* plugin, const char* param,
                                               TarnCefString out) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetUserData(TarnCefPlugin* plugin, const char* key,
                                                  TarnCefString out) TARNCEF_NOEXCEPT;
/* Checked against the plugin metadata (false when refused); then the plugin's texture frames are
 * refreshed. */
TARNCEF_API TarnCefBool TarnCef_pluginSetParam(TarnCefScene* scene, TarnCefPlugin* plugin,
                                               const char* param,
                                               const char* value) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetUserData(TarnCefScene* scene, TarnCefPlugin* plugin,
                                                  const char* key,
                                                  const char* value) TARNCEF_NOEXCEPT;

/* ---- typed values ----
 * The key's metadata type must fit the value kind. The last argument selects the user-data map
 * instead of the parameter map. A failed get leaves the caller's value as it was; the list getters
 * append the items to the list. */

TARNCEF_API TarnCefBool TarnCef_pluginGetTypedValueBool(TarnCefPlugin* plugin, const char* param,
                                                        TarnCefBool* out,
                                                        TarnCefBool fromUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetTypedValueInteger(TarnCefPlugin* plugin, const char* param,
                                                           int32_t* out, TarnCefBool fromUserData)
    TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetTypedValueFloat(TarnCefPlugin* plugin, const char* param,
                                                         float* out,
                                                         TarnCefBool fromUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetTypedValueListString(
    TarnCefPlugin* plugin, const char* param, TarnCefStringList out,
    TarnCefBool fromUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetTypedValueListPlugin(
    TarnCefPlugin* plugin, const char* param, TarnCefStringList out,
    TarnCefBool fromUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetTypedValueColor(TarnCefPlugin* plugin, const char* param,
                                                         TarnCefColor* out,
                                                         TarnCefBool fromUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool
TarnCef_pluginGetTypedValueVector(TarnCefPlugin* plugin, const char* param, TarnCefVector* out,
                                  TarnCefBool fromUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool
TarnCef_pluginGetTypedValueMatrix(TarnCefPlugin* plugin, const char* param, TarnCefMatrix* out,
                                  TarnCefBool fromUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginGetTypedValueTransform(
    TarnCefPlugin* plugin, const char* param, TarnCefTransform* out,
    TarnCefBool fromUserData) TARNCEF_NOEXCEPT;

TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueBool(TarnCefPlugin* plugin, const char* param,
                                                        const TarnCefBool* value,
                                                        TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueInteger(TarnCefPlugin* plugin, const char* param,
                                                           const int32_t* value,
                                                           TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueFloat(TarnCefPlugin* plugin, const char* param,
                                                         const float* value,
                                                         TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueListString(
    TarnCefPlugin* plugin, const char* param, TarnCefStringList value,
    TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueListPlugin(
    TarnCefPlugin* plugin, const char* param, TarnCefStringList value,
    TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueColor(TarnCefPlugin* plugin, const char* param,
                                                         const TarnCefColor* value,
                                                         TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueVector(TarnCefPlugin* plugin, const char* param,
                                                          const TarnCefVector* value,
                                                          TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueMatrix(TarnCefPlugin* plugin, const char* param,
                                                          const TarnCefMatrix* value,
                                                          TarnCefBool toUserData) TARNCEF_NOEXCEPT;
TARNCEF_API TarnCefBool TarnCef_pluginSetTypedValueTransform(
    TarnCefPlugin* plugin, const char* param, const TarnCefTransform* value,
    TarnCefBool toUserData) TARNCEF_NOEXCEPT;

/* ---- utilities ---- */

/* Returns at once. */
TARNCEF_API void TarnCef_pumpMessage(void) TARNCEF_NOEXCEPT;
/* Texts fixed when the library was built, in static storage (not to be freed): the build number
 * ("0" when none was given), the short source revision ("0000000" when unknown), and the build
 * date and time in the C compiler's __DATE__ and __TIME__ forms. */
TARNCEF_API const char* TarnCef_buildNumber(void) TARNCEF_NOEXCEPT;
TARNCEF_API const char* TarnCef_buildHash(void) TARNCEF_NOEXCEPT;
TARNCEF_API const char* TarnCef_buildDate(void) TARNCEF_NOEXCEPT;
TARNCEF_API const char* TarnCef_buildTime(void) TARNCEF_NOEXCEPT;
/* The focal length (for a 36 mm wide film scaled by the film factor) whose field of view at the
 * focus distance is the given one (radians). */
TARNCEF_API double TarnCef_utilsEstimateFocalLength(double fieldOfView, double focusDistance,
                                                    double filmFactor) TARNCEF_NOEXCEPT;
/* True when the file opens for reading. */
TARNCEF_API TarnCefBool TarnCef_utilsFileExists(const char* path) TARNCEF_NOEXCEPT;
/* True when the path exists and may be read. */
TARNCEF_API TarnCefBool TarnCef_utilsFileReadable(const char* path) TARNCEF_NOEXCEPT;
/* True when the file opens for appending; a file the test created is removed again. */
TARNCEF_API TarnCefBool TarnCef_utilsFileWritable(const char* path) TARNCEF_NOEXCEPT;
/* The plugin JSON array of the main plugin of a tnmat XML text and everything it references;
 * false, and an empty string, when the text does not load. */
TARNCEF_API TarnCefBool TarnCef_utilsXmlToJSON(const char* xml, TarnCefString out) TARNCEF_NOEXCEPT;
/* The whole text of the plugin metadata file; false, string unchanged, when it cannot be read. */
TARNCEF_API TarnCefBool TarnCef_utilsGetPluginsJSON(TarnCefString out) TARNCEF_NOEXCEPT;
/* Whether a parameter of a plugin class refers to plugins and whether it is a list; false, outs
 * unchanged, when the class or the parameter is unknown. */
TARNCEF_API TarnCefBool TarnCef_utilsGetLimitedMeta(const char* className, const char* param,
                                                    TarnCefBool* isPluginReference,
                                                    TarnCefBool* isList) TARNCEF_NOEXCEPT;

/* ---- start-up and shut-down ----
 * Both run on the host's UI thread and pump that thread's messages while they wait. */

/* Brings the bridge up once per process: the renderer SDK from the root folder, the link to the UI
 * program (its reply socket on the loopback interface, from port 45454 upward) and the UI program
 * itself (tarnkesto-win32-x64/tarnkesto.exe beside this library), waiting up to 20000 ms for it to
 * announce itself. The host application name (null: "unknown_hostapp") names the UI's cache
 * folder. The result is whether the renderer SDK started; every later call returns true at once
 * and does nothing. */
TARNCEF_API TarnCefBool TarnCef_init(const char* rootFolder,
                                     const char* hostAppName) TARNCEF_NOEXCEPT;
/* Asks the UI program to close (waiting up to 3000 ms for its confirmation), shuts the previews
 * down and unloads the renderer SDK. Does nothing before a TarnCef_init that loaded the SDK, or a
 * second time. */
TARNCEF_API void TarnCef_shutdown(void) TARNCEF_NOEXCEPT;

/* ---- material and texture previews ---- */

/* Allows the previews to make their renderers. */
TARNCEF_API void TarnCef_previewStartup(void) TARNCEF_NOEXCEPT;
/* Stops and releases the preview renderers and their scenes; the next preview request makes them
 * again. */
TARNCEF_API void TarnCef_previewShutdown(void) TARNCEF_NOEXCEPT;
/* The renderer of the preview of that kind ("material" or "texture"); null when there is none yet.
 * It stays the library's: the host neither releases nor deletes it. */
TARNCEF_API TarnCefRenderer* TarnCef_getPreviewRenderer(const char* kind) TARNCEF_NOEXCEPT;

/* ---- floating windows ----
 * Window handles as the system gives them. */

/* The host's main window: the windows given to TarnCef_reparentWindow (and those the UI program
 * reports) float above it. Call it on the host's UI thread before TarnCef_init. */
TARNCEF_API void TarnCef_setParentWindow(void* window) TARNCEF_NOEXCEPT;
/* Keeps the window floating above the host's main window; 0 when the handle is not a window. A
 * frame-buffer window ("Tarn frame buffer") also becomes the owner of the window "Render history
 * settings": the result is then that window's previous owner. */
TARNCEF_API intptr_t TarnCef_reparentWindow(void* window) TARNCEF_NOEXCEPT;

/* ---- host events -------------------------------------------------------------------------------
 * A handler is an object of the host (the C++ class kesto::EventHandler, bridge/EventHandler.h)
 * that the host keeps alive for the rest of the process. Events are fired in this process only,
 * on whichever thread causes them: the UI program's requests by their name (its queries by their
 * first argument), scene and distributed-rendering changes, and TarnCef_handlerCall1..3. The
 * handlers of one name are called in registration order. */

/* Registers the handler under the event name (after the handlers already registered under it),
 * gives it that name and, once the UI program is connected, tells the UI that the host handles
 * the name. A handler registered twice is called twice. */
TARNCEF_API void TarnCef_registerEvent(const char* eventName,
                                       TarnCefEventHandler* handler) TARNCEF_NOEXCEPT;
/* Answers a query of the UI program: the handler's name, then the texts of its response list. */
TARNCEF_API void TarnCef_eventRespond(TarnCefEventHandler* handler) TARNCEF_NOEXCEPT;
/* Fire the handlers of the event name with one, two or three texts (not synchronously). */
TARNCEF_API void TarnCef_handlerCall1(const char* eventName, const char* a) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_handlerCall2(const char* eventName, const char* a,
                                      const char* b) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_handlerCall3(const char* eventName, const char* a, const char* b,
                                      const char* c) TARNCEF_NOEXCEPT;

/* ---- actions for the UI program
 * ------------------------------------------------------------------ Queued and sent to the UI
 * program one at a time, in order; never waiting for it. Until the UI program has announced itself
 * they are dropped without a report. Windows are named by the UI program ("assetEditor",
 * "progressWindow", "aboutWindow"). */

TARNCEF_API void TarnCef_windowLoadURL(const char* window, const char* url) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_windowShow(const char* window) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_windowShowInactive(const char* window) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_windowHide(const char* window) TARNCEF_NOEXCEPT;
/* A message for the window's page, such as "updateProgress" or "setAboutData", with its data. */
TARNCEF_API void TarnCef_windowSendMessage(const char* window, const char* messageName,
                                           const char* data) TARNCEF_NOEXCEPT;
TARNCEF_API void TarnCef_windowShowDevTools(const char* window) TARNCEF_NOEXCEPT;
/* Selects the active scene's plugin of that name in the UI; false when there is no active scene
 * or no such plugin. */
TARNCEF_API TarnCefBool TarnCef_sceneSelectPlugin(const char* pluginName) TARNCEF_NOEXCEPT;
/* Asks the UI to refresh; replaces a refresh still waiting to be sent. */
TARNCEF_API void TarnCef_refreshUI(void) TARNCEF_NOEXCEPT;
/* Asks the UI to launch a render ("rt" or "production"); replaces a launch still waiting. True. */
TARNCEF_API TarnCefBool TarnCef_launchRender(const char* mode) TARNCEF_NOEXCEPT;

/* ---- distributed rendering
 * ----------------------------------------------------------------------- */

/* The mode (0 off, 1 or 2 on) as held in memory: 0 until another operation read the stored state.
 */
TARNCEF_API int32_t TarnCef_drManagerGetMode(void) TARNCEF_NOEXCEPT;
/* The addresses of the enabled render hosts, joined by ";" (empty when none); false when the
 * stored state cannot be read. */
TARNCEF_API TarnCefBool TarnCef_drManagerGetEnabledHosts(TarnCefString out) TARNCEF_NOEXCEPT;

/* ---- scenes into renderers ----
 * A renderer (the C++ class Tarn::TarnRenderer of the renderer binding) and a plugin handle inside
 * it (Tarn::RenderPlugin: the renderer and a 64-bit plugin id) belong to the caller. Parameter
 * texts are converted by the type of the renderer's property; references name renderer plugins. The
 * functions hold the scene's lock while they read it. */

/* The whole scene before a render: the files of the scene's file values are searched in its search
 * folders (three levels deep, each changed plugin announced as "pluginUpdated"), then the
 * distributed-rendering hosts, the render elements switched on in "/SettingsTFBChannels", the
 * settings and every other plugin not marked no-export reach the renderer. False for a null
 * argument or when the renderer could not describe a render element. */
TARNCEF_API TarnCefBool TarnCef_sceneSetupRigkitRender(TarnCefScene* scene,
                                                       TarnCefRenderer* renderer) TARNCEF_NOEXCEPT;
/* One parameter of a renderer plugin from its scene text; false when the renderer's class has no
 * such property or the renderer refused the value. */
TARNCEF_API TarnCefBool TarnCef_sceneSetRenderParam(TarnCefScene* scene, TarnCefRenderer* renderer,
                                                    const TarnCefRenderPlugin* plugin,
                                                    const char* param,
                                                    const char* value) TARNCEF_NOEXCEPT;
/* The named plugin and every plugin it refers to, in name order, each created in the renderer when
 * it has none of that name and given its parameters; true only when every one of them reached the
 * renderer (false for a name the scene does not hold or a plugin marked no-export). */
TARNCEF_API TarnCefBool TarnCef_sceneSetRenderPlugin(TarnCefScene* scene, TarnCefRenderer* renderer,
                                                     const char* pluginName) TARNCEF_NOEXCEPT;

#ifdef __cplusplus
}  // extern "C"
#endif

#endif /* TARNCEF_H */
