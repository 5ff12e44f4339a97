// Feeds arbitrary bytes to the XML reader, then walks and writes what it read: any input must end in a tree or in
// an error of the system, never in a crash or a hang.
#include "XMLPr.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXItem item;
    try {
        TXReader reader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        reader.ReadItem(&item);
    } catch (const Exception&) {
        // a format error; the part read stays in the tree and is written below as well
    }
    try {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        SaveXData(&item, true, &out);
        IPtr<IDump> attrs;
        item.GetAttrList(attrs);
        for (int i = 0; i < item.get_Count(); ++i)
            item.get_Items(i)->get_Value();
    } catch (const Exception&) {
        // attribute texts are checked when they are first read
    }
    return 0;
}
