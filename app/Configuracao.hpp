// The settings file "arquivo.ini": database settings and the last scale make
// and folder. Beside the program when its folder is writable; installed, the
// user's file over the system's. Reading never creates a file; saving touches
// only the two keys of "cargabalanca".
#pragma once

#include <string>
#include <vector>

namespace loja {

struct TConfiguracao {
    std::string Host = "127.0.0.1";     // [bd] host
    std::string Nome = "orbitra";       // [bd] nome
    int TempoLimite = 60;               // [bd] tempo_limite, seconds a query may run
    std::string Login = "postgres";     // [dadosbanco] login
    std::string Senha = "K82PUDWEXN47"; // [dadosbanco] senha
    std::string Modelo = "Filizola";    // [cargabalanca] modelo
    std::string Caminho;                // [cargabalanca] caminho
};

// Which files hold the settings.
struct TArquivosConfiguracao {
    // Consulted key by key in this order; the first file that holds a key
    // gives its value, the defaults come after the last.
    std::vector<std::string> Leitura;
    // Where the window writes its choices; empty when the user has no home
    // folder to keep them in.
    std::string Gravacao;

    // One file, read and written: a portable copy's, or one named by the user.
    static TArquivosConfiguracao Unico(const std::string& caminho);
};

// The files of the running program: "arquivo.ini" beside it when its folder
// is writable, else $XDG_CONFIG_HOME/orbitra-cargabal/arquivo.ini over the
// system file of the installation.
TArquivosConfiguracao ArquivosConfiguracao();

// The settings, with the defaults for what no file holds (missing files
// included). A file that exists but cannot be read gives an error with its
// path, so that nothing is saved over a file whose content was never seen.
TConfiguracao LeConfiguracao(const TArquivosConfiguracao& arquivos);
TConfiguracao LeConfiguracao(const std::string& caminho);

// Writes "modelo" and "caminho" of "cargabalanca" into `caminho`, creating
// the file and its folder when missing and keeping every other section, key,
// comment and the file's permissions. The file is replaced atomically, so a
// failure leaves the previous one intact.
void GravaConfiguracaoCarga(const std::string& caminho, const std::string& modelo,
                            const std::string& pasta);

// Names the files for a message: the ones that exist, else the first.
std::string DescreveArquivos(const TArquivosConfiguracao& arquivos);

} // namespace loja
