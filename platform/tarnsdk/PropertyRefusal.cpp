/*
 * Keeps a process-wide set of class and property pairs to refuse. One lock guards it, so it can
 * change while other threads ask.
 */
#include "PropertyRefusal.h"

#include "SdkExports.h"

#include <mutex>
#include <set>
#include <utility>

namespace tarnsdk {

namespace {

std::mutex g_lock;
std::set<std::pair<std::string, std::string>> g_refused;

}  // namespace

bool isRefusedProperty(const std::string& className, const std::string& property) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_refused.count({className, property}) != 0;
}

}  // namespace tarnsdk

void TarnSdkTest_refuseProperty(const char* className, const char* property) {
  std::lock_guard<std::mutex> lock(tarnsdk::g_lock);
  // A null class empties the whole set; a class with a null property changes nothing.
  if (!className) {
    tarnsdk::g_refused.clear();
  } else if (property) {
    tarnsdk::g_refused.emplace(className, property);
  }
}
