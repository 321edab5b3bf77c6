// The Open command's name check and information line on arbitrary names and numbers: names come
// from file systems and drops, so they may hold invalid UTF-8 or unpaired UTF-16 surrogates.

#include "player/OpenRules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegral<int>();
    const int height = in.ConsumeIntegral<int>();
    const int64_t length = in.ConsumeIntegral<int64_t>();
    const bool utf16 = in.ConsumeBool();
    const std::string pathBytes = in.ConsumeRandomLengthString(300);
    const std::string nameBytes = in.ConsumeRemainingBytesAsString();
    const QString name = utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(nameBytes.data()),
                                                     static_cast<qsizetype>(nameBytes.size() / 2))
                               : QString::fromUtf8(nameBytes.data(), static_cast<qsizetype>(nameBytes.size()));
    const QString path = QString::fromUtf8(pathBytes.data(), static_cast<qsizetype>(pathBytes.size()));

    // The check looks at the last five characters only: anything in front changes nothing.
    const bool playable = td::HasPlayableExtension(name);
    if (name.size() < 4 && playable) std::abort();
    if (name.size() >= 5 && td::HasPlayableExtension(path + name) != playable) std::abort();

    const QString line = td::BuildInfoLine(name, width, height, length, path);
    if (!line.startsWith(name) || !line.endsWith(path + QStringLiteral("***"))) std::abort();
    if (!line.contains(QStringLiteral(" X ") + QString::number(height) + QStringLiteral("/ ") + QString::number(length)))
        std::abort();
    return 0;
}
