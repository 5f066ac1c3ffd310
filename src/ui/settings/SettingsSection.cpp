/*
 * Maps each settings section to its stored raw name, its displayed title and its sidebar symbol
 * through one static table of rows, looked up by the enumeration's value. Every lookup goes
 * through row(), so the table's rows must stay in the enumeration's order. allCases() takes the
 * sidebar order from that same table, so adding a section is one more row. rawValue and
 * fromRawValue convert between a section and its stored name, reading it as Latin-1, while titles
 * are read as UTF-8.
 */
#include "ui/settings/SettingsSection.h"

#include "support/Required.h"

namespace nolvea::SettingsSections {

namespace {

// Everything about a section: a new section is one more row.
struct Row {
    Required<SettingsSection> section;
    Required<const char*> raw;
    Required<const char*> title; // UTF-8
    Required<const char*> symbol;
};

// In the sidebar's order, which is the enumeration's.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {.section = SettingsSection::general,
         .raw = "general",
         .title = "Geral",
         .symbol = "gearshape.fill"},
        {.section = SettingsSection::ai, .raw = "ai", .title = "IA", .symbol = "cpu.fill"},
        {.section = SettingsSection::vocabulary,
         .raw = "vocabulary",
         .title = "Vocabulário",
         .symbol = "character.book.closed.fill"},
        {.section = SettingsSection::agent,
         .raw = "agent",
         .title = "Agente",
         .symbol = "sparkles"},
        {.section = SettingsSection::integrations,
         .raw = "integrations",
         .title = "Integrações",
         .symbol = "puzzlepiece.extension.fill"},
        {.section = SettingsSection::about,
         .raw = "about",
         .title = "Sobre",
         .symbol = "info.circle.fill"},
    };
    return table;
}

const Row& row(SettingsSection section) {
    // at() throws std::out_of_range for a section value beyond the table instead of reading past
    // it; with six rows, values 0 to 5 are valid.
    return rows().at(std::size_t(section));
}

} // namespace

const std::vector<SettingsSection>& allCases() {
    // Built once on first use from the table's rows, so the list can never disagree with the table
    // about which sections exist or their order.
    static const std::vector<SettingsSection> cases = [] {
        std::vector<SettingsSection> sections;
        for (const Row& r : rows())
            sections.push_back(r.section);
        return sections;
    }();
    return cases;
}

QString rawValue(SettingsSection section) {
    return QString::fromLatin1(*row(section).raw);
}

std::optional<SettingsSection> fromRawValue(const QString& text) {
    // A linear scan over the sections; the comparison is exact and case-sensitive, so "General"
    // gives nullopt while "general" gives SettingsSection::general.
    for (SettingsSection s : allCases())
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

QString title(SettingsSection section) {
    return QString::fromUtf8(*row(section).title);
}

QString symbol(SettingsSection section) {
    return QString::fromLatin1(*row(section).symbol);
}

} // namespace nolvea::SettingsSections
