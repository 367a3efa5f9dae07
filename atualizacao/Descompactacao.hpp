// Unpacks a zip archive into a folder with libzip. Every entry is checked and
// the whole archive unpacked into a hidden folder beside the target's files
// first, so a refused or broken archive, or a full disk, changes nothing in
// the target; moving the entries in is then a rename each.
#pragma once

#include "atualizacao/Limites.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace atualizacao {

struct TResultadoDescompactacao {
    enum class TSituacao { Extraido, NaoEZip, Recusado, Falhou } Situacao;
    // What was wrong, as a phrase for a message; empty when extracted.
    std::string Motivo;
};

// The entries of an archive unpacked and waiting to be moved into their
// folder. The hidden folder that holds them goes with the object.
class TDescompactacaoPreparada {
public:
    TDescompactacaoPreparada() = default;
    ~TDescompactacaoPreparada();
    TDescompactacaoPreparada(const TDescompactacaoPreparada&) = delete;
    TDescompactacaoPreparada& operator=(const TDescompactacaoPreparada&) = delete;

    // Where the unpacked entries lie until Instala; empty before Prepara.
    const std::filesystem::path& PastaPreparo() const { return FPreparo; }
    // Moves every entry into the folder, replacing files of the same name,
    // and makes the result durable. Raises when a move fails; the entries
    // moved before it stay.
    void Instala();
    // Removes the unpacked entries without moving them in.
    void Descarta();

private:
    friend TResultadoDescompactacao PreparaDescompactacao(const std::filesystem::path&,
                                                          const std::filesystem::path&,
                                                          TDescompactacaoPreparada&, std::int64_t);

    struct TEntrada {
        std::string Nome; // relative, with "/" separators
        bool Pasta;
    };
    std::filesystem::path FDestino;
    std::filesystem::path FPreparo;
    std::vector<TEntrada> FEntradas;
};

// Checks the archive and unpacks it into a hidden folder inside `pasta`.
// Refused: an entry with an absolute path, a ".." component, a link, a path
// through a link leaving the folder, one that would take the place of a
// folder (or need a folder where a file is), or entries larger than
// `limite` together. Nothing in `pasta` changes unless the result is
// Extraido and Instala is called.
TResultadoDescompactacao PreparaDescompactacao(const std::filesystem::path& arquivo,
                                               const std::filesystem::path& pasta,
                                               TDescompactacaoPreparada& preparada,
                                               std::int64_t limite = TamanhoMaximoDescompactado);

// Prepares and installs at once: extracts every entry into `pasta`.
TResultadoDescompactacao Descompacta(const std::filesystem::path& arquivo,
                                     const std::filesystem::path& pasta,
                                     std::int64_t limite = TamanhoMaximoDescompactado);

} // namespace atualizacao
