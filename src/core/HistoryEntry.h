#pragma once

#include "support/RawEnum.h"
#include "support/json/JSONValue.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace nolvea {

// One finished interaction: a dictation, an edit of the selection, or an agent request.
struct HistoryEntry {
    enum class Kind { dictation, edit, agent };

    QUuid id = QUuid::createUuid();
    QDateTime date; // when it finished, UTC
    Kind kind = Kind::dictation;
    QString appName;
    QString transcript;
    QString output;
    // False for a dictation left on the clipboard: nobody was seen to take its paste.
    bool pasted = true;

    // A new entry made now.
    static HistoryEntry make(Kind kind, QString appName, QString transcript, QString output);

    // The six keys of the history file, and "pasted": false for an entry not pasted; the date
    // in whole seconds with "Z".
    JSONValue toJSON() const;
    // Nothing when one of the six keys is missing, of the wrong type, or the kind is unknown;
    // "pasted" may be missing (pasted) but not of another type.
    static std::optional<HistoryEntry> fromJSON(const JSONValue& json);

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

template <> struct RawNames<HistoryEntry::Kind> {
    static constexpr std::array<std::string_view, 3> names{"dictation", "edit", "agent"};
};

} // namespace nolvea
