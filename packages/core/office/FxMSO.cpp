#include "FxMSO.h"

#include "Format.h"
#include "OfficePackage_p.h"
#include "SysServ.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

using namespace fx_office;

namespace {

const char* const kWordNS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const kTextNS = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char* const kTableNS = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

std::string ss(const QString& s)
{
    return s.toStdString();
}

// The prefix the document gives a namespace ("w", "text" ...), found on the root element.
std::string prefixOf(const pugi::xml_node& root, const char* uri, const char* fallback)
{
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::string name = a.name();
        if (name.rfind("xmlns:", 0) == 0 && std::strcmp(a.value(), uri) == 0)
            return name.substr(6);
    }
    return fallback;
}

// Positions of all nodes in document order, for "between two places" questions.
class TDocOrder {
public:
    explicit TDocOrder(const pugi::xml_node& root)
    {
        int n = 0;
        walk(root, n);
    }
    int operator()(const pugi::xml_node& node) const { return order_.value(node.internal_object(), -1); }
    int last(const pugi::xml_node& node) const { return last_.value(node.internal_object(), -1); }

private:
    void walk(const pugi::xml_node& node, int& n)
    {
        order_.insert(node.internal_object(), n++);
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            walk(c, n);
        last_.insert(node.internal_object(), n - 1);
    }
    QHash<pugi::xml_node_struct*, int> order_;
    QHash<pugi::xml_node_struct*, int> last_;
};

void collect(const pugi::xml_node& node, const std::string& name, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name())
            out.push_back(c);
        collect(c, name, out);
    }
}

std::vector<pugi::xml_node> all(const pugi::xml_node& root, const std::string& name)
{
    std::vector<pugi::xml_node> out;
    collect(root, name, out);
    return out;
}

pugi::xml_node ancestor(pugi::xml_node node, const std::string& name)
{
    for (node = node.parent(); node; node = node.parent())
        if (name == node.name())
            return node;
    return {};
}

struct TBookmark {
    QString name;
    pugi::xml_node start;
    pugi::xml_node end;  // the start itself for a point bookmark
};

// What differs between the two document formats: element names, how text is held and how fields are written.
class TWordBody {
public:
    virtual ~TWordBody() = default;
    pugi::xml_document doc;
    std::string tbl, tr, tc, p;

    virtual std::vector<TBookmark> Bookmarks() = 0;
    // Both formats mark a bookmark with a start node and, for a range, an end node.
    void RemoveBookmark(const TBookmark& b)
    {
        if (b.end != b.start)
            b.end.parent().remove_child(b.end);
        b.start.parent().remove_child(b.start);
    }
    virtual void ReplaceText(const TBookmark& b, const QString& text) = 0;
    virtual QString CellText(const pugi::xml_node& cell) = 0;
    virtual void SetCellText(pugi::xml_node cell, const QString& text) = 0;
    virtual std::vector<pugi::xml_node> Rows(const pugi::xml_node& table) = 0;
    virtual std::vector<pugi::xml_node> Cells(const pugi::xml_node& row) = 0;
    virtual bool IsBookmarkNode(const pugi::xml_node& node) = 0;
    virtual QStringList FieldCodes() = 0;

    // A row like the given one with its cells emptied and no bookmarks (their names must stay unique).
    pugi::xml_node InsertEmptyRowBefore(const pugi::xml_node& row)
    {
        pugi::xml_node copy = row.parent().insert_copy_before(row, row);
        stripBookmarks(copy);
        for (const pugi::xml_node& cell : Cells(copy))
            SetCellText(cell, QString());
        return copy;
    }
    pugi::xml_node AppendEmptyRowAfter(const pugi::xml_node& row)
    {
        pugi::xml_node copy = row.parent().insert_copy_after(row, row);
        stripBookmarks(copy);
        for (const pugi::xml_node& cell : Cells(copy))
            SetCellText(cell, QString());
        return copy;
    }

protected:
    void stripBookmarks(pugi::xml_node node)
    {
        for (pugi::xml_node c = node.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (IsBookmarkNode(c))
                node.remove_child(c);
            else
                stripBookmarks(c);
            c = next;
        }
    }
    // Text typed over a range that spans paragraphs joins the first and the last of them, as typing does: what
    // follows the range in its last paragraph moves to the first one. keep: the paragraph properties' element.
    void joinParagraphs(const pugi::xml_node& start, const pugi::xml_node& end, const std::string& keep)
    {
        pugi::xml_node first = start.parent().name() == p ? start.parent() : ancestor(start, p);
        pugi::xml_node last = end.parent().name() == p ? end.parent() : ancestor(end, p);
        if (!first || !last || first == last || first.parent() != last.parent())
            return;
        for (pugi::xml_node c = last.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (keep != c.name())
                first.append_move(c);
            c = next;
        }
        last.parent().remove_child(last);
    }

    // Removes the text-bearing nodes strictly between the two places; paragraphs wholly inside go too.
    void clearBetween(const pugi::xml_node& start, const pugi::xml_node& end, const std::vector<std::string>& textNodes)
    {
        if (start == end)
            return;
        const TDocOrder order(doc);
        const int from = order(start), to = order(end);
        std::vector<pugi::xml_node> doomed;
        auto inside = [&](const pugi::xml_node& n) { return order(n) > from && order.last(n) < to; };
        for (const std::string& name : textNodes)
            for (const pugi::xml_node& n : all(doc, name))
                if (inside(n))
                    doomed.push_back(n);
        for (const pugi::xml_node& n : all(doc, p))
            if (inside(n))
                doomed.push_back(n);
        // Plain text directly inside a paragraph (the open format writes it so).
        std::vector<pugi::xml_node> stack{doc};
        while (!stack.empty()) {
            pugi::xml_node n = stack.back();
            stack.pop_back();
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() == pugi::node_pcdata && inside(c))
                    doomed.push_back(c);
                else if (c.type() == pugi::node_element)
                    stack.push_back(c);
            }
        }
        // Outer nodes first: removing an outer node frees its inner ones, which must then be left alone.
        std::sort(doomed.begin(), doomed.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
        int coveredUpTo = -1;
        for (pugi::xml_node& n : doomed) {
            if (order(n) <= coveredUpTo)
                continue;
            coveredUpTo = order.last(n);
            n.parent().remove_child(n);
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------------
// Office Open XML

class TDocxBody : public TWordBody {
public:
    explicit TDocxBody(const QByteArray& xml, const QString& fileName)
    {
        if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration))
            BadDocument(fileName);
        const std::string w = prefixOf(doc.document_element(), kWordNS, "w") + ":";
        w_ = w;
        tbl = w + "tbl";
        tr = w + "tr";
        tc = w + "tc";
        p = w + "p";
    }

    std::vector<TBookmark> Bookmarks() override
    {
        std::vector<TBookmark> out;
        const auto ends = all(doc, w_ + "bookmarkEnd");
        for (const pugi::xml_node& s : all(doc, w_ + "bookmarkStart")) {
            TBookmark b{qs(s.attribute((w_ + "name").c_str()).value()), s, s};
            const std::string id = s.attribute((w_ + "id").c_str()).value();
            for (const pugi::xml_node& e : ends)
                if (id == e.attribute((w_ + "id").c_str()).value()) {
                    b.end = e;
                    break;
                }
            out.push_back(b);
        }
        return out;
    }
    bool IsBookmarkNode(const pugi::xml_node& n) override
    {
        return w_ + "bookmarkStart" == n.name() || w_ + "bookmarkEnd" == n.name();
    }

    void ReplaceText(const TBookmark& b, const QString& text) override
    {
        pugi::xml_node props = runPropsNear(b);
        pugi::xml_node keptProps;
        pugi::xml_document scratch;
        if (props)
            keptProps = scratch.append_copy(props);
        clearBetween(b.start, b.end, {w_ + "r", w_ + "hyperlink", w_ + "fldSimple", w_ + "smartTag"});
        joinParagraphs(b.start, b.end, w_ + "pPr");
        pugi::xml_node parent = b.start.parent();
        pugi::xml_node after = b.start;
        if (p != parent.name()) {
            // A bookmark placed between paragraphs: the text goes at the start of the next paragraph.
            const TDocOrder order(doc);
            for (const pugi::xml_node& para : all(doc, p))
                if (order(para) > order(b.start)) {
                    parent = para;
                    after = para.child((w_ + "pPr").c_str());
                    break;
                }
        }
        pugi::xml_node run = after ? parent.insert_child_after((w_ + "r").c_str(), after)
                                   : parent.prepend_child((w_ + "r").c_str());
        if (keptProps)
            run.append_copy(keptProps);
        appendRunText(run, text);
    }

    QString CellText(const pugi::xml_node& cell) override
    {
        QStringList paragraphs;
        for (const pugi::xml_node& para : cell.children(p.c_str()))
            paragraphs << textOf(para);
        return paragraphs.join(u'\r');
    }
    void SetCellText(pugi::xml_node cell, const QString& text) override
    {
        pugi::xml_node first = cell.child(p.c_str());
        if (!first)
            first = cell.append_child(p.c_str());
        pugi::xml_document scratch;
        pugi::xml_node props;
        if (pugi::xml_node r = first.child((w_ + "r").c_str()); r && r.child((w_ + "rPr").c_str()))
            props = scratch.append_copy(r.child((w_ + "rPr").c_str()));
        // Bookmarks of the cell's later paragraphs move into the first one.
        for (pugi::xml_node para = first.next_sibling(p.c_str()); para;) {
            pugi::xml_node next = para.next_sibling(p.c_str());
            for (pugi::xml_node c = para.first_child(); c; c = c.next_sibling())
                if (IsBookmarkNode(c))
                    first.append_copy(c);
            cell.remove_child(para);
            para = next;
        }
        for (pugi::xml_node c = first.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (w_ + "pPr" != c.name() && !IsBookmarkNode(c))
                first.remove_child(c);
            c = next;
        }
        if (text.isEmpty())
            return;
        pugi::xml_node run = first.append_child((w_ + "r").c_str());
        if (props)
            run.append_copy(props);
        appendRunText(run, text);
    }

    std::vector<pugi::xml_node> Rows(const pugi::xml_node& table) override
    {
        std::vector<pugi::xml_node> rows;
        for (const pugi::xml_node& r : table.children(tr.c_str()))
            rows.push_back(r);
        return rows;
    }
    std::vector<pugi::xml_node> Cells(const pugi::xml_node& row) override
    {
        std::vector<pugi::xml_node> cells;
        for (const pugi::xml_node& c : row.children(tc.c_str()))
            cells.push_back(c);
        return cells;
    }

    QStringList FieldCodes() override
    {
        QStringList codes;
        QList<qsizetype> open;  // indexes of the fields whose code is being read, innermost last
        QList<bool> inCode;
        std::vector<pugi::xml_node> nodes;
        collectOrdered(doc, nodes);
        for (const pugi::xml_node& n : nodes) {
            const std::string name = n.name();
            if (name == w_ + "fldSimple") {
                codes << qs(n.attribute((w_ + "instr").c_str()).value());
            } else if (name == w_ + "fldChar") {
                const std::string kind = n.attribute((w_ + "fldCharType").c_str()).value();
                if (kind == "begin") {
                    open << codes.size();
                    inCode << true;
                    codes << QString();
                } else if (kind == "separate" && !inCode.isEmpty()) {
                    inCode.last() = false;
                } else if (kind == "end" && !open.isEmpty()) {
                    open.removeLast();
                    inCode.removeLast();
                }
            } else if (name == w_ + "instrText" && !open.isEmpty() && inCode.last()) {
                codes[open.last()] += qs(n.text().get());
            }
        }
        return codes;
    }

private:
    static void collectOrdered(const pugi::xml_node& node, std::vector<pugi::xml_node>& out)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) {
                out.push_back(c);
                collectOrdered(c, out);
            }
    }

    // The look of the bookmark's first run, else of the run before it in its paragraph.
    pugi::xml_node runPropsNear(const TBookmark& b)
    {
        const TDocOrder order(doc);
        const int from = order(b.start), to = order(b.end);
        pugi::xml_node before;
        for (const pugi::xml_node& r : all(doc, w_ + "r")) {
            const int at = order(r);
            if (at > from && at < to && r.child((w_ + "rPr").c_str()))
                return r.child((w_ + "rPr").c_str());
            if (at < from && r.parent() == b.start.parent())
                before = r;
        }
        return before ? before.child((w_ + "rPr").c_str()) : pugi::xml_node();
    }

    QString textOf(const pugi::xml_node& node)
    {
        QString out;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            const std::string name = c.name();
            if (name == w_ + "t" || name == w_ + "delText")
                out += qs(c.text().get());
            else if (name == w_ + "tab")
                out += u'\t';
            else if (name == w_ + "br" || name == w_ + "cr")
                out += u'\n';
            else if (name != w_ + "instrText")
                out += textOf(c);
        }
        return out;
    }

    void appendRunText(pugi::xml_node run, const QString& text)
    {
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        const QStringList lines = text.split(breaks);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                run.append_child((w_ + "br").c_str());
            const QStringList pieces = lines[i].split(u'\t');
            for (qsizetype k = 0; k < pieces.size(); ++k) {
                if (k > 0)
                    run.append_child((w_ + "tab").c_str());
                if (pieces[k].isEmpty())
                    continue;
                pugi::xml_node t = run.append_child((w_ + "t").c_str());
                t.append_attribute("xml:space") = "preserve";
                t.text().set(ss(pieces[k]).c_str());
            }
        }
    }

    std::string w_;
};

// ---------------------------------------------------------------------------------------------------------------------
// OpenDocument

class TOdtBody : public TWordBody {
public:
    explicit TOdtBody(const QByteArray& xml, const QString& fileName)
    {
        if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration))
            BadDocument(fileName);
        t_ = prefixOf(doc.document_element(), kTextNS, "text") + ":";
        const std::string table = prefixOf(doc.document_element(), kTableNS, "table") + ":";
        tb_ = table;
        tbl = table + "table";
        tr = table + "table-row";
        tc = table + "table-cell";
        p = t_ + "p";
    }

    std::vector<TBookmark> Bookmarks() override
    {
        std::vector<TBookmark> out;
        const TDocOrder order(doc);
        const auto ends = all(doc, t_ + "bookmark-end");
        std::vector<pugi::xml_node> starts = all(doc, t_ + "bookmark-start");
        for (const pugi::xml_node& n : all(doc, t_ + "bookmark"))
            starts.push_back(n);
        std::sort(starts.begin(), starts.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
        for (const pugi::xml_node& s : starts) {
            TBookmark b{qs(s.attribute((t_ + "name").c_str()).value()), s, s};
            if (t_ + "bookmark-start" == s.name())
                for (const pugi::xml_node& e : ends)
                    if (std::strcmp(e.attribute((t_ + "name").c_str()).value(), s.attribute((t_ + "name").c_str()).value()) == 0) {
                        b.end = e;
                        break;
                    }
            out.push_back(b);
        }
        return out;
    }
    bool IsBookmarkNode(const pugi::xml_node& n) override
    {
        return t_ + "bookmark" == n.name() || t_ + "bookmark-start" == n.name() || t_ + "bookmark-end" == n.name();
    }

    void ReplaceText(const TBookmark& b, const QString& text) override
    {
        clearBetween(b.start, b.end, {t_ + "span", t_ + "s", t_ + "tab", t_ + "line-break", t_ + "a"});
        joinParagraphs(b.start, b.end, std::string());
        pugi::xml_node start = b.start, end = b.end;
        if (start == end) {
            // A point bookmark becomes a pair around the text, so that it names the text afterwards.
            start.set_name((t_ + "bookmark-start").c_str());
            end = start.parent().insert_child_after((t_ + "bookmark-end").c_str(), start);
            end.append_attribute((t_ + "name").c_str()) = start.attribute((t_ + "name").c_str()).value();
        }
        if (p != start.parent().name() && t_ + "span" != start.parent().name() && t_ + "h" != start.parent().name())
            return;
        pugi::xml_node at = start;
        insertText(start.parent(), at, text);
    }

    QString CellText(const pugi::xml_node& cell) override
    {
        QStringList paragraphs;
        for (pugi::xml_node c = cell.first_child(); c; c = c.next_sibling())
            if (p == c.name() || t_ + "h" == c.name())
                paragraphs << textOf(c);
        return paragraphs.join(u'\r');
    }
    void SetCellText(pugi::xml_node cell, const QString& text) override
    {
        pugi::xml_node first = cell.child(p.c_str());
        if (!first)
            first = cell.append_child(p.c_str());
        for (pugi::xml_node para = first.next_sibling(p.c_str()); para;) {
            pugi::xml_node next = para.next_sibling(p.c_str());
            for (pugi::xml_node c = para.first_child(); c; c = c.next_sibling())
                if (IsBookmarkNode(c))
                    first.append_copy(c);
            cell.remove_child(para);
            para = next;
        }
        for (pugi::xml_node c = first.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (!IsBookmarkNode(c))
                first.remove_child(c);
            c = next;
        }
        pugi::xml_node at = first.last_child();
        insertText(first, at, text);
    }

    std::vector<pugi::xml_node> Rows(const pugi::xml_node& table) override
    {
        std::vector<pugi::xml_node> rows;
        for (pugi::xml_node c = table.first_child(); c; c = c.next_sibling()) {
            if (tr == c.name())
                rows.push_back(c);
            else if (tb_ + "table-header-rows" == c.name() || tb_ + "table-rows" == c.name() || tb_ + "table-row-group" == c.name())
                for (const pugi::xml_node& r : c.children(tr.c_str()))
                    rows.push_back(r);
        }
        return rows;
    }
    std::vector<pugi::xml_node> Cells(const pugi::xml_node& row) override
    {
        std::vector<pugi::xml_node> cells;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling())
            if (tc == c.name() || tb_ + "covered-table-cell" == c.name())
                cells.push_back(c);
        return cells;
    }

    // The open format writes fields as elements of their own; a field's code here is its element name and the name
    // of the variable or column it shows.
    QStringList FieldCodes() override
    {
        static const char* const kinds[] = {"user-field-get", "user-field-input", "variable-get", "variable-set",
                                            "variable-input", "database-display", "placeholder", "text-input",
                                            "sequence", "expression", "date", "time", "page-number", "page-count",
                                            "file-name", "author-name", "title", "subject"};
        QStringList codes;
        std::vector<pugi::xml_node> nodes;
        collectOrdered(doc, nodes);
        for (const pugi::xml_node& n : nodes) {
            const std::string name = n.name();
            if (name.rfind(t_, 0) != 0)
                continue;
            const std::string local = name.substr(t_.size());
            if (std::find_if(std::begin(kinds), std::end(kinds), [&](const char* k) { return local == k; }) == std::end(kinds))
                continue;
            QString code = qs(local.c_str()).toUpper();
            const char* column = n.attribute((t_ + "column-name").c_str()).value();
            const char* var = n.attribute((t_ + "name").c_str()).value();
            if (*var)
                code += u' ' + qs(var);
            else if (*column)
                code += u' ' + qs(column);
            codes << code;
        }
        return codes;
    }

private:
    static void collectOrdered(const pugi::xml_node& node, std::vector<pugi::xml_node>& out)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) {
                out.push_back(c);
                collectOrdered(c, out);
            }
    }

    QString textOf(const pugi::xml_node& node)
    {
        QString out;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata) {
                out += qs(c.value());
                continue;
            }
            const std::string name = c.name();
            if (name == t_ + "s")
                out += QString(std::max(1, c.attribute((t_ + "c").c_str()).as_int(1)), u' ');
            else if (name == t_ + "tab")
                out += u'\t';
            else if (name == t_ + "line-break")
                out += u'\n';
            else if (name != t_ + "note" && name != t_ + "annotation")
                out += textOf(c);
        }
        return out;
    }

    // Puts the text after the node "at" (at the beginning when it is empty); breaks, tabs and runs of blanks become
    // the format's elements.
    void insertText(pugi::xml_node parent, pugi::xml_node& at, const QString& text)
    {
        auto put = [&](pugi::xml_node_type type, const char* name) {
            pugi::xml_node n = type == pugi::node_pcdata
                                   ? (at ? parent.insert_child_after(pugi::node_pcdata, at) : parent.prepend_child(pugi::node_pcdata))
                                   : (at ? parent.insert_child_after(name, at) : parent.prepend_child(name));
            at = n;
            return n;
        };
        QString pending;
        auto flush = [&] {
            if (!pending.isEmpty())
                put(pugi::node_pcdata, nullptr).set_value(ss(pending).c_str());
            pending.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                flush();
                put(pugi::node_element, (t_ + "line-break").c_str());
            } else if (c == u'\t') {
                flush();
                put(pugi::node_element, (t_ + "tab").c_str());
            } else if (c == u' ' && (i == 0 || (i > 0 && text[i - 1] == u' '))) {
                qsizetype n = 1;
                while (i + n < text.size() && text[i + n] == u' ')
                    ++n;
                flush();
                pugi::xml_node s = put(pugi::node_element, (t_ + "s").c_str());
                if (n > 1)
                    s.append_attribute((t_ + "c").c_str()) = int(n);
                i += n - 1;
            } else {
                pending += c;
            }
        }
        flush();
    }

    std::string t_;
    std::string tb_;
};

// ---------------------------------------------------------------------------------------------------------------------

struct TFormatInfo {
    bool open;              // OpenDocument
    QString docExtension;   // the extension of the working copy
};

// The document kinds the wrapper fills; a template becomes a document of its kind.
bool formatOf(const QString& fileName, TFormatInfo& info)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"docx" || ext == u"dotx")
        info = {false, u".docx"_qs};
    else if (ext == u"docm" || ext == u"dotm")
        info = {false, u".docm"_qs};
    else if (ext == u"odt" || ext == u"ott")
        info = {true, u".odt"_qs};
    else
        return false;
    return true;
}

class TMSWord : public Implements<TInterfacedObject, IMSWord> {
public:
    ~TMSWord() override
    {
        try {
            save();
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
        }
    }

    bool OpenDocument(const QString& fileName) override
    {
        TFormatInfo format;
        if (!formatOf(fileName, format))
            DIE(u"Формат файла %s не поддерживается"_qs, {fileName});
        save();
        body_.reset();
        package_.reset();
        auto copy = std::make_unique<TOfficeCopy>(fileName, u"KR$WRD$RPT"_qs, format.docExtension);
        std::unique_ptr<TOfficePackage> package;
        std::unique_ptr<TWordBody> body;
        try {
            package = std::make_unique<TOfficePackage>(copy->FileName(), fileName);
            load(*package, format, fileName, body);
        } catch (...) {
            // A template that cannot be read leaves no half-made report behind.
            package.reset();
            QFile::remove(copy->FileName());
            throw;
        }
        copy_ = std::move(copy);
        package_ = std::move(package);
        body_ = std::move(body);
        dirty_ = true;
        save();
        return true;
    }

    void load(TOfficePackage& pkg, const TFormatInfo& format, const QString& fileName, std::unique_ptr<TWordBody>& body)
    {
        TOfficePackage* package = &pkg;
        if (format.open) {
            part_ = u"content.xml"_qs;
            body = std::make_unique<TOdtBody>(package->Read(part_), fileName);
            if (package->Has(u"mimetype"_qs) && package->Read(u"mimetype"_qs).trimmed().endsWith("-template"))
                package->Replace(u"mimetype"_qs, "application/vnd.oasis.opendocument.text");
        } else {
            part_ = mainPart(*package, fileName);
            body = std::make_unique<TDocxBody>(package->Read(part_), fileName);
            // A document made from a template is a document.
            QByteArray types = package->Read(u"[Content_Types].xml"_qs);
            const QByteArray before = types;
            types.replace("wordprocessingml.template.main+xml", "wordprocessingml.document.main+xml");
            types.replace("ms-word.template.macroEnabledTemplate.main+xml", "ms-word.document.macroEnabled.main+xml");
            if (types != before)
                package->Replace(u"[Content_Types].xml"_qs, types);
        }
    }

    // Without a document there is nothing for a viewer to show, and that is no failure.
    bool Show() override
    {
        if (!body_)
            return true;
        save();
        ShowInViewer(copy_->FileName(), u"%s\r\nНевозможно запустить Word."_qs);
        return true;
    }

    bool BookmarkExists(const QString& name) override { return findBookmark(name).start; }
    void DeleteBookmark(const QString& name) override
    {
        const TBookmark b = bookmark(name);
        body_->RemoveBookmark(b);
        dirty_ = true;
    }
    int GetBookmarkCount() override { return int(visibleBookmarks().size()); }
    void GetBookmarkName(int index, QString& name) override
    {
        const auto list = visibleBookmarks();
        if (index < 0 || index >= int(list.size()))
            ListIndexError(index);
        name = list[size_t(index)].name;
    }
    // Bookmark marks are a setting of the viewer's window, which neither .docx nor .odt stores: nothing to write.
    void ShowBookmarks(bool show) override { showBookmarks_ = show; }

    bool InsertText(const QString& bookmarkName, const QString& text) override
    {
        body_->ReplaceText(bookmark(bookmarkName), text);
        dirty_ = true;
        return true;
    }

    int GetTableCount(const QString& bookmarkName) override { return int(tablesIn(bookmark(bookmarkName)).size()); }

    int GetTableRow(const QString& bookmarkName) override
    {
        const pugi::xml_node cell = firstCellIn(bookmark(bookmarkName));
        return cell ? rowIndex(ancestor(cell, body_->tr)) : -1;
    }

    void AddTableRow(const QString& bookmarkName, int n) override
    {
        const pugi::xml_node table = firstTable(bookmark(bookmarkName));
        std::vector<pugi::xml_node> rows = body_->Rows(table);
        if (rows.empty())
            return;
        if (int(rows.size()) < n) {
            body_->AppendEmptyRowAfter(rows.back());
        } else {
            body_->InsertEmptyRowBefore(rows[size_t(std::max(1, n) - 1)]);
            rows = body_->Rows(table);
            const size_t upper = size_t(std::max(1, n) - 1);
            const auto newCells = body_->Cells(rows[upper]);
            const auto oldCells = body_->Cells(rows[upper + 1]);
            for (size_t i = 0; i < oldCells.size() && i < newCells.size(); ++i) {
                body_->SetCellText(newCells[i], body_->CellText(oldCells[i]).trimmed());
                body_->SetCellText(oldCells[i], QString());
            }
        }
        dirty_ = true;
    }

    void AppendCellText(const QString& bookmarkName, int column, int row, const QString& text) override
    {
        const pugi::xml_node cell = cellAt(firstTable(bookmark(bookmarkName)), row, column);
        body_->SetCellText(cell, body_->CellText(cell).trimmed() + text);
        dirty_ = true;
    }

    int GetTableBookmarkCount(const QString& bookmarkName) override
    {
        return int(tableBookmarks(bookmarkName).size());
    }
    int GetTableBookmarkColumn(const QString& bookmarkName, int index) override
    {
        const TBookmark inner = tableBookmark(bookmarkName, index);
        const pugi::xml_node cell = firstCellIn(inner);
        if (!cell)
            return -1;
        const auto cells = body_->Cells(cell.parent());
        return int(std::find(cells.begin(), cells.end(), cell) - cells.begin());
    }
    void GetTableBookmarkName(const QString& bookmarkName, int index, QString& name) override
    {
        name = tableBookmark(bookmarkName, index).name;
    }

    int GetFieldCount() override { return int(active().FieldCodes().size()); }
    void GetFieldCode(int index, QString& code) override
    {
        const QStringList codes = active().FieldCodes();
        if (index < 0 || index >= codes.size())
            ListIndexError(index);
        code = codes[index];
    }
    // As with bookmarks, showing codes in place of results is a setting of the viewer's window, not of the document.
    void ShowFieldCodes(bool show) override { showFieldCodes_ = show; }

private:
    TWordBody& active()
    {
        if (!body_)
            DIE(u"Документ не открыт"_qs);
        return *body_;
    }

    static QString mainPart(TOfficePackage& package, const QString& fileName)
    {
        pugi::xml_document rels;
        const QByteArray xml = package.Read(u"_rels/.rels"_qs);
        if (!rels.load_buffer(xml.constData(), size_t(xml.size())))
            BadDocument(fileName);
        for (const pugi::xml_node& r : rels.document_element().children()) {
            const std::string type = r.attribute("Type").value();
            if (type.size() >= 14 && type.compare(type.size() - 14, 14, "officeDocument") == 0) {
                QString target = qs(r.attribute("Target").value());
                while (target.startsWith(u'/'))
                    target.remove(0, 1);
                return target;
            }
        }
        BadDocument(fileName);
    }

    void save()
    {
        if (!body_ || !dirty_)
            return;
        std::ostringstream out;
        body_->doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        const std::string xml = out.str();
        package_->Replace(part_, QByteArray(xml.data(), qsizetype(xml.size())));
        package_->Save();
        dirty_ = false;
    }

    // Bookmark names compare without regard to case; names beginning with "_" are the word processor's own.
    std::vector<TBookmark> visibleBookmarks()
    {
        std::vector<TBookmark> list;
        for (const TBookmark& b : active().Bookmarks())
            if (!b.name.startsWith(u'_'))
                list.push_back(b);
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
        return list;
    }
    TBookmark findBookmark(const QString& name)
    {
        for (const TBookmark& b : active().Bookmarks())
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return b;
        return {};
    }
    TBookmark bookmark(const QString& name)
    {
        TBookmark b = findBookmark(name);
        if (!b.start)
            DIE(u"Закладка \"%s\" не найдена в документе"_qs, {name});
        return b;
    }

    // The tables of a bookmark's range: the one it starts in and those that begin inside it.
    std::vector<pugi::xml_node> tablesIn(const TBookmark& b)
    {
        std::vector<pugi::xml_node> tables;
        if (pugi::xml_node t = ancestor(b.start, body_->tbl))
            tables.push_back(t);
        const TDocOrder order(body_->doc);
        const int from = order(b.start), to = order(b.end);
        for (const pugi::xml_node& t : all(body_->doc, body_->tbl)) {
            const int at = order(t);
            const bool nested = std::any_of(tables.begin(), tables.end(), [&](const auto& outer) {
                return order(outer) < at && order.last(outer) >= at;
            });
            if (at > from && at < to && !nested)
                tables.push_back(t);
        }
        return tables;
    }
    pugi::xml_node firstTable(const TBookmark& b)
    {
        const auto tables = tablesIn(b);
        if (tables.empty())
            DIE(u"Закладка \"%s\" не содержит таблицы"_qs, {b.name});
        return tables.front();
    }
    pugi::xml_node firstCellIn(const TBookmark& b)
    {
        if (pugi::xml_node cell = ancestor(b.start, body_->tc))
            return cell;
        const TDocOrder order(body_->doc);
        const int from = order(b.start), to = order(b.end);
        for (const pugi::xml_node& cell : all(body_->doc, body_->tc))
            if (order(cell) > from && order(cell) < to)
                return cell;
        return {};
    }
    int rowIndex(const pugi::xml_node& row)
    {
        const auto rows = body_->Rows(ancestor(row, body_->tbl));
        return int(std::find(rows.begin(), rows.end(), row) - rows.begin());
    }
    pugi::xml_node cellAt(const pugi::xml_node& table, int row, int column)
    {
        const auto rows = body_->Rows(table);
        if (row < 0 || row >= int(rows.size()))
            ListIndexError(row);
        const auto cells = body_->Cells(rows[size_t(row)]);
        if (column < 0 || column >= int(cells.size()))
            ListIndexError(column);
        return cells[size_t(column)];
    }
    std::vector<TBookmark> tableBookmarks(const QString& bookmarkName)
    {
        const pugi::xml_node table = firstTable(bookmark(bookmarkName));
        const TDocOrder order(body_->doc);
        std::vector<TBookmark> inner;
        for (const TBookmark& b : body_->Bookmarks())
            if (!b.name.startsWith(u'_') && order(b.start) > order(table) && order(b.start) <= order.last(table))
                inner.push_back(b);
        return inner;
    }
    TBookmark tableBookmark(const QString& bookmarkName, int index)
    {
        const auto inner = tableBookmarks(bookmarkName);
        if (index < 0 || index >= int(inner.size()))
            ListIndexError(index);
        return inner[size_t(index)];
    }

    std::unique_ptr<TOfficeCopy> copy_;
    std::unique_ptr<TOfficePackage> package_;
    std::unique_ptr<TWordBody> body_;
    QString part_;
    bool dirty_ = false;
    bool showBookmarks_ = true;
    bool showFieldCodes_ = false;
};

}  // namespace

void GetMSWordIntf(IPtr<IMSWord>& word)
{
    word = make_intf<TMSWord, IMSWord>();
}
