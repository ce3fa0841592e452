#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarven {

// The type identifier of plain text, used both to test an attachment and to load it.
inline constexpr std::string_view plainTextType = "public.plain-text";

// What an attachment loads as.
struct DataItem {
    std::string bytes;
};
struct URLItem {
    std::string url;
};
using Item = std::variant<std::string, DataItem, URLItem>;

// One attachment of a shared item.
class ItemProvider {
public:
    ItemProvider() = default;
    ItemProvider(const ItemProvider&) = delete;
    ItemProvider& operator=(const ItemProvider&) = delete;
    virtual ~ItemProvider() = default;

    using Completion = std::function<void(std::optional<Item> item, std::exception_ptr error)>;

    // Whether the attachment can supply content of `type`.
    [[nodiscard]] virtual bool hasItemConformingToTypeIdentifier(std::string_view type) const = 0;
    // Loads the attachment as `type`; calls `completion` once, on any thread, with the item or
    // an error (or both, or neither).
    virtual void loadItemForTypeIdentifier(std::string_view type, Completion completion) = 0;
};

// An attachment that offers plain text and nothing else; subclasses say how it loads.
class PlainTextProvider : public ItemProvider {
public:
    [[nodiscard]] bool hasItemConformingToTypeIdentifier(std::string_view type) const final {
        return type == plainTextType;
    }
};

// Anything the host shares; only extension items carry attachments.
class InputItem {
public:
    InputItem() = default;
    InputItem(const InputItem&) = delete;
    InputItem& operator=(const InputItem&) = delete;
    virtual ~InputItem() = default;
};

class ExtensionItem final : public InputItem {
public:
    ExtensionItem() = default;
    explicit ExtensionItem(std::vector<std::shared_ptr<ItemProvider>> list)
        : attachments(std::move(list)) {}
    std::optional<std::vector<std::shared_ptr<ItemProvider>>> attachments;
};

// An error with a domain and a code, as the host receives it when a request is cancelled.
class ExtensionError : public std::exception {
public:
    ExtensionError(std::string domain, int code, std::string description)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)) {}
    [[nodiscard]] const std::string& domain() const noexcept { return domain_; }
    [[nodiscard]] int code() const noexcept { return code_; }
    [[nodiscard]] const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string domain_;
    int code_;
    std::string description_;
};

// One share request, as the host hands it to the extension.
class ExtensionContext {
public:
    ExtensionContext() = default;
    ExtensionContext(const ExtensionContext&) = delete;
    ExtensionContext& operator=(const ExtensionContext&) = delete;
    virtual ~ExtensionContext() = default;

    // The host's items, in the host's order.
    [[nodiscard]] virtual std::vector<std::shared_ptr<InputItem>> inputItems() const = 0;
    // Ends the request as done, returning no items to the host.
    virtual void completeRequest() = 0;
    // Ends the request as cancelled with `error`.
    virtual void cancelRequest(const ExtensionError& error) = 0;
};

}  // namespace tarven
