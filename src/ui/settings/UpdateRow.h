#pragma once

#include "ui/settings/UpdateRowPresentation.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace nolvea {

class Updater;

// The updater's state in one line with at most one button: look, retry or install.
class UpdateRow : public QWidget {
    Q_OBJECT

public:
    explicit UpdateRow(Updater& updater, QWidget* parent = nullptr);

private:
    void rebuild();
    void addStatus(const UpdateRowPresentation& look);
    void addButton(const UpdateRowPresentation& look, const std::optional<UpdateRelease>& release);

    Updater& m_updater;
    QHBoxLayout* m_row;
};

} // namespace nolvea
