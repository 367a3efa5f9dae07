// What every generator benchmark compares against: the same bytes written
// with one plain fwrite per file, in the same run; and the same followed by
// fsync, since a load file is only replaced once it is safely on disk.
#pragma once

#include "cargabal/GravacaoCarga.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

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
