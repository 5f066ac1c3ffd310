/*
 * Tests check LinuxPermissionProbe against the live X11 session. Input monitoring follows DISPLAY,
 * accessibility follows the accessibility bus switch set through AtspiAccessibilityReader, and
 * openSettings launches the settings page picked from XDG_CURRENT_DESKTOP. ScopedEnv changes one
 * environment variable for a scope and puts back what was there, so each case leaves the
 * environment as it found it.
 */
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/LinuxPermissionProbe.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // m_had is read apart from m_old because qgetenv gives an empty array both for an unset
    // variable and for one set to empty. A null value unsets the variable instead of setting it
    // empty.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // A variable that existed gets its old bytes back, even if they were empty; one that did not
    // exist is removed again.
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(LinuxPermissionProbe, ReadsTheSessionAsItIs) {
    LinuxPermissionProbe probe;
    EXPECT_TRUE(probe.isGranted(PermissionKind::inputMonitoring));
    EXPECT_TRUE(probe.requestInputMonitoring());
    {
        // QByteArray() is null, so DISPLAY is removed, not emptied. The scope ends before the
        // microphone check, so the destructor restores DISPLAY first.
        ScopedEnv noDisplay("DISPLAY", QByteArray());
        EXPECT_FALSE(probe.isGranted(PermissionKind::inputMonitoring));
    }
    if (qEnvironmentVariableIsSet("PULSE_SERVER")) {
        EXPECT_TRUE(
            probe.isGranted(PermissionKind::microphone)); // the session's virtual microphone
    }
}

TEST(LinuxPermissionProbe, AccessibilityIsTheBusSwitch) {
    if (!AtspiAccessibilityReader::busRuns()) NOLVEA_MISSING("the accessibility bus");
    LinuxPermissionProbe probe;
    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(false));
    EXPECT_FALSE(probe.isGranted(PermissionKind::accessibility));
    EXPECT_TRUE(probe.requestAccessibility());
    EXPECT_TRUE(probe.isGranted(PermissionKind::accessibility));
    AtspiAccessibilityReader::setEnabled(false);
}

TEST(LinuxPermissionProbe, OpensTheDesktopsOwnPageOrNothing) {
    // A settings program on PATH that notes how it was called.
    const QString bin = test::home() + "/bin";
    QDir().mkpath(bin);
    const QString noted = test::home() + "/called";
    // Each script appends "$0 $*", that is, its own path followed by its arguments, for example
    // ".../bin/systemsettings kcm_access". That is why the check below uses endsWith on the case's
    // call.
    for (const char* name : {"gnome-control-center", "systemsettings"}) {
        QFile script(bin + "/" + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$0 $*\" >> %1\n").arg(noted).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Putting bin first on PATH makes these scripts win over any installed settings program with
    // the same name.
    ScopedEnv path("PATH", bin.toUtf8() + ":" + qgetenv("PATH"));
    LinuxPermissionProbe probe;
    struct Case {
        QByteArray desktop;
        PermissionKind kind;
        bool opens;
        QString call;
    };
    // "ubuntu:GNOME" shows that a colon-separated desktop list still picks GNOME's page. The last
    // three cases must open nothing: a kind with no page, a desktop with no mapping, and an unset
    // variable.
    const QList<Case> cases{
        {"GNOME", PermissionKind::microphone, true, "gnome-control-center sound"},
        {"ubuntu:GNOME", PermissionKind::accessibility, true,
         "gnome-control-center universal-access"},
        {"KDE", PermissionKind::microphone, true, "systemsettings kcm_pulseaudio"},
        {"KDE", PermissionKind::accessibility, true, "systemsettings kcm_access"},
        {"GNOME", PermissionKind::inputMonitoring, false, ""},
        {"XFCE", PermissionKind::microphone, false, ""},
        {QByteArray(), PermissionKind::accessibility, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop.toStdString());
        // The note is removed before each case, so a line left by an earlier case cannot satisfy
        // this one.
        QFile::remove(noted);
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(probe.openSettings(c.kind), c.opens);
        if (!c.opens) continue;
        QFile file(noted);
        // The settings program runs without being waited for, so the test polls until the script
        // has written its line.
        ASSERT_TRUE(test::spinUntil([&] { return file.exists() && file.size() > 0; }));
        file.open(QIODevice::ReadOnly);
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).trimmed().endsWith(c.call));
    }
}

} // namespace
