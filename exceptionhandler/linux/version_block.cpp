// The executable's own version block, from the project version, kept in a section of its own so
// that CFileVersionInfo can read it back from the file.
#include "version_block.h"

#include <cstddef>

extern "C" {
[[gnu::used, gnu::section("veltrane_version")]] const EmbeddedVersionBlock veltrane_version_block =
    make_embedded_version_block(VELTRANE_VERSION_MAJOR, VELTRANE_VERSION_MINOR,
                                VELTRANE_VERSION_PATCH, VELTRANE_VERSION_TWEAK);
}
