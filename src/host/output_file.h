// Writing a file of the machine's outputs (screenshots, text dumps, the
// tone log) so that a failure leaves what the path named as it was.
#pragma once
#include <cstddef>

namespace host {

// Writes size bytes as the whole of the file at path; false when they
// could not all be written.
// - No file there, or a regular file (also behind symbolic links): the
//   bytes go to a new file beside it, which is synced and then renamed
//   over it, keeping the old file's permissions.  On a failure the new
//   file is removed and the old one is left as it was.
// - Anything else (a device, a FIFO, a dangling symbolic link): written
//   in place, without truncating; on a failure nothing is removed.
// A call blocked on the output (a FIFO that no one reads) gives up on a
// stop signal when made in a StopEndsWaits scope (stop_signals.h).
bool write_output_file(const char* path, const void* data, size_t size);

} // namespace host
