#pragma once
// Profiles of the system data (*.fix.xml beside the program): under conditions on the session (user, profile,
// database, computer) they add whole files, written into the run's folder "fix", or patch catalogue files each time
// one is loaded.
#include "XDoc.h"
#include "client_host_global.h"

#include <vector>

class CLIENT_HOST_EXPORT TXFixData {
public:
    // Reads every profile of the program folder once.
    TXFixData();
    ~TXFixData();
    TXFixData(const TXFixData&) = delete;
    TXFixData& operator=(const TXFixData&) = delete;

    // Applies every collected patch for that file name (without folder, any case) to the loaded root.
    void ApplyPatches(TXItem* root, const QString& fileName) const;
    int PatchCount() const { return int(index_.size()); }

private:
    void process(TXItem* element, IDump* session);
    void writeFile(TXItem* file);

    IPtr<IXDoc> patches_;                                // its root holds the collected "file" elements
    std::vector<std::pair<QString, TXItem*>> index_;     // case-folded file name -> its "file" element, sorted
};

// The run's profile data, read on the first call.
CLIENT_HOST_EXPORT TXFixData* XFixData();
// Frees it; the next call of XFixData reads the profiles again.
CLIENT_HOST_EXPORT void XFixData_Free();

// The patch hook while the unit runs, and the one left behind after it ended (any call is an internal error).
CLIENT_HOST_EXPORT void XFixData_ApplyProc(TXItem* item, const QString& fileName);
CLIENT_HOST_EXPORT void XFixData_DeadProc(TXItem* item, const QString& fileName);
