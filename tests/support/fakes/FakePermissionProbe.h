/*
 * Gives a permission probe whose answers the test sets through public fields, and which counts or
 * records each request made of it. A test can then check both what was asked and the order in
 * which settings pages were opened.
 */
#pragma once

#include "platform/PermissionProbe.h"

#include <QList>
#include <QSet>

namespace nolvea::test {

// Grants what the test says and records the settings pages it was asked to open.
struct FakePermissionProbe final : PermissionProbe {
    // Holds the PermissionKind values converted to int.
    QSet<int> granted;
    bool undetermined = false;
    bool accessibilityAfterRequest = false;
    QList<PermissionKind> opened;
    int microphoneRequests = 0;
    HotkeyBinding binding;

    bool isGranted(PermissionKind k) override { return granted.contains(int(k)); }
    bool microphoneUndetermined() override { return undetermined; }
    void requestMicrophone(std::function<void(bool)> answered) override {
        ++microphoneRequests;
        // Answers yes at once, inside the call, whatever granted holds.
        answered(true);
    }
    bool requestAccessibility() override {
        // When the request succeeds, accessibility is also marked granted, so a later isGranted
        // agrees.
        if (accessibilityAfterRequest) granted.insert(int(PermissionKind::accessibility));
        return accessibilityAfterRequest;
    }
    bool requestInputMonitoring() override { return false; }
    bool openSettings(PermissionKind k) override {
        opened.append(k);
        return true;
    }
    HotkeyBinding hotkeyBinding() override { return binding; }
};

} // namespace nolvea::test
