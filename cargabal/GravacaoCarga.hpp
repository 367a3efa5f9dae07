// Replacing the files of one load as a set. The files of a load refer to each
// other by code, so a scale must never see new items beside old auxiliary
// files: every file is written to a temporary file and synced before the
// first one replaces its target, and one generation at a time holds the
// folder.
#pragma once

#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace cargabal {

// The generation was asked to stop (a signal) before any file was replaced;
// every temporary file is gone and the previous files are as they were.
class EInterrompido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GravacaoCarga {
public:
    static constexpr std::chrono::milliseconds EsperaPadrao{30000};

    // Opens `pasta` and takes its lock (flock on the folder itself, no file
    // of ours in it), waiting at most `espera` for another generation; then
    // removes temporary files that ended processes left there. EArquivo when
    // the wait runs out, EInterrompido when `parada` asks to stop meanwhile.
    explicit GravacaoCarga(std::string pasta, std::stop_token parada = {},
                           std::chrono::milliseconds espera = EsperaPadrao);
    // Removes every temporary file not yet renamed; releases the lock.
    ~GravacaoCarga();
    GravacaoCarga(const GravacaoCarga&) = delete;
    GravacaoCarga& operator=(const GravacaoCarga&) = delete;

    // Writes `conteudo` to a temporary file beside `nome` (a name inside the
    // folder) and sets it on its way to the disk; the target is not touched
    // yet. The new file will
    // keep the permission bits (and, where allowed, the owner) of the file it
    // replaces. A target that is a symbolic link is refused. `porUltimo`
    // marks the file that the others hang on (the item file): it is replaced
    // after all of them. EArquivo on failure, naming the target's path.
    void Prepara(const std::string& nome, std::string_view conteudo, bool porUltimo = false);

    // Waits until every prepared file is on disk (EArquivo naming the first
    // that cannot be), then renames each over its target in quick
    // succession, the ones marked porUltimo last, then syncs the folder. A stop asked for
    // after the first rename is left to the caller: the set is finished.
    void Conclui();

    // Full paths of the targets replaced so far, in the order prepared.
    std::vector<std::string> Substituidos() const;
    // The path of `nome` in the folder, as messages and callers show it.
    std::string Caminho(const std::string& nome) const;

private:
    struct Preparado {
        std::string Nome, Temporario;
        bool PorUltimo = false;
        bool Substituido = false;
        int Fd = -1; // open until the file is on disk
    };

    void AbrePasta();
    void Trava(std::chrono::milliseconds espera);
    void RemoveTemporariosAbandonados();
    void VerificaParada() const;
    bool PodeSubstituir(const struct stat& alvo) const;
    void Renomeia(Preparado& p);
    // fsync and close of every prepared file.
    void Sincroniza();

    std::string FPasta;
    std::stop_token FParada;
    int FFd = -1;
    bool FTravada = false;
    unsigned FContador = 0;
    std::vector<Preparado> FPreparados;
};

// The name pattern of our temporary files: ".NOME.TXT.tmp-PID-N". Gives the
// PID, or 0 when `nome` is not one of them.
long PidDoTemporario(std::string_view nome);

} // namespace cargabal
