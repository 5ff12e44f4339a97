#include "FxExcel.h"

#include "OfficePackage_p.h"
#include "SysServ.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <pugixml.hpp>

using namespace fx_office;

namespace {

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

pugi::xml_document parse(TOfficePackage& package, const QString& part, const QString& fileName)
{
    pugi::xml_document doc;
    const QByteArray xml = package.Read(part);
    if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata))
        BadDocument(fileName);
    return doc;
}

// Elements by local name, whatever prefix the writer chose.
const char* local(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node child(const pugi::xml_node& n, const char* name)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(local(c), name) == 0)
            return c;
    return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& n, const char* name)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(local(c), name) == 0)
            out.push_back(c);
    return out;
}

const char* attr(const pugi::xml_node& n, const char* name)
{
    for (const pugi::xml_attribute& a : n.attributes()) {
        const char* an = a.name();
        const char* colon = std::strrchr(an, ':');
        if (std::strcmp(colon ? colon + 1 : an, name) == 0)
            return a.value();
    }
    return "";
}

QString textOf(const pugi::xml_node& n)
{
    QString out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += qs(c.value());
        else if (std::strcmp(local(c), "s") == 0)
            out += QString(std::max(1, std::atoi(attr(c, "c"))), u' ');
        else if (std::strcmp(local(c), "tab") == 0)
            out += u'\t';
        else if (std::strcmp(local(c), "line-break") == 0)
            out += u'\n';
        else if (std::strcmp(local(c), "rPh") != 0)  // phonetic hints are no part of the text
            out += textOf(c);
    }
    return out;
}

// A spreadsheet's cells, kept sparse: only cells that hold something.
struct TSheet {
    QHash<quint64, Variant> cells;
    int lastRow = 1;
    int lastCol = 1;
    void put(int row, int col, const Variant& v)
    {
        if (!v.IsEmpty())
            cells.insert(quint64(row) << 32 | quint32(col), v);
        lastRow = std::max(lastRow, row);
        lastCol = std::max(lastCol, col);
    }
};

// "B12" -> row 12, column 2.
bool cellRef(const char* ref, int& row, int& col)
{
    col = 0;
    const char* p = ref;
    while (*p >= 'A' && *p <= 'Z')
        col = col * 26 + (*p++ - 'A' + 1);
    row = std::atoi(p);
    return col > 0 && row > 0;
}

// A number format shows a date when it has date or time letters outside quotes and brackets.
bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    bool quoted = false, bracket = false;
    for (QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'[')
            bracket = true;
        else if (c == u']')
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dmyhsDMYHS").contains(c))
            return true;
    }
    return false;
}

TSheet readXlsx(TOfficePackage& package, const QString& fileName)
{
    const pugi::xml_document workbook = parse(package, u"xl/workbook.xml"_qs, fileName);
    const pugi::xml_node wb = workbook.document_element();
    const auto sheets = children(child(wb, "sheets"), "sheet");
    if (sheets.empty())
        BadDocument(fileName);
    const int activeTab = std::atoi(attr(child(child(wb, "bookViews"), "workbookView"), "activeTab"));
    const pugi::xml_node sheet = sheets[size_t(std::clamp(activeTab, 0, int(sheets.size()) - 1))];
    const std::string relId = attr(sheet, "id");

    QString target;
    const pugi::xml_document rels = parse(package, u"xl/_rels/workbook.xml.rels"_qs, fileName);
    for (const pugi::xml_node& r : children(rels.document_element(), "Relationship"))
        if (relId == attr(r, "Id"))
            target = qs(attr(r, "Target"));
    if (target.isEmpty())
        BadDocument(fileName);
    target = target.startsWith(u'/') ? target.mid(1) : u"xl/"_qs + target;

    QStringList shared;
    if (package.Has(u"xl/sharedStrings.xml"_qs)) {
        const pugi::xml_document sst = parse(package, u"xl/sharedStrings.xml"_qs, fileName);
        for (const pugi::xml_node& si : children(sst.document_element(), "si"))
            shared << textOf(si);
    }
    QList<bool> dateStyles;
    if (package.Has(u"xl/styles.xml"_qs)) {
        const pugi::xml_document styles = parse(package, u"xl/styles.xml"_qs, fileName);
        QHash<int, QString> formats;
        for (const pugi::xml_node& f : children(child(styles.document_element(), "numFmts"), "numFmt"))
            formats.insert(std::atoi(attr(f, "numFmtId")), qs(attr(f, "formatCode")));
        for (const pugi::xml_node& xf : children(child(styles.document_element(), "cellXfs"), "xf")) {
            const int id = std::atoi(attr(xf, "numFmtId"));
            dateStyles << isDateFormat(id, formats.value(id));
        }
    }

    TSheet result;
    const pugi::xml_document ws = parse(package, target, fileName);
    for (const pugi::xml_node& row : children(child(ws.document_element(), "sheetData"), "row")) {
        int nextCol = 1;
        const int rowNo = std::atoi(attr(row, "r"));
        for (const pugi::xml_node& c : children(row, "c")) {
            int r = rowNo, col = nextCol;
            if (*attr(c, "r") && !cellRef(attr(c, "r"), r, col))
                BadDocument(fileName);
            nextCol = col + 1;
            const std::string type = attr(c, "t");
            const pugi::xml_node v = child(c, "v");
            Variant value;
            if (type == "s") {
                const int index = std::atoi(v.text().get());
                if (v && (index < 0 || index >= shared.size()))
                    BadDocument(fileName);
                if (v)
                    value = shared[index];
            } else if (type == "inlineStr") {
                value = textOf(child(c, "is"));
            } else if (type == "str" || type == "e") {
                value = qs(v.text().get());
            } else if (type == "b") {
                value = std::strcmp(v.text().get(), "1") == 0;
            } else if (type == "d") {
                const QDateTime dt = QDateTime::fromString(qs(v.text().get()), Qt::ISODateWithMs);
                if (dt.isValid())
                    value = TDateTime::FromQDateTime(dt);
            } else if (v) {
                const double number = v.text().as_double();
                const int style = std::atoi(attr(c, "s"));
                if (style >= 0 && style < dateStyles.size() && dateStyles[style])
                    value = TDateTime(number);
                else
                    value = number;
            }
            result.put(r, col, value);
        }
    }
    return result;
}

TSheet readOds(TOfficePackage& package, const QString& fileName)
{
    const pugi::xml_document content = parse(package, u"content.xml"_qs, fileName);
    const pugi::xml_node spreadsheet = child(child(content.document_element(), "body"), "spreadsheet");
    const auto tables = children(spreadsheet, "table");
    if (tables.empty())
        BadDocument(fileName);
    pugi::xml_node table = tables.front();
    // The open format keeps the active sheet among the view settings.
    if (package.Has(u"settings.xml"_qs)) {
        const pugi::xml_document settings = parse(package, u"settings.xml"_qs, fileName);
        for (pugi::xpath_node n : settings.select_nodes("//*[@*[local-name()='name']='ActiveTable']")) {
            const std::string name = n.node().text().get();
            for (const pugi::xml_node& t : tables)
                if (name == attr(t, "name"))
                    table = t;
        }
    }
    std::vector<pugi::xml_node> rows;
    for (pugi::xml_node c = table.first_child(); c; c = c.next_sibling()) {
        if (std::strcmp(local(c), "table-row") == 0)
            rows.push_back(c);
        else if (std::strcmp(local(c), "table-header-rows") == 0 || std::strcmp(local(c), "table-rows") == 0 ||
                 std::strcmp(local(c), "table-row-group") == 0)
            for (const pugi::xml_node& r : children(c, "table-row"))
                rows.push_back(r);
    }
    TSheet result;
    bool any = false;
    int rowNo = 1;
    for (const pugi::xml_node& row : rows) {
        const int rowRepeat = std::max(1, std::atoi(attr(row, "number-rows-repeated")));
        int col = 1;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (std::strcmp(local(c), "table-cell") != 0 && std::strcmp(local(c), "covered-table-cell") != 0)
                continue;
            const int colRepeat = std::max(1, std::atoi(attr(c, "number-columns-repeated")));
            const std::string type = attr(c, "value-type");
            Variant value;
            if (type == "float" || type == "percentage" || type == "currency")
                value = std::strtod(attr(c, "value"), nullptr);
            else if (type == "boolean")
                value = std::strcmp(attr(c, "boolean-value"), "true") == 0;
            else if (type == "date") {
                const QString text = qs(attr(c, "date-value"));
                QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
                if (!dt.isValid())
                    dt = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
                if (dt.isValid())
                    value = TDateTime::FromQDateTime(dt);
            } else if (type == "string" || (type.empty() && child(c, "p"))) {
                QStringList paragraphs;
                for (const pugi::xml_node& p : children(c, "p"))
                    paragraphs << textOf(p);
                value = paragraphs.join(u'\n');
            }
            // Repeats of empty cells fill a sheet to its edge; only cells that hold something count as used.
            if (!value.IsEmpty()) {
                any = true;
                for (int r = 0; r < std::min(rowRepeat, 1000); ++r)
                    for (int k = 0; k < std::min(colRepeat, 1000); ++k)
                        result.put(rowNo + r, col + k, value);
            }
            col += colRepeat;
        }
        rowNo += rowRepeat;
    }
    if (!any)
        result.lastRow = result.lastCol = 1;
    return result;
}

class TMSExcel : public Implements<TInterfacedObject, IMSExcel> {
public:
    ~TMSExcel() override { closeWorkbook(); }

    bool OpenWorkbook(const QString& fileName) override
    {
        closeWorkbook();
        std::unique_ptr<TOfficeCopy> copy;
        try {
            const QString ext = QFileInfo(fileName).suffix().toLower();
            const bool open = ext == u"ods" || ext == u"ots";
            if (!open && ext != u"xlsx" && ext != u"xlsm" && ext != u"xltx" && ext != u"xltm")
                return false;
            copy = std::make_unique<TOfficeCopy>(fileName, u"KR$XCL"_qs, u'.' + ext);
            TOfficePackage package(copy->FileName(), fileName);
            sheet_ = open ? readOds(package, fileName) : readXlsx(package, fileName);
            copy_ = std::move(copy);
            lastRow_ = sheet_.lastRow;
            lastCol_ = sheet_.lastCol;
            return true;
        } catch (const std::exception&) {
            if (copy)
                QFile::remove(copy->FileName());
            return false;
        }
    }
    bool Show() override
    {
        if (copy_)
            ShowInViewer(copy_->FileName(), u"%s \rНевозможно запустить Excel."_qs);
        return true;
    }
    // The workbook is shown by a program of its own, whose window this wrapper does not own.
    bool Hide() override { return true; }
    int GetColCount() override { return lastCol_; }
    int GetRowCount() override { return lastRow_; }
    Variant GetCell(int row, int column) override
    {
        return sheet_.cells.value(quint64(row + 1) << 32 | quint32(column + 1));
    }

private:
    // The copy is this wrapper's own: it goes with the workbook.
    void closeWorkbook()
    {
        if (!copy_)
            return;
        const QString name = copy_->FileName();
        copy_.reset();
        QFile::remove(name);
        sheet_ = TSheet();
        lastRow_ = lastCol_ = 0;
    }

    std::unique_ptr<TOfficeCopy> copy_;
    TSheet sheet_;
    int lastRow_ = 0;
    int lastCol_ = 0;
};

}  // namespace

void GetMSExcelIntf(IPtr<IMSExcel>& excel)
{
    excel = make_intf<TMSExcel, IMSExcel>();
}
