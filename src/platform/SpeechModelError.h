#pragma once

#include "support/Error.h"

#include <QDir>

namespace nolvea {

// Why a speech model could not be fetched; each case has its own Portuguese message.
class SpeechModelError final : public Error {
public:
    enum class Code {
        noConnection,     // the server could not be reached
        connectionLost,   // the transfer stopped before the end
        serverStatus,     // the server answered with an error status
        insecureRedirect, // sent on to an address that is not https
        noSpace,          // not enough free space for the model
        cannotWrite,      // the folder or file could not be written
        damaged,          // the checksum does not match
        tooLarge,         // the server sent more than the model's size
        tooSlow,          // the transfer did not end in the time its size allows
        interrupted,      // the program stopped the download (it is leaving)
    };

    // `folder`: where models are kept, named to a person who cannot download one.
    SpeechModelError(Code code, QString model, QString detail = {}, QString folder = {})
        : m_code(code)
        , m_model(std::move(model))
        , m_detail(std::move(detail))
        , m_folder(std::move(folder)) {}

    Code code() const { return m_code; }
    // The model's file name.
    QString model() const { return m_model; }
    // The status code, the host, the folder or the size in MB, as the case needs.
    QString detail() const { return m_detail; }

    QString message() const override {
        switch (m_code) {
        case Code::noConnection:
            // The dictation that asked for the model ends here: what became of it and what
            // works without a connection, short enough for the card's lines.
            return QStringLiteral("Sem internet para baixar o modelo de voz; a gravação se "
                                  "perdeu. Dite em inglês") +
                   (m_folder.isEmpty()
                        ? QString()
                        : QStringLiteral(" ou ponha um modelo em ") + shortened(m_folder)) +
                   QLatin1Char('.');
        case Code::connectionLost:
            return QStringLiteral("A conexão caiu enquanto o modelo de voz (") + m_model +
                   QStringLiteral(") era baixado. Tente de novo: o download continua de onde "
                                  "parou.");
        case Code::serverStatus:
            return QStringLiteral("O servidor de modelos de voz respondeu com o erro ") + m_detail +
                   QStringLiteral(" ao baixar ") + m_model + QLatin1Char('.');
        case Code::insecureRedirect:
            return QStringLiteral("O servidor de modelos de voz mandou buscar ") + m_model +
                   QStringLiteral(" num endereço sem https; o download foi recusado.");
        case Code::noSpace:
            return QStringLiteral("Não há espaço livre para o modelo de voz (") + m_model +
                   QStringLiteral(", ") + m_detail +
                   QStringLiteral(" MB). Libere espaço e "
                                  "tente de novo.");
        case Code::cannotWrite:
            return QStringLiteral("Não foi possível gravar o modelo de voz em ") + m_detail +
                   QLatin1Char('.');
        case Code::damaged:
            return QStringLiteral("O modelo de voz baixado veio danificado; tente de novo.");
        case Code::tooLarge:
            return QStringLiteral("O servidor de modelos de voz mandou mais do que o modelo (") +
                   m_model + QStringLiteral(", ") + m_detail +
                   QStringLiteral(" MB); o que veio foi descartado. Tente de novo mais tarde.");
        case Code::tooSlow:
            return QStringLiteral("O download do modelo de voz (") + m_model +
                   QStringLiteral(") ficou lento demais e foi interrompido. Tente de novo: o "
                                  "download continua de onde parou.");
        case Code::interrupted:
            break;
        }
        return QStringLiteral("O download do modelo de voz (") + m_model +
               QStringLiteral(") foi interrompido.");
    }

private:
    static QString shortened(const QString& path) {
        const QString home = QDir::homePath();
        return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
    }

    Code m_code;
    QString m_model;
    QString m_detail;
    QString m_folder;
};

} // namespace nolvea
