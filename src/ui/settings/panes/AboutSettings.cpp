/*
 * Builds the "Sobre" pane as one centred vertical stack: the animated mark, the wordmark, the
 * version line and the update row, then a card of information lines, each led by a symbol. While
 * the card is built, the lines with the "cpu" and "waveform" symbols are kept as labels so they
 * can be rewritten in place. The model line is rewritten when the AI provider or model changes,
 * and the transcription line when the speech model download reports a change. The other lines keep
 * the text they were built with.
 */
#include "ui/settings/panes/AboutSettings.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "platform/SpeechModelDownload.h"
#include "ui/brand/BrandMark.h"
#include "ui/brand/Wordmark.h"
#include "ui/kit/paint/Sheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/SheetLooks.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/settings/AboutPresentation.h"
#include "ui/settings/UpdateRow.h"
#include "updates/Distribution.h"
#include "updates/Updater.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nolvea {

namespace {

// One face for the version line and every information line, so the header and the card read alike.
QFont textFont() {
    return BrandFont::font(BrandFont::Face::regular, 13, QFont::Normal);
}

} // namespace

AboutSettings::AboutSettings(AppSettings& settings, Updater& updater,
                             const SpeechModelDownload& download, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_download(download) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 20, 0, 0);
    stack->setSpacing(16);
    stack->setAlignment(Qt::AlignHCenter);
    buildHeader(stack, updater);
    stack->addWidget(infoCard());
    // Each signal rewrites only its own line: provider and model changes go to the model line,
    // download changes to the transcription line.
    connect(&settings, &AppSettings::aiProviderChanged, this, &AboutSettings::showModel);
    connect(&settings, &AppSettings::modelChanged, this, &AboutSettings::showModel);
    connect(&download, &SpeechModelDownload::changed, this, &AboutSettings::showTranscription);
}

// The mark, the wordmark, the version and the update row, centred.
void AboutSettings::buildHeader(QVBoxLayout* stack, Updater& updater) {
    auto* mark = new BrandMark;
    mark->setAnimated(true);
    mark->setEchoes(true);
    mark->setFixedSize(86, 70);
    mark->setAccessibleName(QStringLiteral("Nolvea"));
    stack->addSpacing(12);
    stack->addWidget(mark, 0, Qt::AlignHCenter);
    stack->addSpacing(12);
    auto* word = new Wordmark(34, QBrush(Brand::tinta()));
    word->setAccessibleName(QStringLiteral("Nolvea"));
    stack->addWidget(word, 0, Qt::AlignHCenter);

    auto* version = SettingsText::label(
        AboutPresentation::versionLine(Distribution::version(), Distribution::build()), textFont(),
        Brand::suave());
    version->setWordWrap(false);
    version->setAlignment(Qt::AlignHCenter);
    // The accessible name repeats the visible text, so a screen reader reads the same version and
    // build.
    version->setAccessibleName(version->text());
    stack->addWidget(version, 0, Qt::AlignHCenter);
    stack->addWidget(new UpdateRow(updater));
}

// The card of how Nolvea runs here, a symbol before each line.
QWidget* AboutSettings::infoCard() {
    auto* card = new Sheet(SheetLooks::folhaFundo(14, false));
    card->setAccessibleName(QStringLiteral("Como a Nolvea roda aqui"));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(8);
    // A const view is enough, since the card only reads settings.
    const AppSettings& s = m_settings;
    // The engine is chosen from the current speech locale, and the download state comes from the
    // model download passed in at construction.
    for (const auto& info : AboutPresentation::infoLines(
             TranscriptionPresentation::engineFor(s.localeID()), s.aiProvider(), s.model(),
             AppPaths::support(), QDir::homePath(),
             TranscriptionPresentation::download(&m_download))) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* icon = new QLabel;
        // The pixmap is drawn at the widget's device pixel ratio, so the 13-point symbol stays
        // sharp on high-density screens.
        icon->setPixmap(Symbols::pixmap(info.symbol, 13, Brand::tinta2(), devicePixelRatioF()));
        icon->setFixedWidth(16);
        line->addWidget(icon);
        auto* text = SettingsText::label(info.text, textFont(), Brand::tinta2());
        text->setAccessibleName(info.text);
        // The lines that change later are found by their symbol; if a symbol appeared twice, the
        // later line would be the one kept.
        if (info.symbol == QLatin1String("cpu")) m_modelLine = text;
        if (info.symbol == QLatin1String("waveform")) m_transcriptionLine = text;
        line->addWidget(text, 1);
        lines->addLayout(line);
    }
    return card;
}

void AboutSettings::showTranscription() {
    const QString text = TranscriptionPresentation::aboutLine(
        TranscriptionPresentation::engineFor(m_settings.localeID()),
        TranscriptionPresentation::download(&m_download));
    // A download change can produce the same text again, so equal text leaves the label and its
    // accessible name untouched.
    if (m_transcriptionLine->text() == text) return;
    m_transcriptionLine->setText(text);
    m_transcriptionLine->setAccessibleName(text);
}

void AboutSettings::showModel() {
    // The model line is always rewritten, with no check for equal text.
    const QString text = AboutPresentation::modelLine(m_settings.aiProvider(), m_settings.model());
    m_modelLine->setText(text);
    m_modelLine->setAccessibleName(text);
}

} // namespace nolvea
