// The settings pictures of the developer modes and the live settings pane tell one truth about
// the speech engine: the one the application would use, a model on disk or not.
#include "app/DevPlatform.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "platform/Platform.h"
#include "platform/SpeechEngine.h"
#include "platform/linux/LinuxVoice.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppServices.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace nolvea;

namespace {

// What the general pane says under the speech language.
std::optional<QString> languageDetail(QWidget& pane) {
    for (const SettingRow* row : pane.findChildren<SettingRow*>())
        if (row->title() == QStringLiteral("Idioma da fala")) return row->detail();
    return std::nullopt;
}

} // namespace

TEST(PreviewSpeechEngine, ThePicturesNameTheEngineTheApplicationUses) {
    QDir(AppPaths::file(QStringLiteral("whisper"))).removeRecursively();
    AppSettings::shared().setLocaleID(QStringLiteral("pt-BR"));

    LinuxVoice::install(AppPaths::file(QStringLiteral("pocketsphinx")));
    const std::unique_ptr<QWidget> live(
        SettingsView::makePane(SettingsSection::general, AppServices::settings(), {}));
    const auto liveDetail = languageDetail(*live);
    ASSERT_TRUE(liveDetail.has_value());
    EXPECT_EQ(*liveDetail, QStringLiteral("Transcrição local (whisper.cpp)"));

    Platform::uninstall<SpeechEngine>();
    DevPlatform::install(DevCommand::Kind::renderPreviews);
    const std::unique_ptr<QWidget> picture(
        SettingsView::previewSection(SettingsSection::general, AppServices::settings()));
    EXPECT_EQ(languageDetail(*picture).value_or(QString()), *liveDetail);
    Platform::uninstall<SpeechEngine>();
}
