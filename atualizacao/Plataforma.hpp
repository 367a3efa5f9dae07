// What the updater needs from the application and cannot do without a window
// toolkit: the program's folder, the hand-over to the user-interface thread,
// the desktop's "open" and a message to the user. The application implements
// them with Qt; tests with plain code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atualizacao {

class IPastaPrograma {
public:
    virtual ~IPastaPrograma() = default;
    // Where the updater lies, is downloaded and unpacked.
    virtual std::filesystem::path PastaPrograma() const = 0;
    // The settings files that may name the version service, consulted key by
    // key in this order.
    virtual std::vector<std::filesystem::path> ArquivosConfiguracao() const {
        return {PastaPrograma() / "arquivo.ini"};
    }
};

// The folder the running program uses for the updater: its own when the user
// can write it (a portable copy), else $XDG_DATA_HOME/orbitra-cargabal; the
// settings files are the program's (beside it, or the user's over the
// system's).
class TPastaDoAtualizador final : public IPastaPrograma {
public:
    // What is given replaces what the program would find: `pasta` the
    // folder, `ini` the one settings file to read.
    explicit TPastaDoAtualizador(std::optional<std::filesystem::path> pasta = std::nullopt,
                                 std::optional<std::filesystem::path> ini = std::nullopt);
    // Raises when there is no folder: installed, and no home folder known.
    std::filesystem::path PastaPrograma() const override;
    std::vector<std::filesystem::path> ArquivosConfiguracao() const override;

private:
    std::filesystem::path FPasta;
    std::vector<std::filesystem::path> FArquivos;
};

class IThreadUI {
public:
    virtual ~IThreadUI() = default;
    // Runs `chamada` on the user-interface thread later; returns at once.
    virtual void Enfileira(std::function<void()> chamada) = 0;
    // Runs `chamada` on the user-interface thread and returns when it has.
    virtual void ExecutaEEspera(std::function<void()> chamada) = 0;
    // Runs `trabalho` on a thread of its own and returns when it has ended,
    // while the user-interface thread goes on with its events, so that a
    // window keeps painting during a slow request. What `trabalho` raises is
    // raised here. Events run meanwhile may call into the updater again.
    virtual void Aguarda(const std::function<void()>& trabalho) = 0;
};

class IShell {
public:
    virtual ~IShell() = default;
    // Opens the file with the desktop's default handler without waiting for
    // the program; returns why no program took the file, empty when one did.
    virtual std::string Abre(const std::filesystem::path& arquivo) = 0;
    // Tells the user something the update command could not do.
    virtual void Avisa(const std::string& mensagem) = 0;
};

// The status window shown while the updater downloads.
class IStatusAtualizacao {
public:
    virtual ~IStatusAtualizacao() = default;
    virtual void Mostra() = 0;
    virtual void Fecha() = 0;
    // -1 when the server gave no size.
    virtual void DefineMaximo(std::int32_t maximo) = 0;
    virtual void DefinePosicao(std::int32_t posicao) = 0;
    virtual void DefineTexto(const std::string& texto) = 0;
};

// Everything the update procedure reaches through the application.
struct TPlataformaAtualizacao {
    const IPastaPrograma& Pasta;
    IThreadUI& ThreadUI;
    IShell& Shell;
    std::function<std::unique_ptr<IStatusAtualizacao>()> CriaStatus;
};

} // namespace atualizacao
