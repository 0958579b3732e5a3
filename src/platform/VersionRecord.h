#pragma once

#include <QtGlobal>

namespace platform {

// The version every executable of ours carries, in an ELF section of its own so that
// FileVersion can find it in any file without running it. The layout is fixed: the
// marker, then the four numbers as 32-bit integers in the file's byte order.
struct VersionRecord
{
    static constexpr const char* kSection = ".gavinet_version";
    static constexpr int kMarkerSize = 16;
    // Fifteen characters and the terminating zero fill the marker exactly.
    static constexpr char kMarker[kMarkerSize] = "GAVINET-VERSION";

    char marker[kMarkerSize];
    quint32 major;
    quint32 minor;
    quint32 release;
    quint32 build;
};

static_assert(sizeof(VersionRecord) == VersionRecord::kMarkerSize + 4 * sizeof(quint32));

} // namespace platform
