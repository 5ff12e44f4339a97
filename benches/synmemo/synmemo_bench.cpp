// One character typed into the middle of a 20,000-line Pascal script and the editor repainted: the syntax editor
// against a QPlainTextEdit whose QSyntaxHighlighter follows the same rules (keywords, line, brace and block comments,
// apostrophe strings).
#include "FxSynMemo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <QSyntaxHighlighter>
#include "RatioReporter.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {
constexpr int kLines = 20000, kAt = 10000;

QStringList script()
{
    QStringList lines;
    for (int i = 0; lines.size() < kLines; ++i) {
        lines << QStringLiteral("procedure P%1(a: Integer);").arg(i) << QStringLiteral("var s: string; { local }")
              << QStringLiteral("begin") << QStringLiteral("  s := 'text %1'; // note").arg(i)
              << QStringLiteral("  (* block") << QStringLiteral("     comment *)")
              << QStringLiteral("  if a > 0 then s := s + 'x' else s := '';") << QStringLiteral("end;");
    }
    return lines;
}

class PascalHighlighter : public QSyntaxHighlighter {
public:
    explicit PascalHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc)
    {
        keyword_.setFontWeight(QFont::Bold);
        comment_.setFontItalic(true);
        comment_.setForeground(Qt::darkBlue);
        string_.setForeground(Qt::darkBlue);
        for (const char* w : {"and", "array", "begin", "case", "const", "div", "do", "downto", "else", "end",
                              "except", "finally", "for", "function", "if", "in", "is", "mod", "nil", "not", "of",
                              "or", "procedure", "program", "repeat", "shl", "shr", "string", "then", "to", "try",
                              "until", "uses", "var", "while", "with", "xor"})
            words_.insert(QString::fromLatin1(w));
    }

protected:
    void highlightBlock(const QString& s) override
    {
        const int n = int(s.size());
        int i = 0, state = previousBlockState() < 0 ? 0 : previousBlockState();
        auto close = [&](int from) {
            for (int k = from; k < n; ++k) {
                if (state == 1 && s[k] == u'}')
                    return k + 1;
                if (state == 2 && s[k] == u'*' && k + 1 < n && s[k + 1] == u')')
                    return k + 2;
            }
            return -1;
        };
        if (state) {
            const int end = close(0);
            setFormat(0, end < 0 ? n : end, comment_);
            if (end < 0) {
                setCurrentBlockState(state);
                return;
            }
            i = end;
            state = 0;
        }
        while (i < n) {
            const QChar c = s[i];
            if (c.isLetter() || c == u'_') {
                int j = i + 1;
                while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                    ++j;
                if (words_.contains(s.mid(i, j - i).toLower()))
                    setFormat(i, j - i, keyword_);
                i = j;
            } else if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
                setFormat(i, n - i, comment_);
                break;
            } else if (c == u'{' || (c == u'(' && i + 1 < n && s[i + 1] == u'*')) {
                state = c == u'{' ? 1 : 2;
                const int end = close(i + (state == 1 ? 1 : 2));
                setFormat(i, (end < 0 ? n : end) - i, comment_);
                if (end < 0)
                    break;
                state = 0;
                i = end;
            } else if (c == u'\'') {
                int j = s.indexOf(u'\'', i + 1);
                j = j < 0 ? n : j + 1;
                setFormat(i, j - i, string_);
                i = j;
            } else {
                ++i;
            }
        }
        setCurrentBlockState(state);
    }

private:
    QTextCharFormat keyword_, comment_, string_;
    QSet<QString> words_;
};

void typeOne(QWidget* target, QWidget* painted)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    painted->repaint();
}

void BM_SyntaxMemo(benchmark::State& state)
{
    TfxSyntaxMemo memo;
    memo.resize(800, 600);
    memo.SetLinesList(script());
    memo.show();
    memo.SetPos(5, kAt);
    QApplication::processEvents();
    for (auto _ : state)
        typeOne(&memo, &memo);
}
BENCHMARK(BM_SyntaxMemo);

void BM_PlainTextEdit(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.setFont(QFont(QStringLiteral("Courier New"), 10));
    new PascalHighlighter(edit.document());
    edit.resize(800, 600);
    edit.setPlainText(script().join(u'\n'));
    edit.show();
    QTextCursor cursor(edit.document()->findBlockByNumber(kAt - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    QApplication::processEvents();
    for (auto _ : state)
        typeOne(&edit, edit.viewport());
}
BENCHMARK(BM_PlainTextEdit);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("synmemo_key", "BM_SyntaxMemo", "BM_PlainTextEdit");
    return 0;
}
