#include "FxKeyboardWedge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <gtest/gtest.h>

namespace {

void press(QWidget* w, Qt::Key key, const QString& text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

void typeFast(QWidget* w, const QString& text)
{
    for (QChar c : text)
        press(w, Qt::Key(c.toUpper().unicode()), QString(c));
}

void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

struct Wedge : ::testing::Test {
    QLineEdit edit;
    TfxKeyboardWedge wedge;
    QStringList codes;
    int returns = 0;
    void SetUp() override
    {
        wedge.MaxInterval = 40;
        wedge.OnScan = [this](const QString& code) { codes << code; };
        QObject::connect(&edit, &QLineEdit::returnPressed, [this] { ++returns; });
        wedge.Install();
    }
};

}  // namespace

TEST_F(Wedge, AScannerBurstBecomesOneCodeAndNeverReachesTheEdit)
{
    typeFast(&edit, u"4607001234567"_qs);
    press(&edit, Qt::Key_Return);
    EXPECT_EQ(codes, QStringList{u"4607001234567"_qs});
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(returns, 0);
    waitMs(100);
    EXPECT_EQ(edit.text(), QString());
}

TEST_F(Wedge, TypingReachesTheEditInOrder)
{
    press(&edit, Qt::Key_1, u"1"_qs);
    waitMs(100);
    EXPECT_EQ(edit.text(), u"1"_qs);  // held only for a moment
    press(&edit, Qt::Key_2, u"2"_qs);
    waitMs(100);
    press(&edit, Qt::Key_3, u"3"_qs);
    press(&edit, Qt::Key_Backspace);  // a key that is no text lets the held ones go first
    EXPECT_EQ(edit.text(), u"12"_qs);
    waitMs(100);
    press(&edit, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(codes.isEmpty());
}

TEST_F(Wedge, AShortBurstOrAPauseIsTyping)
{
    typeFast(&edit, u"12"_qs);
    press(&edit, Qt::Key_Return);  // too short for a code
    EXPECT_EQ(edit.text(), u"12"_qs);
    EXPECT_EQ(returns, 1);
    edit.clear();
    typeFast(&edit, u"4607"_qs);
    waitMs(100);  // the burst stopped before Enter: typing
    press(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), u"4607"_qs);
    EXPECT_TRUE(codes.isEmpty());
    wedge.Uninstall();
    typeFast(&edit, u"5555"_qs);
    press(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), u"46075555"_qs);
    EXPECT_TRUE(codes.isEmpty());
}
