// An engine for one test: a private machine root, the fake OS engine and a debug log that keeps its
// lines.
#pragma once

#include "engine/testing/CapturingConsole.h"
#include "engine/testing/FakeOsInstaller.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "tutils/PathText.h"

struct TestEngine {
  plat::testing::ScopedMachineRoot root;
  CapturingConsole log;
  FakeOsInstaller engine;

  TestEngine() { engine.setDebugLog(&log, 1); }

  // A stored variable's record; null when there is none.
  const VariableRecord* record(const char* name) {
    int index = engine.getVariable(name, nullptr, 0);
    return index >= 0 ? &engine.variables.at(index) : nullptr;
  }
  // The value of a reference (with modifiers), or "<undefined>" when the lookup gives -1.
  std::string value(const char* reference) {
    char buffer[TUtils::kPathBufferSize] = {};
    return engine.getVariable(reference, buffer, sizeof buffer) == -1 ? "<undefined>" : buffer;
  }
};
