#pragma once

// The sentences the handoff core raises, word for word as the user sees them.
namespace tarven::core_texts {

// The text rule.
inline constexpr char blankText[] = "Add or share nonempty plain text before continuing.";
inline constexpr char nulCharacter[] = "NUL characters are not accepted.";
inline constexpr char tooLong[] = "Text exceeds the 64 KiB review limit.";

// The URL check.
inline constexpr char unofficialURL[] =
    "Only valid exact HTTPS links on official destination hosts are accepted, without "
    "credentials or nonstandard ports.";

// The store.
inline constexpr char groupUnavailable[] =
    "The shared app group is unavailable. Check the app and Share Extension entitlements.";
inline constexpr char notBounded[] = "The pending shared packet is not a bounded regular file.";
inline constexpr char tooLarge[] = "The shared packet is too large.";
inline constexpr char notUtf8[] = "Only UTF-8 plain text can be saved.";
inline constexpr char foreignPacket[] =
    "The pending shared packet belongs to another user and was not read.";

}  // namespace tarven::core_texts
