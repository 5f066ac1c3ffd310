/*
 * A widget view over AccountRowModel. The model holds the account state and runs the async work,
 * and the row re-renders on each changed signal. render rebuilds the control strip from that
 * state: a busy bar with its message, install help with a recheck, a logout button, or a login
 * button. It also updates the detail text, the install command and the error label. The first
 * status load starts detached from the constructor.
 */
#include "ui/shared/AccountRow.h"

#include "support/Detached.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/shared/AccountRowModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nolvea {

AccountRow::AccountRow(AIProvider provider, std::function<void()> onChange, QWidget* parent)
    : QWidget(parent)
    , m_model(new AccountRowModel(provider, std::move(onChange), this)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_controls = new QWidget;
    m_controls->setAccessibleName(QStringLiteral("Conta"));
    m_controlsLayout = new QHBoxLayout(m_controls);
    m_controlsLayout->setContentsMargins(0, 0, 0, 0);
    m_controlsLayout->setSpacing(8);
    m_row = new SettingRow(QStringLiteral("Conta"), m_model->detail(), m_controls);
    stack->addWidget(m_row);
    m_install =
        SettingsText::label({}, SettingsText::systemFont(11, QFont::Normal, true), Brand::suave());
    // Selectable so the install command can be copied into a terminal.
    m_install->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(m_install);
    m_error = SettingsText::label({}, SettingsText::systemFont(11), Brand::erro());
    stack->addWidget(m_error);
    connect(m_model, &AccountRowModel::changed, this, &AccountRow::render);
    // The first render shows the model's state before any status has arrived.
    render();
    // Dropped if the row goes first.
    detach(m_model->reload(), QStringLiteral("Conta: estado"));
}

void AccountRow::setProvider(AIProvider provider) {
    // The model emits changed only when the tool changes, so this render covers a switch between
    // providers of the same tool.
    m_model->setProvider(provider);
    render();
}

void AccountRow::render() {
    while (QLayoutItem* item = m_controlsLayout->takeAt(0)) {
        // The button pressed may be among them.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto& account = m_model->account();
    const auto cli = m_model->tool();
    auto button = [this](const QString& text, SiteKit::Kind kind, auto action) {
        auto* b = SiteButton::small(text, kind);
        connect(b, &QAbstractButton::clicked, this, action);
        m_controlsLayout->addWidget(b);
    };
    // Busy takes precedence over every other state. With no status yet, no controls are added.
    if (const auto& busy = m_model->busy()) {
        auto* spin = new QProgressBar;
        // A 0..0 range makes the progress bar indeterminate.
        spin->setRange(0, 0);
        spin->setFixedSize(40, 6);
        spin->setTextVisible(false);
        spin->setAccessibleName(*busy);
        m_controlsLayout->addWidget(spin);
        m_controlsLayout->addWidget(
            SettingsText::label(*busy, SettingsText::systemFont(12), Brand::suave()));
    } else if (account && !account->installed) {
        m_controlsLayout->addWidget(SettingsText::link(QStringLiteral("Como instalar"),
                                                       AccountRowModel::installPage(cli), 12));
        button(QStringLiteral("Verificar de novo"), SiteKit::Kind::secondary,
               [this] { detach(m_model->recheck(), QStringLiteral("Conta: estado")); });
    } else if (account && account->loggedIn) {
        button(QStringLiteral("Sair"), SiteKit::Kind::secondary, [this] { confirmLogout(); });
    } else if (account) {
        button(QStringLiteral("Entrar com a conta"), SiteKit::Kind::primary,
               [this] { m_model->login(); });
    }
    m_row->setDetail(m_model->detail());
    const bool missing = account && !account->installed;
    // The text is always refreshed, but it is shown only when the tool is missing.
    m_install->setText(QStringLiteral("No Terminal: ") + AccountRowModel::installCommand(cli));
    m_install->setVisible(missing);
    m_error->setText(m_model->error().value_or(QString()));
    m_error->setVisible(m_model->error().has_value());
}

void AccountRow::confirmLogout() {
    // Opened with open(), so the dialog does not block, and WA_DeleteOnClose frees it when it
    // closes.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Sair da conta?"),
                                m_model->logoutMessage(), QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* leave = box->addButton(QStringLiteral("Sair"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Return must not log out by accident: the safe answer is the default.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // If the model is gone by the time the dialog finishes, the answer is ignored.
    QPointer<AccountRowModel> model(m_model);
    connect(box, &QMessageBox::finished, this, [box, leave, model] {
        if (model && box->clickedButton() == leave) model->logout();
    });
    box->open();
}

} // namespace nolvea
