// Feeds arbitrary bytes to the XML reader, then walks and writes what it read: any input must end in a tree or in
// an error of the system, never in a crash or a hang; and every attribute list that the reader let in must read.
#include "XMLPr.h"

#include <QBuffer>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXItem item;
    try {
        TXReader reader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        reader.ReadItem(&item);
    } catch (const Exception&) {
        // a format error; the part read stays in the tree and is walked and written below as well
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SaveXData(&item, true, &out);
    std::vector<TXItem*> work{&item};
    while (!work.empty()) {
        TXItem* it = work.back();
        work.pop_back();
        IPtr<IDump> attrs;
        it->GetAttrList(attrs);  // raises (and so fails the run) on a list the reader should have refused
        it->get_Value();
        for (int i = 0; i < it->get_Count(); ++i)
            work.push_back(it->get_Items(i));
    }
    return 0;
}
