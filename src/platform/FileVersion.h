#pragma once

#include <QString>

namespace platform {

// Reads the version record that the build puts into our executables (see VersionRecord).
class FileVersion
{
public:
    struct Number
    {
        int major = 0;
        int minor = 0;
        int release = 0;
        int build = 0;
    };

    // Throws PlatformError when the file cannot be read or carries no version record.
    static Number read(const QString& path);
};

} // namespace platform
