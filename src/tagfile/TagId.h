#pragma once

#include "foundation/QenStr.h"

// One chunk number of the tag table. The numbers are handed out by a process-wide counter in the order the
// tags are constructed, so the order of the table in Tags.cpp is the file format: a tag inserted in the middle
// of a group renumbers every later tag of that group.
class TagId {
public:
    // Asks for the counter's next number.
    static constexpr int kNextNumber = -666;

    // Takes id, or the counter's value when id is kNextNumber; the counter then continues after the tag's
    // number. The name and the last argument only document the table and are not kept.
    TagId(const QenStr& name, int id, int unused);

    int Id() const { return id_; }

private:
    int id_;
};
