#include "XMLPr.h"

#include "Format.h"
#include "SysServ.h"
#include "XBlock_p.h"
#include "XMLUtils.h"
#include "XText_p.h"

#include <cstring>

using xdoc_detail::XBlock;

namespace {
inline bool isSpace(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

void trimBytes(const char*& p, qsizetype& len)
{
    while (len > 0 && isSpace(*p)) {
        ++p;
        --len;
    }
    while (len > 0 && isSpace(p[len - 1]))
        --len;
}

bool startsWithCI(const char* p, const char* end, const char* what)
{
    const size_t n = std::strlen(what);
    if (size_t(end - p) < n)
        return false;
    return qstrnicmp(p, qsizetype(n), what, qsizetype(n)) == 0;
}

const char* findBytes(const char* p, const char* end, const char* what)
{
    const size_t n = std::strlen(what);
    while (size_t(end - p) >= n) {
        const void* hit = std::memchr(p, what[0], size_t(end - p) - n + 1);
        if (!hit)
            return nullptr;
        const char* h = static_cast<const char*>(hit);
        if (std::memcmp(h, what, n) == 0)
            return h;
        p = h + 1;
    }
    return nullptr;
}

const QString SXMLFormatError = QStringLiteral("Ошибка в формате XML.");

// The code that the text of a numeric reference (between "&#" and ";") names: decimal digits, or hexadecimal ones
// after "x". -1 when the text is no such number or the number is no character.
template <class Ch>
int refCode(const Ch* p, qsizetype n)
{
    int base = 10;
    if (n > 0 && (p[0] == Ch('x') || p[0] == Ch('X'))) {
        base = 16;
        ++p;
        --n;
    }
    if (n <= 0)
        return -1;
    int code = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int c = int(p[i]);
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        code = code * base + d;
        if (code > 0x10FFFF)
            return -1;
    }
    return code >= 0xD800 && code <= 0xDFFF ? -1 : code;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// References

QString TfxXMLPr::Encode(const QString& text, bool encodeLineBreaks)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 32) {
            if ((c == 13 || c == 10) && !encodeLineBreaks)
                out += ch;
            else
                out += QStringLiteral("&#%1;").arg(int(c));
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else {
            out += ch;
        }
    }
    return out;
}

void TfxXMLPr::EncodeBytes(QByteArrayView text, bool encodeLineBreaks, QByteArray& out)
{
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
    auto flush = [&](const char* upTo) {
        if (upTo > run)
            out.append(run, upTo - run);
    };
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const char* repl = nullptr;
        char num[8];
        if (c < 32) {
            if ((c == 13 || c == 10) && !encodeLineBreaks)
                continue;
            std::snprintf(num, sizeof num, "&#%d;", int(c));
            repl = num;
        } else if (c == '"') {
            repl = "&quot;";
        } else if (c == '&') {
            repl = "&amp;";
        } else if (c == '<') {
            repl = "&lt;";
        } else if (c == '>') {
            repl = "&gt;";
        } else {
            continue;
        }
        flush(p);
        out.append(repl);
        run = p + 1;
    }
    flush(end);
}

QString TfxXMLPr::Decode(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    const char16_t* t = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && text[i + 1] == u'#') {
            const qsizetype semi = text.indexOf(u';', i + 2);
            const qsizetype stop = semi < 0 ? n : semi;
            const int code = refCode(t + i + 2, stop - i - 2);
            if (code < 0)
                out += u'?';
            else
                out += QStringView(QChar::fromUcs4(char32_t(code)));
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(u"&amp;")) {
            out += u'&';
            i += 5;
        } else if (rest.startsWith(u"&lt;")) {
            out += u'<';
            i += 4;
        } else if (rest.startsWith(u"&gt;")) {
            out += u'>';
            i += 4;
        } else if (rest.startsWith(u"&quot;")) {
            out += u'"';
            i += 6;
        } else if (rest.startsWith(u"&apos;")) {
            out += u'\'';
            i += 6;
        } else {
            throw EConvertError(Format(QStringLiteral("XEncode: error encode character (%s)"),
                                       {QString(u'&') + (i + 1 < n ? QString(text[i + 1]) : QString())}));
        }
    }
    return out;
}

const char* xdoc_detail::decodeRef(const char* p, const char* end, QByteArray& out)
{
    if (end - p > 1 && p[1] == '#') {
        const char* semi = static_cast<const char*>(std::memchr(p + 2, ';', size_t(end - p - 2)));
        const char* stop = semi ? semi : end;
        // the character in the code page; one it cannot hold becomes "?", as in any other converted text
        const int code = refCode(p + 2, stop - p - 2);
        out.append(code >= 0 && code < 0x10000 ? char(xtext::cp1251().fromUnicode[code]) : '?');
        return semi ? semi + 1 : end;
    }
    static const struct {
        const char* text;
        qsizetype len;
        char ch;
    } named[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
    for (const auto& e : named)
        if (end - p >= e.len && std::memcmp(p, e.text, size_t(e.len)) == 0) {
            out.append(e.ch);
            return p + e.len;
        }
    return nullptr;
}

QString xdoc_detail::badRefText(const char* p, const char* end)
{
    return Format(QStringLiteral("XEncode: error encode character (%s)"),
                  {QString(u'&') + (p + 1 < end ? xtext::toQString(p + 1, 1) : QString())});
}

void TfxXMLPr::DecodeBytes(QByteArrayView text, QByteArray& out)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)));
        if (!amp) {
            out.append(p, end - p);
            return;
        }
        out.append(p, amp - p);
        p = xdoc_detail::decodeRef(amp, end, out);
        if (!p)
            throw EConvertError(xdoc_detail::badRefText(amp, end));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reader

// The text collected in front of a tag: one span of the source while it is plain, else a decoded copy.
struct TXReader::Content {
    const char* span = nullptr;
    qsizetype spanLen = 0;
    QByteArray* buf = nullptr;
    bool useBuf = false;
    bool cdata = false;

    void append(const char* p, qsizetype len)
    {
        if (len <= 0)
            return;
        if (!useBuf) {
            if (spanLen == 0) {
                span = p;
                spanLen = len;
                return;
            }
            if (span + spanLen == p) {
                spanLen += len;
                return;
            }
            toBuf();
        }
        buf->append(p, len);
    }
    void toBuf()
    {
        if (!useBuf) {
            buf->clear();
            buf->append(span, spanLen);
            useBuf = true;
        }
    }
    void text(const char*& p, qsizetype& len) const
    {
        if (useBuf) {
            p = buf->constData();
            len = buf->size();
        } else {
            p = span;
            len = spanLen;
        }
    }
};

TXReader::TXReader(QIODevice* stream) : TXReader(QByteArray())
{
    stream_ = stream;
    streamStart_ = stream->isSequential() ? 0 : stream->pos();
    block_->text = stream->readAll();
    block_->text.squeeze();
    setText();
}

TXReader::TXReader(QByteArray text)
{
    block_ = new XBlock(std::move(text));
    block_->addRef();
    setText();
}

void TXReader::setText()
{
    begin_ = p_ = block_->text.constData();
    textEnd_ = begin_ + block_->text.size();
    // reading stops at a NUL byte; reaching it is an error (unexpectedEnd), while text behind the element is not read
    const void* nul = std::memchr(begin_, 0, size_t(textEnd_ - begin_));
    end_ = nul ? static_cast<const char*>(nul) : textEnd_;
}

void TXReader::unexpectedEnd(const QString& detail, const char* at)
{
    if (end_ < textEnd_)
        RaiseException(QStringLiteral("Недопустимый символ с кодом 0"), end_);
    RaiseException(detail, at);
}

void TXReader::checkSize()
{
    // items keep 32-bit lengths of the texts they point to
    if (end_ - begin_ > qsizetype(0x7FFFFFFF))
        throw EXMLError(SXMLFormatError + QStringLiteral("\r\rСлишком большой текст (более 2 ГБ)"));
}

TXReader::~TXReader()
{
    block_->release();
}

void TXReader::RaiseException(const QString& detail, const char* at)
{
    if (!at)
        at = p_;
    int line = 1;
    const char* lineStart = begin_;
    for (const char* s = begin_; s < at; ++s)
        if (*s == '\n') {
            ++line;
            lineStart = s + 1;
        }
    const int column = int(at - lineStart) + 1;
    QString msg = SXMLFormatError;
    if (!detail.isEmpty())
        msg += QStringLiteral("\r\r") + detail;
    msg += QStringLiteral("\r\rСтрока %1, позиция %2.").arg(line).arg(column);
    throw EXMLError(msg, line, column);
}

bool TXReader::SkipSpaces()
{
    const char* start = p_;
    while (p_ < end_ && isSpace(*p_))
        ++p_;
    return p_ > start;
}

bool TXReader::SkipComment()
{
    if (end_ - p_ < 4 || std::memcmp(p_, "<!--", 4) != 0)
        return false;
    const char* close = findBytes(p_ + 4, end_, "-->");
    if (!close)
        unexpectedEnd(QStringLiteral("Незавершенный комментарий"), p_);
    p_ = close + 3;
    return true;
}

void TXReader::SkipInstruction()
{
    const char* close = findBytes(p_ + 2, end_, "?>");
    if (!close)
        unexpectedEnd(QStringLiteral("Незавершенная инструкция обработки"), p_);
    p_ = close + 2;
}

bool TXReader::SkipDeclaration()
{
    if (end_ - p_ < 2 || *p_ != '<')
        return false;
    if (p_[1] == '?') {
        SkipInstruction();
        return true;
    }
    if (!startsWithCI(p_, end_, "<!DOCTYPE"))
        return false;
    // the declaration ends at the first ">" outside quoted literals and outside its internal subset in brackets;
    // comments and instructions inside the subset may hold anything. Nothing of it is taken.
    bool subset = false;
    for (const char* p = p_ + 9; p < end_;) {
        const char c = *p;
        const char* close = nullptr;
        if (c == '"' || c == '\'') {
            close = static_cast<const char*>(std::memchr(p + 1, c, size_t(end_ - p - 1)));
            if (!close)
                break;
            p = close + 1;
            continue;
        }
        if (subset && (startsWithCI(p, end_, "<!--") || startsWithCI(p, end_, "<?"))) {
            const bool comment = p[1] == '!';
            close = findBytes(p + 2, end_, comment ? "-->" : "?>");
            if (!close)
                break;
            p = close + (comment ? 3 : 2);
            continue;
        }
        if (c == '[')
            subset = true;
        else if (c == ']')
            subset = false;
        else if (c == '>' && !subset) {
            p_ = p + 1;
            return true;
        }
        ++p;
    }
    unexpectedEnd(QStringLiteral("Незавершенное объявление типа документа"), p_);
}

void TXReader::ReadTag(Tag& tag)
{
    tag = Tag();
    while (SkipSpaces() || SkipComment() || SkipDeclaration()) {
    }
    if (p_ >= end_)
        return;
    if (*p_ != '<')
        RaiseException(QStringLiteral("< expected"));
    const char* tagStart = p_;
    const char* start = ++p_;
    char quote = 0;
    while (p_ < end_) {
        if (quote) {
            const void* q = std::memchr(p_, quote, size_t(end_ - p_));
            if (!q) {
                p_ = end_;
                break;
            }
            p_ = static_cast<const char*>(q) + 1;
            quote = 0;
            continue;
        }
        const char c = *p_;
        if (c == '>')
            break;
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '<')
            RaiseException(QStringLiteral("Символ \"<\" внутри тега"));
        ++p_;
    }
    const char* tagEnd = p_;

    const char* n = start;
    while (n < tagEnd && !isSpace(*n))
        ++n;
    if (p_ >= end_)
        unexpectedEnd(Format(QStringLiteral("Незавершенный таг \"<%s\""),
                             {xtext::toQString(start, qMin<qsizetype>(n - start, 200))}),
                      tagStart);
    ++p_;  // the closing bracket
    tag.name = start;
    tag.nameLen = n - start;
    const char* a = n;
    while (a < tagEnd && isSpace(*a))
        ++a;
    tag.attrs = a;
    tag.attrsLen = tagEnd - a;
    if (tag.nameLen > 0 && tag.name[0] == '/') {
        tag.closing = true;
    } else if (tag.nameLen > 0 && tag.name[tag.nameLen - 1] == '/') {
        --tag.nameLen;
        tag.selfClosing = true;
    } else if (tag.attrsLen > 0 && tag.attrs[tag.attrsLen - 1] == '/') {
        --tag.attrsLen;
        tag.selfClosing = true;
    }
    if (tag.nameLen == 0 && !tag.closing)
        RaiseException(QStringLiteral("Пустое имя тега"), tagStart);
    if (!tag.closing && tag.attrsLen > 0) {
        QString detail;
        const qsizetype bad = xdoc_detail::checkAttrList(QByteArrayView(tag.attrs, tag.attrsLen), detail, refScratch_);
        if (bad >= 0)
            RaiseException(detail, tag.attrs + bad);
    }
}

void TXReader::ReadValue(Content& content)
{
    content.buf = &scratch_;
    while (p_ < end_) {
        const char* lt = static_cast<const char*>(std::memchr(p_, '<', size_t(end_ - p_)));
        if (!lt)
            lt = end_;
        // references up to the next "<": one whose ";" is missing ends there
        while (const char* amp = static_cast<const char*>(std::memchr(p_, '&', size_t(lt - p_)))) {
            content.append(p_, amp - p_);
            content.toBuf();
            p_ = xdoc_detail::decodeRef(amp, lt, scratch_);
            if (!p_) {
                p_ = amp;
                RaiseException(xdoc_detail::badRefText(amp, lt), amp);
            }
        }
        content.append(p_, lt - p_);
        p_ = lt;
        if (lt == end_)
            break;
        if (lt + 1 < end_ && lt[1] == '?') {
            SkipInstruction();
            continue;
        }
        if (lt + 1 < end_ && lt[1] == '!') {
            if (SkipComment())
                continue;
            if (startsWithCI(lt, end_, "<![CDATA[")) {
                const char* body = lt + 9;
                const char* close = findBytes(body, end_, "]]>");
                if (!close)
                    unexpectedEnd(QStringLiteral("Незавершенная секция CDATA"), lt);
                content.toBuf();
                scratch_.append(body, close - body);
                content.cdata = true;
                p_ = close + 3;
                continue;
            }
            // "<!" that opens neither a comment nor character data is taken as text
            content.append(lt, 1);
            ++p_;
            continue;
        }
        break;
    }
}

TXItem* TXReader::newChild(TXItem* parent, const char* name, qsizetype nameLen, const char* attrs, qsizetype attrsLen)
{
    void* mem = block_->alloc(sizeof(TXItem));
    TXItem* item = new (mem) TXItem();
    item->own_ = TXItem::InBlock;
    item->block_ = block_;
    block_->addRef();
    item->parent_ = parent;
    item->name_ = name;
    item->nameLen_ = uint32_t(nameLen);
    item->attrs_ = attrs;
    item->attrsLen_ = uint32_t(attrsLen);
    pending_.push_back(item);
    return item;
}

void TXReader::closeLevel()
{
    const Level level = stack_.back();
    stack_.pop_back();
    TXItem* item = level.item;
    const size_t n = pending_.size() - level.firstPending;
    if (n > 0) {
        TXItem** arr;
        if (item->block_ == block_ && item->count_ == 0) {
            arr = static_cast<TXItem**>(block_->alloc(n * sizeof(TXItem*)));
            std::memcpy(arr, pending_.data() + level.firstPending, n * sizeof(TXItem*));
            item->children_ = arr;
            item->count_ = uint32_t(n);
            item->cap_ = 0;
        } else {
            item->ensureOwnChildren(uint32_t(item->count_ + n));
            std::memcpy(item->children_ + item->count_, pending_.data() + level.firstPending, n * sizeof(TXItem*));
            item->count_ += uint32_t(n);
        }
    }
    pending_.resize(level.firstPending);
}

void TXReader::finishAll()
{
    while (!stack_.empty())
        closeLevel();
}

bool TXReader::ReadItem(TXItem* item)
{
    checkSize();
    Tag tag;
    ReadTag(tag);
    if (tag.nameLen == 0 && !tag.closing) {
        if (end_ < textEnd_)
            unexpectedEnd(QString(), end_);
        return false;
    }
    if (tag.closing)
        RaiseException(Format(QStringLiteral("Обнаружен завершающий таг \"<%s>\""),
                              {xtext::toQString(tag.name, tag.nameLen)}),
                       tag.name - 1);
    item->Clear();
    // the target points into the text only when it lives on this reader's block; otherwise it keeps copies
    const bool share = item->block_ == block_;
    item->setNameBytes(tag.name, tag.nameLen, !share);
    item->setAttrBytes(tag.attrs, tag.attrsLen, !share);

    try {
        if (!tag.selfClosing)
            stack_.push_back({item, pending_.size(), tag.name - 1});
        Content content;
        while (!stack_.empty()) {
            TXItem* e = stack_.back().item;
            content = Content();
            ReadValue(content);
            const char* tagAt = p_;
            ReadTag(tag);
            if (tag.nameLen == 0 && !tag.closing)
                unexpectedEnd(Format(QStringLiteral("Отсутствует завершающий таг \"</%s>\""), {e->get_Name()}),
                              stack_.back().at);

            const char* text;
            qsizetype textLen;
            content.text(text, textLen);
            trimBytes(text, textLen);
            if (textLen > 0) {
                const bool noChildren = pending_.size() == stack_.back().firstPending && e->count_ == 0;
                TXItem* target = e;
                if (!(noChildren && tag.closing)) {
                    target = newChild(e, "#text", 5, "", 0);
                }
                const bool shared = target->block_ == block_;
                if (content.useBuf && shared) {
                    // decoded text is kept in the block beside the items
                    char* copy = static_cast<char*>(block_->alloc(size_t(textLen)));
                    std::memcpy(copy, text, size_t(textLen));
                    text = copy;
                }
                target->setValueBytes(text, textLen, !shared);
                target->cdata_ = content.cdata;
            }

            if (tag.closing) {
                const QByteArrayView ename = e->NameBytes();
                if (xtext::sameBytes(tag.name + 1, tag.nameLen - 1, ename.data(), ename.size())) {
                    closeLevel();
                    continue;
                }
                RaiseException(Format(QStringLiteral("Отсутствует завершающий таг \"</%s>\""), {e->get_Name()}),
                               tagAt);
            }
            TXItem* child = newChild(e, tag.name, tag.nameLen, tag.attrs, tag.attrsLen);
            if (!tag.selfClosing) {
                if (int(stack_.size()) >= MaxDepth)
                    RaiseException(QStringLiteral("Слишком глубокая вложенность элементов (более %1)").arg(MaxDepth),
                                   tag.name - 1);
                stack_.push_back({child, pending_.size(), tag.name - 1});
            }
        }
        finishAll();
    } catch (...) {
        // the elements read so far stay in the tree, so that freeing it frees them
        finishAll();
        throw;
    }
    if (stream_ && !stream_->isSequential())
        stream_->seek(streamStart_ + (p_ - begin_));
    return true;
}

void TXReader::ReadRoot(TXItem* item)
{
    if (!ReadItem(item))
        RaiseException(QStringLiteral("Нет ни одного элемента"), p_);
}

// ---------------------------------------------------------------------------------------------------------------
// Writer

TXWriter::TXWriter(QIODevice* stream, const QString& encoding) : stream_(stream), encoding_(encoding) {}

TXWriter::~TXWriter() = default;

void TXWriter::WriteHeader()
{
    CheckXEncoding(encoding_);
    QByteArray line("<?xml version=\"1.0\" encoding=\"");
    xtext::appendBytes(line, encoding_);
    line += "\"?>";
    WriteLn(line, 0);
}

void TXWriter::WriteLn(QByteArrayView text, int level)
{
    buffer_.append(qsizetype(level) * 2, ' ');
    buffer_.append(text);
    buffer_.append("\r\n", 2);
    if (buffer_.size() > 4096)
        FlushBuffer();
}

void TXWriter::FlushBuffer()
{
    if (buffer_.isEmpty())
        return;
    if (stream_->write(buffer_) != buffer_.size())
        throw Exception(QStringLiteral("Ошибка записи XML: %1").arg(stream_->errorString()));
    buffer_.clear();
}

bool TXWriter::valueText(TXItem* item, QByteArray& out)
{
    QByteArrayView bytes;
    if (item->ValueBytes(bytes)) {
        const char* p = bytes.data();
        qsizetype len = bytes.size();
        trimBytes(p, len);
        if (len == 0)
            return false;
        if (item->get_IsCDATA()) {
            out += "<![CDATA[";
            out.append(bytes);
            out += "]]>";
        } else {
            TfxXMLPr::EncodeBytes(bytes, false, out);
        }
        return true;
    }
    const Variant* v = item->ValueVariant();
    if (!v)
        return false;
    if (v->IsNull() || VarToStr(*v).trimmed().isEmpty())
        return false;
    if (item->get_IsCDATA()) {
        out += "<![CDATA[";
        xtext::appendBytes(out, VarToStr(*v));
        out += "]]>";
    } else {
        xtext::appendBytes(out, Var2XML(*v, false));
    }
    return true;
}

void TXWriter::writeOne(TXItem* item, int level)
{
    line_.clear();
    const bool isText = item->get_IsText() && item->get_Count() == 0;
    if (isText) {
        if (valueText(item, line_))
            WriteLn(line_, level);
        return;
    }
    line_ += '<';
    line_.append(item->NameBytes());
    const char* a = item->AttrBytes().data();
    qsizetype alen = item->AttrBytes().size();
    trimBytes(a, alen);
    if (alen > 0) {
        line_ += ' ';
        line_.append(a, alen);
    }
    if (item->get_Count() > 0) {
        line_ += '>';
        WriteLn(line_, level);
        return;
    }
    const qsizetype open = line_.size();
    line_ += '>';
    if (valueText(item, line_)) {
        line_ += "</";
        line_.append(item->NameBytes());
        line_ += '>';
    } else {
        line_.truncate(open);
        line_ += "/>";
    }
    WriteLn(line_, level);
}

void TXWriter::WriteItem(TXItem* item)
{
    struct Frame {
        TXItem* item;
        int next;
    };
    std::vector<Frame> stack;
    writeOne(item, 0);
    if (item->get_Count() > 0)
        stack.push_back({item, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const int level = int(stack.size());
        if (f.next < f.item->get_Count()) {
            TXItem* child = f.item->get_Items(f.next++);
            writeOne(child, level);
            if (child->get_Count() > 0)
                stack.push_back({child, 0});
            continue;
        }
        line_ = "</";
        line_.append(f.item->NameBytes());
        line_ += '>';
        stack.pop_back();
        WriteLn(line_, level - 1);
    }
    FlushBuffer();
}
