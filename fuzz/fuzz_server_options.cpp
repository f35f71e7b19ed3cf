// libFuzzer target for the server's command line: the input is cut at NUL bytes into
// arguments. The parser must answer every list with options or a message naming the fault.

#include "server_options.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments { QStringLiteral("tunnix-chat-server") };
    for (const QByteArray& argument : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
        arguments.append(QString::fromUtf8(argument));
    const auto result = readServerOptions(arguments);
    if (const QString* error = std::get_if<QString>(&result); error && error->isEmpty()) {
        std::fprintf(stderr, "fuzz_server_options: options refused without a message\n");
        std::abort();
    }
    return 0;
}
