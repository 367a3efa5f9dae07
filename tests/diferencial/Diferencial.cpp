// diferencial OLD_CARGABAL NEW_CARGABAL --listas N [--semente S] [--transforma-antigo]
//
// Generates N random product lists, runs `gerar` with both programs for every
// model and both separator settings, and compares the output folders byte
// for byte. Prints the number of comparisons and every difference; exit 1 on
// any difference, 2 on bad usage.
//
// --transforma-antigo: for an old program from before texts were brought into
// the code page, its lists get every text already brought in, and the new
// program's one-line summary of findings is not compared; every other byte
// must still be the same.
#include "cargabal/Formatacao.hpp"
#include "cargabal/Membros.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/PaginaDeCodigo.hpp"
#include "comum/Processo.hpp"
#include "comum/ProdutosAleatorios.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Opcoes {
    std::string Antigo, Novo;
    int Listas = 0;
    std::uint64_t Semente = 1;
    bool TransformaAntigo = false;
};

// What the old program is given instead of the list itself: the place where
// an intended change of bytes is undone on the old side before comparing.
using Transformacao = std::function<nlohmann::json(const nlohmann::json&)>;

// Every string of the list brought into the code page, as the new program
// does before formatting.
nlohmann::json TextosNaPagina(const nlohmann::json& valor) {
    if (valor.is_string()) {
        return cargabal::Utf8(
            cargabal::NaPaginaDeCodigo(cargabal::Utf16(valor.get<std::string>())));
    }
    nlohmann::json r = valor;
    if (valor.is_structured()) {
        for (auto it = r.begin(); it != r.end(); ++it) {
            *it = TextosNaPagina(*it);
        }
    }
    return r;
}

// The new program's summary of findings, which the old one never printed.
std::string SemResumo(std::string err) {
    const std::string resumo = "Carga com diferenças do cadastro:";
    for (std::size_t p; (p = err.find(resumo)) != std::string::npos;) {
        err.erase(p, err.find('\n', p) + 1 - p);
    }
    return err;
}

struct Separadores {
    const char* Nome;
    const char* Decimal;
    const char* Milhar;
};
constexpr Separadores TodosSeparadores[] = {{"virgula", ",", "."}, {"ponto", ".", ","}};

std::map<std::string, std::string> LePasta(const fs::path& pasta) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(pasta)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        r[e.path().filename().string()] = s.str();
    }
    return r;
}

std::string Saida(const testes::ResultadoProcesso& r, const fs::path& pasta) {
    // The paths name each program's own folder; only the file names count.
    std::string out = r.Out;
    const std::string prefixo = pasta.string() + "/";
    for (std::size_t p; (p = out.find(prefixo)) != std::string::npos;) {
        out.erase(p, prefixo.size());
    }
    return "saída " + std::to_string(r.Saida) + "\n" + out + r.Err;
}

testes::ResultadoProcesso Gera(const std::string& programa, const fs::path& json,
                               const std::string& modelo, const Separadores& s,
                               const fs::path& destino) {
    fs::create_directories(destino);
    return testes::Executa({programa, "gerar", "--modelo", modelo, "--produtos", json.string(),
                            "--destino", destino.string(), "--decimal", s.Decimal, "--milhar",
                            s.Milhar});
}

// Describes where two contents first differ.
std::string PrimeiraDiferenca(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return "byte " + std::to_string(i) + " (tamanhos " + std::to_string(a.size()) + " e " +
           std::to_string(b.size()) + ")";
}

int Compara(const std::string& onde, const testes::ResultadoProcesso& ra,
            const testes::ResultadoProcesso& rn, const fs::path& pa, const fs::path& pn) {
    int diferencas = 0;
    if (Saida(ra, pa) != Saida(rn, pn)) {
        std::cout << onde << ": saídas diferem\n--- antigo\n"
                  << Saida(ra, pa) << "--- novo\n"
                  << Saida(rn, pn) << '\n';
        ++diferencas;
    }
    const auto antigo = LePasta(pa);
    const auto novo = LePasta(pn);
    for (const auto& [nome, bytes] : antigo) {
        const auto it = novo.find(nome);
        if (it == novo.end()) {
            std::cout << onde << ": " << nome << " só no antigo\n";
            ++diferencas;
        } else if (it->second != bytes) {
            std::cout << onde << ": " << nome << " difere no "
                      << PrimeiraDiferenca(bytes, it->second) << '\n';
            ++diferencas;
        }
    }
    for (const auto& [nome, bytes] : novo) {
        if (!antigo.contains(nome)) {
            std::cout << onde << ": " << nome << " só no novo\n";
            ++diferencas;
        }
    }
    return diferencas;
}

bool LeNumero(const char* texto, unsigned long long& valor) {
    char* fim = nullptr;
    valor = std::strtoull(texto, &fim, 10);
    return fim != texto && *fim == '\0';
}

bool LeOpcoes(int argc, char** argv, Opcoes& o) {
    std::vector<std::string> posicionais;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        unsigned long long v = 0;
        if (a == "--listas" && i + 1 < argc && LeNumero(argv[++i], v) && v <= 10'000'000) {
            o.Listas = static_cast<int>(v);
        } else if (a == "--semente" && i + 1 < argc && LeNumero(argv[++i], v)) {
            o.Semente = v;
        } else if (a == "--transforma-antigo") {
            o.TransformaAntigo = true;
        } else if (!a.starts_with("--")) {
            posicionais.push_back(a);
        } else {
            return false;
        }
    }
    if (posicionais.size() != 2 || o.Listas <= 0) {
        return false;
    }
    o.Antigo = posicionais[0];
    o.Novo = posicionais[1];
    return true;
}

fs::path PastaDeTrabalho() {
    const char* tmp = std::getenv("TMPDIR");
    std::string modelo = (fs::path(tmp != nullptr ? tmp : "/tmp") / "diferencial-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) {
        throw std::runtime_error("não foi possível criar a pasta de trabalho");
    }
    return modelo;
}

void Grava(const fs::path& caminho, const nlohmann::json& lista) {
    std::ofstream(caminho, std::ios::binary) << lista.dump();
}

} // namespace

int main(int argc, char** argv) {
    Opcoes opcoes;
    if (!LeOpcoes(argc, argv, opcoes)) {
        std::cerr << "Uso: diferencial CARGABAL_ANTIGO CARGABAL_NOVO --listas N [--semente S] "
                     "[--transforma-antigo]\n";
        return 2;
    }
    const Transformacao paraAntigo = [&opcoes](const nlohmann::json& lista) {
        return opcoes.TransformaAntigo ? TextosNaPagina(lista) : lista;
    };
    const fs::path trabalho = PastaDeTrabalho();
    testes::ProdutosAleatorios sorteio(opcoes.Semente);
    long comparacoes = 0;
    long diferencas = 0;
    for (int n = 1; n <= opcoes.Listas; ++n) {
        const nlohmann::json lista = sorteio.Lista();
        Grava(trabalho / "novo.json", lista);
        Grava(trabalho / "antigo.json", paraAntigo(lista));
        for (const cargabal::DescricaoModelo& d : cargabal::TabelaModelos()) {
            for (const Separadores& s : TodosSeparadores) {
                const std::string modelo(d.Enumerador);
                const fs::path pa = trabalho / "antigo" / (modelo + "-" + s.Nome);
                const fs::path pn = trabalho / "novo" / (modelo + "-" + s.Nome);
                const auto ra = Gera(opcoes.Antigo, trabalho / "antigo.json", modelo, s, pa);
                auto rn = Gera(opcoes.Novo, trabalho / "novo.json", modelo, s, pn);
                if (opcoes.TransformaAntigo) {
                    rn.Err = SemResumo(rn.Err);
                }
                const std::string onde = "lista " + std::to_string(n) + " (semente " +
                                         std::to_string(opcoes.Semente) + "), " + modelo +
                                         ", separadores " + s.Nome;
                const int d1 = Compara(onde, ra, rn, pa, pn);
                if (d1 > 0) {
                    Grava(trabalho / ("lista-" + std::to_string(n) + ".json"), lista);
                }
                diferencas += d1;
                ++comparacoes;
                fs::remove_all(pa);
                fs::remove_all(pn);
            }
        }
    }
    std::cout << comparacoes << " comparações (" << opcoes.Listas << " listas), " << diferencas
              << " diferenças\n";
    if (diferencas == 0) {
        fs::remove_all(trabalho);
    } else {
        std::cout << "As listas com diferenças ficaram em " << trabalho.string() << '\n';
    }
    return diferencas == 0 ? 0 : 1;
}
