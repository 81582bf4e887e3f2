// Failures whose cause lies with the system rather than the statement (a failed disk, a file system
// made read-only, the file-size limit, the limit of open files), in the words the update tells them.
#pragma once

#include "pelvar/mrv_string.h"

namespace pelvar::update {

// The cause of a failed file operation by the system's error number (errno): "the disk failed to
// read or write it", "its file system has become read-only", "it has reached the largest size a
// file may have here (the file-size limit)", "the disk is full"; empty for other numbers.
MrvString SystemCauseWords(int systemError);

// Every write of the update needs a file of its own (a journal), so once the process can open no
// more (a failure at the limit: AtOpenFilesLimit) the update stops. The first note of a run tells
// it in one line, as the cause; after it the update connects to nothing more, runs nothing more,
// and tells nothing more that follows from it.
void NoteDescriptorLimit();
bool DescriptorLimitReached();
// A new update run starts without the note.
void ForgetDescriptorLimit();

}  // namespace pelvar::update
