#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileBytes.h"

// The outside test files: public suites of the formats the project reads, kept outside the checkout (the CMake
// variable QUORREL_CORPORA_DIR, by default ../shared/corpora beside the source tree). A test that needs them
// starts with
//     if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
// and, once they are present, expects every file it names to be there.
std::filesystem::path CorporaRoot();
bool CorporaPresent();
std::string CorporaMissingReason();

// Every regular file below folder, at any depth, sorted by path; empty when the folder holds none or is missing.
std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder);
