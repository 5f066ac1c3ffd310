#include "mcp/LauncherFailure.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

const QStringList kArgs{"-y", "@exemplo/servidor-mcp"};

// npm's reports as its versions write them, and what the person reads of each. The client
// keeps only the last 600 characters a server wrote, so a long report may have lost its head.
TEST(LauncherFailure, NpmReportsAreToldInPortugueseWithWhereTheWholeIs) {
    const struct {
        const char* what;
        QString command;
        QString tail;
        QString reading;
    } cases[] = {
        {"older npm, package missing", "npx",
         "npm ERR! code E404\n"
         "npm ERR! 404 Not Found - GET https://registry.npmjs.org/@exemplo%2fservidor-mcp\n"
         "npm ERR! 404  '@exemplo/servidor-mcp@*' is not in this registry.\n"
         "npm ERR! A complete log of this run can be found in:\n"
         "npm ERR!     /home/ana/.npm/_logs/2025-01-02T10_00_00_000Z-debug-0.log\n",
         "O npm não encontrou o pacote @exemplo/servidor-mcp (registro completo em "
         "/home/ana/.npm/_logs/2025-01-02T10_00_00_000Z-debug-0.log)"},
        {"no such version, named from the command line", "/usr/bin/npx",
         "npm error code ETARGET\n"
         "npm error notarget No matching version found for @exemplo/servidor-mcp@9.9.9.\n",
         "O npm não encontrou a versão pedida de @exemplo/servidor-mcp"},
        {"no network, the code line cut off", "npx",
         "npm error     at process.processTicksAndRejections (node:internal/process/task_queues"
         ":83:21) {\nnpm error   code: 'EAI_AGAIN',\nnpm error   errno: 'EAI_AGAIN',\n"
         "npm error   syscall: 'getaddrinfo',\nnpm error }\nnpm error\n"
         "npm error A complete log of this run can be found in: /tmp/npm/_logs/x-debug-0.log\n",
         "O npm não conseguiu acessar o registro de pacotes para baixar o pacote "
         "@exemplo/servidor-mcp; veja a conexão com a internet (registro completo em "
         "/tmp/npm/_logs/x-debug-0.log)"},
        {"a folder npm may not write", "npx",
         "npm error code EACCES\nnpm error syscall mkdir\nnpm error path /home/ana/.npm/_cacache\n",
         "O npm não tem permissão para gravar em /home/ana/.npm/_cacache"},
        {"anything else keeps its code", "npx", "npm error code ENOSPC\n",
         "O npm não conseguiu iniciar o pacote @exemplo/servidor-mcp (erro ENOSPC)"},
        // What the server says for itself, once npm had started it, is the server's.
        {"the server's own words", "npx",
         "npm warn exec The following package was not found and will be installed\n"
         "Erro: falta a variável TOKEN\n\n",
         "Erro: falta a variável TOKEN"},
        {"nothing written", "uvx", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LauncherFailure::lastWords(c.command, kArgs, c.tail), c.reading);
    }
}

} // namespace
