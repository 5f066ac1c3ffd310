#pragma once

#include "ui/onboarding/OnboardingPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace nolvea {

class ClockTimer;
class GoogleConnect;
class GoogleStepChevron;
class MCPManager;
class OnboardingSymbolLabel;
class ReplaceTransition;

// "Conecte o Google": the desktop's own Google accounts, when it has a calendar store, and the
// guided set-up of Drive, Docs and Sheets through the person's own OAuth client file.
class GoogleStep : public OnboardingPage {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFileWatch{2000};

    GoogleStep(GoogleConnect& google, MCPManager& mcp, QWidget* parent = nullptr);
    ~GoogleStep() override;

    bool showsDriveSteps() const;
    void setShowDrive(bool show);
    std::optional<QString> recentFile() const { return m_recentFile; }
    std::optional<QString> driveError() const { return m_driveError; }
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    bool isWatchingFiles() const { return bool(m_fileWatch); }
    void connectAccount();
    void importCredentials();
    // The cards' blur from one state to the next, and the Drive card's chevron.
    ReplaceTransition& accountChange() const { return *m_accountChange; }
    ReplaceTransition& driveChange() const { return *m_driveChange; }
    GoogleStepChevron* chevron() const { return m_chevron; }
    // The Drive card's header, one button over its whole row.
    QAbstractButton* driveHeader() const { return m_driveHeader; }
    // "Configurado" beside the header once the Workspace server is set up.
    OnboardingSymbolLabel* configuredMark() const { return m_configured; }
    // What holds the two cards: it scrolls when they are taller than the page.
    QScrollArea* cards() const { return m_scroll; }

protected:
    void appear() override;
    void disappear() override;

private:
    // The screen's sections.
    QWidget* buildAccount(QWidget* body);
    QWidget* buildDrive(QWidget* body);
    void watchServices(MCPManager& mcp);
    void render();
    QWidget* accountCard();
    QWidget* driveCard();
    // The line beside "Entrar com o Google" while the account is awaited.
    void showWaiting();
    QWidget* driveSteps();
    void updateFileWatch();

    GoogleConnect& m_google;
    bool m_connecting = false;
    bool m_showDrive = false;
    std::optional<QString> m_recentFile;
    QString m_email;
    std::optional<QString> m_driveError;
    std::unique_ptr<ClockTimer> m_fileWatch;
    bool m_watchedThisShowing = false;
    QVBoxLayout* m_accountSlot;
    QVBoxLayout* m_driveSlot;
    QWidget* m_accountContent = nullptr;
    // The waiting line and its row, while the account card offers to sign in.
    QPointer<QLabel> m_waiting;
    QPointer<QHBoxLayout> m_waitingRow;
    QWidget* m_driveContent = nullptr;
    int m_accountState = -1;
    int m_driveState = -1;
    ReplaceTransition* m_accountChange;
    ReplaceTransition* m_driveChange;
    OnboardingSymbolLabel* m_configured;
    GoogleStepChevron* m_chevron;
    QAbstractButton* m_driveHeader;
    QScrollArea* m_scroll;
};

} // namespace nolvea
