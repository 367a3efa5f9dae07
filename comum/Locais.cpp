/*
 * Works out where settings and the updater live from a snapshot of the process. AmbienteDoProcesso
 * gathers the program folder, whether it is writable, root, home and the XDG variables.
 * DecideLocais turns that snapshot into paths without touching the disk, so tests can pass their
 * own TAmbiente. An empty path stands for "unknown" throughout and stays empty through Abaixo, and
 * CriaPastasDoUsuario makes the chosen user folders when they are needed.
 */
#include "comum/Locais.hpp"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace comum {

namespace fs = std::filesystem;

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// default under the home folder, else nothing.
fs::path PastaXdg(const fs::path& variavel, const fs::path& home, const char* padrao) {
    // An empty or relative value is skipped. For example, with XDG_CONFIG_HOME unset and
    // HOME=/home/u, the result is /home/u/.config.
    if (variavel.is_absolute()) {
        return variavel;
    }
    if (home.is_absolute()) {
        return home / padrao;
    }
    return {};
}

fs::path Abaixo(const fs::path& base, const fs::path& resto) {
    // Without this check an empty base would yield the bare relative `resto`, which would then
    // resolve against the working folder.
    return base.empty() ? fs::path() : base / resto;
}

fs::path Variavel(const char* nome) {
    const char* valor = std::getenv(nome);
    return valor != nullptr ? fs::path(valor) : fs::path();
}

fs::path HomeDoUsuario() {
    if (fs::path home = Variavel("HOME"); home.is_absolute()) {
        return home;
    }
    // sysconf gives -1 when there is no limit, so 16384 bytes are used instead. If the entry does
    // not fit, getpwuid_r fails and the home stays empty.
    long tamanho = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> memoria(tamanho > 0 ? static_cast<std::size_t>(tamanho) : 16384);
    passwd entrada{};
    passwd* resultado = nullptr;
    if (::getpwuid_r(::getuid(), &entrada, memoria.data(), memoria.size(), &resultado) == 0 &&
        resultado != nullptr && resultado->pw_dir != nullptr) {
        fs::path home = resultado->pw_dir;
        if (home.is_absolute()) {
            return home;
        }
    }
    return {};
}

} // namespace

fs::path ArquivoSistema(const fs::path& pastaPrograma) {
    // "/usr/lib/orbitra-cargabal/" keeps a trailing separator after normalizing, and its filename
    // is then empty. Dropping that separator lets the name checks below see the last folder.
    fs::path pasta = pastaPrograma.lexically_normal();
    if (!pasta.has_filename()) { // a trailing separator
        pasta = pasta.parent_path();
    }
    const fs::path lib = pasta.parent_path();
    if (!pasta.is_absolute() || pasta.filename() != NomePastaPrograma || lib.filename() != "lib") {
        return {};
    }
    const fs::path prefixo = lib.parent_path();
    // For example, /usr/lib/orbitra-cargabal gives /etc/orbitra-cargabal/arquivo.ini, and
    // /opt/p/lib/orbitra-cargabal gives /opt/p/etc/orbitra-cargabal/arquivo.ini.
    const fs::path etc = prefixo == "/usr" ? fs::path("/etc") : prefixo / "etc";
    return etc / NomePastaPrograma / NomeArquivoIni;
}

TLocais DecideLocais(const TAmbiente& a) {
    TLocais l;
    // A portable copy reads only the file beside the program, never the system file.
    if (a.PastaProgramaGravavel && !(a.Root && !ArquivoSistema(a.PastaPrograma).empty())) {
        l.Portatil = true;
        l.ArquivosLeitura = {a.PastaPrograma / NomeArquivoIni};
        l.ArquivoGravacao = a.PastaPrograma / NomeArquivoIni;
        l.PastaAtualizador = a.PastaPrograma;
        return l;
    }
    const fs::path pastaConfig =
        Abaixo(PastaXdg(a.XdgConfigHome, a.Home, ".config"), NomePastaPrograma);
    l.ArquivoGravacao = Abaixo(pastaConfig, NomeArquivoIni);
    if (!l.ArquivoGravacao.empty()) {
        // The user's file goes first, so its keys win over the system file pushed next.
        l.ArquivosLeitura.push_back(l.ArquivoGravacao);
    }
    if (fs::path sistema = ArquivoSistema(a.PastaPrograma); !sistema.empty()) {
        l.ArquivosLeitura.push_back(std::move(sistema));
    }
    l.PastaAtualizador = Abaixo(PastaXdg(a.XdgDataHome, a.Home, ".local/share"), NomePastaPrograma);
    return l;
}

TAmbiente AmbienteDoProcesso() {
    TAmbiente a;
    std::error_code ec;
    const fs::path programa = fs::read_symlink("/proc/self/exe", ec);
    // Without /proc the link cannot be read, and the working folder stands in as the program
    // folder.
    a.PastaPrograma = ec ? fs::current_path(ec) : programa.parent_path();
    // access checks the real user id, not the effective one.
    a.PastaProgramaGravavel = ::access(a.PastaPrograma.c_str(), W_OK) == 0;
    a.Root = ::geteuid() == 0;
    a.Home = HomeDoUsuario();
    a.XdgConfigHome = Variavel("XDG_CONFIG_HOME");
    a.XdgDataHome = Variavel("XDG_DATA_HOME");
    return a;
}

int CriaPastasDoUsuario(const fs::path& pasta) {
    fs::path atual;
    // Iterating the path yields "/" first, then each name in turn. EEXIST is ignored, so existing
    // folders keep their mode, and the 0700 is reduced by the umask.
    for (const fs::path& parte : pasta) {
        atual /= parte;
        if (::mkdir(atual.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    struct stat info {};
    // EEXIST also comes back for an existing file that is not a folder, so only stat can tell the
    // two apart.
    if (::stat(pasta.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

} // namespace comum
