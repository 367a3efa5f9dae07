/*
 * Resolves the updater's folder and settings files once, at construction, from the process's
 * locations unless a value is given; PastaPrograma raises only when the resolved folder is empty.
 */
#include "atualizacao/Plataforma.hpp"

#include "comum/Locais.hpp"

#include <stdexcept>

namespace atualizacao {

TPastaDoAtualizador::TPastaDoAtualizador(std::optional<std::filesystem::path> pasta,
                                         std::optional<std::filesystem::path> ini) {
    const comum::TLocais locais = comum::LocaisDoProcesso();
    FPasta = pasta ? std::move(*pasta) : locais.PastaAtualizador;
    // A given file becomes the only one consulted.
    FArquivos = ini ? std::vector{std::move(*ini)} : locais.ArquivosLeitura;
}

std::filesystem::path TPastaDoAtualizador::PastaPrograma() const {
    if (FPasta.empty()) {
        throw std::runtime_error("Não foi possível definir a pasta do atualizador: a pasta pessoal "
                                 "do usuário é desconhecida (defina HOME).");
    }
    return FPasta;
}

std::vector<std::filesystem::path> TPastaDoAtualizador::ArquivosConfiguracao() const {
    return FArquivos;
}

} // namespace atualizacao
