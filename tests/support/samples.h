// Real files written by Renegade boards, kept beside the project in ../shared/samples and
// read from there at test time (never copied into the repository).
#pragma once

#include <string>

namespace quilbex::testing {

// The samples directory (QUILBEX_SAMPLES when set), or "" when it is not there.
std::string SamplesDirectory();

// Why the sample tests are skipped where the samples are absent.
inline constexpr const char* kNoSamplesMessage =
    "the Renegade sample files are not here (../shared/samples beside the project, or "
    "QUILBEX_SAMPLES): the tests on real board files are skipped";

}  // namespace quilbex::testing
