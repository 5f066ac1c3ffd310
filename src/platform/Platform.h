#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace nolvea {

// The registry of host services: one implementation of each interface in src/platform.
// `main` installs the Linux ones at start; tests install fakes. The logic asks for an
// interface by type: `Platform::get<Clipboard>()`.
class Platform {
public:
    template <typename Interface> static void install(std::shared_ptr<Interface> impl) {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        const std::type_index key(typeid(Interface));
        r.makers.erase(key);
        r.items[key] = std::static_pointer_cast<void>(impl);
    }

    // An implementation made by `make` when it is first asked for, once, on the asking thread;
    // when `make` gives nothing, none is installed. `make` must not use the registry.
    template <typename Interface>
    static void installOnFirstUse(std::function<std::shared_ptr<Interface>()> make) {
        auto maker = std::make_shared<Maker>();
        maker->make = [make = std::move(make)] { return std::static_pointer_cast<void>(make()); };
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        const std::type_index key(typeid(Interface));
        r.items.erase(key);
        r.makers[key] = std::move(maker);
    }

    template <typename Interface> static void uninstall() {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.items.erase(std::type_index(typeid(Interface)));
        r.makers.erase(std::type_index(typeid(Interface)));
    }

    // The installed implementation, or nullptr when none is.
    template <typename Interface> static std::shared_ptr<Interface> find() {
        auto& r = registry();
        const std::type_index key(typeid(Interface));
        std::shared_ptr<Maker> maker;
        {
            std::lock_guard lock(r.mutex);
            if (auto it = r.items.find(key); it != r.items.end())
                return std::static_pointer_cast<Interface>(it->second);
            auto it = r.makers.find(key);
            if (it == r.makers.end()) return nullptr;
            maker = it->second;
        }
        // Made outside the lock: loading it may take a while, and others may ask meanwhile.
        std::call_once(maker->once, [&] { maker->made = maker->make(); });
        return std::static_pointer_cast<Interface>(maker->made);
    }

    // The installed implementation; a missing one is a wiring fault of the program.
    template <typename Interface> static Interface& get() {
        auto p = find<Interface>();
        if (!p) qFatal("Platform: no implementation installed for %s", typeid(Interface).name());
        return *p;
    }

    // Removes everything (tests).
    static void reset() {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.items.clear();
        r.makers.clear();
    }

private:
    struct Maker {
        std::once_flag once;
        std::function<std::shared_ptr<void>()> make;
        std::shared_ptr<void> made;
    };
    struct Registry {
        std::mutex mutex;
        std::unordered_map<std::type_index, std::shared_ptr<void>> items;
        std::unordered_map<std::type_index, std::shared_ptr<Maker>> makers;
    };
    static Registry& registry();
};

} // namespace nolvea
