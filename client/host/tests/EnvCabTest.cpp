// The cabinet archive: listing members from the header, extraction by mask, refusal of damaged archives and of
// member names that would leave the extraction folder; the style-sheet transformation.
#include "CabIntf.h"
#include "EnvTestSupport.h"

#include <QtEndian>

namespace {
const Members kMembers = {
    {"main.views.xml", "<views/>"},
    {"env.xml", "<env/>"},
    {"Docs.VIEWS.xml", "<views><view id=\"d\"/></views>"},
};

class EnvCab : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cab = dir.filePath(QStringLiteral("data.cab"));
        MakeCab(cab, kMembers);
    }
    QTemporaryDir dir;
    QString cab;
};
}  // namespace

TEST_F(EnvCab, ListsMembersInArchiveOrderByMask)
{
    QStringList all;
    EXPECT_TRUE(ListCabFiles(cab, QString(), all));
    EXPECT_EQ(all, (QStringList{"main.views.xml", "env.xml", "Docs.VIEWS.xml"}));

    QStringList views{QStringLiteral("kept")};
    EXPECT_TRUE(ListCabFiles(cab, QStringLiteral("*.views.xml"), views));
    EXPECT_EQ(views, (QStringList{"kept", "main.views.xml", "Docs.VIEWS.xml"}));

    QStringList none;
    EXPECT_FALSE(ListCabFiles(cab, QStringLiteral("*.cfg.xml"), none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(EnvCab, DamagedArchivesAreRefused)
{
    const QByteArray good = ReadText(cab);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* listError;  // part of ListCabFiles' message
    };
    const Case cases[] = {
        {"wrong signature", QByteArray("MSCX") + good.mid(4), "Некорректный формат cab файла"},
        {"shorter than a header", good.left(20), "Некорректный формат cab файла"},
        {"empty file", QByteArray(), "Некорректный формат cab файла"},
        // the header promises three members but the file ends inside the first name
        {"truncated member list", good.left(qFromLittleEndian<quint32>(good.constData() + 16) + 20),
         "Cab файл поврежден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bad = dir.filePath(QStringLiteral("bad.cab"));
        WriteText(bad, c.bytes);
        QStringList list;
        EXPECT_TRUE(messageOf([&] { ListCabFiles(bad, QString(), list); }).contains(QString::fromUtf8(c.listError)));
        EXPECT_TRUE(list.isEmpty());
    }
    // exactly the text, for the header check
    const QString bad = dir.filePath(QStringLiteral("bad.cab"));
    WriteText(bad, "not a cabinet at all, long enough for a header......");
    QStringList list;
    EXPECT_EQ(messageOf([&] { ListCabFiles(bad, QString(), list); }), QStringLiteral("Некорректный формат cab файла"));
    // the decompressor refuses it before the cabinet library sees it
    try {
        IPtr<ICabDecompress> d;
        GetCabDecompressIntf(bad, d);
        ADD_FAILURE() << "no error";
    } catch (const ECabError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка распаковки архива \"%1\".\r\rНекорректный формат cab файла")
                                   .arg(QFileInfo(bad).absoluteFilePath()));
    }
    EXPECT_TRUE(messageOf([&] {
                    IPtr<ICabDecompress> d;
                    GetCabDecompressIntf(dir.filePath(QStringLiteral("absent.cab")), d);
                }).contains(QStringLiteral("Cab файл не найден")));
}

TEST_F(EnvCab, ExtractsByMaskUnderTargetOrDestination)
{
    IPtr<ICabDecompress> d;
    GetCabDecompressIntf(cab, d);
    EXPECT_EQ(d->GetCabFileName(), QFileInfo(cab).absoluteFilePath());

    // no match: false and nothing written
    EXPECT_FALSE(d->Extract(QStringLiteral("*.cfg.xml"), QString()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // without a destination: beside the archive, under the member's own name
    EXPECT_TRUE(d->Extract(QStringLiteral("env.xml"), QString()));
    EXPECT_EQ(ReadText(dir.filePath(QStringLiteral("env.xml"))), QByteArray("<env/>"));

    // a destination folder, several members by mask, an existing file overwritten
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    WriteText(out + QStringLiteral("/main.views.xml"), "old");
    d->SetDestFolder(out);
    EXPECT_TRUE(d->Extract(QStringLiteral("*.VIEWS.XML"), QString()));
    EXPECT_EQ(ReadText(out + QStringLiteral("/main.views.xml")), QByteArray("<views/>"));
    EXPECT_EQ(ReadText(out + QStringLiteral("/Docs.VIEWS.xml")), kMembers[2].second);

    // a target name wins over the destination
    const QString target = dir.filePath(QStringLiteral("renamed.xml"));
    EXPECT_TRUE(d->Extract(QStringLiteral("env.xml"), target));
    EXPECT_EQ(ReadText(target), QByteArray("<env/>"));

    // a folder that does not exist: the error names the member and the folder
    d->SetDestFolder(dir.filePath(QStringLiteral("missing")));
    try {
        d->Extract(QStringLiteral("env.xml"), QString());
        ADD_FAILURE() << "no error";
    } catch (const ECabError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка распаковки архива \"%1\"").arg(d->GetCabFileName())));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Cabinet: Сбой при извлечении файла env.xml в папку %1")
                                             .arg(dir.filePath(QStringLiteral("missing")))));
    }
}

TEST_F(EnvCab, MemberNamesNeverLeaveTheExtractionFolder)
{
    const QString outside = dir.filePath(QStringLiteral("outside.xml"));
    const QString nested = dir.filePath(QStringLiteral("a/b"));
    QDir().mkpath(nested);
    const QByteArray names[] = {
        "../../outside.xml",
        "..\\..\\outside.xml",
        QFile::encodeName(outside),
        "sub/../../../outside.xml",
    };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString evil = dir.filePath(QStringLiteral("evil.cab"));
        MakeCab(evil, {{"good.xml", "<ok/>"}, {name, "<pwned/>"}});
        QStringList listed;
        ListCabFiles(evil, QString(), listed);
        EXPECT_EQ(listed.value(1), QString::fromUtf8(name).replace(u'/', u'\\'));  // as the archive holds it
        IPtr<ICabDecompress> d;
        GetCabDecompressIntf(evil, d);
        d->SetDestFolder(nested);
        EXPECT_THROW(d->Extract(QStringLiteral("*"), QString()), ECabError);
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"data.cab", "evil.cab"}));
    }
}

TEST(EnvCabTexts, ErrorCodesAndUnknownCode)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Нет ошибки"}, {1, "Cab файл не найден"}, {8, "Ошибка записи извлекаемого файла"},
        {11, "Операция прервана пользователем"}, {12, "Неизвестная ошибка FDI: 12"}, {-1, "Неизвестная ошибка FDI: -1"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CabErrorText(code), QString::fromUtf8(text)) << code;
}

TEST(EnvXslt, TransformsWithTheFirstStyleSheetOfTheMask)
{
    EnvSandbox box;
    WriteText(box.Prog() + QStringLiteral("names.xsl"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
              "<xsl:output method=\"text\" encoding=\"UTF-8\"/>\n"
              "<xsl:template match=\"/list\"><xsl:for-each select=\"item\"><xsl:value-of select=\"@name\"/>;"
              "</xsl:for-each></xsl:template>\n"
              "</xsl:stylesheet>\n");
    EXPECT_EQ(XTransform(QStringLiteral("<list><item name=\"Склад\"/><item name=\"Касса\"/></list>"),
                         QStringLiteral("names.xsl")),
              QStringLiteral("Склад;Касса;"));
    EXPECT_EQ(messageOf([] { XTransform(QStringLiteral("<list/>"), QStringLiteral("absent*.xsl")); }),
              QStringLiteral("Необходимые файлы по маске \"absent*.xsl\" не найдены"));
    EXPECT_TRUE(messageOf([] { XTransform(QStringLiteral("<list>"), QStringLiteral("names.xsl")); })
                    .startsWith(QStringLiteral("XSLT:")));
    WriteText(box.Prog() + QStringLiteral("broken.xsl"), "<xsl:stylesheet");
    EXPECT_TRUE(messageOf([] { XTransform(QStringLiteral("<list/>"), QStringLiteral("broken.xsl")); })
                    .contains(QStringLiteral("broken.xsl")));
}
