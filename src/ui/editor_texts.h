#pragma once

// The words the review editor itself shows, beside its marks and findings.
namespace tarven::editor_texts {

inline constexpr char redact[] = "Redact";
inline constexpr char redactAll[] = "Redact all findings";
// What a redacted finding becomes, around the kind's identifier: "[redacted: github-token]".
inline constexpr char redactedPrefix[] = "[redacted: ";
inline constexpr char redactedSuffix[] = "]";
// How many findings an editor shows: "1 finding", "3 findings".
inline constexpr char oneFinding[] = "1 finding";
inline constexpr char manyFindings[] = "%1 findings";

}  // namespace tarven::editor_texts
