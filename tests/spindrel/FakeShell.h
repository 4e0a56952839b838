#pragma once

#include <string>
#include <utility>
#include <vector>

#include "spindrel/model/DocumentShell.h"

// Settings as a test sets them; warnings are recorded instead of shown.
class FakeShell : public DocumentShell {
public:
    bool PairDep() const override { return pairDep; }
    bool SaveCompressed() const override { return saveCompressed; }
    void ShowWarning(const char* text, const char* title) override { warnings.emplace_back(text, title); }

    bool pairDep = false;
    bool saveCompressed = false;
    std::vector<std::pair<std::string, std::string>> warnings;
};
