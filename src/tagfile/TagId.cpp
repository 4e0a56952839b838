#include "tagfile/TagId.h"

namespace {

// Constant-initialised, so it holds 0 before the first tag of the table is constructed.
int nextNumber = 0;

}  // namespace

TagId::TagId(const QenStr&, int id, int)
    : id_(id == kNextNumber ? nextNumber : id)
{
    nextNumber = id_ + 1;
}
