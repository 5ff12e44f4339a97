#include <QApplication>
#include <gtest/gtest.h>

// Widget tests need a QApplication; offscreen keeps them runnable on a machine without a display. Database tests
// take their fresh database from TestDatabasePath() (TestDatabase.h).
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
