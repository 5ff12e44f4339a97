#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's interception of __tls_get_addr records a bogus range for a thread-local block of the database
// client's libraries, and the leak scan crashes reading it ("Tracer caught signal 11"). Without the interception the
// dynamic thread-local blocks are still found: the leak check counts every block the dynamic loader allocated as
// reachable and scans it. Leak detection itself stays on (scripts/test.sh forces it).
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

// Widget tests need a QApplication; offscreen keeps them runnable on a machine without a display. Database tests
// take their fresh database from TestDatabasePath() (TestDatabase.h).
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
