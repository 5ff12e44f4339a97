#pragma once
// A fresh database for the test binary that asks for one: the template made from db/ at build time, copied into a
// temporary folder of this process on first use and removed when the process ends. Binaries that never ask pay nothing.
#include <QString>

// The file path of this process's database (embedded: open it as a plain path).
QString TestDatabasePath();
// A further fresh copy under another file name in the same folder, for tests that need two databases.
QString NewTestDatabase(const QString& fileName);
// The temporary folder of this process (created on first use).
QString TestTempDir();
