#include "FxSynMemo.h"
#include "TreeView.h"

#include <QMimeData>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// An editor shown on screen with the given lines.
struct Editor {
    TfxSyntaxMemo memo;
    explicit Editor(const QStringList& lines = {}, int w = 420, int h = 260)
    {
        memo.resize(w, h);
        memo.show();
        if (!lines.isEmpty())
            memo.SetLinesList(lines);
        memo.setFocus();
    }
    void keys(const QString& text) { QTest::keyClicks(&memo, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&memo, k, m); }
    QStringList lines() { return memo.LinesList(); }
    void caret(int column, int line) { memo.SetPos(column, line); }
};

TCharAttr attrAt(TfxSyntaxMemo& memo, int column, int line)
{
    const TCharAttributes set = memo.GetCharAttr(QPoint(column, line));
    for (TCharAttr a : {caComment, caKeyword, caString, caText, caNo})
        if (set.Contains(a))
            return a;
    return caNo;
}
}  // namespace

TEST(FxSynMemo, HighlightingOfEachSyntax)
{
    struct Case {
        TSyntaxType type;
        QStringList text;
        int column, line;
        TCharAttr expected;
    };
    const Case cases[] = {
        {stPascal, {"Begin x"}, 1, 1, caKeyword},
        {stPascal, {"begin1 x"}, 1, 1, caText},
        {stPascal, {"x { open", "end"}, 3, 1, caComment},
        {stPascal, {"x { open", "end"}, 1, 2, caComment},  // an unclosed brace runs to the end
        {stPascal, {"{ a } end"}, 7, 1, caKeyword},
        {stPascal, {"(*x*)end"}, 6, 1, caKeyword},  // no blank after the block comment
        {stPascal, {"(* a", "b *) end"}, 1, 2, caComment},
        {stPascal, {"(* a", "b *) end"}, 6, 2, caKeyword},
        {stPascal, {"s := 'abc' + x"}, 8, 1, caString},
        {stPascal, {"s := 'abc", "end"}, 1, 2, caKeyword},  // an unclosed string ends with its line
        {stPascal, {"a // end", "end"}, 6, 1, caComment},
        {stPascal, {"a // end", "end"}, 1, 2, caKeyword},
        {stSQL, {"select -- from", "from"}, 10, 1, caComment},
        {stSQL, {"select -- from", "from"}, 1, 2, caKeyword},
        {stSQL, {"where a = 'from'"}, 11, 1, caText},  // a single-quoted SQL string is no string
        {stSQL, {"where a = 'from'"}, 12, 1, caKeyword},
        {stSQL, {"select \"Name\""}, 9, 1, caString},
        {stSQL, {"a - b / c"}, 3, 1, caText},
        {stSQL, {"/* x", "select */ from"}, 1, 2, caComment},
        {stSQL, {"/* x", "select */ from"}, 11, 2, caKeyword},
        {stCpp, {"int x; /* y */ void"}, 1, 1, caKeyword},
        {stCpp, {"int x; /* y */ void"}, 16, 1, caKeyword},
        {stJs, {"var s = \"q\""}, 9, 1, caString},
        {stVB, {"Dim x As Integer"}, 7, 1, caKeyword},
        {stText, {"begin { select"}, 1, 1, caText},
        {stText, {"begin { select"}, 7, 1, caText},
    };
    Editor e;
    for (const Case& c : cases) {
        e.memo.SetSyntaxType(c.type);
        e.memo.SetLinesList(c.text);
        EXPECT_EQ(attrAt(e.memo, c.column, c.line), c.expected)
            << c.text.join("|").toStdString() << " @" << c.column << "," << c.line;
    }
}

TEST(FxSynMemo, EditsKeepTheMapOfAFullRebuild)
{
    // Each edit opens or closes a comment or string somewhere; the map after it must be the one a new text gets.
    struct Edit {
        int column, line;
        QString typed;
        Qt::Key key;
    };
    const Edit edits[] = {
        {3, 2, "{", Qt::Key_unknown},   {1, 5, "}", Qt::Key_unknown},  {3, 2, "", Qt::Key_Delete},
        {1, 3, "(*", Qt::Key_unknown},  {5, 6, "*)", Qt::Key_unknown}, {1, 4, "", Qt::Key_Return},
        {2, 4, "'", Qt::Key_unknown},   {1, 6, "", Qt::Key_Backspace}, {1, 2, "", Qt::Key_Y},
        {4, 3, "//", Qt::Key_unknown},
    };
    const QStringList text = {"begin", "  x := 1;", "  if x then", "    y := 'a';", "  z := 2;", "end.", "end"};
    Editor e(text);
    Editor fresh;
    for (const Edit& ed : edits) {
        e.caret(ed.column, ed.line);
        if (!ed.typed.isEmpty())
            e.keys(ed.typed);
        else
            e.key(ed.key, ed.key == Qt::Key_Y ? Qt::ControlModifier : Qt::NoModifier);
        const QStringList now = e.lines();
        fresh.memo.SetLinesList(now);
        for (int l = 1; l <= now.size(); ++l)
            for (int c = 1; c <= now[l - 1].size(); ++c)
                ASSERT_EQ(attrAt(e.memo, c, l), attrAt(fresh.memo, c, l))
                    << now.join("|").toStdString() << " @" << c << "," << l;
    }
}

TEST(FxSynMemo, TypingAndLineCommands)
{
    Editor e({"", "begin", "  x := 1;", "end"});
    e.caret(10, 1);
    e.keys("a");
    EXPECT_EQ(e.memo.Lines()->Get(0), QString(9, u' ') + "a");
    EXPECT_EQ(e.memo.GetPos(), QPoint(11, 1));

    // Enter indents the new line like the line it was split from.
    e.caret(10, 3);
    e.key(Qt::Key_Return);
    e.keys("y;");
    EXPECT_EQ(e.lines(), QStringList({QString(9, u' ') + "a", "begin", "  x := 1;", "  y;", "end"}));
    // Backspace at column 1 joins with the line above; Delete at the end joins the next line.
    e.caret(1, 4);
    e.key(Qt::Key_Backspace);
    EXPECT_EQ(e.lines()[2], "  x := 1;  y;");
    EXPECT_EQ(e.memo.GetPos(), QPoint(10, 3));
    e.caret(6, 2);
    e.key(Qt::Key_Delete);
    EXPECT_EQ(e.lines()[1], "begin  x := 1;  y;");
    // Backspace on the first non-blank character takes the indentation back to the line above.
    e.memo.SetLinesList({"begin", "    x"});
    e.caret(5, 2);
    e.key(Qt::Key_Backspace);
    EXPECT_EQ(e.lines()[1], "x");
    // Ctrl+Y deletes the caret line, or empties the last one.
    e.memo.SetLinesList({"a", "b", "c"});
    e.caret(1, 2);
    e.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.lines(), QStringList({"a", "c"}));
    e.caret(1, 2);
    e.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.lines(), QStringList({"a", ""}));
    // Shift with the arrows selects; typing replaces the selection; Ctrl+Right and Ctrl+Left go by words.
    e.memo.SetLinesList({"alpha beta gamma"});
    e.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e.memo.GetPos(), QPoint(7, 1));
    e.key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(e.memo.GetSelText(), "beta gamma");
    e.keys("X");
    EXPECT_EQ(e.lines(), QStringList({"alpha X"}));
    e.key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e.memo.GetPos(), QPoint(7, 1));
    // Tab with a selection shifts the lines; Ctrl+U shifts them back.
    e.memo.SetLinesList({"a", "b", "c"});
    e.key(Qt::Key_Down, Qt::ShiftModifier);
    e.key(Qt::Key_Down, Qt::ShiftModifier);
    e.key(Qt::Key_Tab);
    EXPECT_EQ(e.lines(), QStringList({"  a", "  b", "c"}));  // the end in column 1 leaves its line out
    e.key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(e.lines(), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(e.memo.Modified());
}

TEST(FxSynMemo, SelectionAcrossLinesAndClipboard)
{
    Editor e({"one", "two", "three"});
    e.caret(2, 1);
    e.key(Qt::Key_Down, Qt::ShiftModifier);
    e.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.memo.GetSelText(), "ne\r\ntwo\r\nt");
    e.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "ne\r\ntwo\r\nt");
    EXPECT_EQ(e.lines(), QStringList({"ohree"}));
    e.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.lines(), QStringList({"one", "two", "three"}));
    EXPECT_EQ(e.memo.GetPos(), QPoint(2, 3));
    e.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e.memo.GetSelText(), "one\r\ntwo\r\nthree");
    EXPECT_EQ(e.memo.GetPlainTextPos(QPoint(1, 3)), 11);
    EXPECT_EQ(e.memo.GetPosPlainText(11), QPoint(1, 3));
    EXPECT_EQ(e.memo.GetPosPlainText(4), QPoint(4, 1));  // the line break: after the last character
}

TEST(FxSynMemo, UndoKeepsThirtyTwoSnapshots)
{
    Editor e;
    for (int i = 0; i < 40; ++i)
        e.keys(QString(QChar(u'a' + i % 26)));
    const QString full = e.lines()[0];
    ASSERT_EQ(full.size(), 40);
    for (int i = 0; i < 32; ++i)
        e.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.lines()[0], full.left(8));
    EXPECT_EQ(e.memo.GetPos(), QPoint(9, 1));
    e.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.lines()[0], full.left(8));
    // A new text from the program empties the undo list.
    e.keys("x");
    e.memo.SetLinesList({"new"});
    EXPECT_EQ(e.memo.UndoCount(), 0);
    e.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.lines(), QStringList({"new"}));
}

TEST(FxSynMemo, BookmarksFollowTheirLines)
{
    Editor e({"1", "2", "3", "4", "5", "6", "7"});
    e.caret(1, 5);
    e.key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.memo.IsBookmark(4), 3);
    e.caret(1, 1);
    e.key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(e.memo.GetPos(), QPoint(1, 5));
    e.caret(2, 2);
    e.key(Qt::Key_Return);
    e.caret(1, 1);
    e.key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(e.memo.GetPos(), QPoint(1, 6));
    EXPECT_EQ(e.lines()[5], "5");
    // The shifted symbol of a real keyboard works like the digit; another slot on a marked line does nothing; the
    // same slot clears it.
    e.key(Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.memo.IsBookmark(5), 3);
    e.key(Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.memo.IsBookmark(5), -1);
    // Joining a line above moves it back up.
    e.memo.AddBookmark(5, 1);
    e.caret(1, 2);
    e.key(Qt::Key_Backspace);
    e.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(e.memo.GetPos(), QPoint(1, 5));
}

TEST(FxSynMemo, BreakpointsByF5AndGutterClick)
{
    Editor e({"a", "b", "c"});
    e.caret(1, 2);
    e.key(Qt::Key_F5);
    EXPECT_FALSE(e.memo.IsBreakPoint(1));  // nobody listens: nothing happens

    struct Call {
        int line;
        bool wasBreak;
    };
    std::vector<Call> calls;
    bool allow = true;
    e.memo.OnBreakPointToggle = TBreakpointToggleEvent([&](QObject*, int line, bool isBreak, bool& allowToggle) {
        calls.push_back({line, isBreak});
        allowToggle = allow;
    });
    e.key(Qt::Key_F5);
    EXPECT_TRUE(e.memo.IsBreakPoint(1));
    e.key(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(e.memo.IsBreakPoint(1));
    allow = false;
    e.key(Qt::Key_F5);
    EXPECT_TRUE(e.memo.IsBreakPoint(1));
    allow = true;
    const int y = 2 * e.memo.LineHeight() + e.memo.LineHeight() / 2;
    QTest::mouseClick(&e.memo, Qt::LeftButton, {}, QPoint(10, y));
    EXPECT_TRUE(e.memo.IsBreakPoint(2));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].line, 2);
    EXPECT_FALSE(calls[0].wasBreak);
    EXPECT_TRUE(calls[1].wasBreak);
    EXPECT_EQ(calls[2].line, 3);
}

TEST(FxSynMemo, ReadOnlyIgnoresEditsButCopies)
{
    Editor e({"abc", "def"});
    e.memo.ReadOnly = true;
    QApplication::clipboard()->setText("zz");
    e.caret(2, 1);
    e.key(Qt::Key_End, Qt::ShiftModifier);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Step steps[] = {{Qt::Key_Q, {}},
                          {Qt::Key_Delete, {}},
                          {Qt::Key_Backspace, {}},
                          {Qt::Key_Return, {}},
                          {Qt::Key_Y, Qt::ControlModifier},
                          {Qt::Key_Z, Qt::ControlModifier},
                          {Qt::Key_X, Qt::ControlModifier},
                          {Qt::Key_V, Qt::ControlModifier},
                          {Qt::Key_Insert, Qt::ShiftModifier},
                          {Qt::Key_Tab, {}}};
    for (const Step& s : steps) {
        e.key(s.key, s.mods);
        EXPECT_EQ(e.lines(), QStringList({"abc", "def"})) << s.key;
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "zz");
    e.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "bc");
    EXPECT_FALSE(e.memo.Modified());
}

TEST(FxSynMemo, FindAndTheSearchForm)
{
    Editor e({"alpha", "Beta", "gamma beta"});
    EXPECT_FALSE(e.memo.Find("alpha"));  // only on the caret's own line
    EXPECT_EQ(e.memo.Message(), "Text \"alpha\" not found.");
    saveScreenshot(&e.memo, "synmemo_not_found");
    EXPECT_TRUE(e.memo.Find("BETA"));
    EXPECT_EQ(e.memo.GetPos(), QPoint(1, 2));
    EXPECT_TRUE(e.memo.Message().isEmpty());

    // Ctrl+F: the form answers with the text and Enter; F3 searches again from the next line.
    bool shot = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfxSynMemoSearch*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Search");
        QTest::keyClicks(form->Edit1, "beta");
        form->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/synmemo_search.png"));
        shot = true;
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    });
    e.key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(shot);
    EXPECT_EQ(e.memo.LastSearch(), "beta");
    EXPECT_EQ(e.memo.GetPos(), QPoint(7, 3));
    e.caret(1, 1);
    e.key(Qt::Key_F3);
    EXPECT_EQ(e.memo.GetPos(), QPoint(1, 2));
    // Cancel keeps the text as the last search but does not search.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfxSynMemoSearch*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->Edit1, "gamma");
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    });
    e.key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(e.memo.LastSearch(), "gamma");
    EXPECT_EQ(e.memo.GetPos(), QPoint(1, 2));
}

TEST(FxSynMemo, MouseSelectsAndPlacesTheCaret)
{
    Editor e({"first line", "second word here"});
    const int cw = e.memo.CharWidth(), lh = e.memo.LineHeight(), g = e.memo.GutterWidth();
    auto at = [&](int column, int line) { return QPoint(g + (column - 1) * cw + 1, (line - 1) * lh + lh / 2); };
    QTest::mouseClick(&e.memo, Qt::LeftButton, {}, at(3, 1));
    EXPECT_EQ(e.memo.GetPos(), QPoint(3, 1));
    QTest::mousePress(&e.memo, Qt::LeftButton, {}, at(7, 1));
    QMouseEvent move(QEvent::MouseMove, at(4, 2), e.memo.mapToGlobal(at(4, 2)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&e.memo, &move);
    QTest::mouseRelease(&e.memo, Qt::LeftButton, {}, at(4, 2));
    EXPECT_EQ(e.memo.GetSelText(), "line\r\nsec");
    QTest::mouseDClick(&e.memo, Qt::LeftButton, {}, at(10, 2));
    EXPECT_EQ(e.memo.GetSelText(), "word");
    // A press on the footer does nothing.
    QTest::mouseClick(&e.memo, Qt::LeftButton, {}, QPoint(g + 5, e.memo.height() - 5));
    EXPECT_EQ(e.memo.GetSelText(), "word");
}

TEST(FxSynMemo, DroppedTreeNodeInsertsItsText)
{
    Editor e({"select  from T"});
    struct Tree : TCustomTreeView {
        using QTreeWidget::mimeData;
    } tree;
    auto* item = new QTreeWidgetItem(&tree, QStringList{"NAME"});
    std::unique_ptr<QMimeData> data(tree.mimeData(QList<QTreeWidgetItem*>{item}));
    const QPoint at(e.memo.GutterWidth() + 7 * e.memo.CharWidth() + 1, e.memo.LineHeight() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&e.memo, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&e.memo, &drop);
    EXPECT_EQ(e.lines(), QStringList({"select NAME from T"}));
    // Plain text is not a tree node.
    QMimeData plain;
    plain.setText("x");
    QDragEnterEvent other(at, Qt::CopyAction, &plain, Qt::LeftButton, {});
    QApplication::sendEvent(&e.memo, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST(FxSynMemo, BadInputNeitherCrashesNorHangs)
{
    Editor e;
    // NUL characters pasted into a line.
    QApplication::clipboard()->setText(QString::fromUtf16(u"a\0b\0\0begin", 10));
    e.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.lines()[0].size(), 10);
    EXPECT_EQ(attrAt(e.memo, 6, 1), caKeyword);
    e.memo.grab();
    // A line far over the caret's widest column.
    e.memo.SetLinesList({QString(3000, u'x') + " end", "end"});
    e.key(Qt::Key_End);
    EXPECT_EQ(e.memo.GetPos().x(), TfxSyntaxMemo::MaxLineLength);
    e.keys("!");
    EXPECT_EQ(e.lines()[0].size(), 3005);
    e.key(Qt::Key_Delete);
    e.memo.grab();
    // An unclosed comment in front of a large text, and a megabyte pasted in one go.
    QString big;
    for (int i = 0; big.size() < (1 << 20); ++i)
        big += QStringLiteral("begin x := 'a%1'; (* c *) end;\r\n").arg(i);
    QApplication::clipboard()->setText(QStringLiteral("{ unclosed\r\n") + big);
    e.memo.SetLinesList({""});
    e.key(Qt::Key_V, Qt::ControlModifier);
    const int lines = e.memo.Lines()->Count();
    EXPECT_GT(lines, 30000);
    EXPECT_EQ(attrAt(e.memo, 1, lines - 1), caComment);
    e.key(Qt::Key_Home, Qt::ControlModifier);
    e.key(Qt::Key_Delete);  // the brace goes: the text below is code again
    EXPECT_EQ(attrAt(e.memo, 1, lines - 1), caKeyword);
    e.key(Qt::Key_End, Qt::ControlModifier);
    e.key(Qt::Key_PageUp);
    e.keys("x");
    e.memo.grab();
    EXPECT_TRUE(e.memo.ScrollBar()->isVisible());
}

TEST(FxSynMemo, Screenshot)
{
    QWidget window;
    window.resize(560, 520);
    auto* pascal = new TfxSyntaxMemo(&window);
    pascal->setGeometry(0, 0, 560, 260);
    pascal->SetLinesList({"program Demo;", "{ totals of a document }", "var", "  Sum: Integer;", "begin",
                          "  Sum := 0; // start", "  if Sum > 10 then", "    ShowMessage('Over ten');", "end."});
    pascal->AddBookmark(3, 1);
    pascal->OnBreakPointToggle = TBreakpointToggleEvent([](QObject*, int, bool, bool&) {});
    pascal->SetPos(1, 7);
    QTest::keyClick(pascal, Qt::Key_F5);
    pascal->SetActiveLine(5);
    pascal->ShowStatusMessage("Modified");
    auto* sql = new TfxSyntaxMemo(&window);
    sql->setGeometry(0, 262, 560, 258);
    sql->SetSyntaxType(stSQL);
    sql->SetLinesList({"/* documents of the day */", "select d.ID, d.\"Name\", sum(l.Qty)", "from DOCS d",
                       "  inner join LINES l on l.DOC_ID = d.ID", "where d.DT = 'today' -- the day",
                       "group by d.ID, d.\"Name\"", "order by 1"});
    sql->AddBookmark(2, 7);
    sql->AddBreakpoint(4);
    sql->SetPos(7, 2);
    QTest::keyClick(sql, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    window.show();
    sql->setFocus();
    QCoreApplication::processEvents();
    saveScreenshot(&window, "synmemo_editor");
}
