// The fixture that every writer test shares: products added to a generator,
// a generation into a fresh folder, and the written files read back whole or
// split into their CR LF lines.
#pragma once

#include "cargabal/ZADeCargaBal.hpp"
#include "comum/PastaTemporaria.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testes {

// Fields of a line, concatenated.
template <typename... Partes> std::string C(const Partes&... partes) {
    return (std::string() + ... + std::string(partes));
}
inline std::string B(std::size_t n) {
    return std::string(n, ' ');
}
inline std::string Z(std::size_t n) {
    return std::string(n, '0');
}

// The lines of a saved file; every line, the last one too, must end in CR LF.
inline std::vector<std::string> DivideLinhas(const std::string& arquivo,
                                             const std::string& nome = "") {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = arquivo.find("\r\n", inicio)) != std::string::npos;
         inicio = fim + 2) {
        r.push_back(arquivo.substr(inicio, fim - inicio));
    }
    EXPECT_EQ(inicio, arquivo.size()) << nome << " has a line without CR LF";
    return r;
}

class GeradorTeste : public ::testing::Test {
protected:
    cargabal::TZADeCargaBalItem& Novo(std::int32_t codigo, std::u16string descricao = u"") {
        cargabal::TZADeCargaBalItem& p = FGerador.Produtos().New();
        p.Codigo = codigo;
        p.Descricao = std::move(descricao);
        return p;
    }
    // Runs in a fresh folder, so that files of an earlier run do not count;
    // returns the names of the files written, in order.
    std::vector<std::string> Gera(cargabal::TZADeCargaBalModelo modelo) {
        FPasta = std::make_unique<PastaTemporaria>();
        FGerador.Modelo = modelo;
        FGerador.GerarArquivos(FPasta->Texto());
        return Nomes();
    }
    std::vector<std::string> Nomes() const {
        std::vector<std::string> r;
        for (const auto& c : FGerador.ArquivosGerados()) {
            r.push_back(std::filesystem::path(c).filename().string());
        }
        return r;
    }
    std::string Arquivo(const std::string& nome) const { return LeArquivo(*FPasta / nome); }
    bool Existe(const std::string& nome) const { return std::filesystem::exists(*FPasta / nome); }
    std::vector<std::string> Linhas(const std::string& nome) const {
        return DivideLinhas(Arquivo(nome), nome);
    }
    std::string Linha(const std::string& nome) const {
        const auto l = Linhas(nome);
        EXPECT_EQ(l.size(), 1u) << nome;
        return l.empty() ? "" : l.front();
    }

    std::unique_ptr<PastaTemporaria> FPasta = std::make_unique<PastaTemporaria>();
    cargabal::TZADeCargaBal FGerador;
};

} // namespace testes
