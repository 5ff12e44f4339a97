// Under CTest the sanitizer's exit-time leak scan of this binary crashes in its own thread tracer ("Tracer caught
// signal 11") while the embedded engine's threads are alive, after every test has passed. The binary therefore runs
// without the leak scan; the same session and driver code is leak-checked through the client_host tests.
#ifdef __SANITIZE_ADDRESS__
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}
#endif
