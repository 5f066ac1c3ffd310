#pragma once

#include "core/HistoryEntry.h"
#include "ui/drawer/HistoryDrawerPresentation.h"
#include "ui/kit/motion/SpringValue.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace nolvea {

class ClampedLabel;
class DrawerTextMeasures;

class FrameDriver;
class GlassButton;
class HistoryConversationView;
class ReplaceTransition;
class RevealBox;
class WidthMotion;
class WidgetTransition;

// One history entry in the drawer: a header (badge, preview, time) that expands the row in
// place into its conversation, with copy and delete.
class DrawerRow : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> toggle;
        std::function<void()> remove;
        std::function<void()> copied; // the copy button was used
    };

    // Comes folded; `setExpanded` unfolds it. Its texts' measures are kept in
    // `textMeasures` when given, for the rows made after it.
    DrawerRow(const HistoryDrawerPresentation::Row& row, Actions actions,
              std::shared_ptr<DrawerTextMeasures> textMeasures = {}, QWidget* parent = nullptr);

    const HistoryEntry& entry() const { return m_entry; }
    // Unfolds or folds the conversation; `animated` false shows it as it ends up.
    void setExpanded(bool expanded, bool animated = true);
    bool isExpanded() const { return m_expanded; }
    // A row made again for an entry copied before says so; called before it first unfolds.
    void markCopied();
    // What Tab stops at in the row, in order: the header, then copy and delete while unfolded.
    QList<QWidget*> tabStops() const;

    ClampedLabel* preview() const { return m_preview; }
    QLabel* meta() const { return m_meta; }
    QWidget* header() const { return m_header; }
    HistoryConversationView* conversation() const { return m_conversation; }
    GlassButton* copyButton() const { return m_copy; }
    // "Copiar" giving way to "Copiado": the labels cross-fade as the width follows.
    ReplaceTransition* copyChange() const { return m_copyChange; }
    WidthMotion* copyWidth() const { return m_copyWidth; }
    GlassButton* deleteButton() const { return m_delete; }
    // The conversation's box while it unfolds, shows or folds away; none once folded.
    RevealBox* detail() const;
    // The chevron's turn in degrees and the fill's opacity, as drawn now.
    double chevronAngle() const;
    double fill() const { return m_fill.value(); }

protected:
    void paintEvent(QPaintEvent*) override;
    // Up, Down, Home and End on the row's buttons go to the list, which moves between rows.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void refresh();
    void buildDetail(bool animated);
    void dropDetail(bool animated);
    void animateDecorations();
    bool step(double dt);

    HistoryEntry m_entry;
    Actions m_actions;
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_focused = false; // the header has the keyboard: shown as hovering is
    bool m_copied = false;
    QWidget* m_header;
    ClampedLabel* m_preview;
    QLabel* m_meta;
    QWidget* m_chevron;
    FrameDriver* m_driver;
    SpringValue m_fill, m_chevronOpacity, m_chevronTurn;
    RevealBox* m_detail = nullptr; // the unfolded conversation
    WidgetTransition* m_detailMotion = nullptr;
    QPointer<RevealBox> m_folding; // one folding away
    HistoryConversationView* m_conversation = nullptr;
    GlassButton* m_copy = nullptr;
    ReplaceTransition* m_copyChange = nullptr;
    WidthMotion* m_copyWidth = nullptr;
    GlassButton* m_delete = nullptr;
};

} // namespace nolvea
