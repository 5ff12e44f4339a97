#pragma once
// Internal: turns script text into tokens. Identifiers and keywords carry an upper-case copy for the case-insensitive
// comparisons of the language; strings are already unquoted ('It''s', #13#10 and their concatenations).
#include <QString>
#include <vector>

namespace scr {

enum class Tok : uint8_t { End, Ident, Int, Float, Str, Sym };

struct Token {
    Tok kind = Tok::End;
    QString text;   // identifier as written, string value, symbol
    QString upper;  // identifiers and symbols
    qint64 ival = 0;
    double fval = 0;
    int line = 1;
    int col = 1;
};

struct LexError {
    QString message;
    int line;
    int col;
};

// Raises LexError on an unterminated string or comment and on a character the language does not know.
std::vector<Token> tokenize(const QString& text, bool extendedCharset);

}  // namespace scr
