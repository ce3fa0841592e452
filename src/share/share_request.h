#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "core/command_line.h"
#include "core/packet_policy.h"
#include "platform/bounded_read.h"
#include "platform/qt/extension_host.h"

namespace tarven {

// The most ever read of a piped text or a selection: one byte over the text limit, so that an
// oversized text is noticed without reading all of it.
inline constexpr std::size_t shareInputLimit = PacketPolicy::maxBytes + 1;

// How long reading the piped text may take in all: a writer that neither ends nor fills the
// limit must not keep the sheet empty.
ReadBound standardInputBound();
// How long the program holding the selection may take to hand it over.
ReadBound selectionBound();

// An attachment reading at most `limit` bytes from `fd` on a worker thread, as data, within
// `bound`; the completion arrives on that thread. The attachment's end stops the read and
// waits for its thread; the completion is then not called. It must not be the completion
// that ends it.
std::shared_ptr<ItemProvider> streamAttachment(int fd, std::size_t limit, ReadBound bound);

// The request's items for what the command line asked for:
//   (nothing)    text piped on standard input: one plain-text attachment, loaded as data
//   --selection  the desktop's current text selection, as a string
//   --unreadable-selection  an attachment that fails with the reason the browser withheld it
//   FILE...      each file an attachment that loads as a file URL
// No items when nothing was piped; nullopt when either option comes with anything else.
std::optional<ExtensionHost::Items> shareRequestItems(const CommandLine& line);

}  // namespace tarven
