// The update command: makes sure the maker's updater lies current in the
// program's folder and starts it, downloading, checking, retiring old copies
// and unpacking when needed. One object per application holds what the
// command leaves behind (data modules and status windows of the downloads).
// Whatever the server sends, the folder keeps a usable copy: an archive is
// checked and unpacked aside before any copy is retired.
#pragma once

#include "atualizacao/Descompactacao.hpp"
#include "atualizacao/Plataforma.hpp"
#include "atualizacao/uDMAtualizacaoAPI.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace atualizacao {

inline constexpr char ProdutoAtualizador[] = "OrbitraAtualizacao";

class TAtualizacaoAPI {
public:
    // How the last run of the command ended.
    enum class TDesfecho {
        Nenhum,            // none ended yet
        CopiaAtual,        // the service confirmed the copy it opened
        CopiaNaoConferida, // the one copy was opened without the service's answer
        Falhou,            // the user was told why (or an error was raised)
    };

    explicit TAtualizacaoAPI(TPlataformaAtualizacao plataforma);
    ~TAtualizacaoAPI();
    TAtualizacaoAPI(const TAtualizacaoAPI&) = delete;
    TAtualizacaoAPI& operator=(const TAtualizacaoAPI&) = delete;

    // The menu command. Raises when a download cannot be started. Does
    // nothing while a run is still going (waiting for the service,
    // downloading or unpacking), so there is one download at a time.
    void VerificarAtualizacao();
    void BaixarAtualizador(const std::string& endereco);
    void CriarObjetosAtualizacao();
    // `cancelado`: the download was stopped, which is why there is no file.
    void ConcluirDownload(const std::string& arquivo, bool cancelado = false);
    // The renames done, from the old name to the retired one.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>>
    RenomearVersoesAntigas(const std::string& produto);
    // Checks the downloaded archive and unpacks it aside; empty when it holds
    // an updater copy and is ready, otherwise a message that says why not.
    // The archive is removed either way.
    std::string PrepararAtualizador(const std::string& arquivo);
    // Moves the entries prepared from `arquivo` into the program's folder
    // (preparing them first when that was not done). Raises on failure.
    void DescompactarAtualizador(const std::string& arquivo);

    bool EmAndamento() const { return FEmAndamento; }
    TDesfecho Desfecho() const { return FDesfecho; }
    // Why the service gave no answer in the last check ("o serviço de
    // atualização (...) não respondeu (...)"); empty when it answered.
    const std::string& FalhaDoServico() const { return FFalhaDoServico; }
    // Told true when a run starts and false when it ends, on the UI thread.
    void OnAndamento(std::function<void(bool)> e) { FOnAndamento = std::move(e); }

    // The data module and status window of the latest download (null before one).
    TDMAtualizacaoAPI* DMAtualizacaoAPI() const { return FDMAtualizacaoAPI; }
    IStatusAtualizacao* FStatusAtualizacaoAPI() const { return FStatus; }

    // For the data module's handlers.
    void MostraStatus();
    void FalhaDownload(const std::string& mensagem);

private:
    class TExecucao;

    // After a download, a check that would download again stops with a
    // message instead, so one command downloads at most once.
    void Verificar(bool depoisDoDownload);
    void Abre(const std::filesystem::path& copia);
    void Avisa(const std::string& mensagem);
    void FechaStatus();
    void Inicia();
    void Encerra();
    std::string MotivoSemArquivo(bool cancelado) const;
    std::vector<std::filesystem::path> ArquivosDaPasta() const;
    std::filesystem::path Pasta() const { return FPlataforma.Pasta.PastaPrograma(); }

    TPlataformaAtualizacao FPlataforma;
    // Declared before the modules: a module's worker may still reach a window
    // while it is being destroyed.
    std::vector<std::unique_ptr<IStatusAtualizacao>> FJanelas;
    std::vector<std::unique_ptr<TDMAtualizacaoAPI>> FModulos;
    TDMAtualizacaoAPI* FDMAtualizacaoAPI = nullptr;
    IStatusAtualizacao* FStatus = nullptr;
    bool FStatusVisivel = false;
    std::string FServidor;
    std::string FUrlDownload;
    std::string FFalhaDoServico;
    bool FEmAndamento = false;
    bool FTransferindo = false;
    TDesfecho FDesfecho = TDesfecho::Nenhum;
    std::function<void(bool)> FOnAndamento;
    // The archive checked by PrepararAtualizador and its unpacked entries.
    std::string FArquivoPreparado;
    TDescompactacaoPreparada FPreparada;
};

} // namespace atualizacao
