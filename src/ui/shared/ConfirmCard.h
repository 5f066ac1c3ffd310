#pragma once

#include "ui/shared/ControllerAccess.h"

#include "core/ActionPreview.h"
#include "support/Clock.h"
#include "ui/shared/ConfirmCardRules.h"
#include "ui/shared/ConfirmCardStyle.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLayout;

namespace nolvea {

class AppState;
class Bounce;
class FrameDriver;
class DraftEditor;
class EmailComposerView;
class GlassButton;
class SymbolBadge;

// The confirmation of an agent action: what will be done, an editor for its one editable
// value, and Cancelar / Confirmar. Escape declines and Return approves (in the island's editor,
// where Return breaks the line, Ctrl+Return), but not in the first moments after the card
// appears. Tab goes from the editor to the buttons and back.
class ConfirmCard : public QWidget {
    Q_OBJECT

public:
    ConfirmCard(ActionPreview action, AppState& state, ControllerAccess controller,
                QWidget* parent = nullptr);
    ConfirmCard(ActionPreview action, AppState& state, ControllerAccess controller,
                ConfirmCardStyle style, QWidget* parent = nullptr);

    const ActionPreview& action() const { return m_action; }
    const ConfirmCardStyle& style() const { return m_style; }
    // The request the card answers, in the island's style; none otherwise.
    QLabel* request() const { return m_request; }
    SymbolBadge* badge() const { return m_icon; }
    QLabel* title() const { return m_title; }
    const QList<QLabel*>& detailLabels() const { return m_details; }
    DraftEditor* editor() const { return m_editor; }
    // The e-mail composer that takes the whole card when the action sends an e-mail.
    ~ConfirmCard() override;

    EmailComposerView* composer() const { return m_composer; }
    GlassButton* cancelButton() const { return m_cancel; }
    GlassButton* confirmButton() const { return m_confirm; }
    // The key that confirms from the editor, where no "Confirmar" button says it.
    QLabel* keyHint() const { return m_keyHint; }

    // Seconds since the card appeared, while its entrance plays; negative before and after.
    double entranceElapsed() const { return m_entrance; }
    Bounce* iconBounce() const { return m_bounce; }

    // Gives the keyboard to the editor, or to the card for its keys.
    void takeFocus();

    // An e-mail card asks for no more than its host can show (the style's most); the body
    // yields.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The card's sections, top to bottom.
    QWidget* buildComposer();
    QWidget* buildRequest();
    QLayout* buildHeader();
    QWidget* buildEditor();
    QLayout* buildActions();
    bool keysAccepted() const;
    bool stepEntrance(double dt);
    void applyEntrance();
    void approve();
    void decline();
    void handKeyboardBack();

    ActionPreview m_action;
    ConfirmCardStyle m_style;
    AppState& m_state;
    ControllerAccess m_controller;
    Clock::Duration m_shownAt{-1};
    QLabel* m_request = nullptr;
    SymbolBadge* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QList<QLabel*> m_details;
    QList<ConfirmDetailLine> m_lines;
    FrameDriver* m_driver = nullptr;
    Bounce* m_bounce = nullptr;
    double m_entrance = -1;
    bool m_appeared = false;
    DraftEditor* m_editor = nullptr;
    EmailComposerView* m_composer = nullptr;
    GlassButton* m_cancel = nullptr;
    GlassButton* m_confirm = nullptr;
    QLabel* m_keyHint = nullptr;
};

} // namespace nolvea
