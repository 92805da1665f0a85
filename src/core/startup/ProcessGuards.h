#pragma once

// What both programs set up before they touch a file.
namespace ProcessGuards {

// A write past the process's file size limit stops the program with SIGXFSZ where the system
// has that limit, possibly halfway through a record. Ignored, the write fails with EFBIG
// instead, and the store takes the record back and says why.
void ignoreFileSizeSignal();

} // namespace ProcessGuards
