/*
 * Helpers that each build one settings control bound both ways to AppSettings. The control starts
 * from the current value, writes each change the person makes, and redraws when the setting's
 * change signal fires. toggle and picker block the control's signals while redrawing, and field
 * skips equal text, so showing a value does not write it back.
 */
#pragma once

#include "core/AppSettings.h"
#include "ui/kit/widgets/SegmentedPicker.h"
#include "ui/kit/widgets/SettingsSwitch.h"
#include "ui/kit/widgets/SpokenComboBox.h"
#include "ui/shared/BoundSetting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace nolvea::Bindings {

// Each control shows the setting now, writes it at once on every change by the person, and
// follows it when something else changes it.

inline SettingsSwitch* toggle(AppSettings& s, const BoundSetting<bool>& setting) {
    auto* t = new SettingsSwitch;
    t->setChecked(setting.read(s));
    QObject::connect(t, &SettingsSwitch::toggled, &s,
                     [&s, setting](bool v) { setting.write(s, v); });
    QObject::connect(&s, *setting.changed, t, [t, &s, setting] {
        // Without the blocker, setChecked would emit toggled and write the same value straight
        // back.
        const QSignalBlocker block(t);
        t->setChecked(setting.read(s));
    });
    return t;
}

// A pop-up over `values` shown with `labels`; read aloud by `spoken` where a label carries a
// symbol a screen reader would spell out.
template <typename T>
QComboBox* picker(AppSettings& s, const std::vector<T>& values, const QStringList& labels,
                  int width, T (AppSettings::*get)() const, void (AppSettings::*set)(T),
                  void (AppSettings::*changed)(), const QStringList& spoken = {}) {
    QComboBox* box = nullptr;
    // The spoken box is used only when there is one spoken text per label; the default empty list
    // with any labels gives a plain box.
    if (spoken.size() == labels.size()) {
        auto* read = new SpokenComboBox;
        for (int i = 0; i < labels.size(); ++i)
            read->addItem(labels[i], spoken[i]);
        box = read;
    } else {
        box = new QComboBox;
        box->addItems(labels);
    }
    box->setFixedWidth(width);
    // values is captured by copy, so the caller's vector need not outlive the control.
    auto show = [box, &s, get, values] {
        const QSignalBlocker block(box);
        const auto it = std::find(values.begin(), values.end(), (s.*get)());
        // A value not among values leaves no item selected (index -1).
        box->setCurrentIndex(it == values.end() ? -1 : int(it - values.begin()));
    };
    show();
    // activated comes only from the person's choice, and the index is checked so that -1 or an
    // out-of-range index writes nothing. Example: with values {a, b}, i = 1 writes b.
    QObject::connect(box, &QComboBox::activated, &s, [&s, set, values](int i) {
        if (i >= 0 && i < int(values.size())) (s.*set)(values[size_t(i)]);
    });
    QObject::connect(&s, changed, box, show);
    return box;
}

template <typename T>
SegmentedPicker* segmented(AppSettings& s, const std::vector<T>& values, const QStringList& labels,
                           int width, T (AppSettings::*get)() const, void (AppSettings::*set)(T),
                           void (AppSettings::*changed)()) {
    auto* seg = new SegmentedPicker(labels, width);
    auto show = [seg, &s, get, values] {
        const auto it = std::find(values.begin(), values.end(), (s.*get)());
        seg->setCurrentIndex(it == values.end() ? -1 : int(it - values.begin()));
    };
    show();
    QObject::connect(seg, &SegmentedPicker::activated, &s, [&s, set, values](int i) {
        if (i >= 0 && i < int(values.size())) (s.*set)(values[size_t(i)]);
    });
    QObject::connect(&s, changed, seg, show);
    return seg;
}

inline QLineEdit* field(AppSettings& s, QString (AppSettings::*get)() const,
                        void (AppSettings::*set)(const QString&), void (AppSettings::*changed)(),
                        const QString& placeholder, int width) {
    auto* edit = new QLineEdit;
    edit->setFixedWidth(width);
    edit->setPlaceholderText(placeholder);
    edit->setText((s.*get)());
    QObject::connect(edit, &QLineEdit::textEdited, &s,
                     [&s, set](const QString& v) { (s.*set)(v); });
    QObject::connect(&s, changed, edit, [edit, &s, get] {
        // When the person types, the setting already matches the edit by the time changed fires,
        // so setText, which would move the cursor to the end, is skipped then.
        if (edit->text() != (s.*get)()) edit->setText((s.*get)());
    });
    return edit;
}

} // namespace nolvea::Bindings
