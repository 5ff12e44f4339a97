#pragma once
// The storage block of items read from one text: the text itself and an arena from which the items and their
// children lists are allocated. Each item that points into the block holds one reference on it.
#include "XDoc.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace xdoc_detail {

struct XBlock {
    int refs = 0;
    QByteArray text;
    std::vector<char*> chunks;
    char* cur = nullptr;
    size_t left = 0;
    size_t chunkSize;

    explicit XBlock(QByteArray&& source) : text(std::move(source))
    {
        // Items take roughly as many bytes as the text they come from; a few large chunks keep the slack small.
        chunkSize = qBound<size_t>(size_t(16) << 10, size_t(text.size()) / 4, size_t(4) << 20);
    }
    ~XBlock()
    {
        for (char* c : chunks)
            std::free(c);
    }

    void* alloc(size_t n)
    {
        n = (n + 7) & ~size_t(7);
        if (n > left) {
            const size_t size = qMax(chunkSize, n);
            char* chunk = static_cast<char*>(std::malloc(size));
            if (!chunk)
                throw std::bad_alloc();
            chunks.push_back(chunk);
            cur = chunk;
            left = size;
        }
        void* r = cur;
        cur += n;
        left -= n;
        return r;
    }

    void addRef() { ++refs; }
    void release()
    {
        if (--refs == 0)
            delete this;
    }
};

}  // namespace xdoc_detail

namespace xdoc_detail {
enum class AttrScan { Done, Found, Bad };
// The next attribute of an attribute text: name, stored (encoded) value, start and length of its whole text. Values
// stand in double quotes or apostrophes; a required prefix (the "@" of path conditions, which keep to double
// quotes) must stand before the name. On Bad, pos is at the fault.
AttrScan scanAttr(QByteArrayView text, qsizetype& pos, QByteArrayView& name, QByteArrayView& value, qsizetype& start,
                  qsizetype& length, const char* prefix = nullptr);
// The same, failing on malformed text with the attribute-text error.
bool extractAttr(QByteArrayView text, qsizetype& pos, QByteArrayView& name, QByteArrayView& value, qsizetype& start,
                 qsizetype& length, const char* prefix = nullptr);
[[noreturn]] void attrFormatError(QByteArrayView text);
// A name the attribute syntax accepts: not empty, no white space, no quote, "<", ">", "&", "=" or "/".
bool isAttrName(QByteArrayView name);
// Checks a whole attribute text as it is read: every attribute well formed, every reference in a value known, no
// name twice (without regard to case). Returns the offset of the first fault, with its detail, or -1.
qsizetype checkAttrList(QByteArrayView text, QString& detail, QByteArray& scratch);
// Decodes the reference at p (p[0] is "&"; a numeric one runs to the next ";" or to end) and appends its character
// in the single-byte code page. Returns the position behind it, or nullptr for an unknown reference.
const char* decodeRef(const char* p, const char* end, QByteArray& out);
// The decoding error's text for the unknown reference at p.
QString badRefText(const char* p, const char* end);
}  // namespace xdoc_detail
