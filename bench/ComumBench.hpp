// What every generator benchmark compares against: the same bytes written
// with one plain fwrite per file, in the same run; and the same followed by
// fsync, since a load file is only replaced once it is safely on disk. Also
// the products most benchmarks load, so that every program measures the same.
#pragma once

#include "cargabal/Formatacao.hpp"
#include "cargabal/GravacaoCarga.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

inline std::u16string Maiusculas(std::u16string texto) {
    for (char16_t& c : texto) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return texto;
}

// Every auxiliary record filled. Products come in pairs that share every
// auxiliary record, so half of the records are repeats; every other pair
// repeats them in capitals, which the case-insensitive search must still
// find. Keys spread over four keyboards. bench/produtos.py writes the same
// products as a product file for `cargabal gerar`.
inline void PreencheCompleto(cargabal::TZADeCargaBal& gerador, int quantidade) {
    using cargabal::Currency;
    const std::u16string receita(300, u'r');
    for (int i = 0; i < quantidade; ++i) {
        cargabal::TZADeCargaBalItem& p = gerador.Produtos().New();
        const int k = i / 2;
        const bool capitais = i % 4 == 3;
        auto texto = [&](const char16_t* prefixo) {
            std::u16string t = prefixo + cargabal::Utf16(std::to_string(k));
            return capitais ? Maiusculas(std::move(t)) : t;
        };
        const auto codigo16 = static_cast<std::int16_t>(k % 32000 + 1);
        p.Codigo = i + 1;
        p.Descricao = u"PRODUTO TESTE " + cargabal::Utf16(std::to_string(i));
        p.ValorVenda = Currency{(static_cast<std::int64_t>(i) * 7919) % 20000000};
        p.Validade = static_cast<std::int16_t>(i % 365);
        p.Setor().Codigo = k % 99 + 1;
        p.Setor().Descricao = texto(u"setor ");
        // Shared code, so that the pair's information records are equal too.
        p.InformacaoExtra().Codigo = k + 1;
        p.InformacaoExtra().Observacao = texto(u"observacao ");
        p.InformacaoExtra().Receita = texto(u"receita ") + receita;
        auto& n = p.Nutricional();
        n.Codigo = k + 1;
        n.Qtd = 100;
        n.ValorEnergetico = k % 1000;
        n.Carboidrato = Currency{123500};
        n.Sodio = Currency{4500};
        p.Tara().Codigo = k % 9999 + 1;
        p.Tara().TipoTara = k % 2;
        p.Tara().Valor = Currency{150};
        p.Tara().ValorMaximoTara = Currency{25000};
        p.Tara().Descricao = texto(u"tara ");
        p.Fornecedor().Codigo = codigo16;
        p.Fornecedor().Observacao = texto(u"fornecedor ");
        p.Fornecedor().Descricao1 = texto(u"rua das flores ");
        p.Fracionador().Codigo = codigo16;
        p.Fracionador().Observacao = texto(u"fracionador ");
        p.Conservacao().Codigo = codigo16;
        p.Conservacao().Observacao = texto(u"conservar refrigerado ");
        p.Extra1().Codigo = codigo16;
        p.Extra1().Linha1 = texto(u"extra um ");
        p.Extra2().Codigo = codigo16;
        p.Extra2().Linha1 = texto(u"extra dois ");
        p.Teclado().Codigo_Teclado = i % 4 + 1;
        p.Teclado().Tecla = i % 99 + 1;
    }
}

struct ArquivoEmMemoria {
    std::string Nome;
    std::string Bytes;
};

inline std::vector<ArquivoEmMemoria> LeArquivos(const std::vector<std::string>& caminhos) {
    std::vector<ArquivoEmMemoria> r;
    for (const auto& c : caminhos) {
        std::ifstream in(c, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        r.push_back({std::filesystem::path(c).filename().string(), s.str()});
    }
    return r;
}

inline void EscreveComFwrite(const std::vector<ArquivoEmMemoria>& arquivos,
                             const std::filesystem::path& pasta, bool sincroniza) {
    for (const auto& a : arquivos) {
        std::FILE* f = std::fopen((pasta / a.Nome).c_str(), "wb");
        if (f == nullptr) {
            continue;
        }
        std::fwrite(a.Bytes.data(), 1, a.Bytes.size(), f);
        if (sincroniza) {
            std::fflush(f);
            ::fsync(::fileno(f));
        }
        std::fclose(f);
    }
}

inline std::filesystem::path PastaBench(const std::string& nome) {
    auto p = std::filesystem::temp_directory_path() / ("orbitra-bench-" + nome);
    std::filesystem::create_directories(p);
    return p;
}

// Times GerarArquivos of a filled generator.
inline void MedeGeracao(benchmark::State& estado, cargabal::TZADeCargaBal& gerador,
                        const std::string& nome) {
    const std::string pasta = PastaBench(nome + "-gera").string();
    for (auto _ : estado) {
        gerador.GerarArquivos(pasta);
    }
}

// Generates once, untimed, then times writing the same bytes with fwrite.
inline void MedeFwrite(benchmark::State& estado, cargabal::TZADeCargaBal& gerador,
                       const std::string& nome, bool sincroniza) {
    gerador.GerarArquivos(PastaBench(nome + "-origem").string());
    const auto arquivos = LeArquivos(gerador.ArquivosGerados());
    std::int64_t bytes = 0;
    for (const auto& a : arquivos) {
        bytes += static_cast<std::int64_t>(a.Bytes.size());
    }
    const auto pasta = PastaBench(nome + "-fwrite");
    for (auto _ : estado) {
        EscreveComFwrite(arquivos, pasta, sincroniza);
    }
    estado.SetBytesProcessed(bytes * estado.iterations());
}

// Generation and fwrite+fsync of the bytes it writes, one after the other in
// every iteration, so that both see the same machine; the iteration time is
// the generation's, and "razao" is generation over fwrite+fsync.
inline void MedeRazaoFwriteFsync(benchmark::State& estado, cargabal::TZADeCargaBal& gerador,
                                 const std::string& nome) {
    using Relogio = std::chrono::steady_clock;
    const std::string pasta = PastaBench(nome + "-gera").string();
    gerador.GerarArquivos(pasta);
    const auto arquivos = LeArquivos(gerador.ArquivosGerados());
    std::int64_t bytes = 0;
    for (const auto& a : arquivos) {
        bytes += static_cast<std::int64_t>(a.Bytes.size());
    }
    const auto destino = PastaBench(nome + "-fwrite");
    double geracao = 0;
    double escrita = 0;
    for (auto _ : estado) {
        const auto inicio = Relogio::now();
        gerador.GerarArquivos(pasta);
        const auto meio = Relogio::now();
        EscreveComFwrite(arquivos, destino, true);
        const std::chrono::duration<double> g = meio - inicio;
        const std::chrono::duration<double> e = Relogio::now() - meio;
        estado.SetIterationTime(g.count());
        geracao += g.count();
        escrita += e.count();
    }
    estado.counters["fwrite_fsync_ms"] =
        benchmark::Counter(escrita * 1e3, benchmark::Counter::kAvgIterations);
    estado.counters["razao"] = escrita > 0 ? geracao / escrita : 0;
    estado.counters["bytes"] = static_cast<double>(bytes);
}

// How a load was saved before it was replaced as a whole: each file written
// to a temporary file, synced, renamed over its target and the folder synced,
// one file after the other.
inline void SalvaArquivoPorArquivo(const std::vector<ArquivoEmMemoria>& arquivos,
                                   const std::filesystem::path& pasta) {
    const int dir = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const auto& a : arquivos) {
        const auto temporario = pasta / ("." + a.Nome + ".tmp");
        const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, a.Bytes.data(), a.Bytes.size()));
        ::fsync(fd);
        ::close(fd);
        std::filesystem::rename(temporario, pasta / a.Nome);
        ::fsync(dir);
    }
    ::close(dir);
}

// The whole load: every file written and synced, then all renamed (the item
// file last) and the folder synced once.
inline void SalvaCargaInteira(const std::vector<ArquivoEmMemoria>& arquivos,
                              const std::filesystem::path& pasta) {
    cargabal::GravacaoCarga gravacao(pasta.string());
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
        gravacao.Prepara(arquivos[i].Nome, arquivos[i].Bytes, i == 0);
    }
    gravacao.Conclui();
}

// Generates once, untimed, then times saving the same bytes with `salva`.
template <typename Salva>
void MedeSalvamento(benchmark::State& estado, cargabal::TZADeCargaBal& gerador,
                    const std::string& nome, Salva salva) {
    gerador.GerarArquivos(PastaBench(nome + "-origem").string());
    const auto arquivos = LeArquivos(gerador.ArquivosGerados());
    std::int64_t bytes = 0;
    for (const auto& a : arquivos) {
        bytes += static_cast<std::int64_t>(a.Bytes.size());
    }
    const auto pasta = PastaBench(nome + "-salva");
    for (auto _ : estado) {
        salva(arquivos, pasta);
    }
    estado.SetBytesProcessed(bytes * estado.iterations());
}

} // namespace bench
