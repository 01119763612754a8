// A library that loads but exports no module descriptor.
extern "C" __attribute__((visibility("default"))) int vq_test_not_a_module() { return 1; }
