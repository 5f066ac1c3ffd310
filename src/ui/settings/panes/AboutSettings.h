#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace nolvea {

class AppSettings;
class SpeechModelDownload;
class Updater;

// The "Sobre" pane: the brand, the version and build, the update row and how Nolvea runs here.
// A speech model being fetched is named beside the engine.
class AboutSettings : public QWidget {
    Q_OBJECT

public:
    AboutSettings(AppSettings& settings, Updater& updater, const SpeechModelDownload& download,
                  QWidget* parent = nullptr);

private:
    void buildHeader(QVBoxLayout* stack, Updater& updater);
    QWidget* infoCard();
    void showModel();
    void showTranscription();

    const AppSettings& m_settings;
    const SpeechModelDownload& m_download;
    QLabel* m_transcriptionLine = nullptr;
    QLabel* m_modelLine = nullptr;
};

} // namespace nolvea
