#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace nolvea {

// The sections of the settings window, in the sidebar's order.
enum class SettingsSection { general, ai, vocabulary, agent, integrations, about };

namespace SettingsSections {

// Every section, in the sidebar's order.
const std::vector<SettingsSection>& allCases();
QString rawValue(SettingsSection section);
// The section whose raw value is exactly `text`.
std::optional<SettingsSection> fromRawValue(const QString& text);
QString title(SettingsSection section);
QString symbol(SettingsSection section);

} // namespace SettingsSections

} // namespace nolvea
