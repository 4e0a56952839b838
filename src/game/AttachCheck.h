#pragma once

// Result of an attach or remove check: why it failed and the part numbers concerned.
//   1 already installed (its number)   2 attach dependencies missing (them; every attach check sets 2)
//   3 installed dependants (them; every remove check sets 3)   4 the part is Scrap (its number)
//   5 the part's mutual-exclusion set is occupied (the occupying part's number)
// A remove check lists a dependant twice when it also holds a set, so the record keeps twice the 16 entries of
// a dependency list; ids beyond that are dropped.
struct AttachCheck {
    static constexpr int kMaxIds = 32;

    // Every check starts from here.
    void Start(int checkCode)
    {
        code = checkCode;
        count = 0;
    }
    void AddId(int id)
    {
        if (count < kMaxIds)
            partIds[count++] = id;
    }

    int code = 0;
    int partIds[kMaxIds] = {};
    int count = 0;
};
