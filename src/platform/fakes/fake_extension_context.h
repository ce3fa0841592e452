#pragma once

// A share request made by a test: any list of items, attachments that answer as the test says,
// and a record of how the request ended.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/extension_context.h"

namespace tarven::fakes {

// An attachment conforming to the given types; its load waits until the test completes it.
class FakeItemProvider final : public ItemProvider {
public:
    explicit FakeItemProvider(std::set<std::string, std::less<>> types)
        : types_(std::move(types)) {}

    bool hasItemConformingToTypeIdentifier(std::string_view type) const override {
        ++tests;
        return types_.contains(type);
    }
    void loadItemForTypeIdentifier(std::string_view type, Completion completion) override {
        loadedTypes.emplace_back(type);
        pending = std::move(completion);
    }
    // Delivers the load's result, as the platform would, on the calling thread.
    void complete(std::optional<Item> item, std::exception_ptr error = nullptr) {
        auto completion = std::move(pending);
        pending = nullptr;
        completion(std::move(item), std::move(error));
    }

    mutable int tests = 0;
    std::vector<std::string> loadedTypes;
    Completion pending;

private:
    std::set<std::string, std::less<>> types_;
};

// Something shared that is not an extension item.
class FakeOtherItem final : public InputItem {};

class FakeExtensionContext final : public ExtensionContext {
public:
    [[nodiscard]] std::vector<std::shared_ptr<InputItem>> inputItems() const override {
        return items;
    }
    void completeRequest() override { ++completions; }
    void cancelRequest(const ExtensionError& error) override { cancellations.push_back(error); }

    std::vector<std::shared_ptr<InputItem>> items;
    int completions = 0;
    std::vector<ExtensionError> cancellations;
};

inline std::shared_ptr<FakeItemProvider> plainTextAttachment() {
    return std::make_shared<FakeItemProvider>(
        std::set<std::string, std::less<>>{"public.plain-text"});
}

inline std::shared_ptr<FakeItemProvider> imageAttachment() {
    return std::make_shared<FakeItemProvider>(std::set<std::string, std::less<>>{"public.image"});
}

}  // namespace tarven::fakes
