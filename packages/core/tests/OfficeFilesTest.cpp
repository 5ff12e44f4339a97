#include "FxExcel.h"
#include "FxMSO.h"
#include "SysServ.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <zip.h>

namespace {

using Parts = std::vector<std::pair<const char*, QByteArray>>;

// Writes a zip package; the first part is stored uncompressed, as the open format wants its "mimetype".
void writePackage(const QString& path, const Parts& parts)
{
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    std::vector<QByteArray> kept;
    kept.reserve(parts.size());
    for (const auto& [name, bytes] : parts) {
        kept.push_back(bytes);
        zip_source_t* src = zip_source_buffer(z, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        const zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        if (&name == &parts.front().first)
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray readPart(const QString& path, const char* part)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    zip_stat_t st;
    QByteArray data;
    if (zip_stat(z, part, 0, &st) == 0) {
        data.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen(z, part, 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return data;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

const char* const kWordDocument = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:t xml:space="preserve">Клиент: </w:t></w:r><w:bookmarkStart w:id="1" w:name="Client"/><w:bookmarkEnd w:id="1"/></w:p>
<w:p><w:r><w:t xml:space="preserve">Итого: </w:t></w:r><w:bookmarkStart w:id="2" w:name="Total"/><w:r><w:rPr><w:b/></w:rPr><w:t>0,00</w:t></w:r><w:bookmarkEnd w:id="2"/></w:p>
<w:p><w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/></w:p>
<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t xml:space="preserve">Примечание: </w:t></w:r><w:bookmarkStart w:id="6" w:name="Note"/><w:r><w:t>строка 1</w:t></w:r></w:p>
<w:p><w:r><w:t>строка 2</w:t></w:r></w:p>
<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t>строка 3</w:t></w:r><w:bookmarkEnd w:id="6"/><w:r><w:t xml:space="preserve"> (конец)</w:t></w:r></w:p>
<w:tbl>
<w:tr><w:tc><w:p><w:r><w:t>Товар</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Кол-во</w:t></w:r></w:p></w:tc></w:tr>
<w:tr><w:tc><w:p><w:bookmarkStart w:id="3" w:name="Lines"/><w:bookmarkStart w:id="4" w:name="colName"/><w:bookmarkEnd w:id="4"/><w:bookmarkEnd w:id="3"/></w:p></w:tc><w:tc><w:p><w:bookmarkStart w:id="5" w:name="colQty"/><w:bookmarkEnd w:id="5"/><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve"> </w:t></w:r></w:p></w:tc></w:tr>
</w:tbl>
<w:p><w:fldSimple w:instr=" MERGEFIELD Client "><w:r><w:t>«Client»</w:t></w:r></w:fldSimple></w:p>
<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> DATE \@ "dd.MM.yyyy" </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>01.01.2024</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>
<w:sectPr/></w:body></w:document>)";

void writeDocx(const QString& path, bool isTemplate = false)
{
    const QByteArray main = isTemplate ? "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"
                                       : "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    writePackage(path,
                 {{"[Content_Types].xml",
                   R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType=")" +
                       main + R"("/></Types>)"},
                  {"_rels/.rels",
                   R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
                  {"word/document.xml", kWordDocument}});
}

// The text of each paragraph of the body (tables' cells joined by "|", rows by "/").
QStringList docxTexts(const QString& path)
{
    pugi::xml_document doc;
    const QByteArray xml = readPart(path, "word/document.xml");
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    auto textOf = [](const pugi::xml_node& n) {
        QString out;
        pugi::xpath_node_set nodes = n.select_nodes(".//w:t | .//w:br");
        nodes.sort();
        for (pugi::xpath_node t : nodes)
            out += std::strcmp(t.node().name(), "w:br") == 0 ? u"\n"_qs : QString::fromUtf8(t.node().text().get());
        return out;
    };
    QStringList out;
    for (const pugi::xml_node& n : doc.child("w:document").child("w:body").children()) {
        if (std::strcmp(n.name(), "w:p") == 0) {
            out << textOf(n);
        } else if (std::strcmp(n.name(), "w:tbl") == 0) {
            QStringList rows;
            for (const pugi::xml_node& tr : n.children("w:tr")) {
                QStringList cells;
                for (const pugi::xml_node& tc : tr.children("w:tc"))
                    cells << textOf(tc);
                rows << cells.join(u'|');
            }
            out << rows.join(u'/');
        }
    }
    return out;
}

struct OfficeFiles : ::testing::Test {
    QTemporaryDir dir;
    QTemporaryDir temp;  // the temporary folder the working copies go to
    QByteArray savedTmp = qgetenv("TMPDIR");
    void SetUp() override { qputenv("TMPDIR", QFile::encodeName(temp.path())); }
    void TearDown() override
    {
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }
    QString copyName(const QString& name) const { return temp.filePath(QStringLiteral("fx-office-%1/").arg(getuid()) + name); }
};

}  // namespace

TEST_F(OfficeFiles, WordFillsBookmarksTablesOfACopyAndReadsFields)
{
    const QString tpl = dir.filePath(u"invoice.docx"_qs);
    writeDocx(tpl);
    const QByteArray original = fileBytes(tpl);
    {
        IPtr<IMSWord> word;
        GetMSWordIntf(word);
        ASSERT_TRUE(word->OpenDocument(tpl));
        QStringList names;
        for (int i = 0; i < word->GetBookmarkCount(); ++i) {
            QString name;
            word->GetBookmarkName(i, name);
            names << name;
        }
        EXPECT_EQ(names, (QStringList{u"Client"_qs, u"colName"_qs, u"colQty"_qs, u"Lines"_qs, u"Note"_qs, u"Total"_qs}));
        EXPECT_TRUE(word->BookmarkExists(u"client"_qs));
        EXPECT_FALSE(word->BookmarkExists(u"_Missing"_qs));

        EXPECT_TRUE(word->InsertText(u"Client"_qs, u"ООО «Ромашка»"_qs));
        EXPECT_TRUE(word->InsertText(u"Total"_qs, u"1 234,50"_qs));
        EXPECT_TRUE(word->InsertText(u"Total"_qs, u"1 234,56\tруб."_qs));  // the bookmark names its new text
        EXPECT_TRUE(word->InsertText(u"Note"_qs, u"без\nзамечаний"_qs));    // over three paragraphs: they join

        EXPECT_EQ(word->GetTableCount(u"Lines"_qs), 1);
        EXPECT_EQ(word->GetTableCount(u"Client"_qs), 0);
        EXPECT_EQ(word->GetTableRow(u"Client"_qs), -1);
        EXPECT_EQ(word->GetTableBookmarkCount(u"Lines"_qs), 3);
        QString inner;
        word->GetTableBookmarkName(u"Lines"_qs, 2, inner);
        EXPECT_EQ(inner, u"colQty"_qs);
        EXPECT_EQ(word->GetTableBookmarkColumn(u"Lines"_qs, 2), 1);
        EXPECT_EQ(word->GetTableBookmarkColumn(u"Lines"_qs, 1), 0);

        // A report fills the row that holds the bookmarks and pushes it down for the next line.
        const std::pair<QString, QString> lines[] = {{u"Хлеб"_qs, u"2"_qs}, {u"Молоко"_qs, u"1"_qs}};
        for (const auto& [name, qty] : lines) {
            const int row = word->GetTableRow(u"Lines"_qs);
            word->AppendCellText(u"Lines"_qs, 0, row, name);
            word->AppendCellText(u"Lines"_qs, 1, row, qty);
            word->AddTableRow(u"Lines"_qs, row + 1);
        }
        EXPECT_EQ(word->GetTableRow(u"Lines"_qs), 3);
        word->AddTableRow(u"Lines"_qs, 10);  // past the end: an empty row is appended

        EXPECT_EQ(word->GetFieldCount(), 2);
        QString code;
        word->GetFieldCode(1, code);
        EXPECT_EQ(code, u" DATE \\@ \"dd.MM.yyyy\" "_qs);
        word->GetFieldCode(0, code);
        EXPECT_EQ(code, u" MERGEFIELD Client "_qs);

        word->DeleteBookmark(u"colName"_qs);
        EXPECT_EQ(word->GetBookmarkCount(), 5);
        EXPECT_THROW(word->InsertText(u"NoSuchMark"_qs, u"x"_qs), Exception);
    }
    EXPECT_EQ(fileBytes(tpl), original);  // the template is never touched

    const QString result = copyName(u"KR$WRD$RPT0.docx"_qs);
    EXPECT_EQ(docxTexts(result),
              (QStringList{u"Клиент: ООО «Ромашка»"_qs, u"Итого: 1 234,56руб."_qs, QString(),
                           u"Примечание: без\nзамечаний (конец)"_qs, u"Товар|Кол-во/Хлеб|2/Молоко|1/|/|"_qs,
                           u"«Client»"_qs, u"01.01.2024"_qs}));
    // The inserted total keeps the template's bold run and the tab.
    pugi::xml_document doc;
    const QByteArray xml = readPart(result, "word/document.xml");
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    pugi::xpath_node total = doc.select_node("//w:bookmarkStart[@w:name='Total']/following-sibling::w:r[1]");
    ASSERT_TRUE(total);
    EXPECT_TRUE(total.node().child("w:rPr").child("w:b"));
    EXPECT_TRUE(total.node().child("w:tab"));
    EXPECT_TRUE(doc.select_node("//w:bookmarkEnd[@w:id='2']"));
    EXPECT_FALSE(doc.select_node("//w:bookmarkStart[@w:name='colName']"));
    EXPECT_EQ(doc.select_nodes("//w:bookmarkStart[@w:name='colQty']").size(), 1u);
    // The joined paragraph keeps the first paragraph's properties.
    pugi::xpath_node note = doc.select_node("//w:p[w:bookmarkStart[@w:name='Note']]");
    ASSERT_TRUE(note);
    EXPECT_STREQ(note.node().child("w:pPr").child("w:jc").attribute("w:val").value(), "center");
    EXPECT_TRUE(note.node().child("w:bookmarkEnd"));
}

TEST_F(OfficeFiles, EachOpenReportGetsItsOwnCopyAndATemplateBecomesADocument)
{
    const QString tpl = dir.filePath(u"letter.dotx"_qs);
    writeDocx(tpl, true);
    IPtr<IMSWord> first, second, third;
    GetMSWordIntf(first);
    GetMSWordIntf(second);
    ASSERT_TRUE(first->OpenDocument(tpl));
    ASSERT_TRUE(second->OpenDocument(tpl));
    EXPECT_TRUE(QFile::exists(copyName(u"KR$WRD$RPT0.docx"_qs)));
    EXPECT_TRUE(QFile::exists(copyName(u"KR$WRD$RPT1.docx"_qs)));
    EXPECT_TRUE(readPart(copyName(u"KR$WRD$RPT0.docx"_qs), "[Content_Types].xml").contains("document.main+xml"));
    first = nullptr;
    second = nullptr;
    // The desktop office program still shows the first copy: its lock file sends the next report to another number.
    QFile lock(copyName(u".~lock.KR$WRD$RPT0.docx#"_qs));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    GetMSWordIntf(third);
    ASSERT_TRUE(third->OpenDocument(tpl));
    third->InsertText(u"Client"_qs, u"Петров"_qs);
    third = nullptr;
    EXPECT_EQ(docxTexts(copyName(u"KR$WRD$RPT1.docx"_qs)).value(0), u"Клиент: Петров"_qs);
}

TEST_F(OfficeFiles, BadTemplatesGetAClearErrorAndStayAsTheyWere)
{
    const QString good = dir.filePath(u"good.docx"_qs);
    writeDocx(good);
    const QByteArray bytes = fileBytes(good);
    const QString cut = dir.filePath(u"cut.docx"_qs);
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(bytes.size() / 2));
    f.close();
    IPtr<IMSWord> word;
    GetMSWordIntf(word);
    EXPECT_EQ(messageOf([&] { word->OpenDocument(cut); }), u"Файл "_qs + cut + u" поврежден или имеет неизвестный формат"_qs);
    EXPECT_EQ(fileBytes(cut), bytes.left(bytes.size() / 2));
    const QString old = dir.filePath(u"old.doc"_qs);
    EXPECT_EQ(messageOf([&] { word->OpenDocument(old); }), u"Формат файла "_qs + old + u" не поддерживается"_qs);
    EXPECT_EQ(messageOf([&] { word->GetBookmarkCount(); }), u"Документ не открыт"_qs);

    // The copies' folder is refused when it is not a private folder of this user (here: a link someone left).
    QTemporaryDir otherTemp;
    qputenv("TMPDIR", QFile::encodeName(otherTemp.path()));
    ASSERT_TRUE(QFile::link(dir.path(), otherTemp.filePath(QStringLiteral("fx-office-%1").arg(getuid()))));
    EXPECT_THROW(word->OpenDocument(good), EOSError);
    EXPECT_EQ(QDir(dir.path()).entryList({u"KR*"_qs}, QDir::Files), QStringList());
}

TEST_F(OfficeFiles, ShowSavesTheResultBeforeHandingItToTheDesktop)
{
    // No office program is registered in this environment, so the desktop refuses; the document is saved already.
    QTemporaryDir xdg;
    const QByteArray keys[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    QList<QByteArray> saved;
    for (const QByteArray& k : keys) {
        saved << qgetenv(k.constData());
        qputenv(k.constData(), QFile::encodeName(xdg.path()));
    }
    const QString tpl = dir.filePath(u"act.docx"_qs);
    writeDocx(tpl);
    IPtr<IMSWord> word;
    GetMSWordIntf(word);
    EXPECT_TRUE(word->Show());  // nothing to show yet
    word->OpenDocument(tpl);
    word->InsertText(u"Client"_qs, u"Сидоров"_qs);
    EXPECT_EQ(messageOf([&] { word->Show(); }), SafeExecErrorText(31) + u"\r\nНевозможно запустить Word."_qs);
    EXPECT_EQ(docxTexts(copyName(u"KR$WRD$RPT0.docx"_qs)).value(0), u"Клиент: Сидоров"_qs);

    const QString book = dir.filePath(u"one.xlsx"_qs);
    writePackage(book, {{"[Content_Types].xml", R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
                        {"xl/workbook.xml", R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
                        {"xl/_rels/workbook.xml.rels", R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
                        {"xl/worksheets/sheet1.xml", R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)"}});
    IPtr<IMSExcel> excel;
    GetMSExcelIntf(excel);
    EXPECT_TRUE(excel->Show());  // no workbook yet
    ASSERT_TRUE(excel->OpenWorkbook(book));
    EXPECT_EQ(messageOf([&] { excel->Show(); }), SafeExecErrorText(31) + u" \rНевозможно запустить Excel."_qs);
    EXPECT_TRUE(excel->Hide());
    for (int i = 0; i < 4; ++i)
        qputenv(keys[i].constData(), saved[i]);
}

TEST_F(OfficeFiles, OpenDocumentTextTemplates)
{
    const QString tpl = dir.filePath(u"waybill.odt"_qs);
    writePackage(tpl, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                       {"META-INF/manifest.xml", R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"},
                       {"content.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2"><office:body><office:text>
<text:p>Получатель: <text:bookmark text:name="Client"/></text:p>
<text:p>Сумма: <text:bookmark-start text:name="Total"/>0<text:bookmark-end text:name="Total"/></text:p>
<table:table table:name="T1"><table:table-column table:number-columns-repeated="2"/>
<table:table-header-rows><table:table-row><table:table-cell><text:p>Товар</text:p></table:table-cell><table:table-cell><text:p>Кол-во</text:p></table:table-cell></table:table-row></table:table-header-rows>
<table:table-row><table:table-cell><text:p><text:bookmark text:name="Lines"/></text:p></table:table-cell><table:table-cell><text:p><text:bookmark text:name="colQty"/></text:p></table:table-cell></table:table-row>
</table:table>
<text:p>Дата: <text:user-field-get text:name="DocDate">01.01.2024</text:user-field-get></text:p>
</office:text></office:body></office:document-content>)"}});
    {
        IPtr<IMSWord> word;
        GetMSWordIntf(word);
        ASSERT_TRUE(word->OpenDocument(tpl));
        EXPECT_EQ(word->GetBookmarkCount(), 4);
        word->InsertText(u"Client"_qs, u"ИП  Иванов"_qs);
        word->InsertText(u"Total"_qs, u"15,00"_qs);
        EXPECT_EQ(word->GetTableRow(u"Lines"_qs), 1);
        EXPECT_EQ(word->GetTableBookmarkColumn(u"Lines"_qs, 1), 1);
        word->AppendCellText(u"Lines"_qs, 0, 1, u"Сахар"_qs);
        word->AppendCellText(u"Lines"_qs, 1, 1, u"3"_qs);
        word->AddTableRow(u"Lines"_qs, 2);
        EXPECT_EQ(word->GetTableRow(u"Lines"_qs), 2);
        EXPECT_EQ(word->GetFieldCount(), 1);
        QString code;
        word->GetFieldCode(0, code);
        EXPECT_EQ(code, u"USER-FIELD-GET DocDate"_qs);
    }
    const QString result = copyName(u"KR$WRD$RPT0.odt"_qs);
    EXPECT_EQ(readPart(result, "mimetype"), QByteArray("application/vnd.oasis.opendocument.text"));
    const QByteArray xml = readPart(result, "content.xml");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata));
    auto text = [](const pugi::xml_node& n) {
        QString out;
        pugi::xpath_node_set nodes = n.select_nodes(".//text()|.//text:s");
        nodes.sort();
        for (pugi::xpath_node t : nodes)
            out += t.node().type() == pugi::node_pcdata ? QString::fromUtf8(t.node().value())
                                                         : QString(t.node().attribute("text:c").as_int(1), u' ');
        return out;
    };
    auto paragraphs = doc.select_nodes("//office:text/text:p");
    ASSERT_EQ(paragraphs.size(), 3u);
    EXPECT_EQ(text(paragraphs[0].node()), u"Получатель: ИП  Иванов"_qs);
    EXPECT_EQ(text(paragraphs[1].node()), u"Сумма: 15,00"_qs);
    auto rows = doc.select_nodes("//table:table-row");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(text(rows[1].node()), u"Сахар3"_qs);
    EXPECT_EQ(text(rows[2].node()), QString());
    EXPECT_TRUE(rows[2].node().select_node(".//text:bookmark[@text:name='Lines']"));
}

TEST_F(OfficeFiles, SpreadsheetCellsOfTheActiveSheet)
{
    const QString book = dir.filePath(u"prices.xlsx"_qs);
    writePackage(book, {{"[Content_Types].xml", R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
                        {"xl/workbook.xml", R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="Пусто" sheetId="1" r:id="rId1"/><sheet name="Цены" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
                        {"xl/_rels/workbook.xml.rels", R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="x/worksheet" Target="/xl/worksheets/sheet2.xml"/></Relationships>)"},
                        {"xl/sharedStrings.xml", R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>Хлеб</t></si><si><r><t>Молоко </t></r><r><t>3,2%</t></r></si></sst>)"},
                        {"xl/styles.xml", R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="4"/></cellXfs></styleSheet>)"},
                        {"xl/worksheets/sheet1.xml", R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>не та</t></is></c></row></sheetData></worksheet>)"},
                        {"xl/worksheets/sheet2.xml", R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="2"><v>45.5</v></c><c r="C1" s="1"><v>45292</v></c></row>
<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>-1.25</v></c><c r="C2" t="b"><v>1</v></c></row>
<row r="4"><c r="A4" t="inlineStr"><is><t>Итого</t></is></c><c r="E4" t="str"><f>SUM(B1:B2)</f><v>44.25</v></c></row>
</sheetData></worksheet>)"}});
    const QByteArray original = fileBytes(book);
    IPtr<IMSExcel> excel;
    GetMSExcelIntf(excel);
    ASSERT_TRUE(excel->OpenWorkbook(book));
    EXPECT_EQ(excel->GetRowCount(), 4);
    EXPECT_EQ(excel->GetColCount(), 5);
    EXPECT_EQ(VarToStr(excel->GetCell(0, 0)), u"Хлеб"_qs);
    EXPECT_EQ(VarToStr(excel->GetCell(1, 0)), u"Молоко 3,2%"_qs);
    EXPECT_EQ(excel->GetCell(0, 1).VarType(), varDouble);
    EXPECT_DOUBLE_EQ(excel->GetCell(0, 1).ToDouble(), 45.5);
    EXPECT_EQ(excel->GetCell(0, 2).VarType(), varDate);
    EXPECT_EQ(excel->GetCell(0, 2).ToDateTime(), EncodeDate(2024, 1, 1));
    EXPECT_TRUE(excel->GetCell(1, 2).ToBool());
    EXPECT_EQ(VarToStr(excel->GetCell(3, 4)), u"44.25"_qs);
    EXPECT_TRUE(excel->GetCell(2, 0).IsEmpty());
    EXPECT_TRUE(excel->Hide());

    IPtr<IMSExcel> other;
    GetMSExcelIntf(other);
    ASSERT_TRUE(other->OpenWorkbook(book));
    EXPECT_TRUE(QFile::exists(copyName(u"KR$XCL0.xlsx"_qs)));
    EXPECT_TRUE(QFile::exists(copyName(u"KR$XCL1.xlsx"_qs)));
    excel = nullptr;
    other = nullptr;
    EXPECT_FALSE(QFile::exists(copyName(u"KR$XCL0.xlsx"_qs)));  // a wrapper's copy goes with it
    EXPECT_EQ(fileBytes(book), original);

    GetMSExcelIntf(excel);
    const QString broken = dir.filePath(u"broken.xlsx"_qs);
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original.left(original.size() - 40));
    f.close();
    EXPECT_FALSE(excel->OpenWorkbook(broken));
    EXPECT_FALSE(excel->OpenWorkbook(dir.filePath(u"missing.xlsx"_qs)));
    EXPECT_EQ(QDir(copyName(QString())).entryList({u"*.xlsx"_qs}, QDir::Files), QStringList());
}

TEST_F(OfficeFiles, OpenDocumentSpreadsheets)
{
    const QString book = dir.filePath(u"stock.ods"_qs);
    writePackage(book, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                        {"content.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:spreadsheet>
<table:table table:name="Лист1"><table:table-row><table:table-cell office:value-type="string"><text:p>первый</text:p></table:table-cell></table:table-row></table:table>
<table:table table:name="Остатки">
<table:table-row><table:table-cell office:value-type="string"><text:p>Соль <text:s text:c="2"/>йод.</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"/><table:table-cell office:value-type="date" office:date-value="2024-03-05"/><table:table-cell table:number-columns-repeated="16380"/></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell/></table:table-row>
<table:table-row><table:table-cell office:value-type="boolean" office:boolean-value="true"/><table:table-cell table:number-columns-repeated="16383"/></table:table-row>
<table:table-row table:number-rows-repeated="1048572"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>)"},
                        {"settings.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"><office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry><config:config-item config:name="ActiveTable" config:type="string">Остатки</config:config-item></config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>)"}});
    IPtr<IMSExcel> excel;
    GetMSExcelIntf(excel);
    ASSERT_TRUE(excel->OpenWorkbook(book));
    EXPECT_EQ(excel->GetRowCount(), 4);
    EXPECT_EQ(excel->GetColCount(), 4);
    EXPECT_EQ(VarToStr(excel->GetCell(0, 0)), u"Соль   йод."_qs);
    EXPECT_DOUBLE_EQ(excel->GetCell(0, 2).ToDouble(), 7);
    EXPECT_EQ(excel->GetCell(0, 3).ToDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_TRUE(excel->GetCell(3, 0).ToBool());
    EXPECT_TRUE(excel->GetCell(1, 0).IsEmpty());
}
