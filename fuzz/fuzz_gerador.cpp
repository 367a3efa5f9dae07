// The generator fed any records, for every model: whatever the values, each
// file it writes holds lines ending in CR LF, each line of a fixed-length
// record has that record's length, and every other byte is a printable
// Windows-1252 character or framing that the record tables write.
//
// Input: one byte chooses the model; then, repeatedly, a byte 0xFF starts a
// new record, any other byte picks a member of the member table and the
// bytes after it are its value (texts: a length, then two bytes per UTF-16
// unit, so controls, surrogates and characters past the code page all come).
#include "cargabal/Layout.hpp"
#include "cargabal/Membros.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/PaginaDeCodigo.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using namespace cargabal;

struct Leitor {
    const std::uint8_t* Dados;
    std::size_t Resta;

    template <typename T> T Le() {
        T v{};
        const std::size_t n = std::min(sizeof v, Resta);
        std::memcpy(&v, Dados, n);
        Dados += n;
        Resta -= n;
        return v;
    }
};

void AplicaValor(const Membro& m, TZADeCargaBalItem& item, Leitor& l) {
    switch (m.Tipo) {
    case TipoMembro::Inteiro16:
        GravaInteiro(m, item, l.Le<std::int16_t>());
        return;
    case TipoMembro::Inteiro32:
        GravaInteiro(m, item, l.Le<std::int32_t>());
        return;
    case TipoMembro::Moeda:
        GravaMoeda(m, item, Currency::DeDezMilesimos(l.Le<std::int64_t>()));
        return;
    case TipoMembro::Real:
        // The product file and the database refuse what money cannot hold.
        if (const double v = l.Le<double>(); Currency::DeDouble(v)) {
            GravaReal(m, item, v);
        }
        return;
    case TipoMembro::Booleano:
        GravaInteiro(m, item, l.Le<std::uint8_t>() & 1);
        return;
    case TipoMembro::Enumeracao:
        GravaInteiro(m, item, l.Le<std::uint8_t>() % m.Nomes.size());
        return;
    case TipoMembro::Texto: {
        std::u16string texto(l.Le<std::uint8_t>(), u'\0');
        for (char16_t& c : texto) {
            c = l.Le<char16_t>();
        }
        GravaTexto(m, item, std::move(texto));
        return;
    }
    }
}

// Byte 0x80–0x9F of Windows-1252 as Unicode; 0 where the code page has none.
constexpr char16_t Faixa80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool Imprimivel(unsigned char b) {
    const char16_t c = b >= 0x80 && b < 0xA0 ? Faixa80[b - 0x80] : b;
    return c != 0 && NaPagina(c);
}

[[noreturn]] void Falha(const char* motivo, std::string_view arquivo, std::string_view linha) {
    std::fprintf(stderr, "%.*s: %s: [%.*s]\n", static_cast<int>(arquivo.size()), arquivo.data(),
                 motivo, static_cast<int>(std::min<std::size_t>(linha.size(), 300)), linha.data());
    std::abort();
}

void VerificaArquivo(const std::string& bytes, const ArquivoDoModelo& arquivo) {
    std::set<std::size_t> tamanhos;
    bool variavel = false;
    // Framing that the tables write as constants (Urano's STX, ETX, LF...).
    std::set<unsigned char> molduras;
    for (const Registro* r : arquivo.Registros) {
        variavel = variavel || r->Variavel;
        tamanhos.insert(static_cast<std::size_t>(r->Tamanho));
        for (const Campo& c : r->Campos) {
            for (const char16_t u : c.Constante) {
                molduras.insert(static_cast<unsigned char>(u));
            }
        }
    }
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
        const std::size_t fim = bytes.find("\r\n", inicio);
        const std::string_view linha(bytes.data() + inicio,
                                     (fim == std::string::npos ? bytes.size() : fim) - inicio);
        if (fim == std::string::npos) {
            Falha("última linha sem CR LF", arquivo.Nome, linha);
        }
        for (const char c : linha) {
            const auto b = static_cast<unsigned char>(c);
            if (!Imprimivel(b) && !molduras.contains(b)) {
                Falha("byte que não é caractere imprimível", arquivo.Nome, linha);
            }
        }
        if (!variavel && !tamanhos.contains(linha.size())) {
            Falha("registro de tamanho fixo com outro tamanho", arquivo.Nome, linha);
        }
        inicio = fim + 2;
    }
}

// tmpfs where there is one: every generation syncs its files. Removed at exit.
struct PastaDeTrabalho {
    std::filesystem::path Caminho;
    PastaDeTrabalho() {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        Caminho = base / ("fuzz-gerador-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Caminho);
    }
    ~PastaDeTrabalho() {
        std::error_code erro;
        std::filesystem::remove_all(Caminho, erro);
    }
};

const std::filesystem::path& Pasta() {
    static const PastaDeTrabalho pasta;
    return pasta.Caminho;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) {
        return 0;
    }
    const auto modelo = static_cast<TZADeCargaBalModelo>(dados[0] % QuantidadeModelos);
    TZADeCargaBal gerador;
    gerador.Modelo = modelo;
    gerador.Numeros = ConfiguracaoNumerica{};
    TZADeCargaBalItem* item = &gerador.Produtos().New();
    Leitor l{dados + 1, tamanho - 1};
    while (l.Resta > 0) {
        const std::uint8_t b = l.Le<std::uint8_t>();
        if (b == 0xFF) {
            if (gerador.Produtos().Count() >= 64) {
                break;
            }
            item = &gerador.Produtos().New();
            continue;
        }
        AplicaValor(TabelaMembros[b % TabelaMembros.size()], *item, l);
    }
    gerador.GerarArquivos(Pasta().string());

    const auto arquivos = ArquivosDoModelo(modelo);
    for (const std::string& caminho : gerador.ArquivosGerados()) {
        const std::string nome = std::filesystem::path(caminho).filename().string();
        const auto arquivo = std::find_if(arquivos.begin(), arquivos.end(),
                                          [&](const ArquivoDoModelo& a) { return a.Nome == nome; });
        if (arquivo == arquivos.end()) {
            Falha("arquivo que a tabela do modelo não nomeia", nome, "");
        }
        std::ifstream in(caminho, std::ios::binary);
        VerificaArquivo(std::string(std::istreambuf_iterator<char>(in), {}), *arquivo);
        std::filesystem::remove(caminho);
    }
    return 0;
}
