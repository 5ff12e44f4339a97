// Opens arbitrary bytes as a DBF table: a file that opens must read every record it counts, take a new record and
// open again with it; a file that does not open must fail with an error, never read outside itself or crash.
#include "DBFTable.h"
#include "Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.dbf"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    TDbfTable table;
    table.OEMConvert = size % 2 == 0;
    table.SetTableName(path);
    try {
        table.Open();
    } catch (const Exception&) {
        require(!table.Active());
        return 0;
    }
    const int count = table.RecordCount();
    require(count >= 0 && qint64(count) <= qint64(size));
    int seen = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        ++seen;
        for (TField* field : table.Fields())
            (void)field->DisplayText();
    }
    require(seen == count);
    table.Last();
    table.Prior();
    table.SetRecNo(count / 2 + 1);

    table.Append();
    for (TField* field : table.Fields()) {
        try {
            field->SetAsString(QStringLiteral("1"));
        } catch (const Exception&) {
            // a field that takes no such text (a date, say) stays empty
        }
    }
    table.Post();
    require(table.RecordCount() == count + 1);
    table.Close();
    table.Open();
    require(table.RecordCount() == count + 1);
    table.Last();
    require(table.RecNo() == count + 1);
    return 0;
}
