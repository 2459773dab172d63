// MapArchiveReader: one named inner file of a map archive, read whole through the
// archive library's entry points. An empty buffer is the only failure it reports.
#pragma once

#include "base/ByteBuffer.h"
#include "base/Text.h"
#include "map/StormApi.h"

#include <cstdint>
#include <string>

namespace quorvell {

class MapArchiveReader {
  public:
    explicit MapArchiveReader(StormApi& api) : api_(api) {}

    // The inner file's bytes; the empty buffer when the archive or the inner file does
    // not open or the reported size is 0 or less. When the read stores fewer bytes than
    // the size, the rest of the buffer stays zero.
    ByteBuffer readInnerFile(const Text& mapPath, const Text& innerName);

    // The same bytes, with the same calls to the library, stored in `bytes` (its old
    // contents replaced; empty when readInnerFile gives the empty buffer). The read goes
    // straight into the string's storage, which a large file asks to have on large
    // pages, so that the caller can transcode it in place and keep it as a Text.
    void readInnerFile(const Text& mapPath, const Text& innerName, std::string& bytes);

  private:
    // The call sequence of both reads: `storage(size)` gives where the read stores the
    // size the library reported (null for no storage, which is then passed as null).
    template <typename Storage>
    void read(const Text& mapPath, const Text& innerName, Storage&& storage);

    StormApi& api_;
};

} // namespace quorvell
