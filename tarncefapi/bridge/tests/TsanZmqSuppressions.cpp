// ThreadSanitizer's default suppressions for the test programs of the link. The ZeroMQ library is
// not built with ThreadSanitizer: the hand-over of message buffers between its I/O thread and the
// caller's thread goes through its own lock-free queues, which the sanitizer cannot see, so every
// received message would be reported as a race with the I/O thread's write. Races whose stacks do
// not touch the library are still reported.
extern "C" const char* __tsan_default_suppressions() { return "race:libzmq.so\n"; }
