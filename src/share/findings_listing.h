#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/findings.h"
#include "platform/extension_context.h"

namespace tarven {

// What finds the findings in a text; findFindings, or a stand-in.
using Detector = std::function<std::vector<Finding>(std::string_view text)>;

// `tarven-share --list-findings`: loads `input` (null when nothing was piped) as the sheet
// would, waiting for its load on the calling thread, and prints one JSON line on `out` for each
// finding that `detect` reports in an accepted text, with the line and column it starts at. A text
// the sheet would refuse prints the sheet's sentence on `err` instead. Returns the exit status: 0
// for an accepted text, with or without findings, 1 for a refused one.
int listFindings(const std::shared_ptr<ItemProvider>& input, std::FILE* out, std::FILE* err,
                 const Detector& detect = findFindings);

}  // namespace tarven
