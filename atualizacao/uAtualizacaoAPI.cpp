/*
 * Runs the update command: lists the program folder, finds copies of the updater by product name,
 * asks the update service about a single copy, and then either opens that copy or downloads a new
 * one. A run starts in VerificarAtualizacao, and a TExecucao guard ends it on return or exception,
 * unless BaixarAtualizador handed the run to a transfer. In that case the data module's end events
 * call ConcluirDownload or FalhaDownload, and those end it. A downloaded archive is checked and
 * unpacked aside by PrepararAtualizador. Old copies are then renamed out of the way, the entries
 * are installed and Verificar runs again. FDesfecho records the outcome, and Avisa shows each
 * failure.
 */
#include "atualizacao/uAtualizacaoAPI.hpp"

#include "atualizacao/ArquivosInfo.hpp"
#include "atualizacao/ConsultaVersao.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <stdio.h>
#include <unistd.h>

namespace atualizacao {

namespace {

namespace fs = std::filesystem;

// Appended to messages about a failed, refused or cancelled download.
constexpr char PastaIntacta[] = " A pasta do programa não foi alterada.";

// A move within the folder that never replaces an existing file.
bool RenomeiaSemSubstituir(const fs::path& de, const fs::path& para) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting `para`.
    if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) { // file systems without that flag
        // link also refuses an existing `para`, so the fallback keeps the no-overwrite rule;
        // removing the old name then completes the move.
        if (::link(de.c_str(), para.c_str()) == 0) {
            ::unlink(de.c_str());
            return true;
        }
    }
    return false;
}

// The pointers point into `lista` and stay valid only while it lives.
std::vector<TArquivoInfo*> CopiasDoAtualizador(TListaArquivos& lista) {
    std::vector<TArquivoInfo*> copias;
    for (const auto& a : lista.Arquivos()) {
        if (a->ProductName() == ProdutoAtualizador) {
            copias.push_back(a.get());
        }
    }
    return copias;
}

// Explains why Verificar found no single current copy. The cases are none, several (2 gives "foram
// encontradas 2 cópias") or one whose version is below the one the service reported.
std::string MotivoSemCopiaAtual(const std::vector<TArquivoInfo*>& copias) {
    if (copias.empty()) {
        return "nenhuma cópia do atualizador foi encontrada";
    }
    if (copias.size() > 1) {
        return "foram encontradas " + std::to_string(copias.size()) + " cópias do atualizador";
    }
    return "a cópia encontrada (versão " + std::to_string(copias[0]->Versao()) +
           ") é anterior à versão " + std::to_string(copias[0]->Programa()->Versao()) +
           " informada pelo serviço";
}

std::vector<fs::path> ArquivosDe(const fs::path& pasta) {
    std::vector<fs::path> arquivos;
    std::error_code ec;
    // An error ends the listing without raising, keeping what was read so far; subdirectories are
    // left out.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (!it->is_directory(ec)) {
            arquivos.push_back(it->path());
        }
    }
    // Sorting gives the listing a fixed order, whatever order the directory returns its entries
    // in.
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

// Used on the folder where the archive was unpacked aside, to refuse an archive that holds no
// updater copy.
bool TemCopiaDoAtualizador(const fs::path& pasta) {
    TListaArquivos lista;
    for (const auto& arquivo : ArquivosDe(pasta)) {
        lista.AddArquivo(arquivo.string(), false);
    }
    return !CopiasDoAtualizador(lista).empty();
}

} // namespace

// One run of the command: ends it on every way out, unless a download took
// it over (its end event ends it then).
class TAtualizacaoAPI::TExecucao {
public:
    explicit TExecucao(TAtualizacaoAPI& api) : FApi(api) {}
    // Skipped while a transfer is running: its end or failure event builds another TExecucao, and
    // that one ends the run.
    ~TExecucao() {
        if (FApi.FTransferindo) {
            return;
        }
        // More uncaught exceptions than at construction means an exception from inside the run is
        // unwinding it; the outcome becomes Falhou unless one was already set.
        if (std::uncaught_exceptions() > FExcecoes && FApi.FDesfecho == TDesfecho::Nenhum) {
            FApi.FDesfecho = TDesfecho::Falhou;
        }
        FApi.Encerra();
    }
    TExecucao(const TExecucao&) = delete;
    TExecucao& operator=(const TExecucao&) = delete;

private:
    TAtualizacaoAPI& FApi;
    // Counted at construction, so that an exception already in flight before the run is not taken
    // for one raised inside it.
    int FExcecoes = std::uncaught_exceptions();
};

TAtualizacaoAPI::TAtualizacaoAPI(TPlataformaAtualizacao plataforma)
    : FPlataforma(std::move(plataforma)) {}

TAtualizacaoAPI::~TAtualizacaoAPI() {
    // Modules first: their workers may still hand an event to a window.
    FModulos.clear();
    FJanelas.clear();
}

std::vector<fs::path> TAtualizacaoAPI::ArquivosDaPasta() const {
    return ArquivosDe(Pasta());
}

// Resets the outcome for the new run and tells the listener before any work starts.
void TAtualizacaoAPI::Inicia() {
    FEmAndamento = true;
    FDesfecho = TDesfecho::Nenhum;
    if (FOnAndamento) {
        FOnAndamento(true);
    }
}

// The status window is closed and FTransferindo cleared on every call, but the listener hears
// false only once per run. A second call, as when FalhaDownload follows a ConcluirDownload that
// raised, only closes the window.
void TAtualizacaoAPI::Encerra() {
    FechaStatus();
    FTransferindo = false;
    if (!FEmAndamento) {
        return;
    }
    FEmAndamento = false;
    if (FOnAndamento) {
        FOnAndamento(false);
    }
}

void TAtualizacaoAPI::MostraStatus() {
    if (FStatus != nullptr) {
        FStatus->Mostra();
        // Tracked so that FechaStatus calls Fecha only on a window that was actually shown.
        FStatusVisivel = true;
    }
}

void TAtualizacaoAPI::FechaStatus() {
    if (FStatus != nullptr && FStatusVisivel) {
        FStatus->Fecha();
    }
    FStatusVisivel = false;
}

void TAtualizacaoAPI::Avisa(const std::string& mensagem) {
    FechaStatus(); // the message must not stand behind the status window
    // Abre puts the earlier outcome back when only opening the copy failed.
    FDesfecho = TDesfecho::Falhou;
    FPlataforma.Shell.Avisa(mensagem);
}

void TAtualizacaoAPI::VerificarAtualizacao() {
    // A second command during a run, including one waiting on a transfer, returns at once.
    if (FEmAndamento) {
        return;
    }
    // Inicia comes before the guard, so that every way out of this method ends the run, including
    // an exception from reading the configuration.
    Inicia();
    TExecucao execucao(*this);
    // The server is read again on each command, so a changed configuration applies to the next
    // run.
    FServidor = LeServidorAtualizacao(FPlataforma.Pasta.ArquivosConfiguracao());
    Verificar(false);
}

void TAtualizacaoAPI::Verificar(bool depoisDoDownload) {
    TListaArquivos lista;
    for (const auto& arquivo : ArquivosDaPasta()) {
        lista.AddArquivo(arquivo.string(), false);
    }
    // For example, zero or two copies skip the service and go straight to a download; exactly one
    // copy is checked with the service first.
    const auto copias = CopiasDoAtualizador(lista);
    if (copias.size() == 1) {
        TRespostaVersao resposta;
        // The query runs through Aguarda while this thread waits. The answer's program record is
        // moved into the copy, where PossuiAtualizacao and the outcome below read it.
        FPlataforma.ThreadUI.Aguarda(
            [&] { resposta = ConsultarVersaoDetalhada(copias[0]->ProductName(), FServidor); });
        copias[0]->Programa(std::move(resposta.Programa));
        FFalhaDoServico = resposta.Falha.empty()
                              ? std::string()
                              : "o serviço de atualização (" + FServidor + ") " + resposta.Falha;
    }
    if (copias.size() != 1 || copias[0]->PossuiAtualizacao()) {
        if (depoisDoDownload) {
            Avisa("O atualizador foi baixado, mas " + MotivoSemCopiaAtual(copias) +
                  " na pasta do programa. A atualização foi interrompida para não baixar o "
                  "atualizador de novo.");
            return;
        }
        // With no single copy there is no address yet, so the empty string makes BaixarAtualizador
        // ask the service for the updater's own entry.
        BaixarAtualizador(copias.size() == 1 ? copias[0]->Programa()->Url() : std::string());
        return;
    }
    // A copy with no program record from the service is still opened, but it is recorded as not
    // confirmed.
    FDesfecho =
        copias[0]->Programa() != nullptr ? TDesfecho::CopiaAtual : TDesfecho::CopiaNaoConferida;
    Abre(copias[0]->Filename());
}

void TAtualizacaoAPI::Abre(const fs::path& copia) {
    std::string motivo;
    try {
        // Shell.Abre returns an empty string on success, or else the reason it failed; a thrown
        // exception is turned into a reason as well.
        motivo = FPlataforma.Shell.Abre(copia);
    } catch (const std::exception& e) {
        motivo = e.what();
    }
    if (!motivo.empty()) {
        // The copy itself is fine; only the desktop would not open it.
        const TDesfecho desfecho = FDesfecho;
        Avisa("O atualizador está atualizado em \"" + copia.string() +
              "\", mas não foi possível abri-lo: " + motivo + ".");
        // Restores the outcome Verificar chose, which Avisa replaced with Falhou.
        FDesfecho = desfecho;
    }
}

void TAtualizacaoAPI::BaixarAtualizador(const std::string& endereco) {
    // Each download gets a fresh data module and status window. The earlier ones stay owned in
    // FModulos and FJanelas until destruction.
    CriarObjetosAtualizacao();
    std::string url = endereco;
    if (url.empty()) {
        // FServidor may still be empty, for example when this is called without
        // VerificarAtualizacao; in that case it is read here.
        if (FServidor.empty()) {
            FServidor = LeServidorAtualizacao(FPlataforma.Pasta.ArquivosConfiguracao());
        }
        TRespostaVersao resposta;
        FPlataforma.ThreadUI.Aguarda(
            [&] { resposta = ConsultarVersaoDetalhada(ProdutoAtualizador, FServidor); });
        if (resposta.Programa) {
            url = resposta.Programa->Url();
        }
        if (url.empty()) {
            // When this is called from VerificarAtualizacao, raising here reaches that method's
            // guard, which marks the run Falhou and ends it.
            throw std::runtime_error(
                "Não foi possível baixar o atualizador: o serviço de atualização (" + FServidor +
                (resposta.Programa ? ") não informou o endereço do download."
                                   : ") " + resposta.Falha +
                                         ". Verifique a chave \"servidor\" da seção "
                                         "\"atualizacao\" do arquivo.ini e a conexão."));
        }
    }
    // Null only when CriarObjetosAtualizacao failed and no earlier download left a module behind.
    if (FDMAtualizacaoAPI == nullptr) {
        throw std::runtime_error("Não foi possível preparar o download do atualizador.");
    }
    FUrlDownload = url;
    try {
        FDMAtualizacaoAPI->CDownload1.Baixar(url);
        // Set only once Baixar has returned, so the caller's guard leaves the run open for the
        // transfer's events to end; if Baixar raises, the guard ends the run.
        FTransferindo = true;
    } catch (...) {
        // The start event may have shown the status window already; with no
        // transfer running nothing else would ever close it.
        FechaStatus();
        throw;
    }
}

void TAtualizacaoAPI::CriarObjetosAtualizacao() {
    try {
        auto modulo =
            std::make_unique<TDMAtualizacaoAPI>(*this, FPlataforma.Pasta, FPlataforma.ThreadUI);
        // With no CriaStatus the window is null, so FStatus becomes null and the data module's
        // status handlers skip their updates.
        auto janela = FPlataforma.CriaStatus ? FPlataforma.CriaStatus() : nullptr;
        // The previous window is closed while FStatus still points at it; after the switch below
        // it could no longer be reached.
        FechaStatus();
        FDMAtualizacaoAPI = modulo.get();
        FModulos.push_back(std::move(modulo));
        FStatus = janela.get();
        if (janela) {
            FJanelas.push_back(std::move(janela));
        }
    } catch (...) {
        // As before: the previous objects, if any, stay current.
    }
}

std::string TAtualizacaoAPI::MotivoSemArquivo(bool cancelado) const {
    // An HTTP status of 0 is reported as a cancellation too. Any other status, such as 404, gives
    // "o servidor respondeu 404." together with the download address.
    if (cancelado || FDMAtualizacaoAPI == nullptr ||
        FDMAtualizacaoAPI->CDownload1.StatusHttp() == 0) {
        return "O download do atualizador foi cancelado." + std::string(PastaIntacta);
    }
    return "Não foi possível baixar o atualizador de \"" + FUrlDownload +
           "\": o servidor respondeu " +
           std::to_string(FDMAtualizacaoAPI->CDownload1.StatusHttp()) + "." + PastaIntacta;
}

void TAtualizacaoAPI::FalhaDownload(const std::string& mensagem) {
    // Cleared before the guard is built, so that its destructor ends the run instead of leaving it
    // to the transfer.
    FTransferindo = false;
    TExecucao execucao(*this);
    Avisa(mensagem + PastaIntacta);
}

void TAtualizacaoAPI::ConcluirDownload(const std::string& arquivo, bool cancelado) {
    // As in FalhaDownload, the guard must see no transfer running, or it will not end the run.
    FTransferindo = false;
    TExecucao execucao(*this);
    if (arquivo.empty()) {
        Avisa(MotivoSemArquivo(cancelado));
        return;
    }
    // Checking and unpacking aside come before any rename, so a refused or broken archive leaves
    // the folder as it was.
    if (const std::string recusa = PrepararAtualizador(arquivo); !recusa.empty()) {
        Avisa(recusa + PastaIntacta);
        return;
    }
    // Old copies are moved aside first, out of the way of the entries about to be installed.
    const auto retiradas = RenomearVersoesAntigas(ProdutoAtualizador);
    try {
        DescompactarAtualizador(arquivo);
    } catch (const std::exception& e) {
        // Bring the old copies back where no new one took their name.
        for (const auto& [antigo, retirado] : retiradas) {
            // A failed restore is ignored; the message below is shown either way.
            RenomeiaSemSubstituir(retirado, antigo);
        }
        Avisa(std::string("Não foi possível instalar o atualizador na pasta do programa: ") +
              e.what() + ".");
        return;
    }
    // Lists the folder again, so that the newly installed copy is checked with the service and
    // opened.
    Verificar(true);
}

std::vector<std::pair<fs::path, fs::path>>
TAtualizacaoAPI::RenomearVersoesAntigas(const std::string& produto) {
    std::vector<std::pair<fs::path, fs::path>> feitas;
    TListaArquivos lista;
    for (const auto& arquivo : ArquivosDaPasta()) {
        lista.AddArquivo(arquivo.string(), false);
    }
    for (const auto& a : lista.Arquivos()) {
        if (a->ProductName() == produto) {
            // For example, a copy "/p/atualizador" with version 12 becomes
            // "/p/atualizador_OrbitraAtualizacao_12".
            const fs::path retirado =
                a->Filename() + "_" + a->ProductName() + "_" + std::to_string(a->Versao());
            if (RenomeiaSemSubstituir(a->Filename(), retirado)) {
                // Only moves that succeeded are listed; a copy that could not be moved keeps its
                // name.
                feitas.emplace_back(a->Filename(), retirado);
            }
        }
    }
    return feitas;
}

std::string TAtualizacaoAPI::PrepararAtualizador(const std::string& arquivo) {
    // Cleared first, so that after a failed preparation DescompactarAtualizador cannot take this
    // archive as already prepared.
    FArquivoPreparado.clear();
    // Starts as Extraido and is overwritten inside the closure passed to Aguarda.
    TResultadoDescompactacao r{TResultadoDescompactacao::TSituacao::Extraido, {}};
    const fs::path pasta = Pasta();
    // Unpacking may take a while: the window keeps painting meanwhile.
    FPlataforma.ThreadUI.Aguarda([&] {
        r = PreparaDescompactacao(arquivo, pasta, FPreparada);
        if (r.Situacao == TResultadoDescompactacao::TSituacao::Extraido &&
            !TemCopiaDoAtualizador(FPreparada.PastaPreparo())) {
            r = {TResultadoDescompactacao::TSituacao::Recusado,
                 "o arquivo zip não contém o atualizador (um executável da VANDREL com o "
                 "produto \"" +
                     std::string(ProdutoAtualizador) + "\")"};
        }
    });
    std::error_code ec;
    // The archive is removed whatever the result, and a failed removal is ignored.
    fs::remove(arquivo, ec);
    using TSituacao = TResultadoDescompactacao::TSituacao;
    switch (r.Situacao) {
    case TSituacao::Extraido:
        // Remembered so that DescompactarAtualizador installs these entries without preparing them
        // again.
        FArquivoPreparado = arquivo;
        return {};
    case TSituacao::Falhou:
        FPreparada.Descarta();
        return "Não foi possível descompactar o atualizador baixado de \"" + FUrlDownload +
               "\": " + r.Motivo + ".";
    // Any result other than Extraido or Falhou, Recusado among them, is reported as a refusal.
    default:
        FPreparada.Descarta();
        return "O atualizador baixado de \"" + FUrlDownload + "\" foi recusado: " + r.Motivo + ".";
    }
}

void TAtualizacaoAPI::DescompactarAtualizador(const std::string& arquivo) {
    // Prepares again when this archive is not the one prepared last or its name is empty. After
    // ConcluirDownload it already is prepared, so only Instala runs.
    if (FArquivoPreparado != arquivo || arquivo.empty()) {
        if (const std::string recusa = PrepararAtualizador(arquivo); !recusa.empty()) {
            throw std::runtime_error(recusa);
        }
    }
    // Cleared before installing, so that a later call prepares again even if Instala raises.
    FArquivoPreparado.clear();
    FPreparada.Instala();
}

} // namespace atualizacao
