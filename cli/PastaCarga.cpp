/*
 * Gathers one model's load files from a folder, ready for the readers. The folder is first checked
 * with stat, then its entries are listed once, keyed by upper-cased name, so every lookup ignores
 * letter case. For each list whose file name for the model is not empty, the single matching entry
 * is read whole and appended, so files stay in list order. Every failure becomes a diagnostic with
 * both numbers zero instead of stopping the scan, and a summary problem is added when no file or
 * no item file was found.
 */
#include "cli/PastaCarga.hpp"

#include "comum/Descritor.hpp"
#include "comum/ErroSistema.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

using cargabal::Diagnostico;
using cargabal::TipoLista;
using cargabal::TZADeCargaBalModelo;

namespace {

// Only ASCII a–z change; bytes of multi-byte UTF-8 names stay as they are, so accented letters
// must match exactly.
std::string Maiusculo(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

std::string Junta(const std::string& pasta, const std::string& nome) {
    // Example: ("a/", "x") and ("a", "x") both give "a/x"; an empty folder gives "/x".
    return !pasta.empty() && pasta.back() == '/' ? pasta + nome : pasta + "/" + nome;
}

struct FechaPasta {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The folder's entries by upper-case name; several entries may share one.
std::multimap<std::string, std::string> Entradas(DIR* d) {
    std::multimap<std::string, std::string> r;
    // readdir returns null both at the end and on error, and either one ends the listing; "." and
    // ".." are listed too.
    while (const dirent* e = ::readdir(d)) {
        r.emplace(Maiusculo(e->d_name), e->d_name);
    }
    return r;
}

using comum::Descritor;

// The whole file, or the reason it cannot be read.
bool LeArquivo(const std::string& caminho, std::string& bytes, std::string& erro) {
    // O_NONBLOCK: opening a pipe under a load file's name must not wait for a writer.
    const Descritor fd(::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.Fd() < 0 || ::fstat(fd.Fd(), &st) != 0) {
        erro = "não foi possível ler o arquivo: " + comum::DescricaoErroSistema(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        erro = S_ISDIR(st.st_mode) ? "é uma pasta, não um arquivo de carga"
                                   : "não é um arquivo comum (dispositivo ou pipe)";
        return false;
    }
    bytes.clear();
    // Only a hint: the loop reads until read returns 0, so a file that grows or shrinks meanwhile
    // is still read as it is then.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Fd(), bloco, sizeof bloco);
        if (n == 0) {
            return true;
        }
        // EINTR is retried: n is -1, nothing is appended and the loop reads again.
        if (n < 0 && errno != EINTR) {
            erro = "erro ao ler o arquivo: " + comum::DescricaoErroSistema(errno);
            return false;
        }
        bytes.append(bloco, static_cast<std::size_t>(n > 0 ? n : 0));
    }
}

// The models whose item file lies in the folder, for a hint.
std::string OutrosModelos(TZADeCargaBalModelo modelo,
                          const std::multimap<std::string, std::string>& entradas) {
    std::string r;
    for (int i = 0; i < cargabal::QuantidadeModelos; ++i) {
        const auto outro = static_cast<TZADeCargaBalModelo>(i);
        const std::string nome = cargabal::NomeArquivo(outro, TipoLista::Itens);
        // The requested model is skipped, so the hint only names others, e.g. "modX (ITENS.TXT)".
        if (outro != modelo && entradas.count(Maiusculo(nome)) > 0) {
            r += (r.empty() ? "" : ", ") + cargabal::NomeEnumerador(outro) + " (" + nome + ")";
        }
    }
    return r;
}

void ProcuraArquivo(const std::string& pasta, TipoLista lista, const std::string& nome,
                    const std::multimap<std::string, std::string>& entradas, PastaCarga& r) {
    const auto [de, ate] = entradas.equal_range(Maiusculo(nome));
    if (de == ate) {
        return;
    }
    // Two or more entries share the upper-cased name, e.g. "itens.txt" and "ITENS.TXT"; none is
    // read, since picking one would be arbitrary.
    if (std::next(de) != ate) {
        std::string nomes;
        for (auto it = de; it != ate; ++it) {
            nomes += (nomes.empty() ? "" : ", ") + it->second;
        }
        r.Problemas.push_back({Junta(pasta, nome), 0, 0,
                               "vários arquivos com esse nome, diferindo só em maiúsculas e "
                               "minúsculas (" +
                                   nomes + "); deixe apenas um"});
        return;
    }
    // The path keeps the spelling found in the folder, not the requested one.
    ArquivoDaPasta arquivo{lista, Junta(pasta, de->second), {}};
    std::string erro;
    if (!LeArquivo(arquivo.Caminho, arquivo.Bytes, erro)) {
        r.Problemas.push_back({arquivo.Caminho, 0, 0, erro});
        return;
    }
    r.Arquivos.push_back(std::move(arquivo));
}

std::optional<std::string> ProblemaDaPasta(const std::string& pasta) {
    struct stat st {};
    if (::stat(pasta.c_str(), &st) != 0) {
        const int erro = errno;
        // A missing path or a file in the middle of it reads as not found; other errors keep the
        // system's description.
        if (erro == ENOENT || erro == ENOTDIR) {
            return "pasta não encontrada";
        }
        return "não foi possível ler a pasta: " + comum::DescricaoErroSistema(erro);
    }
    if (!S_ISDIR(st.st_mode)) {
        return "não é uma pasta";
    }
    return std::nullopt;
}

} // namespace

PastaCarga LePastaCarga(TZADeCargaBalModelo modelo, const std::string& pasta) {
    PastaCarga r;
    if (auto problema = ProblemaDaPasta(pasta)) {
        r.Problemas.push_back({pasta, 0, 0, *problema});
        return r;
    }
    const std::unique_ptr<DIR, FechaPasta> d(::opendir(pasta.c_str()));
    if (!d) {
        r.Problemas.push_back(
            {pasta, 0, 0, "não foi possível ler a pasta: " + comum::DescricaoErroSistema(errno)});
        return r;
    }
    const auto entradas = Entradas(d.get());
    std::string procurados;
    for (int i = 0; i < cargabal::QuantidadeListas; ++i) {
        const auto lista = static_cast<TipoLista>(i);
        const std::string nome = cargabal::NomeArquivo(modelo, lista);
        if (!nome.empty()) {
            procurados += (procurados.empty() ? "" : ", ") + nome;
            ProcuraArquivo(pasta, lista, nome, entradas, r);
        }
    }
    // Nothing read and nothing wrong means no entry matched any of the model's names.
    if (r.Arquivos.empty() && r.Problemas.empty()) {
        const std::string outros = OutrosModelos(modelo, entradas);
        r.Problemas.push_back({pasta, 0, 0,
                               "nenhum arquivo do modelo " + cargabal::NomeEnumerador(modelo) +
                                   " (procurados: " + procurados + ")" +
                                   (outros.empty() ? "" : "; a pasta tem arquivos de " + outros)});
    } else if (r.Arquivos.empty() || r.Arquivos.front().Lista != TipoLista::Itens) {
        const std::string itens = cargabal::NomeArquivo(modelo, TipoLista::Itens);
        if (entradas.count(Maiusculo(itens)) == 0) {
            r.Problemas.push_back({Junta(pasta, itens), 0, 0,
                                   "arquivo de itens não encontrado: sem ele a carga não tem "
                                   "produtos"});
        }
    }
    return r;
}

} // namespace cli
