/*
 * Checks every entry of a zip archive against the target folder before writing anything. It then
 * extracts the whole archive into a hidden temporary folder inside that target, and only
 * afterwards moves each file into place with rename. PreparaDescompactacao checks, extracts and
 * fills a TDescompactacaoPreparada. Instala moves the entries, fsyncs each folder it changed and
 * removes the preparation folder. Descarta, also run by the destructor, deletes whatever
 * preparation is left. Descompacta runs both steps in order. The sizes the headers declare and the
 * bytes actually read are each held to the limit.
 */
#include "atualizacao/Descompactacao.hpp"

#include "comum/ErroSistema.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace atualizacao {

namespace {

namespace fs = std::filesystem;
using TSituacao = TResultadoDescompactacao::TSituacao;

struct LiberaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FechaEntrada {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Closes the descriptor on every way out.
struct Descritor {
    // A negative value means there is nothing to close.
    int Fd;
    ~Descritor() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
};

struct Entrada {
    zip_uint64_t Indice;
    std::string Nome; // with "/" separators
    bool Pasta;
};

std::string Aspas(const std::string& s) {
    return "\"" + s + "\"";
}

std::string ErroAoGravar(const fs::path& caminho, int erro) {
    return "não foi possível gravar " + Aspas(caminho.filename().string()) + ": " +
           comum::DescricaoErroSistema(erro);
}

// Archives made on Unix keep st_mode in the upper 16 bits of the external attributes. A link with
// mode 0120777 is stored as 0xA1FF0000; shifted right by 16 it gives 0xA1FF, and S_ISLNK is true.
bool EhLink(zip_t* z, zip_uint64_t i) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    // Attributes that cannot be read are taken as "not a link".
    if (zip_file_get_external_attributes(z, i, 0, &sistema, &atributos) != 0) {
        return false;
    }
    return sistema == ZIP_OPSYS_UNIX && S_ISLNK(atributos >> 16);
}

// "/p/a/b" against "/p" gives "a/b", so it is inside; "/q" against "/p" gives "../q", so it is
// outside. The folder itself gives ".", which counts as inside, and no relative path at all gives
// empty, which counts as outside.
bool DentroDe(const fs::path& caminho, const fs::path& raiz) {
    const auto rel = caminho.lexically_relative(raiz);
    return !rel.empty() && *rel.begin() != "..";
}

// Empty when the entry may be written into `pasta`; otherwise why not.
std::string ProblemaDaEntrada(zip_t* z, const Entrada& e, const fs::path& pasta) {
    const std::string aspas = Aspas(e.Nome);
    // Refuses names starting with "/" and Windows drive names such as "C:x", as well as empty
    // names.
    if (e.Nome.empty() || e.Nome.front() == '/' || (e.Nome.size() > 1 && e.Nome[1] == ':')) {
        return "a entrada " + aspas + " tem um caminho absoluto";
    }
    // Any ".." part is refused, even one such as "a/../b" that would stay inside.
    for (const auto& parte : fs::path(e.Nome)) {
        if (parte == "..") {
            return "a entrada " + aspas + " sairia da pasta do programa";
        }
    }
    if (EhLink(z, e.Indice)) {
        return "a entrada " + aspas + " é um link";
    }
    // A folder of the path that is a link could lead elsewhere.
    std::error_code ec;
    // weakly_canonical resolves the links along the part of the path that exists. If pasta/lib
    // links elsewhere, "lib/x" then resolves outside pasta.
    const fs::path destino = fs::weakly_canonical(pasta / e.Nome, ec);
    if (ec || !DentroDe(destino, pasta)) {
        return "a entrada " + aspas + " sairia da pasta do programa";
    }
    // What is there already must let the move in succeed.
    std::string semBarra = e.Nome;
    // Without the trailing slash, the last element iterated is the folder's own name, so ultimo is
    // judged correctly for "dir/".
    while (!semBarra.empty() && semBarra.back() == '/') {
        semBarra.pop_back();
    }
    const fs::path relativo(semBarra);
    fs::path parcial = pasta;
    // Walks "a", then "a/b", and so on, stopping at the first part that does not exist, since
    // nothing below it can clash. For file entry "bin/app" where pasta/bin is a regular file, this
    // gives the "precisaria de uma pasta" refusal.
    for (auto it = relativo.begin(); it != relativo.end(); ++it) {
        parcial /= *it;
        const auto tipo = fs::status(parcial, ec).type();
        if (ec || tipo == fs::file_type::not_found) {
            break;
        }
        const bool ultimo = std::next(it) == relativo.end();
        const bool ehPasta = tipo == fs::file_type::directory;
        // For example, file entry "docs" where pasta/docs is a folder: a rename could not replace
        // it.
        if (ultimo && !e.Pasta && ehPasta) {
            return "a entrada " + aspas + " ocuparia o lugar de uma pasta";
        }
        if ((!ultimo || e.Pasta) && !ehPasta) {
            return "a entrada " + aspas + " precisaria de uma pasta onde há um arquivo";
        }
    }
    return {};
}

// Writes one entry into the preparation folder and makes it durable; counts
// what it writes against the limit, whatever the headers said.
void ExtraiArquivo(zip_t* z, const Entrada& e, const fs::path& destino, std::int64_t& restante) {
    std::error_code ec;
    fs::create_directories(destino.parent_path(), ec);
    if (ec) {
        throw std::runtime_error(ErroAoGravar(destino.parent_path(), ec.value()));
    }
    // O_TRUNC lets a retry overwrite a leftover file; the final mode is 0644 minus the process
    // umask.
    Descritor saida{::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (saida.Fd < 0) {
        throw std::runtime_error(ErroAoGravar(destino, errno));
    }
    std::unique_ptr<zip_file_t, FechaEntrada> entrada(zip_fopen_index(z, e.Indice, 0));
    if (!entrada) {
        throw std::runtime_error("não foi possível ler a entrada " + Aspas(e.Nome));
    }
    std::array<char, 64 * 1024> buffer{};
    while (true) {
        const zip_int64_t lidos = zip_fread(entrada.get(), buffer.data(), buffer.size());
        if (lidos < 0) {
            throw std::runtime_error("a entrada " + Aspas(e.Nome) + " está corrompida");
        }
        if (lidos == 0) {
            break;
        }
        // restante is shared by all entries and counts the bytes actually decompressed. With a
        // limit of 100 MiB, entries whose headers claim 1 KiB but that inflate past 100 MiB in
        // total stop here.
        restante -= lidos;
        if (restante < 0) {
            throw std::runtime_error("o conteúdo do arquivo zip passa do limite declarado");
        }
        // write may take fewer bytes than asked, so it loops over the rest, and retries when a
        // signal interrupts it.
        for (zip_int64_t feito = 0; feito < lidos;) {
            const ssize_t n =
                ::write(saida.Fd, buffer.data() + feito, static_cast<std::size_t>(lidos - feito));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw std::runtime_error(ErroAoGravar(destino, errno));
            }
            feito += n;
        }
    }
    // The data is on disk before Instala's rename makes the file visible under its final name.
    if (::fsync(saida.Fd) != 0) {
        throw std::runtime_error(ErroAoGravar(destino, errno));
    }
}

// fsync on a folder makes the names created or renamed in it durable. Failure to open or sync is
// ignored.
void SincronizaPasta(const fs::path& pasta) {
    Descritor d{::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.Fd >= 0) {
        ::fsync(d.Fd);
    }
}

} // namespace

TDescompactacaoPreparada::~TDescompactacaoPreparada() {
    Descarta();
}

// Removes the preparation folder, ignoring errors, and forgets the entries; FDestino is left as it
// is.
void TDescompactacaoPreparada::Descarta() {
    if (!FPreparo.empty()) {
        std::error_code ec;
        fs::remove_all(FPreparo, ec);
        FPreparo.clear();
    }
    FEntradas.clear();
}

// Works through the entries in archive order: folders are created in FDestino and files are
// renamed out of FPreparo. Because FPreparo lies inside FDestino, each rename stays on one
// filesystem. A throw leaves the entries already moved in place, and the rest stays for Descarta.
void TDescompactacaoPreparada::Instala() {
    std::set<fs::path> pastasAlteradas{FDestino};
    for (const TEntrada& e : FEntradas) {
        const fs::path destino = FDestino / e.Nome;
        std::error_code ec;
        if (e.Pasta) {
            fs::create_directories(destino, ec);
            if (ec) {
                throw std::runtime_error(ErroAoGravar(destino, ec.value()));
            }
            continue;
        }
        // Its error is not checked on its own: ec is overwritten by rename, which then fails and
        // reports it.
        fs::create_directories(destino.parent_path(), ec);
        fs::rename(FPreparo / e.Nome, destino, ec);
        if (ec) {
            throw std::runtime_error(ErroAoGravar(destino, ec.value()));
        }
        pastasAlteradas.insert(destino.parent_path());
    }
    for (const fs::path& p : pastasAlteradas) {
        SincronizaPasta(p);
    }
    // Removes what is left of the preparation folder once every file has been moved out.
    Descarta();
}

TResultadoDescompactacao PreparaDescompactacao(const fs::path& arquivo, const fs::path& pasta,
                                               TDescompactacaoPreparada& preparada,
                                               std::int64_t limite) {
    // An earlier preparation is removed first, so a reused object never mixes two archives.
    preparada.Descarta();
    int erro = 0;
    std::unique_ptr<zip_t, LiberaZip> z(
        zip_open(arquivo.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro));
    if (!z) {
        return {TSituacao::NaoEZip, "não é um arquivo zip válido"};
    }
    std::error_code ec;
    // Comparing against the canonical root matches the canonical entry paths built in
    // ProblemaDaEntrada.
    const fs::path raiz = fs::weakly_canonical(pasta, ec);
    std::vector<Entrada> entradas;
    std::uint64_t total = 0;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        const char* nome = zip_get_name(z.get(), indice, ZIP_FL_ENC_GUESS);
        zip_stat_t info;
        // A size is needed for every entry because the total below is built from it.
        if (nome == nullptr || zip_stat_index(z.get(), indice, 0, &info) != 0 ||
            (info.valid & ZIP_STAT_SIZE) == 0) {
            return {TSituacao::NaoEZip, "não é um arquivo zip válido (entrada ilegível)"};
        }
        std::string normal = nome;
        for (char& c : normal) {
            c = c == '\\' ? '/' : c; // archives made on Windows
        }
        // A trailing "/" marks a folder entry.
        const bool ehPasta = !normal.empty() && normal.back() == '/';
        // The entry is stored before the check because ProblemaDaEntrada takes it by reference
        // from the list.
        entradas.push_back({indice, normal, ehPasta});
        if (const std::string problema = ProblemaDaEntrada(z.get(), entradas.back(), raiz);
            !problema.empty()) {
            return {TSituacao::Recusado, problema};
        }
        // Saturating sum: with total = UINT64_MAX - 5 and a size of 10, total becomes UINT64_MAX,
        // which exceeds any limit.
        total = info.size > UINT64_MAX - total ? UINT64_MAX : total + info.size;
    }
    // Every entry has passed its checks and the sum has been tested before the first byte is
    // written.
    if (total > static_cast<std::uint64_t>(limite)) {
        return {TSituacao::Recusado, "o conteúdo do arquivo zip ocupa " + TextoMiB(total) +
                                         ", acima do limite de " +
                                         TextoMiB(static_cast<std::uint64_t>(limite))};
    }

    // Hidden, so the listing of the program's files passes it by.
    std::string modelo = (raiz / ".atualizacao-XXXXXX").string();
    // mkdtemp replaces XXXXXX with unique characters and creates the folder with mode 0700.
    if (::mkdtemp(modelo.data()) == nullptr) {
        return {TSituacao::Falhou, "não foi possível criar uma pasta em " + Aspas(raiz.string()) +
                                       ": " + comum::DescricaoErroSistema(errno)};
    }
    // Set before extraction so that Descarta in the catch removes a partly filled folder.
    preparada.FPreparo = modelo;
    preparada.FDestino = raiz;
    try {
        std::int64_t restante = limite;
        for (const Entrada& e : entradas) {
            if (e.Pasta) {
                fs::create_directories(preparada.FPreparo / e.Nome, ec);
                if (ec) {
                    throw std::runtime_error(ErroAoGravar(preparada.FPreparo / e.Nome, ec.value()));
                }
            } else {
                ExtraiArquivo(z.get(), e, preparada.FPreparo / e.Nome, restante);
            }
            // Only an entry that was fully written is recorded for Instala.
            preparada.FEntradas.push_back({e.Nome, e.Pasta});
        }
        // Makes the names at the top of the preparation folder durable before Instala runs.
        SincronizaPasta(preparada.FPreparo);
    } catch (const std::exception& e) {
        preparada.Descarta();
        return {TSituacao::Falhou, e.what()};
    }
    return {TSituacao::Extraido, {}};
}

TResultadoDescompactacao Descompacta(const fs::path& arquivo, const fs::path& pasta,
                                     std::int64_t limite) {
    // The destructor of preparada runs Descarta on every return, so a failed Instala leaves no
    // preparation folder behind.
    TDescompactacaoPreparada preparada;
    auto r = PreparaDescompactacao(arquivo, pasta, preparada, limite);
    if (r.Situacao != TSituacao::Extraido) {
        return r;
    }
    try {
        preparada.Instala();
    } catch (const std::exception& e) {
        return {TSituacao::Falhou, e.what()};
    }
    return r;
}

} // namespace atualizacao
