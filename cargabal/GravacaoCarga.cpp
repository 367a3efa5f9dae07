#include "cargabal/GravacaoCarga.hpp"

#include "cargabal/ArquivoCarga.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace cargabal {

namespace {

std::string DescricaoErro(int erro) {
    switch (erro) {
    case EACCES:
    case EPERM:
        return "permissão negada";
    case EROFS:
        return "o sistema de arquivos é somente leitura";
    case ENOSPC:
        return "não há espaço livre no disco";
    case EDQUOT:
        return "a cota de disco foi excedida";
    case EFBIG:
        return "o arquivo excede o tamanho máximo permitido";
    case ENOENT:
        return "a pasta não existe";
    case ENOTDIR:
        return "o caminho não é uma pasta";
    case EISDIR:
        return "existe uma pasta com esse nome";
    case EIO:
        return "erro de entrada e saída no disco";
    case ENAMETOOLONG:
        return "o caminho é longo demais";
    case ENOMEM:
        return "memória insuficiente";
    case EMFILE:
    case ENFILE:
        return "arquivos abertos demais";
    default:
        return std::strerror(erro);
    }
}

[[noreturn]] void Falha(const std::string& caminho, int erro) {
    throw EArquivo("Não foi possível gravar o arquivo \"" + caminho + "\": " + DescricaoErro(erro) +
                   ".");
}

// A write of a few megabytes at a time, so that a stop is seen soon even in
// the middle of a large file.
constexpr std::size_t BlocoEscrita = 4u << 20;

void EscreveTudo(int fd, std::string_view conteudo, const std::string& caminho,
                 const std::stop_token& parada) {
    while (!conteudo.empty()) {
        if (parada.stop_requested()) {
            throw EInterrompido("Geração interrompida.");
        }
        const ssize_t escritos =
            ::write(fd, conteudo.data(), std::min(conteudo.size(), BlocoEscrita));
        if (escritos < 0) {
            if (errno == EINTR) {
                continue;
            }
            Falha(caminho, errno);
        }
        conteudo.remove_prefix(static_cast<std::size_t>(escritos));
    }
}

// What the new file takes over from the one it replaces.
struct Anterior {
    bool Existe = false;
    mode_t Modo = 0;
    uid_t Dono = 0;
    gid_t Grupo = 0;
};

// Permission bits always; owner and group where this user may give them
// (root, or a group the user belongs to). Set-id bits are not carried over
// to a data file.
int HerdaDoAnterior(int fd, const Anterior& anterior) {
    if (!anterior.Existe) {
        return 0;
    }
    struct stat atual {};
    if (::fstat(fd, &atual) == 0 &&
        (atual.st_uid != anterior.Dono || atual.st_gid != anterior.Grupo)) {
        if (::fchown(fd, anterior.Dono, anterior.Grupo) != 0) {
            [[maybe_unused]] const int r = ::fchown(fd, static_cast<uid_t>(-1), anterior.Grupo);
        }
    }
    return ::fchmod(fd, anterior.Modo & 0777) == 0 ? 0 : errno;
}

bool SoDigitos(std::string_view s) {
    return !s.empty() && s.size() <= 18 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NomeDeCarga(std::string_view s) {
    constexpr std::string_view extensao = ".TXT";
    if (s.size() <= extensao.size() || !s.ends_with(extensao)) {
        return false;
    }
    s.remove_suffix(extensao.size());
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

long PidDoTemporario(std::string_view nome) {
    constexpr std::string_view marca = ".tmp-";
    const auto posMarca = nome.rfind(marca);
    if (nome.size() < 2 || nome[0] != '.' || posMarca == std::string_view::npos ||
        !NomeDeCarga(nome.substr(1, posMarca - 1))) {
        return 0;
    }
    const std::string_view resto = nome.substr(posMarca + marca.size());
    const auto traco = resto.find('-');
    if (traco == std::string_view::npos || !SoDigitos(resto.substr(0, traco)) ||
        !SoDigitos(resto.substr(traco + 1))) {
        return 0;
    }
    const long pid = std::stol(std::string(resto.substr(0, traco)));
    return pid <= 0x7FFFFFFF ? pid : 0; // beyond any PID: not ours
}

GravacaoCarga::GravacaoCarga(std::string pasta, std::stop_token parada,
                             std::chrono::milliseconds espera)
    : FPasta(std::move(pasta)), FParada(std::move(parada)) {
    AbrePasta();
    try {
        Trava(espera);
        RemoveTemporariosAbandonados();
    } catch (...) {
        ::close(FFd);
        throw;
    }
}

GravacaoCarga::~GravacaoCarga() {
    for (Preparado& p : FPreparados) {
        if (p.Fd >= 0) {
            ::close(std::exchange(p.Fd, -1));
        }
        if (!p.Substituido) {
            ::unlinkat(FFd, p.Temporario.c_str(), 0);
        }
    }
    ::close(FFd); // releases the lock
}

std::string GravacaoCarga::Caminho(const std::string& nome) const {
    const bool temDelimitador = !FPasta.empty() && FPasta.back() == '/';
    return FPasta + (temDelimitador ? "" : "/") + nome;
}

// Every name below is opened relative to the folder, so a temporary name a
// little longer than the target's never meets the path-length limit.
void GravacaoCarga::AbrePasta() {
    FFd = ::open(FPasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd < 0 && errno == EACCES) {
        // A folder we may write into but not list: no lock, no clean-up.
        FFd = ::open(FPasta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (FFd >= 0) {
            return;
        }
    }
    if (FFd < 0) {
        throw EArquivo("Não foi possível abrir a pasta \"" + FPasta +
                       "\": " + DescricaoErro(errno) + ".");
    }
}

void GravacaoCarga::VerificaParada() const {
    if (FParada.stop_requested()) {
        throw EInterrompido("Geração interrompida.");
    }
}

void GravacaoCarga::Trava(std::chrono::milliseconds espera) {
    if ((::fcntl(FFd, F_GETFL) & O_PATH) != 0) {
        return;
    }
    const auto limite = std::chrono::steady_clock::now() + espera;
    for (;;) {
        VerificaParada();
        if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) {
            FTravada = true;
            return;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return; // a file system without flock: work as before, unlocked
        }
        if (std::chrono::steady_clock::now() >= limite) {
            const auto segundos = (espera.count() + 999) / 1000;
            throw EArquivo("A pasta \"" + FPasta +
                           "\" está em uso por outra geração de arquivos "
                           "de carga há mais de " +
                           std::to_string(segundos) + " s. Tente novamente quando ela terminar.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Only under the lock: no live generation of ours can be writing then, and a
// file whose process still exists (another host's, a PID reused) is kept.
void GravacaoCarga::RemoveTemporariosAbandonados() {
    if (!FTravada) {
        return;
    }
    const int copia = ::fcntl(FFd, F_DUPFD_CLOEXEC, 0);
    if (copia < 0) {
        return;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(copia), ::closedir);
    if (!dir) {
        ::close(copia);
        return;
    }
    ::rewinddir(dir.get());
    std::vector<std::string> abandonados;
    while (const dirent* e = ::readdir(dir.get())) {
        const long pid = PidDoTemporario(e->d_name);
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            abandonados.emplace_back(e->d_name);
        }
    }
    for (const std::string& nome : abandonados) {
        ::unlinkat(FFd, nome.c_str(), 0);
    }
}

void GravacaoCarga::Prepara(const std::string& nome, std::string_view conteudo, bool porUltimo) {
    VerificaParada();
    const std::string caminho = Caminho(nome);
    Anterior anterior;
    struct stat info {};
    if (::fstatat(FFd, nome.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) {
            // Followed, the link would take the load out of this folder and
            // its lock, or let whoever made it choose which file we write.
            throw EArquivo("O arquivo \"" + caminho +
                           "\" é um link simbólico; a carga não substitui links. Remova o link ou "
                           "escolha outra pasta.");
        }
        if (S_ISDIR(info.st_mode)) {
            Falha(caminho, EISDIR);
        }
        if (!PodeSubstituir(info)) {
            // Would fail only at its rename, after others were replaced.
            Falha(caminho, EPERM);
        }
        anterior = {S_ISREG(info.st_mode), info.st_mode, info.st_uid, info.st_gid};
    } else if (errno != ENOENT) {
        Falha(caminho, errno);
    }

    FPreparados.reserve(FPreparados.size() + 1); // so that recording it cannot fail
    int fd = -1;
    std::string temporario;
    for (int tentativa = 0; fd < 0; ++tentativa) {
        temporario =
            "." + nome + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(FContador++);
        fd = ::openat(FFd, temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || tentativa >= 100)) {
            Falha(caminho, errno);
        }
    }
    FPreparados.push_back({nome, temporario, porUltimo, false, fd});
    EscreveTudo(fd, conteudo, caminho, FParada);
    if (const int erro = HerdaDoAnterior(fd, anterior); erro != 0) {
        Falha(caminho, erro);
    }
    // The disk starts on this file now and works while the next ones are
    // written; Conclui waits for all of them before the first rename.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void GravacaoCarga::Sincroniza() {
    for (Preparado& p : FPreparados) {
        if (p.Fd < 0) {
            continue;
        }
        if (::fsync(p.Fd) != 0) {
            Falha(Caminho(p.Nome), errno);
        }
        if (::close(std::exchange(p.Fd, -1)) != 0) {
            Falha(Caminho(p.Nome), errno);
        }
    }
}

// In a folder with the sticky bit (a shared one, like /tmp) only the owner
// of a file or of the folder may replace it; root may always.
bool GravacaoCarga::PodeSubstituir(const struct stat& alvo) const {
    struct stat pasta {};
    if (::fstat(FFd, &pasta) != 0 || (pasta.st_mode & S_ISVTX) == 0) {
        return true;
    }
    const uid_t eu = ::geteuid();
    return eu == 0 || alvo.st_uid == eu || pasta.st_uid == eu;
}

void GravacaoCarga::Renomeia(Preparado& p) {
    if (::renameat(FFd, p.Temporario.c_str(), FFd, p.Nome.c_str()) != 0) {
        Falha(Caminho(p.Nome), errno);
    }
    p.Substituido = true;
}

void GravacaoCarga::Conclui() {
    VerificaParada();
    Sincroniza();
    VerificaParada();
    // The previous files stay referenced until every rename is done, so that
    // freeing their blocks does not happen between two renames.
    std::vector<int> anteriores;
    anteriores.reserve(FPreparados.size());
    struct Solta {
        std::vector<int>& Fds;
        ~Solta() {
            for (const int fd : Fds) {
                ::close(fd);
            }
        }
    } solta{anteriores};
    for (const Preparado& p : FPreparados) {
        const int fd = ::openat(FFd, p.Nome.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            anteriores.push_back(fd);
        }
    }
    // From here on nothing waits on the disk: the data is already there.
    for (Preparado& p : FPreparados) {
        if (!p.PorUltimo && !p.Substituido) {
            Renomeia(p);
        }
    }
    for (Preparado& p : FPreparados) {
        if (!p.Substituido) {
            Renomeia(p);
        }
    }
    // The renames are on disk only once the folder is.
    ::fsync(FFd);
}

std::vector<std::string> GravacaoCarga::Substituidos() const {
    std::vector<std::string> caminhos;
    for (const Preparado& p : FPreparados) {
        if (p.Substituido) {
            caminhos.push_back(Caminho(p.Nome));
        }
    }
    return caminhos;
}

} // namespace cargabal
