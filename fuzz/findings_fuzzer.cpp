// Any bytes give findings inside the text, ordered, not overlapping, of known kinds, and the same
// findings when the text is found again at another place in memory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/findings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<tarven::Finding> findings = tarven::findFindings(text);
    std::size_t lastEnd = 0;
    for (const tarven::Finding& finding : findings) {
        if (finding.start < lastEnd || finding.start >= finding.end || finding.end > size) {
            std::abort();
        }
        const tarven::FindingKind* kind = tarven::findingKind(finding.kind);
        if (kind == nullptr || kind->confidence != finding.confidence)
            std::abort();
        lastEnd = finding.end;
    }
    // The vector pass reads blocks by address: a copy one byte further on must read the same.
    const std::string shifted = " " + std::string(text);
    const std::vector<tarven::Finding> again =
        tarven::findFindings(std::string_view(shifted).substr(1));
    if (again != findings)
        std::abort();
    return 0;
}
