// Where the program keeps its settings and the maker's updater. A copy in a
// folder the user can write (a portable copy, the build folder) keeps them
// beside itself; a copy installed by root reads the user's settings, then the
// system's, and keeps the updater in the user's data folder.
#pragma once

#include <filesystem>
#include <vector>

namespace comum {

inline constexpr char NomeArquivoIni[] = "arquivo.ini";
// The folder name under the XDG folders and the system configuration folder.
inline constexpr char NomePastaPrograma[] = "orbitra-cargabal";

// What the choice depends on, taken from the process (AmbienteDoProcesso) or
// given by tests.
struct TAmbiente {
    std::filesystem::path PastaPrograma;
    bool PastaProgramaGravavel = false;
    bool Root = false;                   // effective user id 0
    std::filesystem::path Home;          // empty when unknown
    std::filesystem::path XdgConfigHome; // as set in the environment; empty when unset
    std::filesystem::path XdgDataHome;
};

struct TLocais {
    // The program's folder is writable: everything lies beside the program.
    // Root may write anywhere, so for root a folder installed as
    // <prefix>/lib/orbitra-cargabal still counts as installed: the
    // administrator's settings apply to root too, and nothing is written into
    // a folder the package manager owns.
    bool Portatil = false;
    // The settings files, consulted key by key in this order: the first one
    // that holds a key gives its value; the defaults come after the last.
    std::vector<std::filesystem::path> ArquivosLeitura;
    // Where the window writes its choices. Empty when there is no home folder.
    std::filesystem::path ArquivoGravacao;
    // Where the maker's updater lies, is downloaded and unpacked. Empty when
    // there is no home folder.
    std::filesystem::path PastaAtualizador;
};

TLocais DecideLocais(const TAmbiente& ambiente);

// The system settings file of a program folder installed as
// <prefix>/lib/orbitra-cargabal: <prefix>/etc/orbitra-cargabal/arquivo.ini,
// and /etc/… for the /usr prefix (the installation puts it there by the same
// rule). Empty for any other folder.
std::filesystem::path ArquivoSistema(const std::filesystem::path& pastaPrograma);

// The running program: its folder from /proc/self/exe, whether the user may
// write there, and HOME and the XDG variables (relative values are ignored,
// as the XDG rules say; without HOME, the user's entry in the password file).
TAmbiente AmbienteDoProcesso();

inline TLocais LocaisDoProcesso() {
    return DecideLocais(AmbienteDoProcesso());
}

// Creates `pasta` and any missing folder above it with mode 0700, as the XDG
// rules ask for folders made on the user's behalf. Returns the errno value of
// the failure, 0 on success.
int CriaPastasDoUsuario(const std::filesystem::path& pasta);

} // namespace comum
