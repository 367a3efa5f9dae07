// How much the updater takes from the network: the bounds of a download and
// of an unpacked archive, and how sizes read in messages.
#pragma once

#include <cstdint>
#include <string>

namespace atualizacao {

// A larger download, announced or received, is refused.
inline constexpr std::int64_t TamanhoMaximoDownload = std::int64_t{512} * 1024 * 1024;
// An archive whose entries would take more room is refused (zip bombs).
inline constexpr std::int64_t TamanhoMaximoDescompactado = std::int64_t{512} * 1024 * 1024;

// "600 MiB", rounded up, so that a size never reads as within a limit it passes.
inline std::string TextoMiB(std::uint64_t bytes) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    return std::to_string(bytes / MiB + (bytes % MiB != 0 ? 1 : 0)) + " MiB";
}

} // namespace atualizacao
