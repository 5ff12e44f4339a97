#include "SQLNames.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* sql;
    char16_t marker;
    QStringList names;                // in text order
    std::vector<qsizetype> positions; // of each marker
    qsizetype openAt;
};

QString lengths(const QString& sql, const std::vector<TSQLNameRef>& refs)
{
    // Each reference cut out of the text by its position and length.
    QStringList parts;
    for (const TSQLNameRef& ref : refs)
        parts << sql.mid(ref.Position, ref.Length);
    return parts.join(u'|');
}

TEST(SQLNames, ScansMarkedNamesOutsideLiteralsAndComments)
{
    const NameCase cases[] = {
        {"where A = :A and B = :b_1$", u':', {"A", "b_1$"}, {10, 21}, -1},
        {"a = 'it''s :X' and b = \"q\"\":Y\" and c = :Z", u':', {"Z"}, {39}, -1},
        {"x = :A -- :B\n and y = :C", u':', {"A", "C"}, {4, 22}, -1},
        {"x = /* :A \n :B */ :C", u':', {"C"}, {18}, -1},
        {"x = :\"two words\" + :1", u':', {"two words", "1"}, {4, 19}, -1},
        {"d::date > :From_D and e = :: f", u':', {"From_D"}, {10}, -1},
        {"a = : b and c = :", u':', {}, {}, -1},
        {"where %WHERE and s like '%x%' %ORDER", u'%', {"WHERE", "ORDER"}, {6, 30}, -1},
        {"where 100%% and :A", u'%', {}, {}, -1},
        {"a = :A and b = 'open :B", u':', {"A"}, {4}, 15},
        {"a = :A /* open :B", u':', {"A"}, {4}, 7},
        {"a = :A and :\"open", u':', {"A"}, {4}, 12},
        {"a = \"open :B", u':', {}, {}, 4},
    };
    for (const NameCase& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        qsizetype openAt = -2;
        const std::vector<TSQLNameRef> refs = ScanSQLNames(sql, QChar(c.marker), &openAt);
        QStringList names;
        std::vector<qsizetype> positions;
        for (const TSQLNameRef& ref : refs) {
            names << ref.Name;
            positions.push_back(ref.Position);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(openAt, c.openAt);
    }
}

TEST(SQLNames, ReferencesCoverTheMarkerAndTheWholeName)
{
    const QString sql = QStringLiteral("select * from ДОКУМЕНТЫ where Дата = :Дата_С and N = :\"Номер док\"+%Поле");
    EXPECT_EQ(lengths(sql, ScanSQLNames(sql, u':')), QStringLiteral(":Дата_С|:\"Номер док\""));
    const std::vector<TSQLNameRef> macros = ScanSQLNames(sql, u'%');
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].Name, QStringLiteral("Поле"));
    EXPECT_EQ(macros[0].Position + macros[0].Length, sql.size());
    EXPECT_TRUE(ScanSQLNames(QString(), u':').empty());
}

}  // namespace
