#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <vector>

namespace nolvea {

// The ten chat back-ends and everything fixed about each. The raw value is stored in the
// settings and inside the per-provider keys, so it never changes.
class AIProvider {
public:
    enum Value {
        lmStudio,
        ollama,
        openRouter,
        groq,
        gemini,
        openAI,
        anthropic,
        custom,
        claudeAccount,
        chatgptAccount,
    };

    // Where the model runs: on this computer (or a server the person names), through a
    // subscription's own app, or in a provider's cloud with an API key.
    enum class Family { local, account, cloud };

    constexpr AIProvider()
        : m_value(lmStudio) {}
    constexpr AIProvider(Value v)
        : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    static const std::array<AIProvider, 10>& allCases();
    // The case whose raw value equals `text` exactly.
    static std::optional<AIProvider> fromRawValue(const QString& text);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString label() const;
    bool isLocal() const;
    bool needsKey() const;
    QString note() const;
    // The provider's API-key page; empty for providers that take no key.
    QUrl keyPage() const;
    // Whether the key can be had without paying (a free tier with a limit).
    bool freeKey() const;
    // The short name on the onboarding's provider chips.
    QString chipName() const;
    Family family() const;
    // The providers of `family`, in the order of their chips.
    static std::vector<AIProvider> inFamily(Family family);

    // The server address used when none is stored (no trailing slash).
    QString defaultServerURL() const;
    // The model used when none is stored.
    QString defaultModel() const;

    // The API base for a typed address: outer "/" and spaces trimmed; the two local servers
    // get "/v1" appended when it is not already there.
    QString apiBase(const QString& serverURL) const;

private:
    Value m_value;
};

} // namespace nolvea
