// Compiled straight into each executable (not into a library, where the linker would drop
// it as unreferenced), so that every program file carries the version set by the build.
#include "platform/VersionRecord.h"

namespace {

[[gnu::used, gnu::section(".gavinet_version")]] constexpr platform::VersionRecord kProgramVersion = {
    {'G', 'A', 'V', 'I', 'N', 'E', 'T', '-', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '\0'},
    GAVINET_VERSION_MAJOR,
    GAVINET_VERSION_MINOR,
    GAVINET_VERSION_RELEASE,
    GAVINET_VERSION_BUILD,
};

constexpr bool markerMatches()
{
    for (int i = 0; i < platform::VersionRecord::kMarkerSize; ++i)
        if (kProgramVersion.marker[i] != platform::VersionRecord::kMarker[i]) return false;
    return true;
}
static_assert(markerMatches(), "FileVersion looks for VersionRecord::kMarker");

} // namespace
