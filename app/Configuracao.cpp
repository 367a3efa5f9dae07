/*
 * Settings come from a list of INI files read as layers: for each key, the first file in the list
 * that holds it wins, and a file that does not exist adds no layer. LeConfiguracao fills a
 * TConfiguracao from those layers and keeps each field's default when no layer has the key.
 * GravaConfiguracaoCarga changes only the [cargabalanca] model and folder in the one writable file
 * and keeps its other keys. It writes a temporary copy and renames it over the file, so readers
 * see either the old file or the whole new one.
 */
#include "app/Configuracao.hpp"

#include "comum/Descritor.hpp"
#include "comum/ErroSistema.hpp"
#include "comum/Locais.hpp"

// Debian builds the library with ICU conversion; the header must agree.
#define SI_CONVERT_ICU
#include <SimpleIni.h>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace loja {

namespace {

namespace fs = std::filesystem;

using comum::Descritor;

[[noreturn]] void FalhaLeitura(const std::string& caminho, int erro) {
    throw std::runtime_error("Não foi possível ler o arquivo de configuração \"" + caminho +
                             "\": " + comum::DescricaoErroSistema(erro));
}

[[noreturn]] void FalhaGravacao(const std::string& caminho, int erro) {
    throw std::runtime_error("Não foi possível gravar o arquivo de configuração \"" + caminho +
                             "\": " + comum::DescricaoErroSistema(erro));
}

// Windows INI layout: "key=value", sections and keys without regard to case,
// quotes around a value stripped as the Windows routines strip them.
void Prepara(CSimpleIniA& ini) {
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    ini.SetQuotes(true);
    ini.SetMultiKey(false);
}

// The whole file, or nothing when it does not exist; an error when it exists
// but cannot be read.
std::optional<std::string> LeTexto(const std::string& caminho) {
    Descritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Fd() < 0) {
        // Only these two errors mean the file is absent; any other error, such as a denied
        // permission, throws, so an unreadable file is never taken for a missing one.
        if (errno == ENOENT || errno == ENOTDIR) { // no such file can exist there
            return std::nullopt;
        }
        FalhaLeitura(caminho, errno);
    }
    std::string texto;
    char bloco[8192];
    for (;;) {
        const ssize_t n = ::read(fd.Fd(), bloco, sizeof bloco);
        // A read interrupted by a signal is retried instead of reported.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            FalhaLeitura(caminho, errno);
        }
        if (n == 0) {
            return texto;
        }
        texto.append(bloco, static_cast<std::size_t>(n));
    }
}

// false when the file does not exist.
bool Carrega(CSimpleIniA& ini, const std::string& caminho) {
    Prepara(ini);
    const auto texto = LeTexto(caminho);
    if (!texto) {
        return false;
    }
    // The parser gives only a negative code here, and it is reported with the text of ENOMEM.
    if (ini.LoadData(*texto) < 0) {
        FalhaLeitura(caminho, ENOMEM);
    }
    return true;
}

// The settings files in their order of precedence.
class Camadas {
public:
    // Missing files are skipped, so FInis keeps, in list order, only the files that exist, and
    // Valor searches them in that order.
    explicit Camadas(const std::vector<std::string>& arquivos) {
        for (const std::string& caminho : arquivos) {
            auto ini = std::make_unique<CSimpleIniA>();
            if (Carrega(*ini, caminho)) {
                FInis.push_back(std::move(ini));
            }
        }
    }
    const char* Valor(const char* secao, const char* chave) const {
        for (const auto& ini : FInis) {
            // The nullptr default tells an absent key from an empty one: "tempo_limite=" yields ""
            // and ends the search at that file.
            if (const char* valor = ini->GetValue(secao, chave, nullptr)) {
                return valor;
            }
        }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<CSimpleIniA>> FInis;
};

std::string Le(const Camadas& ini, const char* secao, const char* chave,
               const std::string& padrao) {
    const char* valor = ini.Valor(secao, chave);
    return valor != nullptr ? valor : padrao;
}

// A whole number of seconds, 0 or more; anything else keeps the default.
int Segundos(const std::string& texto, int padrao) {
    // Example: " 30 " gives inicio 1 and fim 2, and from_chars reads "30" up to ultimo, giving 30.
    // "30s" stops before ultimo, "-5" fails valor >= 0, a value too large for int sets erro, and
    // blank text returns early; each of these keeps padrao.
    const auto inicio = texto.find_first_not_of(" \t");
    const auto fim = texto.find_last_not_of(" \t");
    if (inicio == std::string::npos) {
        return padrao;
    }
    int valor = 0;
    const char* primeiro = texto.data() + inicio;
    const char* ultimo = texto.data() + fim + 1;
    const auto [ate, erro] = std::from_chars(primeiro, ultimo, valor);
    return erro == std::errc{} && ate == ultimo && valor >= 0 ? valor : padrao;
}

// The previous file's permission bits, so that a file an administrator made
// private (it may hold the password) stays private; 0644 for a new one.
mode_t ModoDoArquivo(const std::string& caminho) {
    struct stat info {};
    if (::stat(caminho.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // The mask keeps the permission bits, setuid, setgid and sticky included, and drops the
        // file type bits.
        return info.st_mode & 07777;
    }
    return 0644;
}

// Temporary file in the same folder, fsync, rename over the target, fsync the
// folder.
void GravaAtomico(const std::string& caminho, const std::string& conteudo) {
    const fs::path pasta = fs::path(caminho).parent_path();
    if (!pasta.empty()) {
        if (const int erro = comum::CriaPastasDoUsuario(pasta); erro != 0) {
            FalhaGravacao(caminho, erro);
        }
    }
    const mode_t modo = ModoDoArquivo(caminho);
    std::string temporario = caminho + ".XXXXXX";
    // mkstemp writes the real name over "XXXXXX" in temporario, which unlink and rename then use;
    // the copy sits next to the target so that rename stays within one filesystem.
    Descritor fd(::mkstemp(temporario.data()));
    if (fd.Fd() < 0) {
        FalhaGravacao(caminho, errno);
    }
    // desiste removes the temporary file before throwing, because FalhaGravacao never returns.
    auto desiste = [&](int erro) {
        ::unlink(temporario.c_str());
        FalhaGravacao(caminho, erro);
    };
    std::size_t escrito = 0;
    while (escrito < conteudo.size()) {
        const ssize_t n = ::write(fd.Fd(), conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 with bytes still left is reported as EIO, so the loop cannot
            // spin forever.
            desiste(n < 0 ? errno : EIO);
        }
        escrito += static_cast<std::size_t>(n);
    }
    // The mode is set before the rename, so the file shows up under its name with the old
    // permissions. Libera hands the descriptor to close, so Descritor does not close it again and
    // a close error is still caught.
    if (::fchmod(fd.Fd(), modo) != 0 || ::fsync(fd.Fd()) != 0 || ::close(fd.Libera()) != 0) {
        desiste(errno);
    }
    if (::rename(temporario.c_str(), caminho.c_str()) != 0) {
        desiste(errno);
    }
    // The rename is on disk only once the folder is.
    Descritor dir(::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced is ignored, since the new file is already in place.
    if (dir.Fd() >= 0) {
        ::fsync(dir.Fd());
    }
}

} // namespace

TArquivosConfiguracao TArquivosConfiguracao::Unico(const std::string& caminho) {
    // The one file is both the only one read and the one written.
    return {{caminho}, caminho};
}

TArquivosConfiguracao ArquivosConfiguracao() {
    const comum::TLocais locais = comum::LocaisDoProcesso();
    TArquivosConfiguracao arquivos;
    for (const fs::path& caminho : locais.ArquivosLeitura) {
        arquivos.Leitura.push_back(caminho.string());
    }
    arquivos.Gravacao = locais.ArquivoGravacao.string();
    return arquivos;
}

TConfiguracao LeConfiguracao(const TArquivosConfiguracao& arquivos) {
    TConfiguracao c;
    const Camadas ini(arquivos.Leitura);
    c.Host = Le(ini, "bd", "host", c.Host);
    c.Senha = Le(ini, "dadosbanco", "senha", c.Senha);
    c.Login = Le(ini, "dadosbanco", "login", c.Login);
    c.Nome = Le(ini, "bd", "nome", c.Nome);
    // An absent key reads as "", and Segundos returns the default for that.
    c.TempoLimite = Segundos(Le(ini, "bd", "tempo_limite", ""), c.TempoLimite);
    c.Modelo = Le(ini, "cargabalanca", "modelo", c.Modelo);
    c.Caminho = Le(ini, "cargabalanca", "caminho", c.Caminho);
    return c;
}

TConfiguracao LeConfiguracao(const std::string& caminho) {
    return LeConfiguracao(TArquivosConfiguracao::Unico(caminho));
}

void GravaConfiguracaoCarga(const std::string& caminho, const std::string& modelo,
                            const std::string& pasta) {
    if (caminho.empty()) {
        throw std::runtime_error("Não foi possível gravar o arquivo de configuração: a pasta "
                                 "pessoal do usuário é desconhecida (defina HOME).");
    }
    CSimpleIniA ini;
    // The result is ignored: a missing file starts from an empty ini, and an existing one keeps
    // its other sections and keys.
    Carrega(ini, caminho);
    ini.SetValue("cargabalanca", "modelo", modelo.c_str());
    ini.SetValue("cargabalanca", "caminho", pasta.c_str());
    std::string conteudo;
    if (ini.Save(conteudo) < 0) {
        FalhaGravacao(caminho, ENOMEM);
    }
    GravaAtomico(caminho, conteudo);
}

std::string DescreveArquivos(const TArquivosConfiguracao& arquivos) {
    std::string texto;
    for (const std::string& caminho : arquivos.Leitura) {
        std::error_code ec;
        if (fs::exists(caminho, ec)) {
            // Only files that exist are named, joined by " e ". When none exists, the first
            // candidate is named; an empty list gives empty text.
            texto += (texto.empty() ? "" : " e ") + caminho;
        }
    }
    if (texto.empty() && !arquivos.Leitura.empty()) {
        texto = arquivos.Leitura.front();
    }
    return texto;
}

} // namespace loja
