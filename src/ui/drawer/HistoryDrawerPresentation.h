#pragma once

#include "core/HistoryEntry.h"
#include "core/HotkeyChoice.h"
#include "ui/shared/HistoryList.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <optional>

namespace nolvea {

class AppSettings;
class HistoryDrawerModel;
class HistoryStore;

// What the drawer's card is drawn from: the whole store, the drawer's own state, the hotkey
// its empty state names, and the day and zone its rows are dated in.
struct HistoryDrawerInputs {
    bool isOpen = false;
    QList<HistoryEntry> entries; // the store's, newest first
    int totalWords = 0;
    QString query;
    std::optional<QUuid> expandedID;
    HotkeyChoice hotkey = HotkeyChoice::fn;
    bool confirmingClear = false; // the clear-all button waits for its second press
    QDateTime now;
    QTimeZone zone = QTimeZone::utc();

    // `confirmingClear` is the header's own: it lives only as long as the card.
    static HistoryDrawerInputs of(const HistoryDrawerModel& model, const HistoryStore& history,
                                  const AppSettings& settings, bool confirmingClear);
};

// The drawer's card as the inputs make it: the header's counts and clear-all, the search's
// clear button, and the day groups with their rows, or the empty state in their place.
struct HistoryDrawerPresentation {
    struct Row {
        HistoryEntry entry;
        QString preview; // the folded row's text, cut to the preview's length
        QString meta;    // kind, application and time
        // What a screen reader says of it: the preview, then kind, application and time.
        QString spoken;
        bool expanded = false;

        bool operator==(const Row&) const = default;
    };
    struct Group {
        QString title;
        QList<Row> rows;

        bool operator==(const Group&) const = default;
    };
    struct ClearButton {
        bool shown = false; // only while there is something to clear
        QString symbol;     // the trash, or none while it asks
        QString title;      // the question while it asks
        bool warns = false; // the question is written in the failure ink
        QString accessibleName;

        bool operator==(const ClearButton&) const = default;
    };

    bool showsCard = false;
    QString counts; // of the whole store, whatever the search
    ClearButton clear;
    QString query;
    bool showsSearchClear = false;
    QList<Group> groups;
    bool showsEmpty = false;
    HistoryList::EmptyState empty;

    bool operator==(const HistoryDrawerPresentation&) const = default;

    static HistoryDrawerPresentation of(const HistoryDrawerInputs& in);
    // The row of `id` among those listed; none when the search leaves it out.
    const Row* row(const QUuid& id) const;
};

} // namespace nolvea
