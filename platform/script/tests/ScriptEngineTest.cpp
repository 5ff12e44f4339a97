#include "ScriptEngine.h"

#include <gtest/gtest.h>

TEST(Smoke, Runs)
{
    TfsScript s(TfsScript::GlobalUnit());
    s.SetText("var x: Integer; begin x := 1 + 2; end.");
    ASSERT_TRUE(s.Compile()) << s.ErrorMsg.toStdString() << " " << s.ErrorPos.toStdString();
    s.Execute();
}
