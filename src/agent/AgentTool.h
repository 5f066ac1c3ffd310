#pragma once

#include "ai/ToolSpec.h"
#include "core/ActionPreview.h"
#include "support/CancelToken.h"
#include "support/json/JSONValue.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace nolvea {

// One function the model may call. Native tools and MCP servers build these; the agent loop
// reads them and never changes them.
struct AgentTool {
    // read: never confirmed, its errors go back to the model; action: confirmed, its errors
    // end the run; light: like action but never confirmed.
    enum class Kind { read, action, light };

    QString name{};
    QString description{};
    JSONValue parameters{}; // JSON Schema, normally `Schema::object`
    Kind kind = Kind::read;
    QString symbol{};   // icon name shown while it works
    QString progress{}; // status text shown while it works
    QString group{};    // heading in the settings window
    std::optional<QString> editableKey{};
    bool alwaysConfirm = false;
    // Synchronous and infallible: the confirmation card and the dry run's title.
    std::function<ActionPreview(const JSONValue& args)> preview{};
    // Refuses, before any card, arguments the tool could never carry out: throws `ToolError`
    // with the reason. Optional.
    std::function<void(const JSONValue& args)> check{};
    // Does the work on the main thread; throws `ToolError` (or any error) on failure.
    std::function<QCoro::Task<QString>(JSONValue args)> run{};
    // The same work for a turn that can be cancelled, set by work that can stop midway: it
    // stops when `cancel` fires and throws `Cancelled`.
    std::function<QCoro::Task<QString>(JSONValue args, CancelToken cancel)> stoppableRun{};

    // Does the work, stoppable when the tool allows it.
    QCoro::Task<QString> perform(JSONValue args, CancelToken cancel) const {
        if (stoppableRun) return stoppableRun(std::move(args), std::move(cancel));
        return run(std::move(args));
    }

    // How the model is offered it.
    ToolSpec spec() const { return {QStringLiteral("function"), {name, description, parameters}}; }
};

} // namespace nolvea
