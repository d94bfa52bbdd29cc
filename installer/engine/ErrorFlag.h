// The engine's error flag. Each step of a run replaces it with its own outcome (the task list marks
// the task being left by it), so it says how the last step went. Whether any step of the run has
// failed is kept beside it: a step that succeeds clears the flag, never that.
#pragma once

class ErrorFlag {
 public:
  ErrorFlag& operator=(int value) {
    value_ = value;
    if (value != 0) anyStepFailed_ = true;
    return *this;
  }
  operator int() const { return value_; }  // NOLINT: read as the plain flag it stands for

  // Sets the flag for the dialogs that follow without counting it as a failure of the run (a step
  // whose failure the run tells as a warning once it has committed).
  void setUncounted(int value) { value_ = value; }

  // True once the flag has been set to a non-zero value in this run.
  bool anyStepFailed() const { return anyStepFailed_; }

 private:
  int value_ = 0;
  bool anyStepFailed_ = false;
};
