// The first write of a load that failed for want of room, apart from the load driver so that
// the archive and page readers can be built on their own.

#include <cerrno>

#include "reader/reader_p.h"

namespace kelvo::reader {

namespace {

int& FirstNotWritten() {
    static int error = 0;
    return error;
}

}  // namespace

void NoteNotWritten() { NoteNotWritten(errno); }

void NoteNotWritten(int error) {
    const bool noRoom = error == ENOSPC || error == EDQUOT || error == EFBIG;
    if (noRoom && FirstNotWritten() == 0) FirstNotWritten() = error;
}

int NotWrittenError() { return FirstNotWritten(); }

void ForgetNotWritten() { FirstNotWritten() = 0; }

}  // namespace kelvo::reader
