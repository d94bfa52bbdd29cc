// A shared library the dynamic-library tests load.
extern "C" __attribute__((visibility("default"))) int plat_test_answer() { return 42; }
