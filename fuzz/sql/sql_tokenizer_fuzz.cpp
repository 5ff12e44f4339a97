// Feeds arbitrary text to the SQL readers: every walk must end, stay inside the text and never crash.
#include "Exceptions.h"
#include "SQLParser.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TSQLCursor begin = text.constData();
    const TSQLCursor end = begin + text.size();

    for (bool keepQuotes : {false, true}) {
        TSQLCursor p = begin;
        QString token;
        while (TfxSQLPr::GetToken(p, token, keepQuotes) != tkEnd)
            require(p > begin && p <= end);
    }
    {
        TSQLCursor p = begin;
        TSQLFieldInfo field;
        while (TfxSQLPr::ExtractFieldInfo(p, field))
            require(p <= end);
    }
    {
        TSQLCursor p = begin;
        TSQLTableInfo table;
        while (TfxSQLPr::ExtractTableInfo(p, table))
            require(p <= end);
    }
    {
        TSQLCursor p = begin;
        QString terminator, statement;
        while (TfxSQLPr::ExtractSqlFromScript(p, terminator, statement))
            require(p <= end);
    }
    for (int section = 1; section <= 9; ++section) {
        TfxSQLPr::GetSection(text, section);
        TfxSQLPr::SetSection(text, section, QStringLiteral("x"), section % 2 == 0);
    }
    try {
        TfxSQLPr::CheckSQL(text);
    } catch (const Exception&) {
    }
    return 0;
}
